// A scripted loader for the bridge's tests: K5DC46_CHARGEUR answers what the
// test set and notes how it was called.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "CommEntries.h"
#include "TestChargeur.h"

namespace {
TestChargeurScript g_script;
TestChargeurLog g_log;
// Number of calls now inside the entry. Script does not reset it, so each return path of the entry
// has to take its own call off again.
std::atomic<int> g_inside{0};
std::vector<std::uint8_t> g_answer;
} // namespace

// Copies both the script and the answer, so the caller may release its own. The plain fields are
// written without a lock: call this only while no call is inside the entry.
extern "C" __attribute__((visibility("default"))) void TestChargeur_Script(const TestChargeurScript* script,
                                                                          const std::uint8_t* answer,
                                                                          std::uint32_t length)
{
    g_script = *script;
    g_answer.assign(answer, answer + length);
    g_log.calls = 0;
    g_log.overlaps = 0;
    g_log.requestLength = 0;
    g_log.firstRequestByte = 0;
    g_log.progress = g_log.modelLib = g_log.simuLib = g_log.commLib = nullptr;
}

extern "C" __attribute__((visibility("default"))) const TestChargeurLog* TestChargeur_Log()
{
    return &g_log;
}

extern "C" __attribute__((visibility("default"))) std::int32_t K5DC46_CHARGEUR(
    const std::uint8_t* req, std::uint32_t reqLen, std::uint8_t* resp, std::uint32_t* respLen,
    void (*progress)(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t), void* modelLib, void* simuLib,
    void* commLib)
{
    // fetch_add returns the count before this call, so anything but 0 means another call has not
    // returned yet. Two calls at once give calls 2 and overlaps 1.
    if (g_inside.fetch_add(1) != 0)
        g_log.overlaps.fetch_add(1);
    g_log.calls.fetch_add(1);
    g_log.requestLength = reqLen;
    // An empty request is noted as 0 without reading req.
    g_log.firstRequestByte = reqLen ? req[0] : 0;
    g_log.progress = reinterpret_cast<void*>(progress);
    g_log.modelLib = modelLib;
    g_log.simuLib = simuLib;
    g_log.commLib = commLib;
    // Runs while this call still counts as inside, so a hook that calls the entry again shows up
    // as an overlap. The hook runs on each call and must end such a recursion itself.
    if (g_script.hook)
        g_script.hook(g_script.hookContext);
    if (g_script.sleepMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(g_script.sleepMs));
    // respLen carries the buffer's capacity in and the answer's length out.
    const std::uint32_t capacity = *respLen;
    if (g_answer.size() > capacity) {
        g_inside.fetch_sub(1);
        return 15;  // the answer does not fit: nothing written
    }
    // With an empty answer resp is not touched; only the length 0 is stored.
    if (!g_answer.empty())
        std::memcpy(resp, g_answer.data(), g_answer.size());
    *respLen = static_cast<std::uint32_t>(g_answer.size());
    g_inside.fetch_sub(1);
    return g_script.result;
}
