/*
 * Provides an event that threads can set and wait for, plus helper threads that set one after a
 * delay or once a list of others has been set. All changes to set_ happen under mutex_, and both
 * waits go through TakeSignal. The helper threads keep plain pointers or references, so the events
 * must outlive them, and the caller has to join or detach the returned thread.
 */
#include "platform/Sync.h"

namespace k52::platform {

Event::Event(ResetMode mode, bool initiallySet) : mode_(mode), set_(initiallySet) {}

void Event::Set()
{
    // Notified under the lock: a waiter that then destroys the event cannot
    // do so while this call still uses it.
    std::lock_guard lock(mutex_);
    set_ = true;
    if (mode_ == ResetMode::Manual)
        changed_.notify_all();
    else
        changed_.notify_one();
}

void Event::Reset()
{
    std::lock_guard lock(mutex_);
    set_ = false;
}

// Call with mutex_ held. In automatic mode it consumes the signal, so one Set releases a single
// waiter.
bool Event::TakeSignal()
{
    if (!set_)
        return false;
    if (mode_ == ResetMode::Automatic)
        set_ = false;
    return true;
}

bool Event::Wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return TakeSignal(); });
}

void Event::Wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return TakeSignal(); });
}

void DelayedSignalThread(DelayedSignal signal)
{
    if (signal.pause)
        signal.pause(signal.delay);
    else
        std::this_thread::sleep_for(signal.delay);
    if (signal.event)
        signal.event->Set();
}

std::thread StartDelayedSignal(std::chrono::milliseconds delay, Event& event, PauseFunction pause)
{
    return std::thread(DelayedSignalThread, DelayedSignal{delay, &event, std::move(pause)});
}

// Waits for the events one after another, in any order of setting, and thereby consumes the
// signals of automatic ones. Null entries are skipped; an empty list sets `all` at once.
std::thread StartJoinedSignal(std::vector<Event*> events, Event& all)
{
    return std::thread([events = std::move(events), &all] {
        for (Event* event : events)
            if (event)
                event->Wait();
        all.Set();
    });
}

}  // namespace k52::platform
