// Shared state of the bridge tests: the test program and every test module
// link this one shared library, so they all append to one call log and read
// the same behaviour settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#define K52_TESTKIT __attribute__((visibility("default")))

namespace dlltest {

// The call log, in the order the calls happened across all modules.
K52_TESTKIT void Log(const std::string& line);
K52_TESTKIT std::vector<std::string> Calls();
K52_TESTKIT void ClearCalls();

// Behaviour settings of the modules, by name ("K7dc42_Compilateur.result").
K52_TESTKIT void SetKnob(const std::string& name, long value);
K52_TESTKIT long Knob(const std::string& name, long fallback = 0);
K52_TESTKIT void ClearKnobs();

// What the test compiler received.
struct CompileCall {
    std::uint32_t command = 0;
    const void* identity = nullptr;
    const void* program = nullptr;
    const void* controller = nullptr;
    const void* extensions[3] = {};
    const void* output = nullptr;
    const void* performance = nullptr;
    std::int32_t loopLimit = 0;
    void (*progress)(void) = nullptr;
    const int* stop = nullptr;
    const void* modelLibrary = nullptr;
    bool outputWasZero = false;
    std::uint16_t firstBlockNumber = 0;  // of the program's first slot
};
K52_TESTKIT void RecordCompile(const CompileCall& call);
K52_TESTKIT std::vector<CompileCall> CompileCalls();

// The test compiler says it is polling its stop word; the test waits for it.
K52_TESTKIT void SignalPolling();
K52_TESTKIT bool WaitPolling(int timeoutMs);

// Clears the log, the settings, the compile calls and the polling signal.
K52_TESTKIT void Reset();

}  // namespace dlltest
