// Block functions of the built-in opcodes. Each reads its operands through the
// operand operations; the interpreter then advances past its operand length.
// Each exists twice (BlockSupport.h): over the checked operations, and over
// operands decoded when the program was loaded, where it is handed its
// decoded instruction.
#pragma once

namespace simu {
struct DecodedInstruction;
}  // namespace simu

namespace simu::blocks::checked {
#define K52_BLOCK_PARAMETERS
#include "BlockDeclarations.inc"
#undef K52_BLOCK_PARAMETERS
}  // namespace simu::blocks::checked

namespace simu::blocks::predecoded {
#define K52_BLOCK_PARAMETERS const DecodedInstruction*
#include "BlockDeclarations.inc"
#undef K52_BLOCK_PARAMETERS
}  // namespace simu::blocks::predecoded
