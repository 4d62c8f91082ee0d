/*
 * Turns a list of rows into a compile-time table indexed by opcode, so that finding an
 * instruction's block or operand length is a single array access. BuildTable copies each row to
 * the entry its opcode names, and two static assertions check the list by count and by order. The
 * decoder in Predecoded.cpp takes the pre-decoded or the checked function from an entry and steps
 * over the operands by its length. Operand_Length also covers plug-in opcodes, whose lengths lie
 * in the flash image, so that path needs Bind_Images to have run.
 */
#include "OpcodeTable.h"

#include <array>

#include "Blocks.h"
#include "Memory.h"

namespace simu {
namespace {

// The two function fields must stay adjacent and in this order, because BLOCK and NONE each expand
// to two initialisers that fill them.
struct Row {
    std::uint16_t opcode;
    BlockFunction function;
    DecodedBlockFunction predecoded;
    // The decoder finds the next instruction by this number alone, so a wrong length misreads
    // everything after it. An And4 whose header is at 100 has its operands at 104 and, with length
    // 10, its successor at 114.
    std::uint8_t length;
};

// A block's two builds; NONE for rows without a function.
#define BLOCK(name) &blocks::checked::name, &blocks::predecoded::name
// Two nulls, not one, so that the length that follows still lands in the fourth field of Row.
#define NONE nullptr, nullptr

// Opcodes equal the block type numbers. Rows without a function only consume
// their operands: network and logging blocks exchange nothing here, and the
// blocks the simulator does not run skip the operands the compiler encodes
// for them (2 bytes per input, output, parameter and internal variable).
constexpr Row kRows[] = {
    {1, BLOCK(Alt), 10},
    {2, BLOCK(And4), 10},
    {3, BLOCK(Boolean), 12},
    {4, BLOCK(Compare), 10},
    {5, BLOCK(Counter), 22},
    {6, BLOCK(Delay), 22},
    {7, BLOCK(Display), 6},
    {8, BLOCK(Flicker), 24},
    {9, BLOCK(Gain), 8},
    {10, BLOCK(HourMeter), 22},
    {11, BLOCK(InitConstBit), 3},
    {12, BLOCK(InitConstWord), 4},
    {13, BLOCK(InitConstEdge), 3},
    {14, BLOCK(InitConstByte), 3},
    {15, BLOCK(InitRetainedBit), 5},
    {16, BLOCK(InitRetainedWord), 6},
    {17, BLOCK(InitRetainedEdge), 5},
    {18, BLOCK(InitRetainedByte), 5},
    {19, BLOCK(CopyBitToEdge), 4},
    {20, BLOCK(CopyRetainedBitToEdge), 6},
    {21, BLOCK(Nand4), 10},
    {22, BLOCK(Nor4), 10},
    {23, BLOCK(Not), 4},
    {24, BLOCK(OneShot), 18},
    {25, BLOCK(Or4), 10},
    {26, BLOCK(Pulse), 8},
    {27, BLOCK(Schmitt), 10},
    {28, BLOCK(SetReset), 8},
    {29, BLOCK(TimeSwitch), 4},
    {30, BLOCK(UpDownCounter), 20},
    {31, BLOCK(Xor), 6},
    {32, BLOCK(ZoneCmp), 12},
    {33, BLOCK(InAnaF), 4},
    {34, NONE, 0},
    {35, BLOCK(InTor), 6},
    {36, NONE, 0},
    {37, BLOCK(OutPwm), 4},
    {38, BLOCK(OutTor), 4},
    {39, BLOCK(SetBit), 2},
    {40, BLOCK(ClearBit), 2},
    {41, BLOCK(InitConstBit), 3},
    {42, BLOCK(ResetableInitialStep), 14},
    {43, BLOCK(InitialStep), 12},
    {44, BLOCK(Step), 12},
    {45, BLOCK(StepDivOr2), 16},
    {46, BLOCK(ConvOr2), 10},
    {47, BLOCK(DivAnd2), 8},
    {48, BLOCK(StepConvAnd2), 22},
    {49, NONE, 2},
    {50, BLOCK(OneSecond), 4},
    {51, BLOCK(KeyA), 2},
    {52, BLOCK(KeyB), 2},
    {53, BLOCK(Backlight), 8},
    {54, BLOCK(KeyEsc), 2},
    {55, BLOCK(KeyOk), 2},
    {56, BLOCK(KeyPlus), 2},
    {57, BLOCK(KeyMinus), 2},
    {58, BLOCK(Multiplexer), 8},
    {59, BLOCK(SummerTime), 2},
    {60, BLOCK(IntegerIn), 4},
    {61, BLOCK(IntegerOut), 4},
    {62, NONE, 0},
    {63, BLOCK(InitConstWord), 4},
    {64, BLOCK(InitRetainedWord), 6},
    {65, BLOCK(CopyBit), 4},
    {66, BLOCK(CopyRetainedBit), 6},
    {67, BLOCK(CopyWord), 4},
    {68, BLOCK(CopyRetainedWord), 6},
    {69, BLOCK(InitConstDword), 6},
    {70, BLOCK(InitRetainedDword), 8},
    {71, NONE, 4},
    {72, NONE, 6},
    {73, BLOCK(CopyWord), 4},
    {74, BLOCK(CopyRetainedWord), 6},
    {75, NONE, 3},
    {76, NONE, 5},
    {77, NONE, 4},
    {78, NONE, 6},
    {79, BLOCK(InitRetainedBit), 5},
    {80, BLOCK(AddSub), 12},
    {81, BLOCK(MulDiv), 12},
    {82, BLOCK(CamBloc), 30},
    {83, BLOCK(Archive), 28},
    {84, NONE, 16},
    {85, BLOCK(WordToBits), 34},
    {86, BLOCK(BitsToWord), 34},
    {87, NONE, 0},
    {88, NONE, 4},
    {89, NONE, 4},
    {90, BLOCK(Totaliser), 18},
    {91, BLOCK(TimerAc2), 22},
    {92, BLOCK(TimerLi2), 24},
    {93, BLOCK(TimerBh2), 18},
    {94, BLOCK(Totaliser2), 18},
    {95, NONE, 18},
    {96, NONE, 18},
    {97, BLOCK(MinMax), 10},
    {98, BLOCK(Text), 14},
    {99, NONE, 4},
    {100, NONE, 18},
    {101, NONE, 18},
    {102, NONE, 18},
    {103, NONE, 18},
    {104, NONE, 0},
    {105, NONE, 14},
    {106, BLOCK(InAnaI), 6},
    {107, NONE, 20},
    {108, NONE, 20},
    {109, NONE, 20},
    {110, NONE, 20},
    {111, NONE, 20},
    {112, NONE, 20},
    {113, NONE, 20},
    {114, NONE, 20},
    {115, NONE, 18},
    {116, NONE, 18},
    {117, NONE, 18},
    {118, NONE, 18},
    {119, BLOCK(AddSub32), 12},
    {120, BLOCK(MulDiv32), 12},
    {121, BLOCK(Split32), 6},
    {122, BLOCK(Join32), 6},
    {123, NONE, 2},
    {124, BLOCK(Compare32), 10},
    {125, BLOCK(Display), 6},
    {126, BLOCK(CopyDword), 4},
    {127, BLOCK(CopyRetainedDword), 6},
    {128, BLOCK(InitConstDword), 6},
    {129, BLOCK(CopyDword), 4},
    {130, BLOCK(CopyRetainedDword), 6},
    {131, NONE, 0},
    {132, BLOCK(InitRetainedDword), 8},
    {133, BLOCK(Count32), 14},
    {134, BLOCK(InitRetainedDword), 8},
    {135, NONE, 30},
    {136, NONE, 26},
    {137, NONE, 26},
    {138, NONE, 26},
    {139, NONE, 30},
    {140, NONE, 26},
    {141, NONE, 26},
    {142, NONE, 26},
    {143, BLOCK(ModuleStatus), 16},
    {144, NONE, 32},
};
#undef BLOCK
#undef NONE
// kOpcodeCount is 145 because it also counts entry 0, which has no row; hence 144 rows.
static_assert(std::size(kRows) == kOpcodeCount - 1, "one row per opcode 1..144");

// Entry 0 keeps its zero initialisation: null functions and length 0. No instruction uses it,
// since opcode 0 ends a segment's walk.
constexpr std::array<OpcodeEntry, kOpcodeCount> BuildTable()
{
    std::array<OpcodeEntry, kOpcodeCount> table{};
    // OpcodeEntry puts the length between the two functions while Row puts it last, so the fields
    // are reordered here rather than copied straight across.
    for (const Row& row : kRows)
        table[row.opcode] = {row.function, row.length, row.predecoded};
    return table;
}

// Together with the row count this proves that each opcode has exactly one row. A duplicate would
// silently overwrite an entry in BuildTable and a gap would leave one with length 0. Index 0 must
// hold opcode 1 and index 143 opcode 144.
constexpr bool RowsInOrder()
{
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].opcode != i + 1)
            return false;
    return true;
}
static_assert(RowsInOrder(), "rows list opcodes 1..144 in order");

}  // namespace

// Being initialised at compile time, the table can be read even by the initialisers of static
// objects in other source files.
constinit const std::array<OpcodeEntry, kOpcodeCount> kOpcodeTable = BuildTable();

// Opcodes from 145 to 0x7FFF, and plug-in numbers at or past kPluginRecordCount, fall through to
// 0.
std::uint8_t Operand_Length(std::uint16_t opcode)
{
    if (opcode < kOpcodeCount)
        return kOpcodeTable[opcode].length;
    // The low part of the opcode is the record index: 0x8002 reads the length byte of record 2.
    // The bound keeps the read inside the plug-in record table.
    if (opcode >= 0x8000 && opcode - 0x8000u < kPluginRecordCount)
        return Flash()[kPluginRecords + kPluginRecordSize * (opcode - 0x8000u) + kPluginOperandLength];
    return 0;
}

}  // namespace simu
