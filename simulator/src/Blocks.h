// Block functions of the built-in opcodes. Each reads its operands through the
// operand operations; the interpreter then advances past its operand length.
// Each exists twice (BlockSupport.h): over the checked operations, and over
// operands decoded when the program was loaded.
#pragma once

namespace simu::blocks::checked {
#include "BlockDeclarations.inc"
}  // namespace simu::blocks::checked

namespace simu::blocks::predecoded {
#include "BlockDeclarations.inc"
}  // namespace simu::blocks::predecoded
