#include "dll/DllProgress.h"

#include <memory>
#include <mutex>

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace {

struct Installed {
    std::recursive_mutex mutex;
    IDllProgressHost* host = nullptr;
    // Lives on the host's thread: queued calls to it run there.
    std::unique_ptr<QObject> context;
    // The transfer begun last; 0 before the first.
    std::uint64_t transfer = 0;
};

Installed& Current()
{
    static Installed installed;
    return installed;
}

// The transfer the calls of this thread belong to; 0: none.
thread_local std::uint64_t t_transfer = 0;

// Whether a call of `transfer` may still reach the host.
bool Belongs(const Installed& installed, std::uint64_t transfer)
{
    return transfer == 0 || transfer == installed.transfer;
}

// The host's own thread calls it directly; others post to it. A host removed
// before a posted call runs does not receive it, nor does a transfer's call
// once another transfer has begun.
template <typename Call>
void Deliver(Call call, std::uint64_t transfer = t_transfer)
{
    Installed& installed = Current();
    std::lock_guard lock(installed.mutex);
    if (!installed.host || !Belongs(installed, transfer))
        return;
    if (installed.context->thread() == QThread::currentThread()) {
        call(*installed.host);
        return;
    }
    IDllProgressHost* host = installed.host;
    QMetaObject::invokeMethod(
        installed.context.get(),
        [call, host, transfer] {
            Installed& now = Current();
            std::lock_guard innerLock(now.mutex);
            if (now.host == host && Belongs(now, transfer))
                call(*host);
        },
        Qt::QueuedConnection);
}

}  // namespace

void SetDllProgressHost(IDllProgressHost* host)
{
    Installed& installed = Current();
    std::lock_guard lock(installed.mutex);
    installed.host = host;
    installed.context = host ? std::make_unique<QObject>() : nullptr;
}

void LoaderProgressCallback(std::int32_t total, std::uint32_t position, std::uint32_t attempt, std::int32_t mode)
{
    Deliver([=](IDllProgressHost& host) { host.LoaderProgress(total, position, attempt, mode); });
}

void FirmwareProgressCallback(std::int32_t total, std::uint32_t position, std::uint32_t attempt, std::int32_t mode)
{
    Deliver([=](IDllProgressHost& host) { host.FirmwareProgress(total, position, attempt, mode); });
}

std::uint64_t BeginLoaderTransfer()
{
    Installed& installed = Current();
    std::lock_guard lock(installed.mutex);
    const std::uint64_t transfer = ++installed.transfer;
    Deliver([](IDllProgressHost& host) { host.LoaderTransferBegins(); }, transfer);
    return transfer;
}

LoaderTransferScope::LoaderTransferScope(std::uint64_t transfer) : m_previous(t_transfer)
{
    t_transfer = transfer;
}

LoaderTransferScope::~LoaderTransferScope()
{
    t_transfer = m_previous;
}

void CompleteLoaderTransfer(void (*progress)(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t))
{
    if (progress)
        progress(1, 1, 0, 1);
}
