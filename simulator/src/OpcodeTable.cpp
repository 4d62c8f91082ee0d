#include "OpcodeTable.h"

#include <array>

#include "Blocks.h"
#include "Memory.h"

namespace simu {
namespace {

using namespace blocks;

struct Row {
    std::uint16_t opcode;
    BlockFunction function;
    std::uint8_t length;
};

// Opcodes equal the block type numbers. Rows without a function only consume
// their operands: network and logging blocks exchange nothing here, and the
// blocks the simulator does not run skip the operands the compiler encodes
// for them (2 bytes per input, output, parameter and internal variable).
constexpr Row kRows[] = {
    {1, Alt, 10},
    {2, And4, 10},
    {3, Boolean, 12},
    {4, Compare, 10},
    {5, Counter, 22},
    {6, Delay, 22},
    {7, Display, 6},
    {8, Flicker, 24},
    {9, Gain, 8},
    {10, HourMeter, 22},
    {11, InitConstBit, 3},
    {12, InitConstWord, 4},
    {13, InitConstEdge, 3},
    {14, InitConstByte, 3},
    {15, InitRetainedBit, 5},
    {16, InitRetainedWord, 6},
    {17, InitRetainedEdge, 5},
    {18, InitRetainedByte, 5},
    {19, CopyBitToEdge, 4},
    {20, CopyRetainedBitToEdge, 6},
    {21, Nand4, 10},
    {22, Nor4, 10},
    {23, Not, 4},
    {24, OneShot, 18},
    {25, Or4, 10},
    {26, Pulse, 8},
    {27, Schmitt, 10},
    {28, SetReset, 8},
    {29, TimeSwitch, 4},
    {30, UpDownCounter, 20},
    {31, Xor, 6},
    {32, ZoneCmp, 12},
    {33, InAnaF, 4},
    {34, nullptr, 0},
    {35, InTor, 6},
    {36, nullptr, 0},
    {37, OutPwm, 4},
    {38, OutTor, 4},
    {39, SetBit, 2},
    {40, ClearBit, 2},
    {41, InitConstBit, 3},
    {42, ResetableInitialStep, 14},
    {43, InitialStep, 12},
    {44, Step, 12},
    {45, StepDivOr2, 16},
    {46, ConvOr2, 10},
    {47, DivAnd2, 8},
    {48, StepConvAnd2, 22},
    {49, nullptr, 2},
    {50, OneSecond, 4},
    {51, KeyA, 2},
    {52, KeyB, 2},
    {53, Backlight, 8},
    {54, KeyEsc, 2},
    {55, KeyOk, 2},
    {56, KeyPlus, 2},
    {57, KeyMinus, 2},
    {58, Multiplexer, 8},
    {59, SummerTime, 2},
    {60, IntegerIn, 4},
    {61, IntegerOut, 4},
    {62, nullptr, 0},
    {63, InitConstWord, 4},
    {64, InitRetainedWord, 6},
    {65, CopyBit, 4},
    {66, CopyRetainedBit, 6},
    {67, CopyWord, 4},
    {68, CopyRetainedWord, 6},
    {69, InitConstDword, 6},
    {70, InitRetainedDword, 8},
    {71, nullptr, 4},
    {72, nullptr, 6},
    {73, CopyWord, 4},
    {74, CopyRetainedWord, 6},
    {75, nullptr, 3},
    {76, nullptr, 5},
    {77, nullptr, 4},
    {78, nullptr, 6},
    {79, InitRetainedBit, 5},
    {80, AddSub, 12},
    {81, MulDiv, 12},
    {82, CamBloc, 30},
    {83, Archive, 28},
    {84, nullptr, 16},
    {85, WordToBits, 34},
    {86, BitsToWord, 34},
    {87, nullptr, 0},
    {88, nullptr, 4},
    {89, nullptr, 4},
    {90, Totaliser, 18},
    {91, TimerAc2, 22},
    {92, TimerLi2, 24},
    {93, TimerBh2, 18},
    {94, Totaliser2, 18},
    {95, nullptr, 18},
    {96, nullptr, 18},
    {97, MinMax, 10},
    {98, Text, 14},
    {99, nullptr, 4},
    {100, nullptr, 18},
    {101, nullptr, 18},
    {102, nullptr, 18},
    {103, nullptr, 18},
    {104, nullptr, 0},
    {105, nullptr, 14},
    {106, InAnaI, 6},
    {107, nullptr, 20},
    {108, nullptr, 20},
    {109, nullptr, 20},
    {110, nullptr, 20},
    {111, nullptr, 20},
    {112, nullptr, 20},
    {113, nullptr, 20},
    {114, nullptr, 20},
    {115, nullptr, 18},
    {116, nullptr, 18},
    {117, nullptr, 18},
    {118, nullptr, 18},
    {119, AddSub32, 12},
    {120, MulDiv32, 12},
    {121, Split32, 6},
    {122, Join32, 6},
    {123, nullptr, 2},
    {124, Compare32, 10},
    {125, Display, 6},
    {126, CopyDword, 4},
    {127, CopyRetainedDword, 6},
    {128, InitConstDword, 6},
    {129, CopyDword, 4},
    {130, CopyRetainedDword, 6},
    {131, nullptr, 0},
    {132, InitRetainedDword, 8},
    {133, Count32, 14},
    {134, InitRetainedDword, 8},
    {135, nullptr, 30},
    {136, nullptr, 26},
    {137, nullptr, 26},
    {138, nullptr, 26},
    {139, nullptr, 30},
    {140, nullptr, 26},
    {141, nullptr, 26},
    {142, nullptr, 26},
    {143, ModuleStatus, 16},
    {144, nullptr, 32},
};
static_assert(std::size(kRows) == kOpcodeCount - 1, "one row per opcode 1..144");

constexpr std::array<OpcodeEntry, kOpcodeCount> BuildTable()
{
    std::array<OpcodeEntry, kOpcodeCount> table{};
    for (const Row& row : kRows)
        table[row.opcode] = {row.function, row.length};
    return table;
}

constexpr bool RowsInOrder()
{
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].opcode != i + 1)
            return false;
    return true;
}
static_assert(RowsInOrder(), "rows list opcodes 1..144 in order");

}  // namespace

constinit const std::array<OpcodeEntry, kOpcodeCount> kOpcodeTable = BuildTable();

std::uint8_t Operand_Length(std::uint16_t opcode)
{
    if (opcode < kOpcodeCount)
        return kOpcodeTable[opcode].length;
    if (opcode >= 0x8000 && opcode - 0x8000u < kPluginRecordCount)
        return Flash()[kPluginRecords + kPluginRecordSize * (opcode - 0x8000u) + kPluginOperandLength];
    return 0;
}

}  // namespace simu
