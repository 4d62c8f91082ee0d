/*
 * Holds the fixed data that block pictures are drawn from and finds a row by block type number or
 * by file name. The drawing code looks a row up, then takes its outline, colour, texts, figure,
 * variant glyphs and size from it. The tables are compile-time constants, so the pointers and
 * spans handed out stay valid for the whole program and may be kept by pictures drawn later.
 * Searches over the same tables also run inside static assertions, which stop the build when a
 * standard block type or a required file name has no row.
 */
#include "BlockPictureTable.h"

#include "fct/FctBlockTypes.h"
#include "fct/FctMacroDef.h"
#include "fct/FctWizard.h"

#include <algorithm>
#include <array>

namespace block_pictures {

namespace {

using enum Outline;
using enum Figure;
using G = Glyph;
using T = Tint;

// Digital inputs: what the input is wired to.
constexpr Glyph kDigitalInputs[] = {G::None, G::Switch, G::PushButton, G::LimitSwitch, G::Proximity,
                                    G::PhotoCell, G::Thermostat, G::Float, G::KeySwitch};
// Analogue inputs: what the sensor measures.
constexpr Glyph kAnalogueInputs[] = {G::None, G::Thermometer, G::Gauge, G::Tank, G::Flow,
                                     G::Light, G::Potentiometer, G::Drop, G::Speed};
// Digital outputs: what the output drives.
constexpr Glyph kDigitalOutputs[] = {G::None, G::Coil, G::Lamp, G::Motor, G::Valve,
                                     G::Bell, G::Heater, G::Fan, G::Pump, G::Shutter};
// With this empty list variant 0 draws no glyph, and variant 2 lies past the end, so the picture
// shows the number 2.
constexpr std::span<const Glyph> kNoGlyphs;
// Index 0 is the plain picture, so the tank shows without any variant chosen, unlike the lists
// above, whose first entry is None. Variant 1 is already past the end and shows a 1 in place of
// the tank.
constexpr Glyph kLevelGlyph[] = {G::Tank};
constexpr Glyph kPoolGlyph[] = {G::Pump};

constexpr PictureRow kRows[] = {
    {1, Function, T::Function, "ALT", "", Toggle, kNoGlyphs},
    {2, Gate, T::Logic, "&", "", None, kNoGlyphs},
    {3, Function, T::Logic, "BOOL", "", None, kNoGlyphs},
    // A comparison's operator is its parameter, "=" when new: one picture
    // serves every operator and names none.
    {4, Function, T::Arithmetic, "CMP", "", None, kNoGlyphs},
    {5, Function, T::Function, "CNT", "", None, kNoGlyphs},
    {6, Timer, T::Timer, "T", "", OnDelay, kNoGlyphs},
    {7, Screen, T::Function, "ABC", "", None, kNoGlyphs},
    {8, Timer, T::Timer, "T", "", Flicker, kNoGlyphs},
    {9, Function, T::Arithmetic, "\u00D7K", "", None, kNoGlyphs},
    {10, Function, T::Function, "h", "", Clock, kNoGlyphs},
    {21, NegGate, T::Logic, "&", "", None, kNoGlyphs},
    {22, NegGate, T::Logic, "\u22651", "", None, kNoGlyphs},
    {23, NegGate, T::Logic, "1", "", None, kNoGlyphs},
    {24, Timer, T::Timer, "T", "", OneShot, kNoGlyphs},
    {25, Gate, T::Logic, "\u22651", "", None, kNoGlyphs},
    {26, Timer, T::Timer, "T", "", EdgePulse, kNoGlyphs},
    {27, Function, T::Arithmetic, "", "", Hysteresis, kNoGlyphs},
    {28, Function, T::Function, "S R", "", None, kNoGlyphs},
    {29, Function, T::Function, "", "", Clock, kNoGlyphs},
    {30, Function, T::Function, "\u00B1CNT", "", None, kNoGlyphs},
    {31, Gate, T::Logic, "=1", "", None, kNoGlyphs},
    {32, Function, T::Arithmetic, "A<x<B", "", None, kNoGlyphs},
    {33, Input, T::Input, "~", "", None, kAnalogueInputs},
    {34, Input, T::Input, "~", "", None, kAnalogueInputs},
    {35, Input, T::Input, "I", "", None, kDigitalInputs},
    {36, Input, T::Input, "I", "", None, kDigitalInputs},
    {37, Output, T::Output, "", "PWM", Pwm, kNoGlyphs},
    {38, Output, T::Output, "Q", "", None, kDigitalOutputs},
    {39, Input, T::Input, "1", "", None, kNoGlyphs},
    {40, Input, T::Input, "0", "", None, kNoGlyphs},
    {42, ResetStep, T::Sequence, "", "", None, kNoGlyphs, 36, 36},
    {43, InitStep, T::Sequence, "", "", None, kNoGlyphs, 36, 36},
    {44, Step, T::Sequence, "", "", None, kNoGlyphs, 36, 36},
    {45, OrBranch, T::Sequence, "", "", None, kNoGlyphs, 72, 48},
    {46, OrBranch, T::Sequence, "", "", None, kNoGlyphs, 72, 24},
    {47, AndBranch, T::Sequence, "", "", None, kNoGlyphs, 72, 24},
    {48, AndBranch, T::Sequence, "", "", None, kNoGlyphs, 72, 48},
    {49, Input, T::Input, "123", "", None, kNoGlyphs},
    {50, Input, T::Input, "1s", "", None, kNoGlyphs},
    {51, Key, T::Input, "A", "", None, kNoGlyphs},
    {52, Key, T::Input, "B", "", None, kNoGlyphs},
    {53, Output, T::Output, "", "LCD", Sun, kNoGlyphs},
    {54, Key, T::Input, "ESC", "", None, kNoGlyphs},
    {55, Key, T::Input, "OK", "", None, kNoGlyphs},
    {56, Key, T::Input, "+", "", None, kNoGlyphs},
    {57, Key, T::Input, "\u2212", "", None, kNoGlyphs},
    {58, Function, T::Arithmetic, "MUX", "", None, kNoGlyphs},
    {59, Input, T::Input, "", "", Sun, kNoGlyphs},
    {60, Input, T::Input, "INT", "", None, kNoGlyphs},
    {61, Output, T::Output, "INT", "", None, kNoGlyphs},
    {80, Function, T::Arithmetic, "+ \u2212", "", None, kNoGlyphs},
    {81, Function, T::Arithmetic, "\u00D7 \u00F7", "", None, kNoGlyphs},
    {82, Function, T::Function, "CAM", "", None, kNoGlyphs},
    {83, Function, T::Function, "ARC", "", None, kNoGlyphs},
    {84, Function, T::Function, "HSC", "", None, kNoGlyphs},
    {85, Function, T::Arithmetic, "W\u2192B", "", None, kNoGlyphs},
    {86, Function, T::Arithmetic, "B\u2192W", "", None, kNoGlyphs},
    {87, Exchange, T::Network, "MSG", "", None, kNoGlyphs},
    {88, Input, T::Input, "~", "10b", None, kNoGlyphs},
    {89, Output, T::Output, "~", "10b", None, kNoGlyphs},
    {90, Timer, T::Timer, "\u03A3", "", None, kNoGlyphs},
    {91, Timer, T::Timer, "T2", "", OnDelay, kNoGlyphs},
    {92, Timer, T::Timer, "T2", "", Flicker, kNoGlyphs},
    {93, Timer, T::Timer, "T2", "", OneShot, kNoGlyphs},
    {94, Timer, T::Timer, "\u03A32", "", None, kNoGlyphs},
    {97, Function, T::Arithmetic, "MIN\nMAX", "", None, kNoGlyphs},
    {98, Function, T::Function, "Txt", "", None, kNoGlyphs},
    {99, Input, T::Input, "~", "12b", None, kNoGlyphs},
    {100, Exchange, T::Network, "XB", "IN", None, kNoGlyphs},
    {101, Exchange, T::Network, "XB", "OUT", None, kNoGlyphs},
    {102, Exchange, T::Network, "XW", "IN", None, kNoGlyphs},
    {103, Exchange, T::Network, "XW", "OUT", None, kNoGlyphs},
    {105, Function, T::Network, "EVT", "", None, kNoGlyphs},
    {106, Input, T::Input, "mA", "", None, kAnalogueInputs},
    {107, Exchange, T::Network, "XB", "IN 1", None, kNoGlyphs},
    {108, Exchange, T::Network, "XB", "OUT 1", None, kNoGlyphs},
    {109, Exchange, T::Network, "XW", "IN 1", None, kNoGlyphs},
    {110, Exchange, T::Network, "XW", "OUT 1", None, kNoGlyphs},
    {111, Exchange, T::Network, "XB", "IN 2", None, kNoGlyphs},
    {112, Exchange, T::Network, "XB", "OUT 2", None, kNoGlyphs},
    {113, Exchange, T::Network, "XW", "IN 2", None, kNoGlyphs},
    {114, Exchange, T::Network, "XW", "OUT 2", None, kNoGlyphs},
    {115, Exchange, T::Network, "XB", "IN 3", None, kNoGlyphs},
    {116, Exchange, T::Network, "XB", "OUT 3", None, kNoGlyphs},
    {117, Exchange, T::Network, "XW", "IN 3", None, kNoGlyphs},
    {118, Exchange, T::Network, "XW", "OUT 3", None, kNoGlyphs},
    {119, Function, T::Arithmetic, "+ \u2212", "32", None, kNoGlyphs},
    {120, Function, T::Arithmetic, "\u00D7 \u00F7", "32", None, kNoGlyphs},
    {121, Function, T::Arithmetic, "32\u219216", "", None, kNoGlyphs},
    {122, Function, T::Arithmetic, "16\u219232", "", None, kNoGlyphs},
    {123, Input, T::Input, "123", "32", None, kNoGlyphs},
    {124, Function, T::Arithmetic, "CMP", "32", None, kNoGlyphs},
    {125, Screen, T::Function, "ABC", "32", None, kNoGlyphs},
    {133, Function, T::Function, "CNT", "32", None, kNoGlyphs},
    {135, Exchange, T::Network, "XB", "IN M", None, kNoGlyphs},
    {136, Exchange, T::Network, "XB", "OUT M", None, kNoGlyphs},
    {137, Exchange, T::Network, "XW", "IN M", None, kNoGlyphs},
    {138, Exchange, T::Network, "XW", "OUT M", None, kNoGlyphs},
    {139, Exchange, T::Network, "MB", "IN", None, kNoGlyphs},
    {140, Exchange, T::Network, "MB", "OUT", None, kNoGlyphs},
    {141, Exchange, T::Network, "MW", "IN", None, kNoGlyphs},
    {142, Exchange, T::Network, "MW", "OUT", None, kNoGlyphs},
    {143, Function, T::Network, "MOD", "", None, kNoGlyphs},
    {144, Function, T::Function, "LOG", "", None, kNoGlyphs},
    // The blocks of the plug-in libraries, whose pictures the libraries
    // carry (drawn from these rows by tools/draw_plugin_pictures).
    {40415, Function, T::Function, "LVL", "", None, kLevelGlyph},
    {40421, Function, T::Function, "FILT", "", None, kPoolGlyph},
    {40422, Function, T::Function, "CAM", "", Clock, kNoGlyphs},
};

// The timer wizard makes the timers and totalisers: a timer body with a
// clock face, unlike any one timer's signal figure. A macro block shows the
// standard macro picture with its identifier written on it.
constexpr NamedPictureRow kNamedRows[] = {
    {kTimersPictureFile, {0, Timer, T::Timer, "T\u03A3", "", Clock, kNoGlyphs}},
    {kMacroPictureFile, {0, Macro, T::Sequence, "", "", None, kNoGlyphs}},
};

// Changes only A to Z, whatever the locale, and can run in constant expressions, which the
// assertions below need. 'T' is 84, so 84 - 65 + 97 gives 116, which is 't'; bytes outside A to Z
// pass unchanged.
constexpr char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool SameFileName(std::string_view a, std::string_view b)
{
    // The sizes must be compared first: std::equal walks b for the length of a and would read past
    // the end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Serves both the build-time checks and the run-time lookup, so the two match names by the same
// rule. The result points into kNamedRows, never into the caller's string.
constexpr const NamedPictureRow* NamedRow(std::string_view fileName)
{
    const auto found = std::find_if(std::begin(kNamedRows), std::end(kNamedRows),
                                    [fileName](const NamedPictureRow& named) { return SameFileName(named.fileName, fileName); });
    return found == std::end(kNamedRows) ? nullptr : found;
}

constexpr bool HasNamedRow(std::string_view fileName)
{
    return NamedRow(fileName) != nullptr;
}

// A picture the program asks for by name and the table does not draw would
// be an empty button or a block without its picture: a fault of the build.
static_assert(HasNamedRow(kTimersPictureFile), "the timer wizard's picture needs a row in the picture table");
// Named rows carry type 0, which no entry of kRows uses, so FindRow cannot reach them and the file
// name is the only way in.
static_assert(HasNamedRow(kMacroPictureFile), "the macro picture needs a row in the picture table");

// FindRow is not constexpr, so the assertion below needs this search of its own over the same
// table.
constexpr bool Drawn(std::uint16_t type)
{
    return std::any_of(std::begin(kRows), std::end(kRows), [type](const PictureRow& row) { return row.type == type; });
}

// Checks one direction only: each type in kFctBlockTypes must have a row, but a row whose type is
// not listed there passes. Two rows with the same type pass as well, and FindRow would then never
// return the second.
constexpr bool EveryStandardTypeDrawn()
{
    return std::all_of(std::begin(kFctBlockTypes), std::end(kFctBlockTypes),
                       [](const FctBlockTypeRow& row) { return Drawn(row.type); });
}

// A block type without a picture is a fault of the build, not a grey
// square on the sheet.
static_assert(EveryStandardTypeDrawn(), "every standard block type needs a row in the picture table");

}  // namespace

std::span<const PictureRow> Rows()
{
    return kRows;
}

// Searches from the start and gives the address of the table's own entry, or null for a number
// without a row, such as 41. MakeDrawn keeps that address inside the picture's drawing function,
// so this must not come to return a pointer to a temporary copy.
const PictureRow* FindRow(std::uint16_t type)
{
    const auto found = std::find_if(std::begin(kRows), std::end(kRows),
                                    [type](const PictureRow& row) { return row.type == type; });
    return found == std::end(kRows) ? nullptr : found;
}

// Rows() does not include these entries, so code that has to cover every picture must walk both
// lists.
std::span<const NamedPictureRow> NamedRows()
{
    return kNamedRows;
}

// MakePicture asks here first and reads the name as a type number only after a null, so a named
// row would win if a name fitted both.
const PictureRow* FindNamedRow(std::string_view fileName)
{
    const NamedPictureRow* named = NamedRow(fileName);
    // This is the address of the row inside the static entry, so it outlives the temporary string
    // that MakePicture passes as the name.
    return named ? &named->row : nullptr;
}

}  // namespace block_pictures
