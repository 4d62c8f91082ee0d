// The operand operations of the pre-decoded block functions: every operand
// word of an instruction was turned into its places in the record when the
// program was loaded (Predecoded.cpp), with the same area checks the checked
// operations make, so an access here is a load from a ready address.
#pragma once

#include <cstdint>

#include "Operands.h"

namespace simu {

// One operand word at an even offset of an instruction, in every reading a
// block may give it: a data item, or a bit number (its byte in the bit area;
// the edge bit of the same number lies kEdgeArea - kBitArea further).
struct DecodedOperand {
    std::uint8_t* item;
    std::uint8_t* bit;
    std::uint8_t mask;
};

// The operands of the instruction running now.
inline const DecodedOperand* g_decoded = nullptr;

}  // namespace simu

namespace simu::blocks::predecoded {

// Instructions were checked at load to lie whole inside their segment, so
// their bytes are read without the flash bound.
K52_HOT std::uint16_t Operand_Word(std::uint8_t k) { return Get16(Flash() + g_position + k); }
K52_HOT std::uint8_t Operand_Byte(std::uint8_t k) { return Flash()[g_position + k]; }
K52_HOT BitRef Bit_Of(std::uint32_t area, std::uint8_t k)
{
    const DecodedOperand& operand = g_decoded[k / 2];
    return {operand.bit + (area - kBitArea), operand.mask};
}
K52_HOT std::uint8_t* Item(std::uint8_t k) { return g_decoded[k / 2].item; }

#include "OperandOperations.inc"

}  // namespace simu::blocks::predecoded
