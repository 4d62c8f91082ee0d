// Tick counts and pauses.
#pragma once

#include <cstdint>

namespace k52::platform {

// Milliseconds on a clock that only moves forward; wraps after 2^32 ms (about
// 49.7 days), so compare tick counts by unsigned difference.
std::uint32_t TickCount();

// Pauses the calling thread.
void Sleep(std::uint32_t milliseconds);

}  // namespace k52::platform
