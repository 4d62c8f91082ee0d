/*
 * Picks the pairs of a spin button's acceleration table by the width of its range: wider ranges
 * get more pairs with larger steps.
 */
#include "controls/SpinAcceleration.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

std::vector<SpinAccel> SpinAccelerationTable(std::int32_t minimum, std::int32_t maximum)
{
    // Subtracting in 64 bits keeps the full 32-bit span from overflowing, and llabs accepts bounds
    // given in reverse.
    const std::uint64_t range = static_cast<std::uint64_t>(std::llabs(std::int64_t{maximum} - std::int64_t{minimum}));
    const std::uint64_t cap = std::numeric_limits<std::uint32_t>::max();
    const std::uint64_t a = std::min(cap, std::max<std::uint64_t>(100, 2 * range / 100));
    // A range of 20000 gives a = 400 and b = 1000; b starts from a, so the last step never falls
    // below the one before.
    const std::uint64_t b = std::min(cap, std::max<std::uint64_t>(a, 5 * range / 100));
    if (range < 50)
        return {{0, 1}, {1, 10}, {3, 20}};
    if (range < 100)
        return {{0, 1}, {1, 10}, {3, 20}, {4, 50}};
    if (range < 500)
        return {{0, 1}, {1, 10}, {3, 50}, {4, 100}};
    if (range < 5000)
        return {{0, 1}, {1, 10}, {3, 50}, {4, 100}, {6, static_cast<std::uint32_t>(a)}};
    return {{0, 1}, {1, 10}, {3, 50}, {4, 100}, {6, static_cast<std::uint32_t>(a)}, {9, static_cast<std::uint32_t>(b)}};
}
