// Integer helpers of the program model's bookkeeping.
#pragma once

#include <cstdint>

// mask(width) & ((value >> (width - shift)) | (value << shift)), shift counts
// taken modulo 32: a left rotation within `width` bits for a value that fits.
std::uint32_t RotateBitsLeft(std::uint32_t value, unsigned shift, unsigned width);

// x to the integer power n; n below 0 gives 0 (1 for x = 1, ±1 for x = -1).
long long PowerOfInt(long long x, int n);
