/*
 * Rotates bit fields of a chosen width and raises integers to integer powers, without floating
 * point.
 */
#include "shell/BitMath.h"

std::uint32_t RotateBitsLeft(std::uint32_t value, unsigned shift, unsigned width)
{
    // Width 32 is handled apart because shifting a 32-bit value by 32 is undefined.
    const std::uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
    const unsigned right = (width - shift) % 32u;
    const unsigned left = shift % 32u;
    return mask & ((value >> right) | (value << left));
}

long long PowerOfInt(long long x, int n)
{
    if (n < 0) {
        if (x == 1)
            return 1;
        if (x == -1)
            return (n % 2) ? -1 : 1;
        return 0;
    }
    long long result = 1;
    for (int i = 0; i < n; ++i)
        result *= x;
    return result;
}
