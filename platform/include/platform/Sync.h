// Events and critical sections of the system's threads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace k52::platform {

// Critical sections are re-entrant: the thread that holds one may enter it again.
using CriticalSection = std::recursive_mutex;
using CriticalSectionLock = std::lock_guard<CriticalSection>;

// A signal one thread sets and others wait for. A manual-reset event stays set
// until Reset() and releases every waiter; an auto-reset event releases one
// waiter and is unset again by that release.
class Event {
public:
    enum class ResetMode : std::uint8_t { Manual, Automatic };

    explicit Event(ResetMode mode, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();

    // True when the event was set within `timeout`.
    bool Wait(std::chrono::milliseconds timeout);
    void Wait();

private:
    bool TakeSignal();  // with mutex_ held

    const ResetMode mode_;
    bool set_;
    std::mutex mutex_;
    std::condition_variable changed_;
};

// The worker that wakes a waiter after a while: it sleeps the given time,
// then sets the event. The event must outlive the thread. A pause of one's
// own (a test's clock) replaces the thread's real sleep.
using PauseFunction = std::function<void(std::chrono::milliseconds)>;
struct DelayedSignal {
    std::chrono::milliseconds delay;
    Event* event;
    PauseFunction pause = {};
};
void DelayedSignalThread(DelayedSignal signal);
// Starts that worker on its own thread; the caller joins it.
std::thread StartDelayedSignal(std::chrono::milliseconds delay, Event& event, PauseFunction pause = {});

// The worker that sets `all` once every one of `events` has been set, so
// that the end of several workers is waited for as one event. Each of them
// must be a manual-reset event, which stays set; they must outlive the
// thread, which the caller joins.
std::thread StartJoinedSignal(std::vector<Event*> events, Event& all);

}  // namespace k52::platform
