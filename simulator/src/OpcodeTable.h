// The opcode table: per built-in opcode its block function and its operand
// length. The panel's block scan reads the same lengths.
#pragma once

#include <array>
#include <cstdint>

namespace simu {

using BlockFunction = void (*)();
// The same block over pre-decoded operands, handed its decoded instruction.
struct DecodedInstruction;
using DecodedBlockFunction = void (*)(const DecodedInstruction*);

struct OpcodeEntry {
    BlockFunction function;  // null: the instruction only consumes its operands
    std::uint8_t length;     // operand bytes after the 4-byte header
    DecodedBlockFunction predecoded;
};

inline constexpr std::uint16_t kOpcodeCount = 145;
extern const std::array<OpcodeEntry, kOpcodeCount> kOpcodeTable;

// Operand length of any opcode: built-in from the table, plug-in from byte 4
// of its plug-in record; 0 for opcodes that are neither.
std::uint8_t Operand_Length(std::uint16_t opcode);

}  // namespace simu
