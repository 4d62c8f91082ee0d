// Initialisation instructions: items set from immediates or copied, plain or
// retained across a warm start.
#include "BlockSupport.h"
#include "Blocks.h"

namespace simu::blocks::K52_BLOCK_VARIANT {

void InitConstBit() { Write_Bit(0, Operand_Byte(2)); }
void InitConstWord() { Write_Word(0, Operand_Word(2)); }
void InitConstEdge() { Write_Edge_Bit(0, Operand_Byte(2)); }
void InitConstByte() { Write_Byte(0, Operand_Byte(2)); }
void InitConstDword() { Write_Dword(0, Operand_Dword(2)); }

void InitRetainedBit()
{
    if (RetainedMayWrite(2))
        Write_Bit(0, Operand_Byte(4));
}
void InitRetainedWord()
{
    if (RetainedMayWrite(2))
        Write_Word(0, Operand_Word(4));
}
void InitRetainedEdge()
{
    if (RetainedMayWrite(2))
        Write_Edge_Bit(0, Operand_Byte(4));
}
void InitRetainedByte()
{
    if (RetainedMayWrite(2))
        Write_Byte(0, Operand_Byte(4));
}
void InitRetainedDword()
{
    if (RetainedMayWrite(2))
        Write_Dword(0, Operand_Dword(4));
}

void CopyBitToEdge() { Write_Edge_Bit(2, Read_Bit(0)); }
void CopyBit() { Write_Bit(2, Read_Bit(0)); }
void CopyWord() { Write_Word(2, std::uint16_t(Read_Word(0))); }
void CopyDword() { Write_Dword(2, std::uint32_t(Read_Dword(0))); }

void CopyRetainedBitToEdge()
{
    if (RetainedMayWrite(4))
        CopyBitToEdge();
}
void CopyRetainedBit()
{
    if (RetainedMayWrite(4))
        CopyBit();
}
void CopyRetainedWord()
{
    if (RetainedMayWrite(4))
        CopyWord();
}
void CopyRetainedDword()
{
    if (RetainedMayWrite(4))
        CopyDword();
}

void SetBit() { Write_Bit(0, 1); }
void ClearBit() { Write_Bit(0, 0); }

// Its record byte is read and used for nothing.
void IntegerIn() { (void)Read_Byte_At(2, 0); }

}  // namespace simu::blocks::K52_BLOCK_VARIANT
