// The target data that the monitoring library reads: tables indexed by the
// compiler's addresses, each entry paired with a valid byte, filled from the
// controller memory that the data and parameter reads return. Values in that
// memory are little-endian, as the code packer lays them out.
#pragma once

#include <cstdint>
#include <span>

#include "MonitoringRecords.h"

namespace dc49 {

// Parameter-zone bytes read from parameter address `first` on: each address
// gets the 32-bit value that starts there (the monitoring library keeps the
// bytes of the value's kind). Values that start before `first` and reach
// into these bytes are completed, so that paged reads join up.
void PutParameters(TargetData& target, std::uint32_t first, std::span<const std::uint8_t> bytes);

// The data zone of a data read: `bitBytes` bytes of data bits (bit i in bit
// i % 8 of byte i / 8), then the data bytes from byte address 0.
void PutDataZone(TargetData& target, std::span<const std::uint8_t> zone, std::uint32_t bitBytes);

} // namespace dc49
