// The thread starter of the keep-alive worker and the discovery service. A
// thread is never ended by force: KillThread asks it to stop, wakes it through
// the hook its owner gave, and waits until its routine has returned.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <thread>

// The routine polls `stop` (or registers a std::stop_callback on it).
using ThreadRoutine = std::uint32_t (*)(std::stop_token stop, void* parameter);

struct ThreadRecord {
    std::jthread thread;          // not joinable when the start failed
    std::uint32_t id = 0;         // 0 when the start failed
    void* parameter = nullptr;
    // Wakes the routine from a wait of its own (an event, a socket poll);
    // called by KillThread after the stop request. May be empty.
    std::function<void()> wake;
};

// Starts `routine` with `parameter`; the record keeps the thread.
ThreadRecord* StartThread(ThreadRecord* record, ThreadRoutine routine, void* parameter);
// Asks the thread to stop, wakes it and waits until it has ended: 1 then; 0
// when the record holds no thread or the thread asks for itself.
int KillThread(ThreadRecord* record);
