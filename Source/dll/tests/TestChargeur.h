// The control side of the scripted test loader (TestChargeur.so).
#pragma once

#include <atomic>
#include <cstdint>

struct TestChargeurScript {
    std::int32_t result = 0;
    unsigned sleepMs = 0;
    // Called inside the entry (to look at the session, or to call again).
    void (*hook)(void* context) = nullptr;
    void* hookContext = nullptr;
};

struct TestChargeurLog {
    std::atomic<int> calls{0};
    std::atomic<int> overlaps{0};
    std::uint32_t requestLength = 0;
    std::uint8_t firstRequestByte = 0;
    void* progress = nullptr;
    void* modelLib = nullptr;
    void* simuLib = nullptr;
    void* commLib = nullptr;
};

using TestChargeurScriptFn = void (*)(const TestChargeurScript*, const std::uint8_t*, std::uint32_t);
using TestChargeurLogFn = const TestChargeurLog* (*)();
