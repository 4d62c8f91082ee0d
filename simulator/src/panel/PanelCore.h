// What the panel's parts share: record offsets, the current variable table,
// the cursor, cell writing and the value formats.
#pragma once

#include <cstdint>
#include <span>

#include "Language.h"
#include "Memory.h"
#include "Panel.h"

namespace simu::panel {

// ---- Interface record fields of the panel ----------------------------------------
inline constexpr std::uint32_t kHoldFlag = 143;            // u8
inline constexpr std::uint32_t kCalibration = 165;         // i8
inline constexpr std::uint32_t kPanelRestricted = 19086;   // u8
inline constexpr std::uint32_t kForcingShown = 19087;      // u16
inline constexpr std::uint32_t kDateOrder = 19108;         // u8
inline constexpr std::uint32_t kReverseDisplay = 19371;    // u8
inline constexpr std::uint32_t kBacklightOption = 19372;   // u8
inline constexpr std::uint32_t kDstMode = 19730;           // u8, rule at +19731..+19734
inline constexpr std::uint32_t kBaseIdentity7 = 19759;     // seventh character of the base's code
inline constexpr std::uint32_t kFaultWord = 28544;         // u32
inline constexpr std::uint32_t kCells = 72;

inline constexpr std::uint8_t kBankBlocks = 16;
inline constexpr std::uint8_t kBankText = 17;
inline constexpr std::uint8_t kBankSecond = 18;
inline constexpr std::uint8_t kBankGlyphs = 19;
inline constexpr std::uint8_t kTooLarge = 0xF6;
inline constexpr std::uint8_t kNegative = 0xF7;
inline constexpr std::uint8_t kListArrow = 0xC7;

// Keys.
inline constexpr std::uint8_t kOk = 1, kEsc = 2, kUp = 4, kDown = 8;

// ---- Variable tables ----------------------------------------------------------------
struct VariableTable {
    std::uint8_t* const* entries;
    std::uint8_t count;
};
void Select_Table(VariableTable table);
// Entry i of the current table; null when there is none.
std::uint8_t* Variable_Entry(unsigned i);

// ---- Cursor ----------------------------------------------------------------------------
inline void Set_Cursor(std::uint8_t field, std::uint8_t position, std::uint8_t mode)
{
    DC65_Curseur[0] = field;
    DC65_Curseur[1] = position;
    DC65_Curseur[2] = mode;
}
inline void Cursor_Mode(std::uint8_t mode) { DC65_Curseur[2] = mode; }

// ---- Cells --------------------------------------------------------------------------------
// Code and bank of a cell (and its old bank); nothing past cell 71.
void Put_Cell(unsigned cell, std::uint8_t code, std::uint8_t bank = kBankText);
// Code only: the cell keeps its bank.
void Put_Code(unsigned cell, std::uint8_t code);
void Put_Codes(unsigned cell, const char* codes, unsigned count);
// A text of the build from `cell` on, cut at the end of the screen.
void Write_Text(unsigned cell, const PanelText& text);
const Language& Lang();
// The editable fields of the user display.
unsigned Count_Editable_Fields();

// ---- Values ---------------------------------------------------------------------------------
struct Field {
    unsigned cell;
    unsigned type;
    const std::uint8_t* address;
    std::uint8_t digits = 0;
    std::uint8_t decimals = 0;
};
void Show_Value(const Field& field);
// Show_Value with the cursor on field `index` (modes 2 and 3).
void Show_Field(const Field& field, unsigned index);
// Named text n of the build at `cell` (old codes too).
void Write_Named_Text(unsigned n, unsigned cell);
// Cursor width of a type (types 45-48 use their digits).
unsigned Type_Width(const Field& field);
unsigned Storage_Size(unsigned type);
struct TypeRange {
    std::int32_t min, max;
};
TypeRange Type_Range(unsigned type);
// The digit count of the field under the cursor, kept for the editor.
std::uint8_t& Field_Digits();

// ---- Support routines ------------------------------------------------------------------------
bool Blink_Phase();
void Draw_Big_Digit(unsigned digit, unsigned position);
std::uint16_t Keys_Repeat_Age();
void Keys_Repeat_Reset();
void Keys_Repeat_Set(std::uint16_t count);
std::uint16_t Crc16_Modbus(const std::uint8_t* data, std::size_t length);
void Hex_Digits(std::uint32_t value, std::uint8_t* buffer, std::size_t n);
inline std::uint8_t Hex_Char(std::uint8_t d) { return std::uint8_t(d < 10 ? '0' + d : 'A' + d - 10); }

// Data address of a program operand, or null outside the areas.
std::uint8_t* Data_Pointer(std::uint16_t address);

}  // namespace simu::panel
