/*
 * Keeps one process-wide record of what the test modules did and how they should behave. Modules
 * append log lines and compile calls and look up settings by name, while the test sets those and
 * reads the results back as copies. One mutex guards all of it, and a condition variable lets the
 * test wait until polling is signalled. Reset between tests, or earlier calls, settings and the
 * signal carry over.
 */
#include "TestKit.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace dlltest {
namespace {

struct State {
    std::mutex lock;
    std::condition_variable polling;
    // Remembers the signal, so one given before the wait starts is not lost.
    bool isPolling = false;
    std::vector<std::string> calls;
    std::map<std::string, long> knobs;
    std::vector<CompileCall> compiles;
};

State& Shared()
{
    // Built on first use, so a module's load constructor can already log.
    static State state;
    return state;
}

}  // namespace

void Log(const std::string& line)
{
    std::lock_guard lock(Shared().lock);
    Shared().calls.push_back(line);
}

std::vector<std::string> Calls()
{
    std::lock_guard lock(Shared().lock);
    return Shared().calls;
}

void ClearCalls()
{
    std::lock_guard lock(Shared().lock);
    Shared().calls.clear();
}

void SetKnob(const std::string& name, long value)
{
    std::lock_guard lock(Shared().lock);
    Shared().knobs[name] = value;
}

long Knob(const std::string& name, long fallback)
{
    std::lock_guard lock(Shared().lock);
    const auto found = Shared().knobs.find(name);
    // Reading an unset name gives the fallback and adds no entry.
    return found == Shared().knobs.end() ? fallback : found->second;
}

void ClearKnobs()
{
    std::lock_guard lock(Shared().lock);
    Shared().knobs.clear();
}

void RecordCompile(const CompileCall& call)
{
    std::lock_guard lock(Shared().lock);
    Shared().compiles.push_back(call);
}

std::vector<CompileCall> CompileCalls()
{
    std::lock_guard lock(Shared().lock);
    return Shared().compiles;
}

void SignalPolling()
{
    std::lock_guard lock(Shared().lock);
    Shared().isPolling = true;
    Shared().polling.notify_all();
}

bool WaitPolling(int timeoutMs)
{
    std::unique_lock lock(Shared().lock);
    // Returns at once if polling was already signalled, and false if the time runs out first. The
    // flag stays set until Reset.
    return Shared().polling.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return Shared().isPolling; });
}

void Reset()
{
    std::lock_guard lock(Shared().lock);
    Shared().calls.clear();
    Shared().knobs.clear();
    Shared().compiles.clear();
    Shared().isPolling = false;
}

}  // namespace dlltest
