// The controller's state word (4 bytes at 0x4000): bit 0 set while a program
// runs, bit 14 the daughter board ready, bit 16 an extension ready.
//
// Unlike the other 16- and 32-bit fields of the controller's memory, which
// follow the request's `Endians`, the state word comes in the opposite order:
// little-endian from a big-endian controller (`Endians` 1), big-endian
// otherwise. The loader (orders 8, 9 and the readiness checks) and the format
// converter (order 1's answer) both read it through this one function.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kStateWordRunning = 0x1;

inline std::uint32_t DecodeControllerStateWord(const std::uint8_t* b, bool bigEndianFields)
{
    if (bigEndianFields)
        return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
    return (std::uint32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}
