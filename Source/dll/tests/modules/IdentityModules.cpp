// Test modules whose entry only answers its identity: the simulator
// interface, a simulator build, monitoring, decompiler and loader. Which
// entry this build exports is chosen by TEST_ENTRY_*.
#pragma GCC visibility push(default)
#include "CommEntries.h"
#include "K52Entries.h"
#pragma GCC visibility pop

#include "TestModule.h"

TEST_MODULE_LIFETIME

#pragma GCC visibility push(default)
extern "C" {

#if defined(TEST_ENTRY_INTERF)
std::int32_t K5DC4c_INTERF(std::uint32_t command, DllIdentity* identity)
{
    return command == 0 ? testmodule::AnswerIdentity(identity, 51) : 1;
}
#endif

#if defined(TEST_ENTRY_SIMU)
std::int32_t DC44_SIMUFBD(std::uint32_t command, DllIdentity* identity)
{
    if (command == 0)
        return testmodule::AnswerIdentity(identity, 44);
    if (command == 4) {
        testmodule::Log("interface identity");
        FillDllIdentity(identity, 51, 1, 4);
        return static_cast<int>(testmodule::Setting("interface"));
    }
    return 1;
}
#endif

#if defined(TEST_ENTRY_MONITOR)
std::int32_t K5DC43_MONITOR(std::uint32_t command, DllIdentity* identity, void*, void*, const void*, void*,
                            void*)
{
    return command == 0 ? testmodule::AnswerIdentity(identity, 43) : 1;
}
#endif

#if defined(TEST_ENTRY_DECOMPILER)
std::int32_t K5DC45_DECOMPILATEUR(std::uint32_t command, DllIdentity* identity, void*, const void*,
                                  void* modelLibrary, std::uint16_t* detail, Dc45AllocateFn allocate,
                                  Dc45ReleaseFn release)
{
    if (command != 0)
        return 1;
    // The routines must be the program's: one block round trip.
    void* block = allocate ? allocate(16) : nullptr;
    if (release)
        release(block);
    testmodule::Log(std::string("arguments model=") + (modelLibrary ? "set" : "null") +
                    " detail=" + (detail ? "set" : "null") + " routines=" + (block ? "set" : "null"));
    return testmodule::AnswerIdentity(identity, 45);
}
#endif

#if defined(TEST_ENTRY_CHARGEUR)
std::int32_t K5DC46_CHARGEUR(const std::uint8_t*, std::uint32_t, std::uint8_t*, std::uint32_t* respLen,
                             void (*)(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t), void*, void*,
                             void*)
{
    // Start-up asks the loader's identity; this loader answers that the order
    // does not apply, which leaves the identity unknown.
    testmodule::Log("identity");
    if (respLen)
        *respLen = 0;
    return static_cast<std::int32_t>(testmodule::Setting("result", 11));
}
#endif

}  // extern "C"
#pragma GCC visibility pop
