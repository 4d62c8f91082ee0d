#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <QFile>


namespace k52::platform {
namespace {

struct RoutineState {
    MessageHost* host = nullptr;
    bool batchOutput = false;
    QString batchFile;
    bool silent = false;
    UnattendedLog unattended;
};

// The boxes kept by the holds of one thread, in the order they were asked.
struct HoldState {
    std::thread::id holder;
    int depth = 0;
    std::vector<std::pair<QString, unsigned>> kept;
};

std::mutex stateMutex;
RoutineState state;
HoldState hold;

RoutineState Snapshot()
{
    std::lock_guard lock(stateMutex);
    return state;
}

// The three questions batch output still shows: their button field has the bit
// of value 4 (Yes/No, Retry/Cancel, Cancel/Try again/Continue).
bool AsksInBatchMode(unsigned type)
{
    return (type & kMbButtonMask & 0x4) != 0;
}

// Appends the message as one line of UTF-8, as the run's log and its standard
// output are written; what the file already holds is left as it is. A file
// that cannot be written loses the message: nobody is there to tell.
void AppendToBatchFile(const QString& file, const QString& text)
{
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Append))
        out.write(text.toUtf8() + '\n');
}

}  // namespace

void SetMessageHost(MessageHost* host)
{
    std::lock_guard lock(stateMutex);
    state.host = host;
}

MessageHost* CurrentMessageHost()
{
    std::lock_guard lock(stateMutex);
    return state.host;
}

void SetBatchOutput(bool on, const QString& file)
{
    std::lock_guard lock(stateMutex);
    state.batchOutput = on;
    state.batchFile = file;
}

void SetSilentMode(bool on)
{
    std::lock_guard lock(stateMutex);
    state.silent = on;
}

bool IsSilentMode()
{
    std::lock_guard lock(stateMutex);
    return state.silent;
}

UnattendedLog SetUnattended(UnattendedLog log)
{
    std::lock_guard lock(stateMutex);
    return std::exchange(state.unattended, std::move(log));
}

bool IsUnattended()
{
    std::lock_guard lock(stateMutex);
    return static_cast<bool>(state.unattended);
}

void ResetMessageRoutine()
{
    std::lock_guard lock(stateMutex);
    state = RoutineState();
    hold = HoldState();
}

HeldMessages::HeldMessages()
{
    std::lock_guard lock(stateMutex);
    // Another thread's hold leaves this thread's boxes alone.
    if (hold.depth > 0 && hold.holder != std::this_thread::get_id())
        return;
    hold.holder = std::this_thread::get_id();
    ++hold.depth;
}

HeldMessages::~HeldMessages()
{
    std::vector<std::pair<QString, unsigned>> kept;
    {
        std::lock_guard lock(stateMutex);
        if (hold.depth == 0 || hold.holder != std::this_thread::get_id() || --hold.depth > 0)
            return;
        kept = std::exchange(hold.kept, {});
    }
    for (const auto& [text, type] : kept)
        AppMessageBox(text, type);
}

int CautiousAnswer(unsigned type)
{
    switch (type & kMbButtonMask) {
    case kMbOk:
        return kAnswerOk;
    case kMbYesNo:
        return kAnswerNo;
    case kMbAbortRetryIgnore:
        return kAnswerAbort;
    default:
        return kAnswerCancel;
    }
}

int AppMessageBox(const QString& text, unsigned type)
{
    // The host is called without the lock: a box runs an event loop, and what
    // runs in it may show boxes too.
    const RoutineState now = Snapshot();
    if (now.batchOutput && !AsksInBatchMode(type)) {
        AppendToBatchFile(now.batchFile, text);
        return kAnswerCancel;
    }
    const bool okOnly = (type & kMbButtonMask) == kMbOk;
    if (okOnly && now.silent && now.host && now.host->HasMainWindow())
        return kAnswerOk;
    if (now.unattended) {
        if (now.batchOutput)
            AppendToBatchFile(now.batchFile, text);
        else
            now.unattended(text);
        return CautiousAnswer(type);
    }
    if (!now.host) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return CautiousAnswer(type);
    }
    if (okOnly) {
        std::lock_guard lock(stateMutex);
        if (hold.depth > 0 && hold.holder == std::this_thread::get_id()) {
            hold.kept.emplace_back(text, type);
            return kAnswerOk;
        }
    }
    return now.host->ShowMessageBox(text, type);
}

}  // namespace k52::platform
