/*
 * Advances the two-byte CRC register one byte at a time through tables built at compile time, so a
 * message may be split between Update calls at any point without changing the result.
 */
#include "Crc16Modbus.h"

#include <array>

namespace loader {
namespace {

struct Tables {
    std::array<std::uint8_t, 256> high;
    std::array<std::uint8_t, 256> low;
};

constexpr Tables MakeTables()
{
    Tables t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        t.high[i] = static_cast<std::uint8_t>(crc >> 8);
        t.low[i] = static_cast<std::uint8_t>(crc);
    }
    return t;
}

constexpr Tables kTables = MakeTables();

} // namespace

void Crc16Modbus::Update(const std::uint8_t* bytes, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t index = low_ ^ bytes[i];
        // low_ takes the old high_, so this assignment must come before high_ is replaced.
        low_ = high_ ^ kTables.low[index];
        high_ = kTables.high[index];
    }
}

} // namespace loader
