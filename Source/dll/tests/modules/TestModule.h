// What every test module shares: its name (TEST_MODULE_NAME), a log line when
// it is loaded and unloaded, and its identity answer.
//
// Identity: {component, component, TEST_MODULE_INDEX}, or no answer and the
// code of the setting "<name>.identity" when that is set.
#pragma once

#include <cstring>
#include <string>

#include "DllIdentity.h"
#include "TestKit.h"

namespace testmodule {

inline std::string Name()
{
    return TEST_MODULE_NAME;
}

inline void Log(const std::string& what)
{
    dlltest::Log(Name() + " " + what);
}

inline long Setting(const char* what, long fallback = 0)
{
    return dlltest::Knob(Name() + "." + what, fallback);
}

inline int AnswerIdentity(DllIdentity* identity, std::uint16_t component)
{
    Log("identity");
    if (const long failure = Setting("identity"))
        return static_cast<int>(failure);
    FillDllIdentity(identity, component, component, TEST_MODULE_INDEX);
    return 0;
}

}  // namespace testmodule

// Logs "<name> load" and "<name> unload" as the dynamic loader maps and
// unmaps the module.
#define TEST_MODULE_LIFETIME                                                       \
    __attribute__((constructor)) static void TestModuleLoaded() { testmodule::Log("load"); } \
    __attribute__((destructor)) static void TestModuleUnloaded() { testmodule::Log("unload"); }
