// The operand operations of the pre-decoded block functions: every operand
// word of an instruction was turned into its places in the record when the
// program was loaded (Predecoded.cpp), with the same area checks the checked
// operations make, so an access here is a load from a ready address.
#pragma once

#include <cstdint>

#include "OpcodeTable.h"
#include "Operands.h"

namespace simu {

// One operand word at an even offset of an instruction, in every reading a
// block may give it: a data item, or a bit number (its byte in the bit area;
// the edge bit of the same number lies kEdgeArea - kBitArea further).
// Offsets in the record, which is smaller than 64 KiB: six bytes an operand
// keep the decoded program small enough to stay near the core.
struct DecodedOperand {
    std::uint16_t item;
    std::uint16_t bit;
    std::uint8_t mask;
};
static_assert(kRecordSize <= 0x10000 && kBitArea + 0xFFFF / 8 + (kEdgeArea - kBitArea) < kRecordSize,
              "every decoded place fits in 16 bits");

// An instruction of a decoded segment, followed in the same buffer by one
// DecodedOperand per operand word, then by the next instruction: the walk
// reads one stream in order.
struct DecodedInstruction {
    DecodedBlockFunction function;  // pre-decoded, or the runner of a refused one
    std::uint32_t position;  // flash offset of its first operand byte
    std::uint32_t size;      // bytes to the next instruction
    const DecodedOperand* Operands() const { return reinterpret_cast<const DecodedOperand*>(this + 1); }
    const DecodedInstruction* Next() const
    {
        return reinterpret_cast<const DecodedInstruction*>(reinterpret_cast<const char*>(this) + size);
    }
};

// The instruction running now: each pre-decoded block keeps here the one it
// is handed (BlockSupport.h).
inline const DecodedInstruction* g_instruction = nullptr;

}  // namespace simu

namespace simu::blocks::predecoded {

// The position of the instruction running now, for the blocks that name
// flash offsets; the record's copy is written where the walk ends.
K52_HOT std::uint32_t Position() { return g_instruction->position; }
// Instructions were checked at load to lie whole inside their segment, so
// their bytes are read without the flash bound.
K52_HOT std::uint16_t Operand_Word(std::uint8_t k) { return Get16(Flash() + Position() + k); }
K52_HOT std::uint8_t Operand_Byte(std::uint8_t k) { return Flash()[Position() + k]; }
K52_HOT BitRef Bit_Of(std::uint32_t area, std::uint8_t k)
{
    const DecodedOperand& operand = g_instruction->Operands()[k / 2];
    return {Rec() + operand.bit + (area - kBitArea), operand.mask};
}
K52_HOT std::uint8_t* Item(std::uint8_t k) { return Rec() + g_instruction->Operands()[k / 2].item; }
// Every address was found inside its area when the program was decoded.
inline void Check_Address(std::uint8_t) {}

#include "OperandOperations.inc"

}  // namespace simu::blocks::predecoded
