// The pool-filtration block's simulation routine (the library's K5DC1A_SIMU)
// and its duration tables.
#pragma once

#include <cstdint>

namespace pool {

inline constexpr int kTableSize = 481;  // 0.0 to 48.0 degrees by tenths

// Daily duration in minutes: table 0 nominal, 1 shorter, 2 longer.
std::uint16_t Duration(int table, int index);

void Simulate();

}  // namespace pool
