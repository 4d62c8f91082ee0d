// One fixture over the opcode table: each row runs one instruction on a
// prepared memory image and checks what it wrote. A marker instruction after
// the block proves the walk resumed right after its operands.
#include <string>
#include <vector>

#include "OpcodeTable.h"
#include "SimTest.h"

namespace simu::test {
namespace {

// No row uses a bit above 25, so bit 200 can only be set by the marker instruction. A row that
// wanted this bit for itself would make the marker check meaningless. The type is 16 bits wide
// because the number goes into the segment as an operand word.
constexpr std::uint16_t kMarkerBit = 200;

// A plain aggregate, so a row is written as a braced list in member order. The last two members
// have defaults and can be left out, but a row that needs firstCycle must spell out status first,
// as in "kRun, true". Reordering the members would silently change what the braces mean where the
// types still fit.
struct BlockCase {
    const char* name;
    // Used twice: it is written into the segment as the instruction to run, and it indexes
    // kOpcodeTable to find how many operand bytes that instruction takes.
    std::uint16_t opcode;
    // Listed in the order the instruction reads them, with widths that must match:
    // Operands{5}.Byte(1) is a word followed by a single byte, while Dword adds a 32-bit constant.
    // Trailing operands may be omitted and are then filled with zero bytes, but a list that is too
    // long stops the test.
    Operands operands;
    // Memory state before the run. Anything a row leaves out has the value SetUp gave it, and many
    // rows count on that being zero: "MUL_DIV zero divisor" simply never lists the divisor at
    // 0x6004. Bit and Edge with the same index are separate cells, as the STEP_CONV_AND_2 rows
    // show by expecting bit 8 clear and edge 8 set together.
    std::vector<Item> given;
    // Only the items listed here are compared, so a stray write elsewhere goes unnoticed. To show
    // that a block leaves a value alone, a row puts the same nonzero value in given and here, as
    // "COMPARE disabled" does with bit 5.
    std::vector<Item> expected;
    // Adding kWarmStart turns on the retention rule of the initialisation blocks with an extra
    // operand 0x0100: the target is then written only if the byte at that address is set. For
    // opcode 16 with 7 in the target, a cold start writes 0x4321, a warm start keeps 7, and a warm
    // start with the byte at 1 writes 0x4321.
    std::uint32_t status = kRun;
    // Changes blocks that remember something from the cycle before. With it, ALT and PULSE take a
    // trigger that is already set as no edge, though ALT still stores it in its edge cell. MIN MAX
    // restarts both extremes from the input on a cold start, but keeps them on a warm one.
    bool firstCycle = false;
};

// Makes rows that mostly name bit indices easier to read. The words are passed on unchanged, so
// the list may also end in a record address such as 0x0100, or repeat an index, as STEP_CONV_AND_2
// does with 8.
Operands Bits(std::initializer_list<std::uint16_t> words) { return Operands(words); }

// Words used below: a = 0x6000, b = 0x6002, c = 0x6004, r = 0x6006 (or
// double words at 0x6000, 0x6004, 0x6008, 0x600C); records at 0x0100.
const std::vector<BlockCase>& Cases()
{
    // Some results worked out. BOOLEAN: bits 0 and 2 give index 1 + 4 = 5, and 0x0020 has bit 5
    // set, so the output is the byte at 0x0102, or its inverse if the index bit is clear. ADD_SUB:
    // 25000 + 9000 - 1000 = 33000 exceeds 32767, so the result is clamped and the overflow bit
    // set. MUL_DIV: -7 * 3 / 2 = -10.5 becomes -10, not -11. GAIN: 10 * 3 / 2 + 1 = 16, and with
    // 100 as input 151 is clamped to 100. 16->32: -1 fills the low half as 0xFFFF without its sign
    // reaching the high half.
    static const std::vector<BlockCase> cases = {
        // ---- Initialisation ------------------------------------------------------
        {"INIT_CONST_A", 11, Operands{5}.Byte(1), {}, {Bit(5, 1)}},
        {"INIT_JETON", 41, Operands{5}.Byte(0), {Bit(5, 1)}, {Bit(5, 0)}},
        {"INIT_CONST_B", 12, {0x6000, 0x1234}, {}, {Word(0x6000, 0x1234)}},
        {"INIT_CONST_C", 13, Operands{7}.Byte(1), {}, {Edge(7, 1)}},
        {"INIT_CONST_D", 14, Operands{0x6001}.Byte(0xAB), {}, {Byte(0x6001, 0xAB)}},
        {"INIT_CONST_E", 128, Operands{0x6000}.Dword(0x12345678), {}, {Dword(0x6000, 0x12345678)}},
        {"INIT_VI_CONST_U32", 69, Operands{0x6000}.Dword(0xFFFFFFFF), {}, {Dword(0x6000, -1)}},
        {"retained word, cold start", 16, {0x6000, 0x0100, 0x4321}, {Word(0x6000, 7)}, {Word(0x6000, 0x4321)}},
        {"retained word, warm start kept", 16, {0x6000, 0x0100, 0x4321}, {Word(0x6000, 7)},
         {Word(0x6000, 7)}, kRun | kWarmStart},
        {"retained word, warm start written", 16, {0x6000, 0x0100, 0x4321},
         {Word(0x6000, 7), Byte(0x0100, 1)}, {Word(0x6000, 0x4321)}, kRun | kWarmStart},
        {"INIT_M_JETON, warm start kept", 79, Operands{5, 0x0100}.Byte(1), {}, {Bit(5, 0)}, kRun | kWarmStart},
        {"INIT_CONST_M_A, cold", 15, Operands{5, 0x0100}.Byte(1), {}, {Bit(5, 1)}},
        {"INIT_CONST_M_C, cold", 17, Operands{5, 0x0100}.Byte(1), {}, {Edge(5, 1)}},
        {"INIT_CONST_M_D, cold", 18, Operands{0x6003, 0x0100}.Byte(9), {}, {Byte(0x6003, 9)}},
        {"INIT_CONST_M_E, warm kept", 134, Operands{0x6000, 0x0100}.Dword(5), {Dword(0x6000, 3)},
         {Dword(0x6000, 3)}, kRun | kWarmStart},
        {"INIT_VI_CONST_M_S32, cold", 132, Operands{0x6000, 0x0100}.Dword(-5), {}, {Dword(0x6000, -5)}},
        {"INIT_VAR_A", 19, {0, 3}, {Bit(0, 1)}, {Edge(3, 1)}},
        {"INIT_VAR_M_A, warm kept", 20, {0, 3, 0x0100}, {Bit(0, 1)}, {Edge(3, 0)}, kRun | kWarmStart},
        {"INIT_S_VAR_TOR", 65, {0, 3}, {Bit(0, 1)}, {Bit(3, 1)}},
        {"INIT_S_VAR_M_TOR, cold", 66, {0, 3, 0x0100}, {Bit(0, 1)}, {Bit(3, 1)}},
        {"INIT_S_VAR_S16", 73, {0x6000, 0x6002}, {Word(0x6000, -9)}, {Word(0x6002, -9)}},
        {"INIT_S_VAR_M_S16, warm kept", 74, {0x6000, 0x6002, 0x0100}, {Word(0x6000, -9)},
         {Word(0x6002, 0)}, kRun | kWarmStart},
        {"INIT_VI_S32_VAR_S32", 129, {0x6000, 0x6004}, {Dword(0x6000, 70000)}, {Dword(0x6004, 70000)}},
        {"INIT_S_VAR_M_S32, warm written", 127, {0x6000, 0x6004, 0x0100},
         {Dword(0x6000, 70000), Byte(0x0100, 1)}, {Dword(0x6004, 70000)}, kRun | kWarmStart},
        {"IN_C_ON", 39, {5}, {}, {Bit(5, 1)}},
        {"IN_C_OFF", 40, {5}, {Bit(5, 1)}, {Bit(5, 0)}},
        {"IN_CONST consumes only", 49, {0x6000}, {Word(0x6000, 3)}, {Word(0x6000, 3)}},
        {"INTEGER_IN consumes only", 60, {0x6000, 0x0100}, {Word(0x6000, 3)}, {Word(0x6000, 3)}},

        // ---- Logic ---------------------------------------------------------------------
        {"AND4 all set", 2, Bits({0, 1, 2, 3, 4}), {Bit(0, 1), Bit(1, 1), Bit(2, 1), Bit(3, 1)}, {Bit(4, 1)}},
        {"AND4 one clear", 2, Bits({0, 1, 2, 3, 4}), {Bit(0, 1), Bit(1, 1), Bit(3, 1), Bit(4, 1)}, {Bit(4, 0)}},
        {"NAND4 all set", 21, Bits({0, 1, 2, 3, 4}), {Bit(0, 1), Bit(1, 1), Bit(2, 1), Bit(3, 1)}, {Bit(4, 0)}},
        {"NOR4 none set", 22, Bits({0, 1, 2, 3, 4}), {}, {Bit(4, 1)}},
        {"OR4 one set", 25, Bits({0, 1, 2, 3, 4}), {Bit(2, 1)}, {Bit(4, 1)}},
        {"NOT", 23, Bits({0, 1}), {}, {Bit(1, 1)}},
        {"XOR differing", 31, Bits({0, 1, 2}), {Bit(0, 1)}, {Bit(2, 1)}},
        {"XOR equal", 31, Bits({0, 1, 2}), {Bit(0, 1), Bit(1, 1), Bit(2, 1)}, {Bit(2, 0)}},
        {"BOOLEAN index 5", 3, Bits({0, 1, 2, 3, 4, 0x0100}),
         {Bit(0, 1), Bit(2, 1), Word(0x0100, 0x0020), Byte(0x0102, 1)}, {Bit(4, 1)}},
        {"BOOLEAN inverted", 3, Bits({0, 1, 2, 3, 4, 0x0100}),
         {Bit(0, 1), Bit(2, 1), Word(0x0100, 0x0020), Byte(0x0102, 0)}, {Bit(4, 0)}},
        {"ALT rising edge toggles", 1, Bits({0, 1, 2, 3}), {Bit(0, 1)}, {Bit(2, 1), Edge(3, 1)}},
        {"ALT held trigger", 1, Bits({0, 1, 2, 3}), {Bit(0, 1), Edge(3, 1), Bit(2, 1)}, {Bit(2, 1)}},
        {"ALT already set at the start", 1, Bits({0, 1, 2, 3}), {Bit(0, 1)}, {Bit(2, 0), Edge(3, 1)}, kRun, true},
        {"ALT reset", 1, Bits({0, 1, 2, 3}), {Bit(0, 1), Bit(1, 1), Bit(2, 1)}, {Bit(2, 0)}},
        {"SET RESET both, priority set", 28, Bits({0, 1, 2, 0x0100}), {Bit(0, 1), Bit(1, 1), Byte(0x0100, 1)}, {Bit(2, 1)}},
        {"SET RESET both, priority reset", 28, Bits({0, 1, 2, 0x0100}), {Bit(0, 1), Bit(1, 1), Bit(2, 1)}, {Bit(2, 0)}},
        {"SET RESET neither keeps", 28, Bits({0, 1, 2, 0x0100}), {Bit(2, 1)}, {Bit(2, 1)}},
        {"SET RESET reset", 28, Bits({0, 1, 2, 0x0100}), {Bit(1, 1), Bit(2, 1)}, {Bit(2, 0)}},
        {"PULSE rising", 26, Bits({0, 1, 2, 0x0100}), {Bit(0, 1)}, {Bit(1, 1), Edge(2, 1)}},
        {"PULSE mode 3 ignores rising", 26, Bits({0, 1, 2, 0x0100}), {Bit(0, 1), Byte(0x0100, 3)}, {Bit(1, 0)}},
        {"PULSE mode 3 falling", 26, Bits({0, 1, 2, 0x0100}), {Edge(2, 1), Byte(0x0100, 3)}, {Bit(1, 1), Edge(2, 0)}},
        {"PULSE mode 2 ignores falling", 26, Bits({0, 1, 2, 0x0100}), {Edge(2, 1), Byte(0x0100, 2)}, {Bit(1, 0)}},
        {"PULSE mode 2 rising", 26, Bits({0, 1, 2, 0x0100}), {Bit(0, 1), Byte(0x0100, 2)}, {Bit(1, 1)}},
        {"PULSE none in the first cycle", 26, Bits({0, 1, 2, 0x0100}), {Bit(0, 1)}, {Bit(1, 0)}, kRun, true},

        // ---- Sequential function chart -------------------------------------------
        {"INITIAL_STEP initialise", 43, Bits({0, 1, 2, 3, 4, 5}), {Bit(3, 1), Bit(5, 1)}, {Bit(4, 1), Bit(5, 0)}},
        {"STEP initialise", 44, Bits({0, 1, 2, 3, 4, 5}), {Bit(3, 1), Bit(4, 1)}, {Bit(4, 0), Bit(5, 0)}},
        {"STEP passes its token", 44, Bits({0, 1, 2, 3, 4, 5}), {Bit(0, 1), Bit(4, 1)}, {Bit(4, 0), Bit(5, 1)}},
        {"STEP keeps its token", 44, Bits({0, 1, 2, 3, 4, 5}), {Bit(4, 1)}, {Bit(4, 1), Bit(5, 0)}},
        {"STEP entered", 44, Bits({0, 1, 2, 3, 4, 5}), {Bit(2, 1)}, {Bit(4, 1)}},
        {"RESETABLE_INITIAL_STEP initialise", 42, Bits({0, 1, 2, 3, 4, 5, 6}), {Bit(0, 1)},
         {Bit(4, 1), Bit(5, 0), Bit(6, 1)}},
        {"RESETABLE_INITIAL_STEP passes", 42, Bits({0, 1, 2, 3, 4, 5, 6}), {Bit(1, 1), Bit(4, 1), Bit(6, 1)},
         {Bit(4, 0), Bit(5, 1), Bit(6, 0)}},
        {"STEP_DIVOR_2 second branch", 45, Bits({0, 1, 2, 3, 4, 5, 6, 7}), {Bit(1, 1), Bit(5, 1)},
         {Bit(5, 0), Bit(6, 0), Bit(7, 1)}},
        {"STEP_DIVOR_2 reset", 45, Bits({0, 1, 2, 3, 4, 5, 6, 7}), {Bit(0, 1), Bit(2, 1), Bit(4, 1), Bit(5, 1)},
         {Bit(5, 0), Bit(6, 0), Bit(7, 0)}},
        {"CONV_OR_2", 46, Bits({0, 1, 2, 3, 4}), {Bit(2, 1)}, {Bit(4, 1)}},
        {"DIV_AND_2", 47, Bits({0, 1, 2, 3}), {Bit(1, 1)}, {Bit(2, 1), Bit(3, 1)}},
        {"STEP_CONV_AND_2 waits for both branches", 48, Bits({0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9}),
         {Bit(0, 1), Bit(1, 1)}, {Bit(6, 1), Bit(7, 0), Bit(8, 0), Edge(8, 1), Edge(9, 0)}},
        {"STEP_CONV_AND_2 converges", 48, Bits({0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9}),
         {Bit(0, 1), Edge(8, 1), Bit(4, 1)}, {Bit(6, 0), Bit(7, 0), Bit(8, 1), Edge(8, 0), Edge(9, 0)}},
        {"STEP_CONV_AND_2 reset", 48, Bits({0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9}),
         {Bit(5, 1), Edge(8, 1), Edge(9, 1), Bit(8, 1)}, {Bit(6, 0), Bit(7, 0), Bit(8, 0), Edge(8, 0), Edge(9, 0)}},

        // ---- Comparison ------------------------------------------------------------
        {"COMPARE less", 4, {0, 0x6000, 0x6002, 5, 0x0100},
         {Bit(0, 1), Word(0x6000, -3), Word(0x6002, 7), Byte(0x0100, 2)}, {Bit(5, 1)}},
        {"COMPARE operator 7", 4, {0, 0x6000, 0x6002, 5, 0x0100},
         {Bit(0, 1), Bit(5, 1), Word(0x6000, 3), Word(0x6002, 3), Byte(0x0100, 7)}, {Bit(5, 0)}},
        {"COMPARE disabled", 4, {0, 0x6000, 0x6002, 5, 0x0100},
         {Bit(5, 1), Word(0x6000, 9), Byte(0x0100, 2)}, {Bit(5, 1)}},
        {"COMPARE with its constant", 4, {0, 0x6000, 0x6002, 5, 0x0100},
         {Bit(0, 1), Word(0x6000, 3), Word(0x6002, 7), Byte(0x0100, 1), Byte(0x0101, 1), Word(0x0102, 3)},
         {Bit(5, 1)}},
        {"COMPARE_32 greater", 124, {0, 0x6000, 0x6004, 5, 0x0100},
         {Bit(0, 1), Dword(0x6000, 100000), Dword(0x6004, -5), Byte(0x0100, 3)}, {Bit(5, 1)}},
        {"COMPARE_32 with its constant", 124, {0, 0x6000, 0x6004, 5, 0x0100},
         {Bit(0, 1), Dword(0x6000, 70000), Byte(0x0100, 6), Byte(0x0101, 1), Dword(0x0102, 70001)}, {Bit(5, 0)}},
        {"SCHMITT keeps between", 27, {0, 0x6000, 0x6002, 0x6004, 5},
         {Bit(0, 1), Bit(5, 1), Word(0x6000, 15), Word(0x6002, 10), Word(0x6004, 20)}, {Bit(5, 1)}},
        {"SCHMITT switches on at t2", 27, {0, 0x6000, 0x6002, 0x6004, 5},
         {Bit(0, 1), Word(0x6000, 20), Word(0x6002, 10), Word(0x6004, 20)}, {Bit(5, 1)}},
        {"SCHMITT switches off at t1", 27, {0, 0x6000, 0x6002, 0x6004, 5},
         {Bit(0, 1), Bit(5, 1), Word(0x6000, 10), Word(0x6002, 10), Word(0x6004, 20)}, {Bit(5, 0)}},
        {"SCHMITT inverted thresholds", 27, {0, 0x6000, 0x6002, 0x6004, 5},
         {Bit(0, 1), Word(0x6000, 10), Word(0x6002, 20), Word(0x6004, 10)}, {Bit(5, 1)}},
        {"SCHMITT equal thresholds", 27, {0, 0x6000, 0x6002, 0x6004, 5},
         {Bit(0, 1), Bit(5, 1), Word(0x6000, 11), Word(0x6002, 10), Word(0x6004, 10)}, {Bit(5, 0)}},
        {"ZONE CMP inside, mode 1", 32, {0, 0x6000, 0x6002, 0x6004, 5, 0x6006},
         {Bit(0, 1), Word(0x6000, 5), Word(0x6004, 10), Byte(0x6006, 1)}, {Bit(5, 1)}},
        {"ZONE CMP inside, mode 0", 32, {0, 0x6000, 0x6002, 0x6004, 5, 0x6006},
         {Bit(0, 1), Word(0x6000, 5), Word(0x6004, 10)}, {Bit(5, 0)}},
        {"ZONE CMP outside, mode 1", 32, {0, 0x6000, 0x6002, 0x6004, 5, 0x6006},
         {Bit(0, 1), Bit(5, 1), Word(0x6000, 11), Word(0x6004, 10), Byte(0x6006, 1)}, {Bit(5, 0)}},
        {"MIN MAX tracks the maximum", 97, {0, 0x6000, 0x6002, 0x6004, 0x0100},
         {Word(0x6000, 5), Word(0x6002, 3), Word(0x6004, -1)}, {Word(0x6002, 5), Word(0x6004, -1)}},
        {"MIN MAX tracks the minimum", 97, {0, 0x6000, 0x6002, 0x6004, 0x0100},
         {Word(0x6000, -2), Word(0x6002, 3), Word(0x6004, -1)}, {Word(0x6002, 3), Word(0x6004, -2)}},
        {"MIN MAX reset", 97, {0, 0x6000, 0x6002, 0x6004, 0x0100},
         {Bit(0, 1), Word(0x6000, 4), Word(0x6002, 30), Word(0x6004, -10)}, {Word(0x6002, 4), Word(0x6004, 4)}},
        {"MIN MAX cold first cycle", 97, {0, 0x6000, 0x6002, 0x6004, 0x0100},
         {Word(0x6000, 4), Word(0x6002, 30), Word(0x6004, -10)}, {Word(0x6002, 4), Word(0x6004, 4)}, kRun, true},
        {"MIN MAX warm first cycle keeps", 97, {0, 0x6000, 0x6002, 0x6004, 0x0100},
         {Word(0x6000, 4), Word(0x6002, 30), Word(0x6004, -10)}, {Word(0x6002, 30), Word(0x6004, -10)},
         kRun | kWarmStart, true},

        // ---- Arithmetic and conversion ----------------------------------------------
        {"ADD_SUB", 80, {0, 0x6000, 0x6002, 0x6004, 1, 0x6006},
         {Word(0x6000, 5), Word(0x6002, 3), Word(0x6004, 1), Bit(1, 1)}, {Word(0x6006, 7), Bit(1, 0)}},
        {"ADD_SUB saturates high", 80, {0, 0x6000, 0x6002, 0x6004, 1, 0x6006},
         {Word(0x6000, 25000), Word(0x6002, 9000), Word(0x6004, 1000)}, {Word(0x6006, 32767), Bit(1, 1)}},
        {"ADD_SUB saturates low", 80, {0, 0x6000, 0x6002, 0x6004, 1, 0x6006},
         {Word(0x6000, -30000), Word(0x6002, -3000)}, {Word(0x6006, -32768), Bit(1, 1)}},
        {"ADD_SUB overflow input", 80, {0, 0x6000, 0x6002, 0x6004, 1, 0x6006},
         {Bit(0, 1), Word(0x6000, 5), Word(0x6006, 9)}, {Word(0x6006, 0), Bit(1, 1)}},
        {"MUL_DIV signs truncate toward zero", 81, {0, 0x6000, 0x6002, 0x6004, 1, 0x6006},
         {Word(0x6000, -7), Word(0x6002, 3), Word(0x6004, 2)}, {Word(0x6006, -10), Bit(1, 0)}},
        {"MUL_DIV negative divisor", 81, {0, 0x6000, 0x6002, 0x6004, 1, 0x6006},
         {Word(0x6000, 7), Word(0x6002, 3), Word(0x6004, -2)}, {Word(0x6006, -10), Bit(1, 0)}},
        {"MUL_DIV zero divisor", 81, {0, 0x6000, 0x6002, 0x6004, 1, 0x6006},
         {Word(0x6000, 7), Word(0x6002, 3)}, {Word(0x6006, 32767), Bit(1, 1)}},
        {"MUL_DIV saturates", 81, {0, 0x6000, 0x6002, 0x6004, 1, 0x6006},
         {Word(0x6000, -300), Word(0x6002, 300), Word(0x6004, 1)}, {Word(0x6006, -32768), Bit(1, 1)}},
        {"ADD_SUB_32 saturates", 119, {0, 0x6000, 0x6004, 0x6008, 1, 0x600C},
         {Dword(0x6000, 2000000000), Dword(0x6004, 2000000000)}, {Dword(0x600C, 2147483647), Bit(1, 1)}},
        {"ADD_SUB_32", 119, {0, 0x6000, 0x6004, 0x6008, 1, 0x600C},
         {Dword(0x6000, 100000), Dword(0x6004, 1), Dword(0x6008, 200001)}, {Dword(0x600C, -100000), Bit(1, 0)}},
        {"MUL_DIV_32 saturates low", 120, {0, 0x6000, 0x6004, 0x6008, 1, 0x600C},
         {Dword(0x6000, -100000), Dword(0x6004, 100000), Dword(0x6008, 3)},
         {Dword(0x600C, -2147483648ll), Bit(1, 1)}},
        {"MUL_DIV_32 zero divisor", 120, {0, 0x6000, 0x6004, 0x6008, 1, 0x600C},
         {Dword(0x6000, 5), Dword(0x6004, 5)}, {Dword(0x600C, 2147483647), Bit(1, 1)}},
        {"MUL_DIV_32 signs", 120, {0, 0x6000, 0x6004, 0x6008, 1, 0x600C},
         {Dword(0x6000, 7), Dword(0x6004, -3), Dword(0x6008, 2)}, {Dword(0x600C, -10), Bit(1, 0)}},
        {"GAIN", 9, {0, 0x6000, 0x6002, 0x0100},
         {Bit(0, 1), Word(0x6000, 10), Word(0x0100, 3), Word(0x0102, 2), Word(0x0104, 1), Word(0x0106, 100),
          Word(0x0108, -100)},
         {Word(0x6002, 16)}},
        {"GAIN clamps high", 9, {0, 0x6000, 0x6002, 0x0100},
         {Bit(0, 1), Word(0x6000, 100), Word(0x0100, 3), Word(0x0102, 2), Word(0x0104, 1), Word(0x0106, 100),
          Word(0x0108, -100)},
         {Word(0x6002, 100)}},
        {"GAIN clamps low", 9, {0, 0x6000, 0x6002, 0x0100},
         {Bit(0, 1), Word(0x6000, -100), Word(0x0100, 3), Word(0x0102, 2), Word(0x0104, 1), Word(0x0106, 100),
          Word(0x0108, -100)},
         {Word(0x6002, -100)}},
        {"GAIN zero denominator becomes 1", 9, {0, 0x6000, 0x6002, 0x0100},
         {Bit(0, 1), Word(0x6000, 10), Word(0x0100, 3), Word(0x0106, 100), Word(0x0108, -100)},
         {Word(0x6002, 30), Word(0x0102, 1)}},
        {"GAIN disabled", 9, {0, 0x6000, 0x6002, 0x0100}, {Word(0x6000, 10), Word(0x6002, 4), Word(0x0102, 1)},
         {Word(0x6002, 4)}},
        {"MULTIPLEXER", 58, {0, 0x6000, 0x6002, 0x6004}, {Bit(0, 1), Word(0x6000, 1), Word(0x6002, 2)},
         {Word(0x6004, 2)}},
        {"MOT->BITS", 85,
         Operands{0x6000}.Words({10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}),
         {Word(0x6000, 0x8001), Bit(11, 1)}, {Bit(10, 1), Bit(11, 0), Bit(24, 0), Bit(25, 1)}},
        {"BITS->MOT", 86,
         Operands{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}.Word(0x6000),
         {Bit(10, 1), Bit(25, 1)}, {Word(0x6000, 0x8001)}},
        {"32->16", 121, {0x6000, 0x6004, 0x6006}, {Dword(0x6000, 0x12345678)},
         {Word(0x6004, 0x5678), Word(0x6006, 0x1234)}},
        {"16->32", 122, {0x6000, 0x6002, 0x6004}, {Word(0x6000, -1), Word(0x6002, 2)}, {Dword(0x6004, 0x0002FFFF)}},
    };
    // The table is static, so the reference stays valid after the return and the rows are built
    // once, on the first call.
    return cases;
}

// Adds nothing to SimTest; it gives these tests their own suite name and access to the helpers for
// memory, segments and running.
class BlockTableTest : public SimTest {};

// A new block needs only a new row in the table. Since all rows share this one test, each check
// has to carry the row's name, or a failure could not be traced to its block.
TEST_F(BlockTableTest, EveryRowRunsItsBlockAndResumesAfterItsOperands)
{
    for (const BlockCase& row : Cases()) {
        // The framework calls SetUp once per test, not per row, so it is repeated here to drop
        // what the last row left behind. "NOR4 none set" gives no inputs and expects its output
        // set, which fails if bits 0 to 3 keep the ones that the NAND4 row before it wrote. For
        // the first row this is a second call in succession, so SetUp must stand being repeated
        // without a TearDown between.
        SetUp();
        // Operands the block does not read (e.g. the last word of "ALT") are 0.
        Operands operands = row.operands;
        // Excess bytes would land where the marker instruction should start and be read as an
        // opcode. Such a row is a mistake in the table, so the assertion ends the whole test here
        // and the rows after it do not run. The length compared here counts operand bytes only,
        // without the opcode.
        ASSERT_LE(operands.Bytes().size(), kOpcodeTable[row.opcode].length) << row.name;
        // Byte appends to the local copy, which is what ends the loop. Padding to exactly the
        // table's length puts the marker's opcode at the place where the walk must continue;
        // without it the block would take the marker's bytes as its own missing operands.
        while (operands.Bytes().size() < kOpcodeTable[row.opcode].length)
            operands.Byte(0);
        // Opcode 39 sets the bit named by its single operand, as the IN_C_ON row shows. If the
        // block under test consumed a byte too many or too few, the walk would not meet this
        // opcode at its start, and bit 200 would stay clear.
        Segment().Add(row.opcode, operands).Add(39, {kMarkerBit}).Write(kCyclicSegment);
        // Has to come after SetUp, which would wipe these values, and before the run that reads
        // them.
        SetAll(row.given);
        // Written for every row, also when false, so the flag is decided by the row and not by
        // whatever SetUp leaves in it.
        W8(kFirstCycle, row.firstCycle);
        // The segment is run once per row. Behaviour that spans cycles is therefore tested by
        // starting from the state an earlier cycle would leave: "ALT held trigger" presets edge 3,
        // so the set trigger on bit 0 counts as held and bit 2 is not toggled.
        RunCyclic(row.status);
        ExpectAll(row.expected, row.name);
        // Checked apart from the row's own results, with a suffix in the name, so that a wrong
        // operand length can be told from a wrong result. A block can write the right value and
        // still leave the walk at the wrong place.
        ExpectAll({Bit(kMarkerBit, 1)}, std::string(row.name) + " (marker)");
        // Holds for the rows with overflow and zero divisors too: those blocks report through
        // their overflow bit and a clamped result, and must not raise an error code.
        EXPECT_EQ(ErrorCode(), 0u) << row.name;
    }
}

}  // namespace
}  // namespace simu::test
