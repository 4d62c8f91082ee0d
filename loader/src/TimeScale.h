// Fixed waits of the controller sequences. Every one is multiplied by the
// factor in K52_LOADER_TIME_SCALE (read once; default 1), so that tests can
// run the sequences quickly. Time-outs handed to the link are never scaled.
#pragma once

#include <cstdint>

namespace loader {

double TimeScale();
void WaitMs(std::uint32_t ms);

} // namespace loader
