// The screen: cleared and rebuilt every panel pass from the current state's
// screen (user display, record screen or list), and the panel status word.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "FrontPanel.h"
#include "ParamViewer.h"
#include "PanelCore.h"
#include "Screens.h"
#include "StateTable.h"
#include "UserDisplay.h"

namespace simu::panel {
namespace {

// Turns the current menu state into cells, cursor and field data for the panel, and keeps the
// panel status word. Build_Screen picks a screen number from the state table, then hands over to
// the user display, to Build_Records or to Build_List, which write through Put_Cell, Write_Text
// and Show_Field. The cursor request sits in DC65_Curseur, where element 0 names the record, field
// or list line, element 1 the position inside a field and element 2 the mode. Select_Table has to
// supply the variable table before a value record can find its data, because Variable_Entry reads
// g_table.
VariableTable g_table{nullptr, 0};
// Holds the digits setting of the field last drawn under the cursor. Fields drawn without the
// cursor leave it alone, so Field_Digits keeps referring to the selected one.
std::uint8_t g_fieldDigits = 0;
// Clock second from which Update_Panel_Status counts. It follows the clock while status bit 0x4 is
// clear, so the count starts when the bit appears.
std::uint8_t g_rememberedSecond = 0;

constexpr std::uint8_t kBlankScreen = 2;
constexpr std::uint8_t kLastBuildScreen = 1;
constexpr std::uint8_t kUserDisplay = 0;
constexpr std::uint8_t kNamedTextWithMarks = 24;

bool Key_Held() { return Combi_touche != 0; }

void Set_Cursor_Cells(unsigned cell, std::uint8_t style, unsigned length)
{
    IS144_PosCur[0] = std::uint8_t(cell);
    IS144_PosCur[1] = style;
    IS144_LenCur = std::uint8_t(length);
}

// Only the colon can move between languages. A colonCells entry for this screen replaces the
// record's own cell, and the first match wins, so two colon records on one screen would both land
// on that entry's cell.
unsigned Text_Cell(unsigned screen, const ScreenRecord& record)
{
    if (record.a != tColon)
        return record.cell;
    for (const ColonCell& colon : Lang().colonCells)
        if (colon.screen == screen)
            return colon.cell;
    return record.cell;
}

// An id beyond the table gives an empty text, which writes no cells and has length 0, so callers
// need no check of their own.
const PanelText& Screen_Text(std::uint8_t id)
{
    static const PanelText kEmpty{};
    return id < kScreenTextCount ? Lang().screenTexts[id] : kEmpty;
}

void Build_Records(unsigned screen, const ScreenDescription& description)
{
    // P and D may be null when there is no current parameter or description. The special records
    // test for that and then leave their cells as they are.
    const std::uint8_t* P = Current_Param_Record();
    const std::uint8_t* D = Current_Description();
    // Counts records of all kinds, since a text is selected by its position in the record list
    // while a value is selected by its variable-table index. In kScreen38 the tValidate text is
    // record 6, although the values there use indexes 0 to 3.
    unsigned r = 0;
    for (const ScreenRecord& record : description.records) {
        switch (record.kind) {
        case RecordKind::Text: {
            const PanelText& text = Screen_Text(record.a);
            const unsigned cell = Text_Cell(screen, record);
            Write_Text(cell, text);
            if (DC65_Curseur[0] == r && DC65_Curseur[2] == 1)
                Set_Cursor_Cells(cell, 1, text.codes.size());
            break;
        }
        case RecordKind::Value:
            // Show_Field takes the type of the field under the cursor from Type_Var_Temp, so this
            // must be set before the call.
            Type_Var_Temp = record.a;
            Show_Field({record.cell, record.a, Variable_Entry(record.b)}, record.b);
            break;
        case RecordKind::Special: {
            const unsigned line = record.b;
            unsigned cursorCell = record.cell, cursorLength = 2;
            switch (record.a) {
            case 0:
                if (P)
                    Write_Named_Text(P[3], record.cell);
                cursorLength = 18;
                break;
            case 1:
                if (P) {
                    Type_Var_Temp = P[2];
                    // Types 45 and 46 get 10 digits and other types 5. The number travels in the
                    // field and reaches g_fieldDigits if the cursor is on it.
                    const std::uint8_t digits = P[2] == 45 || P[2] == 46 ? 10 : 5;
                    Show_Field({record.cell, P[2], Variable_Entry(line), digits}, line);
                }
                break;
            case 2:
                if (D)
                    Write_Named_Text(D[2], record.cell);
                break;
            case 3:
                if (P) {
                    // The low six bits of P[0] give a number from 0 to 63. The local variable
                    // exists only inside this block, so its address serves this one Show_Value
                    // call.
                    const std::uint8_t number = P[0] & 0x3F;
                    Show_Value({record.cell, 12, &number});
                }
                break;
            case 4:
                if (P) {
                    // Here the parameter record decides the cell, replacing the one in the screen
                    // record, and the cursor follows it through cursorCell.
                    cursorCell = P[0];
                    Show_Value({cursorCell, 12, Variable_Entry(line & 0x3F)});
                }
                break;
            default: break;
            }
            // Sub-kind 1 is left out because Show_Field has already placed its cursor, and
            // sub-kind 2 is a heading that takes none. For the rest the record's argument is
            // compared with the cursor's field number, and a held key shrinks the cursor to length
            // 0.
            const bool cursorRule = record.a == 0 || record.a == 3 || record.a == 4;
            if (cursorRule && DC65_Curseur[0] == line && DC65_Curseur[2] != 0)
                Set_Cursor_Cells(cursorCell, DC65_Curseur[2] == 2, Key_Held() ? 0 : cursorLength);
            break;
        }
        }
        ++r;
    }
}

void Build_List(const ScreenDescription& description)
{
    const unsigned count = unsigned(description.items.size());
    Nb_Ligne = std::uint8_t(count);
    // The title, and above 3 items the counter "n/ m" (never a cursor field).
    for (const ScreenRecord& record : description.records) {
        if (record.kind == RecordKind::Text)
            Write_Text(record.cell, Screen_Text(record.a));
        else if (record.kind == RecordKind::Value)
            Show_Value({record.cell, record.a, Variable_Entry(record.b)});
    }
    // Each list entry takes 5 steps of Position_Ecran and the window shows up to three entries.
    // With Position_Ecran at 10, first is 2, and the item stored at cell 55 is drawn at 55 - 2 *
    // 18 = 19, the first list line.
    const unsigned first = Position_Ecran / 5;
    for (unsigned w = 0; w < 3 && first + w < count; ++w) {
        const ListItem& item = description.items[first + w];
        const unsigned cell = item.cell - first * 18;
        const PanelText& text = Screen_Text(item.text);
        Write_Text(cell, text);
        // In a list the cursor number counts lines of the window, not items, and mode 4 marks it.
        // With first at 2 and the cursor on 1, item 3 is highlighted.
        if (DC65_Curseur[0] == w && DC65_Curseur[2] == 4)
            Set_Cursor_Cells(cell, 1, text.codes.size());
    }
}

}  // namespace

// ---- Cells ------------------------------------------------------------------------

void Put_Cell(unsigned cell, std::uint8_t code, std::uint8_t bank)
{
    // Cells past the end are dropped without notice, so a text that runs over the last cell is cut
    // there.
    if (cell >= kCells)
        return;
    IS144_Ecran[cell] = code;
    IS144_Bank[cell] = bank;
    // The old bank is updated along with the new one because Build_Screen copies only the codes at
    // the end of the pass, not the banks.
    IS144_Bank_Old[cell] = bank;
}

// Changes the code alone, so the cell keeps the bank set by an earlier Put_Cell.
void Put_Code(unsigned cell, std::uint8_t code)
{
    if (cell < kCells)
        IS144_Ecran[cell] = code;
}

void Put_Codes(unsigned cell, const char* codes, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        Put_Code(cell + i, std::uint8_t(codes[i]));
}

void Write_Text(unsigned cell, const PanelText& text)
{
    // bank18At counts from 1: a value of 1 puts the first character in the second bank, and 0
    // matches no character.
    for (unsigned i = 0; i < text.codes.size(); ++i)
        Put_Cell(cell + i, std::uint8_t(text.codes[i]), text.bank18At == i + 1 ? kBankSecond : kBankText);
}

// Works like Write_Text but also writes the old codes at once, so the text counts as already
// present in IS144_Ecran_Old. A number beyond the table leaves the cells untouched.
void Write_Named_Text(unsigned n, unsigned cell)
{
    if (n >= kNamedTextCount)
        return;
    const PanelText& text = Lang().namedTexts[n];
    for (unsigned i = 0; i < text.codes.size() && cell + i < kCells; ++i) {
        const std::uint8_t code = std::uint8_t(text.codes[i]);
        std::uint8_t bank = text.bank18At == i + 1 ? kBankSecond : kBankText;
        // In this one text two codes are taken from the glyph bank. This test runs after the
        // bank18At choice and overrides it.
        if (n == kNamedTextWithMarks && (code == 0x9C || code == 0xEF))
            bank = kBankGlyphs;
        Put_Cell(cell + i, code, bank);
        IS144_Ecran_Old[cell + i] = code;
    }
}

const Language& Lang()
{
    return Build_Language();
}

// ---- Variable tables ---------------------------------------------------------------

void Select_Table(VariableTable table)
{
    g_table = table;
    // Ptr_Ptr_Variable carries the same entries without their count, so code that reads it
    // directly gets no range check, unlike Variable_Entry.
    Ptr_Ptr_Variable = table.entries;
}

// Gives null when no table is selected or the index is past its count, so a screen may name an
// index that the present table does not have.
std::uint8_t* Variable_Entry(unsigned i)
{
    return g_table.entries && i < g_table.count ? g_table.entries[i] : nullptr;
}

std::uint8_t& Field_Digits()
{
    return g_fieldDigits;
}

std::uint8_t* Data_Pointer(std::uint16_t a)
{
    // Maps a 16-bit data address to a place in the record. Addresses below 0x6000 fall in the
    // parameter zone, and the ranges from 0x6000 and 0xB000 lead to the two data areas. For
    // example 0xB004 gives kSecondDataArea + 4. An address past the end of its zone gives null.
    if (a < 0x6000)
        return a < kParameterZoneSize ? Rec() + kParameterZone + a : nullptr;
    if (a >= 0x6000 && a < 0x6000 + kDataAreaSize)
        return Rec() + kFirstDataArea + (a - 0x6000);
    if (a >= 0xB000 && a < 0xB000 + kDataAreaSize)
        return Rec() + kSecondDataArea + (a - 0xB000);
    return nullptr;
}

// ---- Fields -------------------------------------------------------------------------

void Show_Field(const Field& field, unsigned index)
{
    // A field without the cursor is drawn from its own address and changes no cursor state.
    if (DC65_Curseur[0] != index || DC65_Curseur[2] == 0) {
        Show_Value(field);
        return;
    }
    Type_Var = std::uint8_t(Type_Var_Temp);
    // Types 1 and 2 place their editable positions three cells apart. For a field at cell 20 and
    // position 2, the cursor goes to 26 for these types and to 22 for others.
    const unsigned step = Type_Var == 1 || Type_Var == 2 ? 3u : 1u;
    IS144_PosCur[0] = std::uint8_t(field.cell + DC65_Curseur[1] * step);
    g_fieldDigits = field.digits;
    Field shown = field;
    // Mode 2 only selects the field, so the stored value stays visible. In the other modes the
    // value comes from the edit buffer Variable, which lets the user see the change before it is
    // stored.
    if (DC65_Curseur[2] == 2) {
        IS144_PosCur[1] = 1;
    } else {
        IS144_PosCur[1] = 0;
        shown.address = Variable;
        shown.type = Type_Var;
    }
    Show_Value(shown);
    IS144_LenCur = Key_Held() ? 0 : std::uint8_t(Type_Width(shown));
}

// ---- The pass ---------------------------------------------------------------------------

void Build_Screen()
{
    // The cursor starts hidden on each pass, and only a record that matches DC65_Curseur brings it
    // back.
    Set_Cursor_Cells(0, 0, 0);
    Display_donc_FF_pour_S16 = 0;
    // Field limits hold only for the user display's field that carries them.
    Display_Min_Max_32.flag = Display_Min_Max_16.flag = 0;
    const std::uint16_t state = Etat_courant < kStateCount ? Etat_courant : 0;
    std::uint8_t screen = Front_Panel_Table().rows[state].screen;
    // Screen 1 stands for the screen built last. The number is resolved before it is remembered,
    // so a chain of such states keeps the same screen.
    if (screen == kLastBuildScreen)
        screen = affichage_precedent;
    affichage_precedent = screen;
    // Leaves before any cell is written and before the copy to IS144_Ecran_Old. The blank number
    // has already been remembered, so a state with screen 1 that follows also builds nothing.
    if (screen == kBlankScreen)
        return;
    if (screen == kUserDisplay)
        Build_User_Display();
    else {
        // A number without a description falls back to screen 3. The lower bound is needed because
        // the first three entries of kScreens are empty.
        const ScreenDescription& description = kScreens[screen < kScreenCount && screen >= 3 ? screen : 3];
        if (description.items.empty())
            Build_Records(screen, description);
        else
            Build_List(description);
    }
    std::copy(std::begin(IS144_Ecran), std::end(IS144_Ecran), IS144_Ecran_Old);
}

void Update_Panel_Status()
{
    // Bit 0x4 is carried over from the last word, bit 0x8 is set on each call, and the rest is
    // rebuilt from zero, so bit 0x1 drops once the error code is 0.
    std::uint32_t w = (R32(kPanelStatus) & 0x4) | 0x8;
    if (ErrorCode() != 0)
        w |= 0x1;
    if (R16(kForcingShown) != 0)
        w |= 0x2;
    const std::uint8_t second = R8(kClock);
    if (w & 0x4) {
        // The clock second wraps at 60. With 50 remembered and 5 now, the difference is -45, and
        // adding 60 gives 15 seconds.
        int elapsed = int(second) - int(g_rememberedSecond);
        if (elapsed < 0)
            elapsed += 60;
        // True at 6 and 13 seconds. The flag is cleared there, and unless other code has set it
        // back to 1 by the check at 15 seconds, the monitor status and bit 0x4 are dropped.
        if (elapsed % 7 == 6)
            W8(kHoldFlag, 0);
        if (elapsed >= 15) {
            if (R8(kHoldFlag) != 1) {
                ClearStatusBits(kMonitor);
                w &= ~0x4u;
            }
            g_rememberedSecond = second;
        }
    } else {
        g_rememberedSecond = second;
    }
    if (StatusHas(kRun) && GestionRoueTourne >= 1666) {
        GestionRoueTourne = 0;
        // The value runs 8, 16, 32 and back to 8, since 64 is above the limit. A value that
        // doubles to less than 8, also after wrapping in 8 bits, restarts at 8 too. It moves on
        // only in run and after the counter has reached 1666.
        const std::uint8_t wheel = std::uint8_t(R8(kBlinkValue) * 2);
        W8(kBlinkValue, wheel > 32 || wheel < 8 ? 8 : wheel);
    }
    w |= std::uint32_t(R8(kBlinkValue)) << 8;
    W32(kPanelStatus, w);
}

void Reset_Screen_Tables()
{
    // Starting from the present second keeps the first status update from seeing a long false
    // delay.
    g_rememberedSecond = R8(kClock);
    g_fieldDigits = 0;
    affichage_precedent = 0;
    Position_Char = 0;
    Display_donc_FF_pour_S16 = 0;
    // An option byte above 1 is ignored and the present setting stays. The backlight option is
    // inverted: 0 turns element 0 on and 1 turns it off.
    if (R8(kReverseDisplay) <= 1)
        RevDisplay = R8(kReverseDisplay);
    if (R8(kBacklightOption) <= 1)
        IS204_Backlight[0] = R8(kBacklightOption) == 0;
    IS204_Backlight[1] = IS204_Backlight[2] = IS204_Backlight[3] = 0;
    W32(kPanelStatus, 0);
    W8(kBlinkValue, 8);
}

}  // namespace simu::panel
