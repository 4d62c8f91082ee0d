// The screen answer of a simulated controller's panel, as a controller's
// front-panel memory holds it: shared by the loader's simulated controller
// and the controller emulator, which runs a panel of its own.
#pragma once

#include <cstdint>
#include <vector>

namespace loader {

// Each of the 72 cells as its bank then its code, then the panel's status
// word at 145 and the controller's status word at 149 (little-endian), in
// the screen answer's length. `record` is the simulator's interface record.
std::vector<std::uint8_t> SimulatedScreen(const std::uint8_t* banks, const std::uint8_t* codes,
                                          const std::uint8_t* record);

} // namespace loader
