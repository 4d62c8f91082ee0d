// The operand operations: the only way block functions and plug-in routines
// reach the memory image. The instruction position (+120) is a flash offset
// that designates the first operand byte of the current instruction.
#pragma once

#include <cstdint>

#include "Memory.h"

// The hot path of every block: kept inline.
#define K52_HOT inline __attribute__((always_inline))

namespace simu {

// The library's copy of the position, mirrored at +120 for the plug-in
// routines: a routine may read or move +120, so the operations it calls take
// the position from there (Operands.cpp).
inline std::uint32_t g_position = 0;
inline std::uint32_t Position() { return g_position; }
inline void SetPosition(std::uint32_t pos)
{
    g_position = pos;
    W32(kInstructionPosition, pos);
}

// The u16 at operand offset k. A position moved outside the flash image (by a
// plug-in writing +120) reads 0 rather than past the image.
K52_HOT std::uint16_t Operand_Word(std::uint8_t k)
{
    const std::uint32_t at = Position() + k;
    if (at > kFlashSize - 2)
        return 0;
    return Get16(Flash() + at);
}
inline std::uint8_t Operand_Byte(std::uint8_t k)
{
    const std::uint32_t at = Position() + k;
    return at < kFlashSize ? Flash()[at] : 0;
}
// Bytes of the record that forced items occupy, one bit a byte. A write there
// means the forcing must be applied again before the next instruction;
// without such a write the forced values still stand and the pass would
// change nothing. One byte more, for the window read at the record's end.
inline std::uint8_t g_forcedBits[kRecordSize / 8 + 1];
inline bool g_forcingDirty = false;
// Whether any byte is marked: without forcing, a write looks no further.
inline bool g_anyForcedByte = false;
inline void Mark_Forced_Byte(std::uint32_t offset)
{
    g_forcedBits[offset / 8] |= std::uint8_t(1u << (offset % 8));
    g_anyForcedByte = true;
}
// The flag is only stored when set: a read-modify-write of it at every write
// of a block would chain the block's writes through memory.
K52_HOT void Wrote(const std::uint8_t* at, unsigned size)
{
    if (!g_anyForcedByte)
        return;
    const auto offset = std::uint32_t(at - Rec());
    const std::uint32_t window = Get16(g_forcedBits + offset / 8) >> (offset % 8);
    if (window & ((1u << size) - 1))  // size <= 4: within the 16-bit window
        g_forcingDirty = true;
}

inline void Advance(std::uint8_t n) { SetPosition(g_position + n); }

// The place in the interface record of data address a, and whether it lies
// inside its area; outside, the place is the area's first byte.
struct ItemPlace {
    std::uint32_t offset;
    bool inside;
};
constexpr ItemPlace Item_Place(std::uint16_t a)
{
    if (a < 0x6000)
        return a > kParameterZoneSize ? ItemPlace{kParameterZone, false} : ItemPlace{kParameterZone + a, true};
    const bool first = a < 0xB000;
    const std::uint32_t area = first ? kFirstDataArea : kSecondDataArea;
    const std::uint32_t d = a - (first ? 0x6000u : 0xB000u);
    return d > kDataAreaSize ? ItemPlace{area, false} : ItemPlace{area + d, true};
}

// An address outside its area raises 0x400001F7 and lands on the area's
// first byte.
K52_HOT std::uint8_t* Operand_Pointer(std::uint16_t a)
{
    const ItemPlace place = Item_Place(a);
    if (!place.inside)
        Raise(kBadAddress);
    return Rec() + place.offset;
}

inline std::uint8_t* BitByte(std::uint32_t area, std::uint16_t n) { return Rec() + area + n / 8; }

// The checked primitives: the operand word read from the flash image at the
// position and its address checked at every access.
struct BitRef {
    std::uint8_t* byte;
    std::uint8_t mask;
};
K52_HOT BitRef Bit_Of(std::uint32_t area, std::uint8_t k)
{
    const std::uint16_t n = Operand_Word(k);
    return {BitByte(area, n), std::uint8_t(1u << (n % 8))};
}
K52_HOT std::uint8_t* Item(std::uint8_t k) { return Operand_Pointer(Operand_Word(k)); }
// The address check of an item's read, for a block that needs no value of it:
// an address outside its area raises its error all the same.
inline void Check_Address(std::uint8_t k) { Operand_Pointer(Operand_Word(k)); }

// Writes store only what changes: a value written again over itself changes
// nothing, and a forced byte it leaves alone still holds its forced value.
K52_HOT void Write_Bit_Ref(BitRef bit, bool v)
{
    // Without a branch on v: a block's output changing costs no misprediction.
    const std::uint8_t now = *bit.byte;
    const auto next = std::uint8_t((now & ~bit.mask) | (bit.mask & -std::uint8_t(v)));
    if (next == now)
        return;
    *bit.byte = next;
    Wrote(bit.byte, 1);
}
K52_HOT void Write_Changed8(std::uint8_t* at, std::uint32_t v)
{
    if (Get8(at) == std::uint8_t(v))
        return;
    Put8(at, v);
    Wrote(at, 1);
}
K52_HOT void Write_Changed16(std::uint8_t* at, std::uint32_t v)
{
    if (Get16(at) == std::uint16_t(v))
        return;
    Put16(at, v);
    Wrote(at, 2);
}
K52_HOT void Write_Changed32(std::uint8_t* at, std::uint32_t v)
{
    if (Get32(at) == v)
        return;
    Put32(at, v);
    Wrote(at, 4);
}

#include "OperandOperations.inc"

inline void WriteBitAt(std::uint32_t area, std::uint16_t n, bool v)
{
    Write_Bit_Ref({BitByte(area, n), std::uint8_t(1u << (n % 8))}, v);
}

// Fills the operation table of the interface module with these operations
// (slots named by SimuOperationSlot) and restores the previous table.
void Install_Operations();
void Remove_Operations();

}  // namespace simu
