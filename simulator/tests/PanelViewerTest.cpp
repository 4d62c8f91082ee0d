// The parameter viewer over the program's blocks.
#include <cstring>

#include "OpcodeTable.h"
#include "ParamViewer.h"
#include "PanelTest.h"

namespace simu::panel::test {
namespace {

using simu::test::Operands;
using simu::test::Segment;

// Writes small programs into the cyclic segment, with parameter data in the parameter zone, and
// checks what the parameter viewer finds there. Segment and data must be in place before the panel
// looks for blocks. A test then goes in by keys or calls Find_Block and Open_Block_Params
// directly, and steps with Next_Param and Previous_Param. The results are read from the Variable
// entries or from the built screen.
constexpr std::uint16_t kGain = 9, kTimeProgram = 29, kEmptyOpcode = 84, kCounter = 5;

// Operands of `opcode` whose last word is `data`, the rest zero.
Operands Block_Operands(std::uint16_t opcode, std::uint16_t data)
{
    Operands operands;
    const std::uint8_t length = Operand_Length(opcode);
    // Fills all but the last two bytes, which the data word takes. A length of 6 gives four zero
    // bytes and then the word.
    for (unsigned i = 0; i + 2 < length; ++i)
        operands.Byte(0);
    return operands.Word(data);
}

class PanelViewer : public PanelTest {
protected:
    // Reads just the first byte of the entry, which is enough for the small numbers checked here.
    std::uint8_t Shown(unsigned entry) { return *Variable_Entry(entry); }
};

TEST_F(PanelViewer, WithoutBlocksShowsNoParameter)
{
    Start();
    Press_All({kOk, kOk});
    EXPECT_EQ(Etat_courant, 14);
    EXPECT_EQ(Built_Line(0), "NO PARAMETER");
    Press(kEsc);
    EXPECT_EQ(Etat_courant, 4);
    EXPECT_FALSE(StatusHas(kPanelEdit));
}

TEST_F(PanelViewer, BlocksWrapAroundAndSkippedInstructionsDoNotDerailTheScan)
{
    Segment segment;
    segment.Add(kCounter, Block_Operands(kCounter, 0x10), 7);
    // An "empty" instruction with its operands, and one the panel skips.
    segment.Add(kEmptyOpcode, Block_Operands(kEmptyOpcode, 0xFFFF), 1);
    // The number 0x8005 marks the block the panel skips: no 5 turns up in either direction below.
    segment.Add(kCounter, Block_Operands(kCounter, 0x10), 0x8005);
    segment.Add(kCounter, Block_Operands(kCounter, 0x10), 12);
    segment.Add(kCounter, Block_Operands(kCounter, 0x10), 3);
    segment.Write(kCyclicSegment);
    Start();
    // Argument 0 finds the first block, 1 the next and 2 the previous, ordered by number and not
    // by place in the program. From 1 the next ones are 3, 7 and 12, then 1 again.
    Find_Block(0);
    EXPECT_EQ(Variable[0], 1);
    std::vector<int> next, previous;
    for (int i = 0; i < 4; ++i) {
        Find_Block(1);
        next.push_back(Variable[0]);
    }
    for (int i = 0; i < 4; ++i) {
        Find_Block(2);
        previous.push_back(Variable[0]);
    }
    EXPECT_EQ(next, (std::vector<int>{3, 7, 12, 1}));
    EXPECT_EQ(previous, (std::vector<int>{12, 7, 3, 1}));
}

TEST_F(PanelViewer, GainParametersWrap)
{
    Segment().Add(kGain, Block_Operands(kGain, 0x20), 4).Write(kCyclicSegment);
    // The block's data starts at 0x20 in the parameter zone, and its upper limit lies 6 bytes
    // further on.
    W16(kParameterZone + 0x20 + 6, std::uint16_t(-300));  // the upper limit
    Start();
    Press_All({kOk, kOk, 0});
    ASSERT_EQ(Etat_courant, 20);
    EXPECT_EQ(Built_Line(0), "MACRO   0 FBD   4");
    EXPECT_EQ(Built_Line(1), "GAIN");
    EXPECT_EQ(Param_Count(), 5);
    for (int i = 0; i < 3; ++i)
        Next_Param();
    EXPECT_EQ(Shown(1), 3);
    Press(0);
    EXPECT_EQ(Built_Line(2), "UPPER LIMIT");
    EXPECT_EQ(Built_Line(3), "  -300");
    // Parameter 3 moves to 4 and then wraps to 0. One step back from 0 gives 4, the last of the
    // five.
    Next_Param();
    Next_Param();
    EXPECT_EQ(Shown(1), 0);
    Previous_Param();
    EXPECT_EQ(Shown(1), 4);
}

TEST_F(PanelViewer, TimeProgramEvents)
{
    Segment().Add(kTimeProgram, Block_Operands(kTimeProgram, 0x40), 2).Write(kCyclicSegment);
    // The 2 counts the six-byte events that follow it, and the 1 after them counts the five-byte
    // events. Together they give the three parameters expected below.
    const std::uint8_t data[] = {0,    2,                        // c6
                                 0x80, 0x1F, 0, 8, 30, 0,        // weekly
                                 0,    12,   6, 7, 45, 0,        // single date
                                 1,                              // c5
                                 0,    5,    0, 9, 15};          // monthly
    std::memcpy(Rec() + kParameterZone + 0x40, data, sizeof data);
    Start();
    Find_Block(0);
    Open_Block_Params();
    EXPECT_EQ(Param_Count(), 3);
    EXPECT_EQ(Event_Kind(), 0);
    Next_Param();
    EXPECT_EQ(Event_Kind(), 1);
    Next_Param();
    EXPECT_EQ(Event_Kind(), 3);
    // The 5-byte event: its hour and minute at offsets 4 and 5 (monthly table).
    EXPECT_EQ(Variable_Entry(2), Rec() + kParameterZone + 0x40 + 3 + 6 * 2 + 4);
    // The offset is 3 + 12 + 4 = 19, the last byte of the data, which holds 15.
    EXPECT_EQ(Shown(2), 15);
}

TEST_F(PanelViewer, CamStepsShowTheirOutputs)
{
    constexpr std::uint16_t kCam = 82;
    Segment().Add(kCam, Block_Operands(kCam, 0x60), 5).Write(kCyclicSegment);
    // After the count of 3 come the output masks of the three steps, one byte each.
    const std::uint8_t data[] = {0, 3, 0x81, 0x0F, 0xF0};
    std::memcpy(Rec() + kParameterZone + 0x60, data, sizeof data);
    Start();
    Press_All({kOk, kOk, 0});
    EXPECT_EQ(Param_Count(), 3);
    Next_Param();
    EXPECT_EQ(Shown(2), 0x0F);
    Press(0);
    EXPECT_EQ(Built_Line(1), "CAM BLOCK N\\xB2step 1");  // the step number covers the colon
    // The four set and four clear bits of 0x0F give two runs of four cells at the end of the last
    // line.
    EXPECT_EQ(Cells(64, 8), "[19:EF][19:EF][19:EF][19:EF][19:9C][19:9C][19:9C][19:9C]");
}

TEST_F(PanelViewer, PluginBlockShowsTheErrorScreen)
{
    // The operand length of opcode 0x8000 is read from this plugin record in flash, so it is
    // written before the program is started.
    Flash()[kPluginRecords + kPluginOperandLength] = 2;
    Segment().Add(0x8000, Operands{0x30}, 9).Write(kCyclicSegment);
    Start();
    // The keys that open the parameters of a built-in block lead to the error state for this one.
    Press_All({kOk, kOk, 0});
    EXPECT_EQ(Etat_courant, 17);
    EXPECT_EQ(Built_Line(0), "ERROR   PARAMETER");
}

}  // namespace
}  // namespace simu::panel::test
