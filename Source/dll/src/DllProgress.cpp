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
};

Installed& Current()
{
    static Installed installed;
    return installed;
}

// The host's own thread calls it directly; others post to it. A host removed
// before a posted call runs does not receive it.
template <typename Call>
void Deliver(Call call)
{
    Installed& installed = Current();
    std::lock_guard lock(installed.mutex);
    if (!installed.host)
        return;
    if (installed.context->thread() == QThread::currentThread()) {
        call(*installed.host);
        return;
    }
    IDllProgressHost* host = installed.host;
    QMetaObject::invokeMethod(
        installed.context.get(),
        [call, host] {
            Installed& now = Current();
            std::lock_guard innerLock(now.mutex);
            if (now.host == host)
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
