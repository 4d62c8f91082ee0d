/*
 * Runs numbered messages through handlers on the thread the entry lives in. Send waits for the
 * handler's result, while Post queues the call and drops it. A Send from another thread shares a
 * record with the queued call, and closing finishes the records still open, so that no sender
 * waits on an entry that handles nothing more.
 */
#include "platform/ui/MessageEntry.h"

#include <condition_variable>

#include <QThread>

#include "platform/ThreadHandOff.h"

namespace k52::ui {

struct MessageEntry::Pending {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<long> result;
};

MessageEntry::MessageEntry(QObject* parent) : QObject(parent) {}

MessageEntry::~MessageEntry()
{
    // Queued calls die with the object, so the senders waiting on them must be released here.
    BeginClosing();
}

void MessageEntry::SetHandler(unsigned message, Handler handler)
{
    m_handlers[message] = std::move(handler);
}

void MessageEntry::SetSendWrapper(unsigned first, unsigned last, SendWrapper wrapper)
{
    m_wrappers.push_back({first, last, std::move(wrapper)});
}

bool MessageEntry::IsClosing() const
{
    std::lock_guard lock(m_mutex);
    return m_closing;
}

void MessageEntry::BeginClosing()
{
    std::vector<std::shared_ptr<Pending>> pending;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        // Taken out under the lock but finished after it, since Finish locks m_mutex itself.
        pending.swap(m_pending);
    }
    for (const auto& waiting : pending)
        Finish(waiting, std::nullopt);
}

void MessageEntry::Finish(const std::shared_ptr<Pending>& pending, std::optional<long> result)
{
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_pending, pending);
    }
    std::lock_guard lock(pending->mutex);
    // The first result stands: a handler still running when closing released its sender changes
    // nothing.
    if (pending->finished)
        return;
    pending->finished = true;
    pending->result = result;
    pending->done.notify_all();
}

std::optional<long> MessageEntry::Dispatch(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (IsClosing())
        return std::nullopt;
    const auto found = m_handlers.find(message);
    if (found == m_handlers.end() || !found->second)
        return std::nullopt;
    const Handler& handler = found->second;
    const auto run = [&] { return handler(wParam, lParam); };
    try {
        // The first wrapper whose range holds the message, both ends included, runs it alone: with
        // 10 to 20 set before 15 to 30, message 17 goes to the first.
        for (const Wrapper& wrapper : m_wrappers)
            if (message >= wrapper.first && message <= wrapper.last && wrapper.wrap)
                return wrapper.wrap(run);
        return run();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<long> MessageEntry::Send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Queued from its own thread, the call would wait for the very thread that is blocked here.
    if (QThread::currentThread() == thread())
        return Dispatch(message, wParam, lParam);

    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard lock(m_mutex);
        // Checked under the same lock that adds the record: BeginClosing either finds the record
        // or is seen here.
        if (m_closing)
            return std::nullopt;
        m_pending.push_back(pending);
    }
    QMetaObject::invokeMethod(this, k52::platform::HandedOver([this, pending, message, wParam, lParam] {
        Finish(pending, Dispatch(message, wParam, lParam));
    }), Qt::QueuedConnection);
    // Only the shared record is touched from here on: the entry may be gone.
    std::unique_lock lock(pending->mutex);
    // The flag also covers a result that came before the wait began.
    pending->done.wait(lock, [&] { return pending->finished; });
    return pending->result;
}

void MessageEntry::Post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    QMetaObject::invokeMethod(
        this, k52::platform::HandedOver([this, message, wParam, lParam] { Dispatch(message, wParam, lParam); }),
        Qt::QueuedConnection);
}

}  // namespace k52::ui
