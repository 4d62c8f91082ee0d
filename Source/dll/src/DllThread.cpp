/*
 * Starts a routine on a std::jthread kept in the caller's record, and stops it by request, wake-up
 * and join.
 */
#include "dll/DllThread.h"

#include <atomic>
#include <system_error>

namespace {
std::atomic<std::uint32_t> g_nextThreadId{1};
}

ThreadRecord* StartThread(ThreadRecord* record, ThreadRoutine routine, void* parameter)
{
    if (!record)
        return nullptr;
    record->parameter = parameter;
    // Stays 0 when no thread was started.
    record->id = 0;
    if (!routine)
        return record;
    try {
        record->thread = std::jthread([routine, parameter](std::stop_token stop) { routine(stop, parameter); });
        record->id = g_nextThreadId.fetch_add(1);
    } catch (const std::system_error&) {
        record->thread = std::jthread();
    }
    return record;
}

int KillThread(ThreadRecord* record)
{
    if (!record || !record->thread.joinable() || record->thread.get_id() == std::this_thread::get_id())
        return 0;
    record->thread.request_stop();
    // The stop request comes first, so that a thread woken here already sees it.
    if (record->wake)
        record->wake();
    record->thread.join();
    return 1;
}
