// The acceleration of the up-down arrows of numeric fields: the longer an
// arrow is held, the larger the step, scaled to the size of the range.
#pragma once

#include <cstdint>
#include <vector>

struct SpinAccel {
    std::uint32_t seconds = 0;  // held at least this long
    std::uint32_t step = 1;
    bool operator==(const SpinAccel&) const = default;
};

// The table for the range minimum..maximum, in either order. Computed in 64
// bits so that the widest 32-bit ranges give sound steps.
std::vector<SpinAccel> SpinAccelerationTable(std::int32_t minimum, std::int32_t maximum);
