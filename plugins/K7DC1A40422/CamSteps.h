// The cam block's step words: bits 0-7 minute, 8-13 hour, 14-15 state
// (0 OFF, 1 ON, 2 NA); entry e = day x 6 + step.
#pragma once

#include <cstdint>

namespace cam {

inline constexpr int kDays = 7;
inline constexpr int kStepsPerDay = 6;
inline constexpr int kSteps = kDays * kStepsPerDay;  // 42; word 42 follows them
inline constexpr int kLastStep = kSteps - 1;
inline constexpr int kShownDayEntry = 43;
inline constexpr std::uint8_t kOff = 0;
inline constexpr std::uint8_t kOn = 1;
inline constexpr std::uint8_t kNotUsed = 2;
// The minute of an anticipated time that falls before midnight.
inline constexpr std::uint8_t kBeforeMidnight = 100;

struct Step {
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t state = 0;
};

inline Step Unpack(std::uint16_t word)
{
    return {static_cast<std::uint8_t>((word >> 8) & 0x3F), static_cast<std::uint8_t>(word & 0xFF),
            static_cast<std::uint8_t>(word >> 14)};
}

inline std::uint16_t Pack(const Step& step)
{
    return static_cast<std::uint16_t>(step.minute | ((step.hour & 0x3F) << 8) | ((step.state & 0x3) << 14));
}

inline std::uint16_t DayMask(int day)
{
    return day >= 0 && day < kDays ? static_cast<std::uint16_t>(1u << day) : 0;
}

// Whether the steps of one day (six words) are in time order, NA ones aside.
template <typename Words>
bool IsDayInOrder(const Words& words, int day)
{
    for (int i = 0; i < kStepsPerDay; ++i) {
        const std::uint16_t a = words[day * kStepsPerDay + i];
        if (Unpack(a).state == kNotUsed)
            continue;
        for (int j = i + 1; j < kStepsPerDay; ++j) {
            const std::uint16_t b = words[day * kStepsPerDay + j];
            if (Unpack(b).state != kNotUsed && (b & 0x3FFF) < (a & 0x3FFF))
                return false;
        }
    }
    return true;
}

}  // namespace cam
