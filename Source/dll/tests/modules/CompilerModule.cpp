// Test compiler: records every argument it receives. "<name>.poll_stop" set:
// it waits until its stop word reads 1 and answers 53; otherwise it answers
// "<name>.result".
#pragma GCC visibility push(default)
#include "K52Entries.h"
#pragma GCC visibility pop

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "TestModule.h"

TEST_MODULE_LIFETIME

#pragma GCC visibility push(default)
extern "C" int K5DC42_COMPILATEUR(std::uint32_t command, DllIdentity* identity, ProgramTable* table,
                                  const DES_K7* controller, const DES_X_K5* extension1,
                                  const DES_X_K5* extension2, const DES_X_K5* extension3, void* workArea,
                                  void* result, std::int32_t walkLimit, void (*callback)(void), int* stopFlag,
                                  void* modelLibrary)
{
    dlltest::CompileCall call;
    call.command = command;
    call.identity = identity;
    call.program = table;
    call.controller = controller;
    call.extensions[0] = extension1;
    call.extensions[1] = extension2;
    call.extensions[2] = extension3;
    call.output = workArea;
    call.performance = result;
    call.loopLimit = walkLimit;
    call.progress = callback;
    call.stop = stopFlag;
    call.modelLibrary = modelLibrary;
    if (workArea) {
        const auto* bytes = static_cast<const std::uint8_t*>(workArea);
        // Looked at on entry, before anything here could write to the area, so it shows the state
        // the caller handed over. One byte other than 0 makes it false.
        call.outputWasZero = std::all_of(bytes, bytes + kDc42WorkAreaSize, [](std::uint8_t b) { return b == 0; });
    }
    // Needs both a table and a block in slot 0; otherwise the field keeps its default.
    if (table && table->Instances[0])
        call.firstBlockNumber = table->Instances[0]->Id_IHM;
    // Recorded before any answer, so identity calls and stopped compilations are on record as
    // well.
    dlltest::RecordCompile(call);

    if (command == kDc42Identity)
        return testmodule::AnswerIdentity(identity, 42);
    if (testmodule::Setting("poll_stop") && stopFlag) {
        // Signalled before the first look at the stop word, so a test that waits for it knows the
        // compiler has been entered.
        dlltest::SignalPolling();
        // Bounds the wait: if the stop word is not set within ten seconds the call answers 99
        // instead of hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The word is a plain int that another thread changes while this loop reads it; atomic_ref
        // makes the read atomic without changing the entry's signature. Only the value 1 ends the
        // wait.
        while (std::atomic_ref<int>(*stopFlag).load() != 1) {
            if (std::chrono::steady_clock::now() > deadline)
                return 99;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return kDc42Stopped;
    }
    return static_cast<int>(testmodule::Setting("result"));
}
#pragma GCC visibility pop
