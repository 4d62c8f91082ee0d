// CRC-16/MODBUS (reflected polynomial 0xA001, initial 0xFFFF, no final XOR),
// fed in pieces, by two 256-entry byte tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace loader {

class Crc16Modbus {
public:
    void Update(const std::uint8_t* bytes, std::size_t length);
    std::uint16_t Value() const { return static_cast<std::uint16_t>((high_ << 8) | low_); }

private:
    std::uint8_t high_ = 0xFF;
    std::uint8_t low_ = 0xFF;
};

} // namespace loader
