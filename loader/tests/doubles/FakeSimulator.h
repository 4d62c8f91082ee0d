// A DC44_SIMUFBD that records its commands and, at command 1, what the
// shared interface holds (so that a test sees the zones placed before it).
#pragma once

#include "SimuInterface.h"

#include <cstdint>
#include <vector>

namespace loadertest {

struct FakeSimulator {
    std::vector<std::uint32_t> commands;
    std::vector<std::uint8_t> flashAtInit;
    std::vector<std::uint8_t> recordAtInit;
    std::uint8_t subCyclesAtInit = 0;
};

} // namespace loadertest

extern "C" loadertest::FakeSimulator* FakeSimulatorInstance();
using FakeSimulatorInstanceFn = decltype(&FakeSimulatorInstance);
