/*
 * Gives plug-in routines access to the operand operations through the interface module's operation
 * table. Each table entry is a FromRecord wrapper, which reloads the position from the record,
 * then calls an adapter that narrows the arguments and forwards to the operation of Operands.h.
 * Install_Operations saves the table before filling its slots, and Remove_Operations puts the
 * saved copy back, so the two are called as a pair.
 */
#include "Operands.h"

#include <algorithm>
#include <iterator>

namespace simu {
namespace {

// Plug-in routines pass 32-bit values; offsets and counts are bytes.
std::uint8_t Byte(std::uint32_t v) { return std::uint8_t(v); }


// Unused parameters stay in each adapter's signature because all of them must match SimuOperation
// to serve as template arguments and table entries.
std::uint32_t OpReadBit(std::uint32_t k, std::uint32_t, std::uint32_t) { return Read_Bit(Byte(k)); }
std::uint32_t OpWriteBit(std::uint32_t k, std::uint32_t v, std::uint32_t)
{
    Write_Bit(Byte(k), v);
    return 0;
}
std::uint32_t OpReadEdgeBit(std::uint32_t k, std::uint32_t, std::uint32_t) { return Read_Edge_Bit(Byte(k)); }
std::uint32_t OpWriteEdgeBit(std::uint32_t k, std::uint32_t v, std::uint32_t)
{
    Write_Edge_Bit(Byte(k), v);
    return 0;
}
std::uint32_t OpReadByte(std::uint32_t k, std::uint32_t, std::uint32_t) { return Read_Byte(Byte(k)); }
// The cast clears the upper half: a word holding -1 reaches the routine as 0x0000FFFF, not
// 0xFFFFFFFF.
std::uint32_t OpReadWord(std::uint32_t k, std::uint32_t, std::uint32_t)
{
    return std::uint16_t(Read_Word(Byte(k)));
}
std::uint32_t OpWriteByte(std::uint32_t k, std::uint32_t v, std::uint32_t)
{
    Write_Byte(Byte(k), v);
    return 0;
}
std::uint32_t OpWriteWord(std::uint32_t k, std::uint32_t v, std::uint32_t)
{
    Write_Word(Byte(k), v);
    return 0;
}
std::uint32_t OpReadByteAt(std::uint32_t k, std::uint32_t i, std::uint32_t)
{
    return Read_Byte_At(Byte(k), Byte(i));
}
std::uint32_t OpReadWordAt(std::uint32_t k, std::uint32_t i, std::uint32_t)
{
    return std::uint16_t(Read_Word_At(Byte(k), Byte(i)));
}
std::uint32_t OpWriteWordAt(std::uint32_t k, std::uint32_t i, std::uint32_t v)
{
    Write_Word_At(Byte(k), Byte(i), v);
    return 0;
}
// Advance also stores the new position at +120, which is where the routine's next operation picks
// it up. The count wraps at a byte, so 300 moves by 44.
std::uint32_t OpAdvance(std::uint32_t n, std::uint32_t, std::uint32_t)
{
    Advance(Byte(n));
    return 0;
}

// A routine sees the position at +120 and may move it: every operation it
// calls takes the position from there.
template <SimuOperation Operation>
std::uint32_t FromRecord(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    g_position = R32(kInstructionPosition);
    return Operation(a, b, c);
}

struct SlotBinding {
    SimuOperationSlot slot;
    SimuOperation operation;
};
// Several slots may share one operation, as the word and number slots do. Slots not listed keep
// the entry they had.
constexpr SlotBinding kBindings[] = {
    {kSlotReadBit, FromRecord<OpReadBit>},           {kSlotWriteBit, FromRecord<OpWriteBit>},
    {kSlotReadBitVar, FromRecord<OpReadEdgeBit>},    {kSlotWriteBitVar, FromRecord<OpWriteEdgeBit>},
    {kSlotReadByteVar, FromRecord<OpReadByte>},      {kSlotReadWordVar, FromRecord<OpReadWord>},
    {kSlotReadNumber, FromRecord<OpReadWord>},       {kSlotWriteByteVar, FromRecord<OpWriteByte>},
    {kSlotWriteWordVar, FromRecord<OpWriteWord>},    {kSlotWriteNumber, FromRecord<OpWriteWord>},
    {kSlotReadParamByte, FromRecord<OpReadByteAt>},  {kSlotReadParamWord, FromRecord<OpReadWordAt>},
    {kSlotWriteParamWord, FromRecord<OpWriteWordAt>}, {kSlotSkipOperands, FromRecord<OpAdvance>},
};

SimuOperation g_previous[kSimuOperationSlots];

}  // namespace

void Install_Operations()
{
    // The save comes first and covers the whole table. A second install without a removal between
    // would save these operations over the original ones.
    std::copy(std::begin(K52dc37_Table_Operations), std::end(K52dc37_Table_Operations), g_previous);
    for (const SlotBinding& binding : kBindings)
        K52dc37_Table_Operations[binding.slot] = binding.operation;
}

void Remove_Operations()
{
    std::copy(std::begin(g_previous), std::end(g_previous), K52dc37_Table_Operations);
}

}  // namespace simu
