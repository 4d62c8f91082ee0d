// The control side of the scripted test loader (TestChargeur.so).
#pragma once

#include <atomic>
#include <cstdint>

inline constexpr int kTestChargeurSteps = 8;
inline constexpr int kTestChargeurMaxAnswer = 4096;
inline constexpr int kTestChargeurLogged = 32;

// One answer: the entry's result and the response bytes.
struct TestChargeurAnswer {
    std::int32_t result = 0;
    std::uint32_t length = 0;
    std::uint8_t bytes[kTestChargeurMaxAnswer] = {};
};

struct TestChargeurScript {
    // Answers in call order; the last one repeats.
    int steps = 1;
    TestChargeurAnswer answers[kTestChargeurSteps];
    unsigned sleepMs = 0;
    // Called inside the entry (to look at the session, or to call again).
    void (*hook)(void* context) = nullptr;
    void* hookContext = nullptr;
};

struct TestChargeurLog {
    std::atomic<int> calls{0};
    std::atomic<int> overlaps{0};
    std::uint32_t requestLength = 0;
    void* progress = nullptr;
    void* modelLib = nullptr;
    void* simuLib = nullptr;
    void* commLib = nullptr;
    // Per call: the request's order, destination, DataCmdCr length and ZoneMetier length.
    std::uint32_t orders[kTestChargeurLogged] = {};
    std::uint32_t destinations[kTestChargeurLogged] = {};
    std::uint32_t dataLengths[kTestChargeurLogged] = {};
    std::uint32_t metierLengths[kTestChargeurLogged] = {};
    std::uint32_t binaryLengths[kTestChargeurLogged] = {};  // Binaire2Send
    std::uint32_t conditions[kTestChargeurLogged] = {};
};

using TestChargeurScriptFn = void (*)(const TestChargeurScript*);
using TestChargeurLogFn = const TestChargeurLog* (*)();
