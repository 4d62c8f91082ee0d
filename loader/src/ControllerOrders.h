// Controller orders, by family. Each returns the loader's result.
#pragma once

#include "ControllerLink.h"

namespace loader {

// Program, configuration and function-block transfers; -1 when not one of them.
std::int32_t RunProgramOrder(OrderContext& order, ControllerLink& link);
// Firmware and boot-loader loads, extension boot identity; -1 when not one of them.
std::int32_t RunFirmwareOrder(OrderContext& order, ControllerLink& link);

// Result of a status word (STATUS and the firmware orders).
std::int32_t StatusResult(std::uint32_t status);

inline constexpr std::uint32_t kStatusLoaded = 0x400001F5;
inline constexpr std::uint32_t kStatusLoader = 0x400001F6;
inline constexpr std::uint32_t kStatusLoadPending = 0x400001F7;

// A 16-bit field of a controller image in the request's byte order.
inline std::uint16_t Field16(const std::uint8_t* b, bool bigEndian)
{
    return bigEndian ? static_cast<std::uint16_t>((b[0] << 8) | b[1]) : static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}
inline void SetField16(std::uint8_t* b, std::uint16_t value, bool bigEndian)
{
    b[bigEndian ? 0 : 1] = static_cast<std::uint8_t>(value >> 8);
    b[bigEndian ? 1 : 0] = static_cast<std::uint8_t>(value);
}

} // namespace loader
