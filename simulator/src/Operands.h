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
inline std::uint32_t Operand_Dword(std::uint8_t k)
{
    return Operand_Word(k) | std::uint32_t(Operand_Word(std::uint8_t(k + 2))) << 16;
}

// Bytes of the record that forced items occupy. A write there means the
// forcing must be applied again before the next instruction; without such a
// write the forced values still stand and the pass would change nothing.
inline std::uint8_t g_forcedBytes[kRecordSize];
inline bool g_forcingDirty = false;
K52_HOT void Wrote(const std::uint8_t* at, unsigned size)
{
    const std::uint8_t* map = g_forcedBytes + (at - Rec());
    for (unsigned i = 0; i < size; ++i)
        g_forcingDirty |= map[i] != 0;
}

inline void Advance(std::uint8_t n) { SetPosition(g_position + n); }

// The place in the interface record of data address a. An address outside its
// area raises 0x400001F7 and lands on the area's first byte.
K52_HOT std::uint8_t* Operand_Pointer(std::uint16_t a)
{
    if (a < 0x6000) {
        if (a > kParameterZoneSize) {
            Raise(kBadAddress);
            return Rec() + kParameterZone;
        }
        return Rec() + kParameterZone + a;
    }
    const bool first = a < 0xB000;
    const std::uint32_t area = first ? kFirstDataArea : kSecondDataArea;
    const std::uint32_t d = a - (first ? 0x6000u : 0xB000u);
    if (d > kDataAreaSize) {
        Raise(kBadAddress);
        return Rec() + area;
    }
    return Rec() + area + d;
}

inline std::uint8_t* BitByte(std::uint32_t area, std::uint16_t n) { return Rec() + area + n / 8; }
inline bool Read_Bit(std::uint8_t k)
{
    const std::uint16_t n = Operand_Word(k);
    return (*BitByte(kBitArea, n) >> (n % 8)) & 1;
}
inline void WriteBitAt(std::uint32_t area, std::uint16_t n, bool v)
{
    std::uint8_t* at = BitByte(area, n);
    const std::uint8_t mask = std::uint8_t(1u << (n % 8));
    *at = v ? (*at | mask) : (*at & ~mask);
    Wrote(at, 1);
}
inline void Write_Bit(std::uint8_t k, std::uint32_t v) { WriteBitAt(kBitArea, Operand_Word(k), v != 0); }
inline bool Read_Edge_Bit(std::uint8_t k)
{
    const std::uint16_t n = Operand_Word(k);
    return (*BitByte(kEdgeArea, n) >> (n % 8)) & 1;
}
inline void Write_Edge_Bit(std::uint8_t k, std::uint32_t v) { WriteBitAt(kEdgeArea, Operand_Word(k), v != 0); }
// n ordinary bits named by the operands at 0, 2, 4, ... into n bytes.
inline void Read_Bits(std::uint8_t* buffer, std::uint8_t n)
{
    for (std::uint8_t i = 0; i < n; ++i)
        buffer[i] = Read_Bit(std::uint8_t(2 * i));
}

K52_HOT std::uint8_t* Item(std::uint8_t k) { return Operand_Pointer(Operand_Word(k)); }
inline std::uint8_t Read_Byte(std::uint8_t k) { return Get8(Item(k)); }
inline std::int16_t Read_Word(std::uint8_t k) { return std::int16_t(Get16(Item(k))); }
inline std::int32_t Read_Dword(std::uint8_t k) { return std::int32_t(Get32(Item(k))); }
inline void Write_Byte(std::uint8_t k, std::uint32_t v)
{
    std::uint8_t* at = Item(k);
    Put8(at, v);
    Wrote(at, 1);
}
inline void Write_Word(std::uint8_t k, std::uint32_t v)
{
    std::uint8_t* at = Item(k);
    Put16(at, v);
    Wrote(at, 2);
}
inline void Write_Dword(std::uint8_t k, std::uint32_t v)
{
    std::uint8_t* at = Item(k);
    Put32(at, v);
    Wrote(at, 4);
}

inline std::uint8_t Read_Byte_At(std::uint8_t k, std::uint8_t i) { return Get8(Item(k) + i); }
inline std::int16_t Read_Word_At(std::uint8_t k, std::uint8_t i) { return std::int16_t(Get16(Item(k) + i)); }
inline std::int32_t Read_Dword_At(std::uint8_t k, std::uint8_t i) { return std::int32_t(Get32(Item(k) + i)); }
inline void Write_Word_At(std::uint8_t k, std::uint8_t i, std::uint32_t v)
{
    std::uint8_t* at = Item(k) + i;
    Put16(at, v);
    Wrote(at, 2);
}

// Fills the operation table of the interface module with these operations
// (slots named by SimuOperationSlot) and restores the previous table.
void Install_Operations();
void Remove_Operations();

}  // namespace simu
