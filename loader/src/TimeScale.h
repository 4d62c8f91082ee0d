// Fixed waits of the controller sequences. Every one is multiplied by the
// factor in K52_LOADER_TIME_SCALE (read once; default 1), so that tests can
// run the sequences quickly. Time-outs handed to the link are never scaled.
#pragma once

#include <cstdint>

namespace loader {

double TimeScale();
void WaitMs(std::uint32_t ms);
// The link's time-out of a connection: `standard`, unless
// K52_LOADER_LINK_TIMEOUT_MS (read at each call) gives 1 to 600000 ms, so
// that tests can meet a silent controller without waiting the full time.
std::uint32_t LinkTimeoutMs(std::uint32_t standard);

} // namespace loader
