// Test modules whose entry only answers its identity: the simulator
// interface, a simulator build, monitoring, decompiler and loader. Which
// entry this build exports is chosen by TEST_ENTRY_*.
#pragma GCC visibility push(default)
#include "CommEntries.h"
#include "K52Entries.h"
#pragma GCC visibility pop

#include "TestModule.h"

#include <cstring>
#include <string>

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
// Other commands log themselves and answer the setting "result.<command>";
// command 2 marks the parameter block and command 6 the screen record.
std::int32_t K5DC43_MONITOR(std::uint32_t command, DllIdentity* identity, void*, void* parameterBlock,
                            const void* rawScreen, void* screen, void*)
{
    if (command == 0)
        return testmodule::AnswerIdentity(identity, 43);
    testmodule::Log("command " + std::to_string(command));
    const auto result = static_cast<std::int32_t>(
        testmodule::Setting(("result." + std::to_string(command)).c_str(), command > 6 ? 2 : 0));
    // The mark is a block the converter packs: one entry of kind 0xA2 (a byte) at address 0.
    if (command == 2 && parameterBlock)
        static_cast<std::uint8_t*>(parameterBlock)[0] = 0xA2;
    if (command == 6 && rawScreen && screen) {
        std::memset(screen, 0xA6, 156);
        std::memcpy(screen, rawScreen, 4);  // the first raw bytes show what was decoded
    }
    return result;
}
#endif

#if defined(TEST_ENTRY_DECOMPILER)
// Command 2 puts one block, allocated through the program's routine, in the
// first slot of the program, and answers the settings "result.2" and "detail".
std::int32_t K5DC45_DECOMPILATEUR(std::uint32_t command, DllIdentity* identity, void* program,
                                  const void* binary, void* modelLibrary, std::uint16_t* detail,
                                  Dc45AllocateFn allocate, Dc45ReleaseFn release)
{
    if (command == 2) {
        const auto* image = static_cast<const std::uint8_t*>(binary);
        testmodule::Log("decompile " + std::string(image ? std::to_string(image[0]) : "null") +
                        " detail=" + std::to_string(detail ? *detail : -1));
        auto* slots = program ? reinterpret_cast<void**>(static_cast<std::uint8_t*>(program) + 912) : nullptr;
        if (slots && allocate)
            slots[0] = allocate(64);
        if (detail)
            *detail = static_cast<std::uint16_t>(testmodule::Setting("detail"));
        return static_cast<std::int32_t>(testmodule::Setting("result.2"));
    }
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
