// What the code generator needs of a value kind: its size in bytes, its area,
// whether a storage class accepts it, and how its initial value is written.
#pragma once

#include <cstdint>

#include "BlockModelRecord.h"
#include "K52Entries.h"

namespace compiler {

// Bytes of a value of the kind, or 0 for a kind without a size (12 and the
// unknown ones). Bit kinds count 1: their parameters and immediates take a byte.
constexpr int ValueSize(std::int32_t kind)
{
    switch (kind) {
    case kKindFlagBit:
    case kKindBit:
    case kKindToken:
    case kKindByte:
    case kKindByteVar:
    case kKindByteParam:
        return 1;
    case kKindWord:
    case kKindWordVar:
    case kKindWordAlt:
    case kKindWordParam:
        return 2;
    case kKindDword:
    case kKindDwordVar:
    case kKindDwordAlt:
        return 4;
    default:
        return 0;
    }
}

// Kinds 1 to 3 live in the bit areas, one address per value.
constexpr bool IsBitKind(std::int32_t kind)
{
    return kind >= kKindFlagBit && kind <= kKindToken;
}

// Pins, constants and internal variables: 80 for an unknown kind, 81 for 12,
// 13 and 14, else 0.
constexpr int CheckValueKind(std::int32_t kind)
{
    if (kind < kKindFlagBit || kind > kKindWordParam)
        return kDc42UnknownKind;
    if (kind >= kKindReserved)
        return kDc42RefusedKind;
    return kDc42Ok;
}

// PS and parameters accept 13 and 14 as well.
constexpr int CheckParameterKind(std::int32_t kind)
{
    if (kind < kKindFlagBit || kind > kKindWordParam)
        return kDc42UnknownKind;
    return kind == kKindReserved ? kDc42RefusedKind : kDc42Ok;
}

// The value's 1, 2 or 4 low bytes, widened with zeros (a 16-bit -5 is 65531).
constexpr std::uint32_t AssembleValue(std::int32_t value, std::int32_t kind)
{
    const auto bits = static_cast<std::uint32_t>(value);
    switch (ValueSize(kind)) {
    case 1:
        return bits & 0xFFu;
    case 2:
        return bits & 0xFFFFu;
    default:
        return bits;
    }
}

} // namespace compiler
