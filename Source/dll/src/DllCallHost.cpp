/*
 * Holds the process-wide hooks that bridge calls go through: the host that runs them, the cancel
 * flag and its counter, and the callbacks that abort links or report their answers. A call counts
 * as cancelled when either the flag is raised or the host says so. Only the unstoppable-work
 * counter belongs to a single thread.
 */
#include "dll/DllCallHost.h"

#include <atomic>

#include <mutex>

namespace {
std::atomic<IDllCallHost*> g_callHost{nullptr};
std::atomic<bool> g_exchangesCancelled{false};
std::atomic<std::uint32_t> g_exchangeCancels{0};
std::mutex g_linkAbortLock;
std::function<void(bool)> g_linkAbort;
std::mutex g_linkAnswersLock;
std::function<std::uint32_t()> g_linkAnswers;
thread_local int t_unstoppable = 0;
}

void SetDllCallHost(IDllCallHost* host)
{
    g_callHost.store(host);
}

IDllCallHost* GetDllCallHost()
{
    return g_callHost.load();
}

bool RunDllCall(const std::function<void()>& call)
{
    IDllCallHost* host = g_callHost.load();
    if (!host) {
        // With no host the call runs directly on the caller's thread and is reported as completed,
        // even while the exchange flag is raised.
        call();
        return true;
    }
    host->RunCall(call);
    return !host->IsCancelled();
}

bool DllCallCancelled()
{
    if (g_exchangesCancelled.load())
        return true;
    const IDllCallHost* host = g_callHost.load();
    return host && host->IsCancelled();
}

void SetDllExchangesCancelled(bool cancelled)
{
    // Counted before the flag is raised and not taken back when it is lowered. An exchange that
    // noted 4 and later finds 5 knows it was cut, even if the flag is down again.
    if (cancelled)
        g_exchangeCancels.fetch_add(1);
    g_exchangesCancelled.store(cancelled);
}

std::uint32_t DllExchangeCancels()
{
    return g_exchangeCancels.load();
}

bool DllExchangeCutByCancel(std::uint32_t cancelsBefore)
{
    return DllCallCancelled() || g_exchangeCancels.load() != cancelsBefore;
}

void SetDllLinkAbort(std::function<void(bool abort)> abort)
{
    std::lock_guard guard(g_linkAbortLock);
    g_linkAbort = std::move(abort);
}

void AbortDllLinks(bool abort)
{
    // The callback runs with the lock held, so it must not call SetDllLinkAbort or AbortDllLinks
    // itself: the mutex is not recursive.
    std::lock_guard guard(g_linkAbortLock);
    if (g_linkAbort)
        g_linkAbort(abort);
}

void SetDllLinkAnswers(std::function<std::uint32_t()> answers)
{
    std::lock_guard guard(g_linkAnswersLock);
    g_linkAnswers = std::move(answers);
}

std::uint32_t DllLinkAnswers()
{
    std::lock_guard guard(g_linkAnswersLock);
    return g_linkAnswers ? g_linkAnswers() : 0;
}

CDllUnstoppableWork::CDllUnstoppableWork()
{
    ++t_unstoppable;
}

CDllUnstoppableWork::~CDllUnstoppableWork()
{
    --t_unstoppable;
}

bool DllWorkUnstoppable()
{
    return t_unstoppable > 0;
}
