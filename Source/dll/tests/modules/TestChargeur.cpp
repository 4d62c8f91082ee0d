// A scripted loader for the bridge's tests: K5DC46_CHARGEUR answers what the
// test set, in order, and notes how it was called and what it was asked.
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "CommEntries.h"
#include "DC46_Msg.pb-c.h"
#include "TestChargeur.h"

namespace {
// Starts as the default script, so a call made before any script is set answers 0 with an empty
// response.
auto g_script = std::make_unique<TestChargeurScript>();
TestChargeurLog g_log;
// Calls now inside the entry, nested ones included.
std::atomic<int> g_inside{0};
}  // namespace

extern "C" __attribute__((visibility("default"))) void TestChargeur_Script(const TestChargeurScript* script)
{
    *g_script = *script;
    // The per-call arrays are not cleared: only entries below calls belong to the current script.
    // The script is replaced without a lock, so no call may be running.
    g_log.calls = 0;
    g_log.overlaps = 0;
    g_log.requestLength = 0;
    g_log.progress = g_log.modelLib = g_log.simuLib = g_log.commLib = nullptr;
}

extern "C" __attribute__((visibility("default"))) const TestChargeurLog* TestChargeur_Log()
{
    // A live view, not a copy. Only calls and overlaps are atomic, so the other fields are to be
    // read once the calls have returned.
    return &g_log;
}

extern "C" __attribute__((visibility("default"))) std::int32_t K5DC46_CHARGEUR(
    const std::uint8_t* req, std::uint32_t reqLen, std::uint8_t* resp, std::uint32_t* respLen,
    void (*progress)(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t), void* modelLib, void* simuLib,
    void* commLib)
{
    // fetch_add gives the count before this call; anything but 0 means another call is still
    // inside, on another thread or further up this one through the hook.
    if (g_inside.fetch_add(1) != 0)
        g_log.overlaps.fetch_add(1);
    // Taken atomically, so overlapping calls write to different slots of the arrays.
    const int call = g_log.calls.fetch_add(1);
    g_log.requestLength = reqLen;
    g_log.progress = reinterpret_cast<void*>(progress);
    g_log.modelLib = modelLib;
    g_log.simuLib = simuLib;
    g_log.commLib = commLib;
    if (call < kTestChargeurLogged) {
        if (RequestChargeur* request = request_chargeur__unpack(nullptr, reqLen, req)) {
            g_log.orders[call] = request->ordre;
            g_log.destinations[call] = request->destinataire;
            g_log.dataLengths[call] = request->datacmdcr ? request->datacmdcr->len : 0;
            g_log.metierLengths[call] = request->zonemetier ? request->zonemetier->len : 0;
            g_log.binaryLengths[call] = request->binaire2send ? request->binaire2send->len : 0;
            g_log.conditions[call] = request->commparam ? request->commparam->conditioncomsouhaitees : 0;
            request_chargeur__free_unpacked(request, nullptr);
        } else {
            // Marks a request that could not be unpacked.
            g_log.orders[call] = 0xFFFFFFFF;
        }
    }
    const TestChargeurScript& script = *g_script;
    // Runs while this call still counts as inside, so a call made from the hook is noted as an
    // overlap. That inner call runs the hook again, which must therefore end the recursion itself.
    if (script.hook)
        script.hook(script.hookContext);
    if (script.sleepMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(script.sleepMs));
    // With 3 steps, calls 0, 1 and 2 take answers 0, 1 and 2, and later calls repeat answer 2.
    // Steps below 1 count as 1; they must not exceed kTestChargeurSteps.
    const int step = std::min(call, std::max(script.steps, 1) - 1);
    const TestChargeurAnswer& answer = script.answers[step];
    std::int32_t result = answer.result;
    // On entry respLen holds the room in resp, on return the bytes written. It keeps its value
    // when the answer does not fit.
    if (answer.length > *respLen) {
        result = 15;  // the answer does not fit: nothing written
    } else {
        std::memcpy(resp, answer.bytes, answer.length);
        *respLen = answer.length;
    }
    g_inside.fetch_sub(1);
    return result;
}
