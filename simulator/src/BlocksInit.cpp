// Initialisation instructions: items set from immediates or copied, plain or
// retained across a warm start.
#include "BlockSupport.h"
#include "Blocks.h"

namespace simu::blocks::K52_BLOCK_VARIANT {

// Operand 0 names the item to set. The value is the operand at 2 itself, taken with Operand_Byte,
// not an item that it names.
K52_BLOCK(InitConstBit) { Write_Bit(0, Operand_Byte(2)); }
K52_BLOCK(InitConstWord) { Write_Word(0, Operand_Word(2)); }
K52_BLOCK(InitConstEdge) { Write_Edge_Bit(0, Operand_Byte(2)); }
K52_BLOCK(InitConstByte) { Write_Byte(0, Operand_Byte(2)); }
K52_BLOCK(InitConstDword) { Write_Dword(0, Operand_Dword(2)); }

// The retained forms pass operand 2 to RetainedMayWrite, which moves the immediate from 2 to 4.
// When the answer is no, nothing is written and the item keeps the value it holds.
K52_BLOCK(InitRetainedBit)
{
    if (RetainedMayWrite(2))
        Write_Bit(0, Operand_Byte(4));
}
K52_BLOCK(InitRetainedWord)
{
    if (RetainedMayWrite(2))
        Write_Word(0, Operand_Word(4));
}
K52_BLOCK(InitRetainedEdge)
{
    if (RetainedMayWrite(2))
        Write_Edge_Bit(0, Operand_Byte(4));
}
K52_BLOCK(InitRetainedByte)
{
    if (RetainedMayWrite(2))
        Write_Byte(0, Operand_Byte(4));
}
K52_BLOCK(InitRetainedDword)
{
    if (RetainedMayWrite(2))
        Write_Dword(0, Operand_Dword(4));
}

namespace {

// The copies, also run by their retained forms.
void Copy_Bit_To_Edge() { Write_Edge_Bit(2, Read_Bit(0)); }
void Copy_Bit() { Write_Bit(2, Read_Bit(0)); }
// The cast reduces the signed value to its 16 bits, so -1 is handed on as 0xFFFF.
void Copy_Word() { Write_Word(2, std::uint16_t(Read_Word(0))); }
void Copy_Dword() { Write_Dword(2, std::uint32_t(Read_Dword(0))); }

}  // namespace

K52_BLOCK(CopyBitToEdge) { Copy_Bit_To_Edge(); }
K52_BLOCK(CopyBit) { Copy_Bit(); }
K52_BLOCK(CopyWord) { Copy_Word(); }
K52_BLOCK(CopyDword) { Copy_Dword(); }

// Source and destination already take operands 0 and 2, so the copies have their retained operand
// at 4, where the immediates above have it at 2.
K52_BLOCK(CopyRetainedBitToEdge)
{
    if (RetainedMayWrite(4))
        Copy_Bit_To_Edge();
}
K52_BLOCK(CopyRetainedBit)
{
    if (RetainedMayWrite(4))
        Copy_Bit();
}
K52_BLOCK(CopyRetainedWord)
{
    if (RetainedMayWrite(4))
        Copy_Word();
}
K52_BLOCK(CopyRetainedDword)
{
    if (RetainedMayWrite(4))
        Copy_Dword();
}

K52_BLOCK(SetBit) { Write_Bit(0, 1); }
K52_BLOCK(ClearBit) { Write_Bit(0, 0); }

// Its record byte is read and used for nothing.
K52_BLOCK(IntegerIn) { (void)Read_Byte_At(2, 0); }

}  // namespace simu::blocks::K52_BLOCK_VARIANT
