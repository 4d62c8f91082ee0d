// What a filtered analogue input gives its diagram for a converter value: the
// controller's own integer scaling, truncations included. The simulator runs
// the inputs' blocks through these functions, and the workshop's analogue
// sliders show their result, so that a slider shows the value the program
// reads.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kVoltageInputRawMax = 4095;
inline constexpr std::int32_t kCurrentInputRawMax = 2000;
// The 4-20 mA acquisition type code, and the converter value under which
// such an input reads 0 and reports a fault (a broken loop).
inline constexpr std::uint8_t kCurrentInput4To20 = 3;
inline constexpr std::int64_t kCurrentInputLoopBroken = 390;

// A voltage input (0-10 V or 0-Vcc): the raw value, or scaled onto
// minimum..maximum.
inline std::int64_t VoltageInputValue(std::int64_t raw, bool scaled, std::int64_t minimum, std::int64_t maximum)
{
    return scaled ? minimum + raw * (maximum - minimum) / kVoltageInputRawMax : raw;
}

// A current input of acquisition type `type` whose module is sound; `fault`
// tells a 4-20 mA loop read under its live zero. Scaled on 4-20 mA, 400..2000
// maps onto minimum..maximum, and a value out of them reads 0.
inline std::int64_t CurrentInputValue(std::int64_t raw, std::uint8_t type, bool scaled, std::int64_t minimum,
                                      std::int64_t maximum, bool& fault)
{
    fault = raw < kCurrentInputLoopBroken && type == kCurrentInput4To20;
    if (fault)
        return 0;
    if (!scaled)
        return raw;
    if (type != kCurrentInput4To20)
        return minimum + raw * (maximum - minimum) / kCurrentInputRawMax;
    const std::int64_t value = raw * ((maximum - minimum) * 5 / 8) / 1000 + (5 * minimum - maximum) / 4;
    return value < minimum || value > maximum ? 0 : value;
}
