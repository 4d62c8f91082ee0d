// Value formats and the panel's support routines (English build).
#include <cstring>

#include "PanelTest.h"

namespace simu::panel::test {
namespace {

// Drives the routines that turn values into cells of the 72-cell screen, along with the cursor
// overlay and some support functions. A test puts raw bytes in value_, hands a field with a start
// cell and a type number to Show_Value or Show_Field, and reads the result back as text with Cells
// or Line, or straight from the screen arrays. The screen, the cursor and the blink counter are
// globals shared with the panel, so SetUp clears the screen and the loops clear it again before
// drawing the next case.
class PanelFormat : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        Front_Panel().Clear_Screen();
    }
    std::uint8_t value_[4]{};
};

// One row of the format table. cell is where drawing starts and count is how many cells are read
// back, so count also fixes the field width being checked. digits and decimals are non-zero just
// in rows of types 45 to 48; the other rows pass 0.
struct FormatCase {
    unsigned type;
    std::int32_t value;
    std::uint8_t digits, decimals;
    unsigned cell, count;
    const char* expected;
};

TEST_F(PanelFormat, LaysOutEachType)
{
    // The expected strings hold what Cell_Text prints, not raw bytes: "\\xF6" is four characters
    // standing for one cell with code F6. A number too wide for its field fills it with F6, as
    // 1000 does in the three cells of type 13. The position of the decimal point comes from the
    // type: 1234 reads 1.234 as type 17 and 123.4 as type 24.
    const FormatCase cases[] = {
        {12, 7, 0, 0, 0, 2, " 7"},
        {3, 7, 0, 0, 0, 2, "07"},
        {3, 24, 0, 0, 0, 2, "\\xF6\\xF6"},
        {13, 1000, 0, 0, 0, 3, "\\xF6\\xF6\\xF6"},
        {13, 42, 0, 0, 0, 3, " 42"},
        {14, 506, 0, 0, 0, 4, " 506"},
        {15, 32767, 0, 0, 0, 5, "32767"},
        {17, 1234, 0, 0, 0, 6, " 1.234"},
        {16, 5, 0, 0, 0, 6, "0.0005"},
        {20, -5, 0, 0, 0, 6, "    -5"},
        {20, -12345, 0, 0, 0, 6, "-12345"},
        {21, -5, 0, 0, 0, 7, "-0.0005"},
        {24, 1234, 0, 0, 0, 7, "  123.4"},
        {30, -5, 0, 0, 0, 3, "- 5"},
        {30, 12, 0, 0, 0, 3, "+12"},
        {6, 0, 0, 0, 0, 2, "\\xF7\\xF7"},
        {8, 0, 0, 0, 0, 4, "\\xF7\\xF700"},
        {8, 9, 0, 0, 0, 4, "2009"},
        {7, 0, 0, 0, 0, 9, "\\xF7\\xF7\\xF7\\xF7\\xF7\\xF7\\xF7\\xF7\\xF7"},
        {7, 2, 0, 0, 0, 9, "FEBRUARY"},
        {5, 6, 0, 0, 0, 10, "SUNDAY"},
        {5, 7, 0, 0, 0, 3, "\\xF6\\xF6\\xF6"},
        {9, 0x15, 0, 0, 0, 5, "1-3-5"},
        {10, 0x41, 0, 0, 0, 7, "M-----S"},
        {25, 1, 0, 0, 0, 3, "ON"},
        {26, 0x3F, 0, 0, 0, 3, "OFF"},
        {27, 0x100, 0, 0, 0, 3, "YES"},
        {37, 0xFF, 0, 0, 0, 1, "*"},
        {42, 247, 0, 0, 0, 3, "247"},
        {49, 'k', 0, 0, 0, 1, "k"},
        {49, 127, 0, 0, 0, 1, "\\xF6"},
        {34, 19, 0, 0, 0, 3, "\\xF6\\xF6\\xF6"},
        {35, 3, 0, 0, 0, 18, "               [16:FF][16:FF][16:FF]"},
        {45, 12345, 6, 2, 0, 7, " 123.45"},
        {45, 7, 0, 0, 0, 10, "         7"},
        {46, -1234, 5, 1, 0, 7, " -123.4"},
        {47, 42, 3, 0, 0, 3, " 42"},
        {47, 1000, 3, 0, 0, 3, "\\xF6\\xF6\\xF6"},
        {48, -7, 3, 0, 0, 4, "  -7"},
        {50, 1, 0, 0, 0, 2, ""},
        // Nothing is written past the last cell.
        {15, 12345, 0, 0, 70, 2, "12"},
    };
    for (const FormatCase& c : cases) {
        Front_Panel().Clear_Screen();
        // The four bytes are copied for narrow types too. On a little-endian host the low byte
        // comes first, so a type that reads one byte still finds 7 in the value 7. Type 27 with
        // 0x100 expects YES although its low byte is 0.
        std::memcpy(value_, &c.value, 4);
        Show_Value({c.cell, c.type, value_, c.digits, c.decimals});
        std::string cells = Cells(c.cell, c.count);
        // Trailing blanks are dropped so a text shorter than its field can be written plainly, as
        // FEBRUARY in nine cells. Leading blanks stay, so right alignment is still checked. A row
        // expecting "" passes when the field is left blank.
        while (!cells.empty() && cells.back() == ' ')
            cells.pop_back();
        EXPECT_EQ(cells, c.expected) << "type " << c.type << " value " << c.value;
    }
}

TEST_F(PanelFormat, BarsAndLargeDigits)
{
    value_[0] = 5;
    // Type 34 draws a bar with one filled cell per unit, so 5 gives five cells. The table above
    // shows its other end: 19, one more than the 18 cells of a line, gives F6.
    Show_Value({0, 34, value_});
    EXPECT_EQ(Line(0), "[16:FF][16:FF][16:FF][16:FF][16:FF]");
    Front_Panel().Clear_Screen();
    Put16(value_, 42);
    Show_Value({0, 128, value_});
    // "4" at columns 11-13 and "2" at 15-17; columns 3 to 9 untouched.
    for (unsigned line = 0; line < 4; ++line) {
        // A large digit is three columns wide and spans the four lines, so the same columns are
        // checked at line * 18 in each of them.
        EXPECT_EQ(Cells(line * 18, 11), "           ") << line;
        EXPECT_NE(Cells(line * 18 + 11, 3), "   ") << line;
    }
    EXPECT_EQ(IS144_Ecran[11], 2);
    EXPECT_EQ(IS144_Bank[12], kBankText);  // the top of a 4 is open
    Front_Panel().Clear_Screen();
    Put16(value_, 0xFFFB);  // −5 read unsigned is above 9999: shown as type 20
    Show_Value({0, 128, value_});
    EXPECT_EQ(Line(0), "    -5");
}

TEST_F(PanelFormat, UserDisplayByteValuesShowTheirHighByte)
{
    // With this flag at 0xFF the one-byte types 3, 4, 11 and 12 look at the whole word. 0x0105 has
    // a high byte of 1, so they show kTooLarge instead of 5. Type 37 still shows its star.
    Display_donc_FF_pour_S16 = 0xFF;
    Put16(value_, 0x0105);
    for (unsigned type : {3u, 4u, 11u, 12u}) {
        Front_Panel().Clear_Screen();
        Show_Value({0, type, value_});
        EXPECT_EQ(IS144_Ecran[0], kTooLarge) << type;
    }
    Front_Panel().Clear_Screen();
    Show_Value({0, 37, value_});
    EXPECT_EQ(Line(0), "*");
    // With the flag back at 0 the same bytes are read as a single byte, and type 12 shows 5.
    Display_donc_FF_pour_S16 = 0;
    Front_Panel().Clear_Screen();
    Show_Value({0, 12, value_});
    EXPECT_EQ(Line(0), " 5");
}

TEST_F(PanelFormat, SupportRoutines)
{
    const char digits[] = "123456789";
    // 0x4B37 is the standard check value of CRC-16/MODBUS for these nine characters. The length of
    // 9 leaves out the terminating zero.
    EXPECT_EQ(Crc16_Modbus(reinterpret_cast<const std::uint8_t*>(digits), 9), 0x4B37);

    std::uint8_t buffer[6] = {9, 9, 9, 9, 9, 9};
    // Digits come out as values 0 to 15, highest first: 0x1A2 in four places gives 0, 1, 10, 2.
    // The 9 at either end is a guard that must survive.
    Hex_Digits(0x1A2, buffer + 1, 4);
    EXPECT_EQ(std::vector<int>(buffer, buffer + 6), (std::vector<int>{9, 0, 1, 10, 2, 9}));
    // Two places keep the lowest two digits, 4 and 5. The 10 and 2 after them are left from the
    // call before.
    Hex_Digits(0x12345, buffer + 1, 2);  // too short: nothing before the buffer
    EXPECT_EQ(std::vector<int>(buffer, buffer + 6), (std::vector<int>{9, 4, 5, 10, 2, 9}));
    EXPECT_EQ(Hex_Char(11), 'B');

    Draw_Big_Digit(7, 2);
    // A cell counts as written when its code or its bank differs from a blank text cell. Looking
    // at the bank as well would expose a space drawn in another bank.
    std::vector<unsigned> written;
    for (unsigned cell = 0; cell < 72; ++cell)
        if (IS144_Ecran[cell] != ' ' || IS144_Bank[cell] != kBankText)
            written.push_back(cell);
    // Cells 11-13, 29-31, 47-49 and 65-67 (30, 48 and 66 are spaces of bank 17).
    EXPECT_EQ(written, (std::vector<unsigned>{11, 12, 13, 29, 31, 47, 49, 65, 67}));
    // 10 is no decimal digit. No expectation follows, so the call just has to return.
    Draw_Big_Digit(10, 0);

    for (std::uint32_t at : {kBitArea, kFirstDataArea, kEdgeArea, kSecondDataArea, kParameterZone})
        W8(at, 0x55);
    // Argument 1 leaves the bit area as it was, while 0 clears the four data areas. The parameter
    // zone keeps its 0x55 through both calls.
    Clear_Data_Areas(1);
    EXPECT_EQ(R8(kBitArea), 0x55);
    Clear_Data_Areas(0);
    for (std::uint32_t at : {kBitArea, kFirstDataArea, kEdgeArea, kSecondDataArea})
        EXPECT_EQ(R8(at), 0) << at;
    EXPECT_EQ(R8(kParameterZone), 0x55);

    // Blink_Phase advances the counter before it answers, so a start of 38 is judged as 39. The
    // true half runs from 40 to 79.
    Alternance_Clignotement = 38;
    EXPECT_FALSE(Blink_Phase());  // 39
    EXPECT_TRUE(Blink_Phase());   // 40
    Alternance_Clignotement = 78;
    EXPECT_TRUE(Blink_Phase());   // 79
    EXPECT_FALSE(Blink_Phase());  // 80
}

TEST_F(PanelFormat, CursorOverlayByMode)
{
    struct Case {
        std::uint8_t mode, style;
        std::uint16_t blink;  // the counter before the overlay
        const char* line;
    };
    const Case cases[] = {
        {1, 1, 39, "AB[19:FF][19:FF]E"},  // a solid block in the second half
        {1, 1, 0, "ABCDE"},
        {2, 1, 39, "AB[19:FF][19:FF]E"},
        {2, 1, 0, "ABCDE"},                // restored in the first
        {3, 0, 0, "AB  E"},                // a field blanked in the first half
        {3, 0, 39, "ABCDE"},
        {4, 1, 39, "A\\xC7CDE"},           // the list arrow before the item, no blinking
        {4, 1, 0, "A\\xC7CDE"},
    };
    for (const Case& c : cases) {
        Front_Panel().Clear_Screen();
        for (unsigned i = 0; i < 5; ++i)
            Put_Cell(i, std::uint8_t('A' + i));
        // The overlay restores covered cells from this copy of the built screen, so it must match
        // what was just drawn. Without it the rows expecting ABCDE again would have nothing to
        // restore from.
        std::memcpy(IS144_Ecran_Old, IS144_Ecran, 72);
        // The cursor starts at cell 2 and is two cells long, so it covers C and D. In mode 4 the
        // arrow goes one cell before it, over B.
        IS144_PosCur[0] = 2;
        IS144_PosCur[1] = c.style;
        IS144_LenCur = 2;
        DC65_Curseur[2] = c.mode;
        // The overlay advances the counter itself: 39 becomes 40 and falls in the second half,
        // while 0 becomes 1 and stays in the first.
        Alternance_Clignotement = c.blink;
        IS144_Ecran_Ready = 0;
        Cursor_Overlay();
        EXPECT_EQ(Line(0), c.line) << int(c.mode) << " " << c.blink;
        EXPECT_EQ(IS144_Ecran_Ready, 1);
    }
}

TEST_F(PanelFormat, AHeldKeyHidesTheCursor)
{
    value_[0] = 7;
    std::uint8_t* table[1] = {value_};
    Select_Table({table, 1});
    Set_Cursor(0, 0, 2);
    // The type matches that of the field shown below, and the table's single entry points at the
    // same value_, so the field is the one under the cursor.
    Type_Var_Temp = 12;
    Combi_touche = 0;
    Show_Field({10, 12, value_}, 0);
    EXPECT_EQ(IS144_PosCur[0], 10);
    EXPECT_EQ(IS144_PosCur[1], 1);
    EXPECT_EQ(IS144_LenCur, 2);
    // The held key is all that differs between the two calls, so the length dropping from 2 to 0
    // comes from it.
    Combi_touche = kUp;
    Show_Field({10, 12, value_}, 0);
    EXPECT_EQ(IS144_LenCur, 0);
}

}  // namespace
}  // namespace simu::panel::test
