// The simulated controller as a target of the data and parameter orders. The
// loader leaves these orders to the workshop on the simulator destination, so
// the converter reads and writes the simulator's memory in the shared
// interface, at the same addresses a controller's zones hold.
#pragma once

#include <cstdint>
#include <span>

#include "MonitoringRecords.h"

namespace dc49 {

// The data bits, data bytes and parameters of the simulated controller into
// the monitoring tables; false when no simulator is loaded.
bool ReadSimulatorTarget(TargetData& target);

// A packed parameter zone into the simulated controller's; false when no
// simulator is loaded.
bool WriteSimulatorParameters(std::span<const std::uint8_t> zone);

} // namespace dc49
