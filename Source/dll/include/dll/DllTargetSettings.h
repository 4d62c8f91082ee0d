// What the loader bridge keeps of the controller connected now: its memory
// description, the size of its label zone and its communication variant.
// The identification writes them; the orders that need them read them.
#pragma once

#include <cstdint>

struct DllMemoryArea {
    std::uint8_t kind = 0;
    std::uint32_t address = 0;
    std::uint16_t size = 0;
};

struct DllMemoryDescription {
    std::uint32_t base = 0;
    std::uint16_t modeWord = 0;
    std::uint16_t modeSize = 0;
    std::uint16_t constant256 = 0;
    std::uint16_t constant50 = 0;
    DllMemoryArea areas[8] = {};
};

inline constexpr std::uint32_t kDllLabelZoneBytes = 15394;
inline constexpr std::uint32_t kDllLargeLabelZoneBytes = 34338;

struct DllTargetSettings {
    DllMemoryDescription memory;
    std::uint32_t labelZoneBytes = kDllLabelZoneBytes;
    std::int32_t commVariant = 0;
};
