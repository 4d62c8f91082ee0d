// The user display built from the program's display and text blocks.
#include <cstring>
#include <string>

#include "PanelTest.h"
#include "UserDisplay.h"

namespace simu::panel::test {
namespace {

using simu::test::Bit;
using simu::test::Segment;
using simu::test::Word;

constexpr std::uint16_t kDisplayOpcode = 7, kTextOpcode = 98;

// An item list in the parameter zone at `offset`: a text at cell 0 and, when
// `valueType` is set, an editable value at cell 20.
void Write_List(std::uint16_t offset, const std::string& text, std::uint16_t valueType = 0,
                std::uint16_t flags = 0x81)
{
    std::vector<std::uint8_t> bytes = {0x40, 0, 0, 0, std::uint8_t(text.size()), 0};
    for (char c : text) {
        bytes.push_back(kBankText);
        bytes.push_back(std::uint8_t(c));
    }
    if (valueType)
        for (std::uint8_t b : {std::uint8_t(flags), std::uint8_t(flags >> 8), std::uint8_t(20), std::uint8_t(0),
                               std::uint8_t(valueType), std::uint8_t(0)})
            bytes.push_back(b);
    bytes.push_back(0);
    bytes.push_back(0);
    std::memcpy(Rec() + kParameterZone + offset, bytes.data(), bytes.size());
}

class PanelDisplay : public PanelTest {
protected:
    // A display block showing "HI" and the byte value at 0x6000 (type 12).
    void Start_With_Display(std::uint16_t value)
    {
        Write_List(0x100, "HI", 12);
        Segment().Add(kDisplayOpcode, {0, 0x6000, 0x0100}).Write(kCyclicSegment);
        Start();
        simu::test::Set(Bit(0, 1));
        simu::test::Set(Word(0x6000, value));
        Hold(0);
        Hold(0);
    }
};

TEST_F(PanelDisplay, ShowsTheBlocksAndSelectsTheFirstField)
{
    Start_With_Display(42);
    EXPECT_EQ(Etat_courant, 283);
    EXPECT_EQ(Built_Line(0), "HI");
    EXPECT_EQ(Built_Line(1), "  42");
    EXPECT_EQ(IS144_PosCur[0], 20);
    EXPECT_EQ(IS144_LenCur, 2);
    // A byte value read as a word: a high byte shows the overflow marks.
    simu::test::Set(Word(0x6000, 0x0105));
    Hold(0);
    EXPECT_EQ(Built_Line(1), "  \\xF6\\xF6");
}

TEST_F(PanelDisplay, EditingWrapsAndFreezesTheBlockList)
{
    Start_With_Display(99);
    Press(kOk);
    EXPECT_EQ(Etat_courant, 149);
    EXPECT_EQ(DC65_Curseur[2], 3);
    // The program drops its block while the value is edited: the list stays.
    simu::test::Set(Bit(0, 0));
    Press(kUp);
    EXPECT_EQ(Registered_Blocks(), 1u);
    EXPECT_EQ(Built_Line(1), "   0");  // the working copy
    Press(kOk);
    EXPECT_EQ(simu::test::Get(Word(0x6000, 0)), 0);  // stored as a word
    Hold(0);
    EXPECT_EQ(Etat_courant, 283);
    // The block is gone now: the display is left for the home screen.
    Hold(0);
    EXPECT_EQ(Etat_courant, 1);
    Hold(0);
    EXPECT_EQ(Etat_courant, 0);
}

TEST_F(PanelDisplay, OkAndEscHeldLeaveAndEscHeldShowsTheHomeScreen)
{
    Start_With_Display(1);
    Hold(kEsc);
    EXPECT_EQ(Etat_courant, 302);
    EXPECT_EQ(Built_Line(1), "BASE");
    Hold(kEsc);
    EXPECT_EQ(Etat_courant, 302);
    Hold(0);
    EXPECT_EQ(Etat_courant, 282);
    Hold(0);
    EXPECT_EQ(Etat_courant, 283);
    Hold(kOk | kEsc);
    Hold(kOk | kEsc);
    Hold(kOk | kEsc);
    EXPECT_EQ(Etat_courant, 4);
}

TEST_F(PanelDisplay, TheHighestTextBlockHoldsTheDisplay)
{
    Write_List(0x100, "THREE");
    Write_List(0x140, "SEVEN");
    Write_List(0x180, "PLAIN");
    Segment()
        .Add(kTextOpcode, {0, 2, 0x6000, 0x6002, 0x6004, 0x6006, 0x0100}, 3)
        .Add(kTextOpcode, {0, 2, 0x6000, 0x6002, 0x6004, 0x6006, 0x0140}, 7)
        .Add(kDisplayOpcode, {0, 0x6000, 0x0180})
        .Write(kCyclicSegment);
    Start();
    simu::test::Set(Bit(0, 1));
    Hold(0);
    Hold(0);
    EXPECT_EQ(Registered_Blocks(), 1u);
    EXPECT_EQ(Max_Num_Texte, 7);
    EXPECT_EQ(Built_Line(0), "SEVEN");
}

TEST_F(PanelDisplay, AtMostSixteenBlocks)
{
    Write_List(0x100, "X");
    Segment segment;
    for (int i = 0; i < 17; ++i)
        segment.Add(kDisplayOpcode, {0, 0x6000, 0x0100});
    segment.Write(kCyclicSegment);
    Start();
    simu::test::Set(Bit(0, 1));
    Hold(0);
    EXPECT_EQ(Compteur_FBD_Display, 16);
}

TEST_F(PanelDisplay, AFieldKeepsItsLimitsBesideAClockValue)
{
    // An editable word (type 47, 5 digits) limited to 0..100 at cell 20, then
    // the controller's time (a system value) at cell 40.
    const std::uint8_t list[] = {0x85, 0, 20, 0, 47, 0, 0, 5, 0, 0, 100, 0,  // the limited field
                                 0x82, 0, 40, 0, 1,  0,                      // the time
                                 0,    0};
    std::memcpy(Rec() + kParameterZone + 0x100, list, sizeof list);
    Segment().Add(kDisplayOpcode, {0, 0x6000, 0x0100}).Write(kCyclicSegment);
    Start();
    simu::test::Set(Bit(0, 1));
    simu::test::Set(Word(0x6000, 100));
    Hold(0);
    Hold(0);
    Press(kOk);
    Press(kUp);  // at the maximum: up gives the minimum
    Press(kOk);
    EXPECT_EQ(simu::test::Get(Word(0x6000, 0)), 0);
}

TEST_F(PanelDisplay, ItemWalksStayInsideTheParameterZone)
{
    // A text item whose count runs past the zone, at its very end.
    const std::uint16_t offset = kParameterZoneSize - 8;
    const std::uint8_t item[] = {0x40, 0, 0, 0, 0xFF, 0xFF, 17, 'Z'};
    std::memcpy(Rec() + kParameterZone + offset, item, sizeof item);
    Segment().Add(kDisplayOpcode, {0, 0x6000, offset}).Write(kCyclicSegment);
    Start();
    simu::test::Set(Bit(0, 1));
    Hold(0);
    Hold(0);
    EXPECT_EQ(Registered_Blocks(), 1u);
    EXPECT_EQ(Built_Line(0), "Z");
    EXPECT_EQ(Count_Editable_Fields(), 0u);
}

}  // namespace
}  // namespace simu::panel::test
