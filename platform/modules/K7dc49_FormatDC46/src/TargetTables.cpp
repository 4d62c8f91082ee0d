/*
 * Turns raw controller memory into tables with one 32-bit entry per byte address, so neighbouring
 * entries overlap. Parameters and data bytes go through the same filler, and data bits are
 * unpacked separately.
 */
#include "TargetTables.h"

#include <algorithm>

namespace dc49 {
namespace {

// Fills `values` from address `first` with the little-endian words of `bytes`.
void PutValues(std::uint32_t* values, std::uint8_t* valid, std::uint32_t entries, std::uint32_t first,
               std::span<const std::uint8_t> bytes)
{
    const auto byteAt = [&](std::uint32_t address, std::uint32_t& byte) {
        if (address < first || address - first >= bytes.size())
            return false;
        byte = bytes[address - first];
        return true;
    };
    // Entries just before `first` overlap the new bytes: with `first` 100, valid entry 98 gets
    // bytes 100 and 101 as its bytes 2 and 3. Entries not yet valid lack their own low byte.
    for (std::uint32_t k = first > 3 ? first - 3 : 0; k < first && k < entries; ++k) {
        if (!valid[k])
            continue;
        for (std::uint32_t b = 1; b < 4; ++b)
            if (std::uint32_t byte = 0; byteAt(k + b, byte))
                values[k] = (values[k] & ~(0xFFu << (8 * b))) | byte << (8 * b);
    }
    // The 64-bit sum cannot wrap before it is capped to the table.
    const std::uint32_t end = std::min<std::uint64_t>(entries, std::uint64_t(first) + bytes.size());
    for (std::uint32_t address = first; address < end; ++address) {
        std::uint32_t value = 0;
        // Bytes past the end of the span count as zero until a following page completes them.
        for (std::uint32_t b = 0; b < 4; ++b)
            if (std::uint32_t byte = 0; byteAt(address + b, byte))
                value |= byte << (8 * b);
        values[address] = value;
        valid[address] = 1;
    }
}

} // namespace

void PutParameters(TargetData& target, std::uint32_t first, std::span<const std::uint8_t> bytes)
{
    PutValues(target.Param, target.ValParam, kTargetParamEntries, first, bytes);
}

void PutDataZone(TargetData& target, std::span<const std::uint8_t> zone, std::uint32_t bitBytes)
{
    const std::uint32_t bits = std::min<std::uint64_t>(kTargetBitEntries, 8 * std::min<std::uint64_t>(bitBytes, zone.size()));
    for (std::uint32_t i = 0; i < bits; ++i) {
        target.Bit[i] = (zone[i / 8] >> (i % 8)) & 1u;
        target.ValBit[i] = 1;
    }
    PutValues(target.Mot, target.ValMot, kTargetWordEntries, 0, zone.subspan(std::min<std::size_t>(bitBytes, zone.size())));
}

} // namespace dc49
