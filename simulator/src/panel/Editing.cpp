// Value editing: the working copy, its steps with hold acceleration, and the
// write-back.
#include <algorithm>
#include <cstring>

#include "Clock.h"
#include "MenuEngine.h"
#include "Menus.h"
#include "PanelCore.h"

namespace simu::panel {
namespace {

// Edits one value at a time in the working copy Variable, so the real value stays untouched until
// it is stored. Start_Value_Edit loads the entry under the cursor, Value_Step changes the copy by
// the rules of Type_Var, and Store_Value writes it back. Both ends look the entry up through
// DC65_Curseur[0], so the cursor entry, the selected table and the type must stay the same from
// start to store. Holding a key raises the repeat age, which selects larger steps.
constexpr std::uint16_t kValueEditor = 149, kDateEditor = 194, kTimeEditor = 205;
constexpr std::uint16_t kSevenFlagEditor = 171, kFiveFlagEditor = 154;

// `from` is the lowest repeat age of the band, and `back` equals the start of the band below, so a
// refused step resumes with a step ten times smaller.
struct Band {
    std::uint16_t from;
    std::int32_t step;
    std::uint16_t back;
};
// Hold acceleration: the step grows with the repeat age; a refused step sets
// the age back to its band's back age.
constexpr Band kBands[] = {{32, 10, 0},          {64, 100, 32},          {96, 1000, 64},
                           {12800, 10000, 96},   {16000, 100000, 12800}, {19200, 1000000, 16000},
                           {22400, 10000000, 19200}, {25600, 100000000, 22400}};

// The band for `age`, capped at 10^(digits − 1); null while steps are ±1.
const Band* Band_For(std::uint16_t age, unsigned digits, unsigned bands)
{
    // The one-digit exit also protects the `cap - 2` index below, which needs a cap of at least 2.
    if (age < 32 || digits == 1)
        return nullptr;
    const Band* band = &kBands[0];
    for (unsigned i = 0; i < bands; ++i)
        if (age >= kBands[i].from)
            band = &kBands[i];
    const unsigned cap = std::min<unsigned>(digits, bands + 1);
    // Band index i steps by 10^(i + 1), so index + 2 is the digit count it needs. With 3 digits at
    // age 70, index 2 needs 4 and falls back to index 1, a step of 100.
    if (unsigned(band - kBands) + 2 > cap)
        band = &kBands[cap - 2];
    return band;
}

// One step of a value v within [min, max]: ±1 wrapping, or a band's step
// that neither crosses 0 nor passes a limit.
std::int64_t Step(std::int64_t v, std::int64_t min, std::int64_t max, bool up, const Band* band)
{
    if (!band) {
        // A value that starts outside the limits is brought to one of them by the first single
        // step.
        if (up)
            return v >= max || v < min ? min : v + 1;
        return v <= min || v > max ? max : v - 1;
    }
    const std::int64_t s = band->step;
    // With v = 995, max = 999 and s = 10, 995 is above 989 and the step is refused. With v = -5
    // going up, -5 is above -10, so it is refused as well, while -10 may step to 0.
    const bool refused = up ? (v > 0 && v > max - s) || (v < 0 && v > -s)
                            : (v > 0 && v < s) || (v < 0 && v < min + s);
    if (refused) {
        // Lowering the age lets the value creep on towards the limit in finer steps while the key
        // stays held.
        Keys_Repeat_Set(band->back);
        return v;
    }
    return up ? v + s : v - s;
}

void Date_Step(bool up)
{
    // Position → part of {day, month, year} through the date order.
    static constexpr std::uint8_t kPart[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};
    const std::uint8_t order = std::min<std::uint8_t>(R8(kDateOrder), 2);
    const std::uint8_t part = kPart[order][std::min<std::uint8_t>(DC65_Curseur[1], 2)];
    static constexpr int kMin[3] = {1, 1, 0}, kMax[3] = {31, 12, 99};
    // Signed arithmetic, so that 0 - 1 is seen as -1 and wraps; the day runs to 31 whatever the
    // month.
    int v = Variable[part] + (up ? 1 : -1);
    if (up && v > kMax[part])
        v = kMin[part];
    if (!up && (v < kMin[part] || v > kMax[part]))
        v = kMax[part];
    Variable[part] = std::uint8_t(v);
}

void Time_Step(bool up)
{
    // The hour is shown first but stored second: position 0 edits Variable[1], and any other
    // position edits the minutes in Variable[0].
    const bool hour = DC65_Curseur[1] == 0;
    std::uint8_t& part = Variable[hour ? 1 : 0];
    const int max = hour ? 23 : 59;
    int v = part + (up ? 1 : -1);
    if (v > max)
        v = 0;
    if (v < 0)
        v = max;
    part = std::uint8_t(v);
}

// Walks a ring of space, digits, capitals, small letters and back to space. The jumps skip the
// punctuation between the groups: up from '9' gives 'A', and down from 'A' gives '9'.
void Character_Step(bool up)
{
    std::uint8_t& c = Variable[0];
    if (c < 32)
        c = 'z';
    else if (c > 'z')
        c = ' ';
    else if (up)
        c = c == ' ' ? '0' : c == '9' ? 'A' : c == 'Z' ? 'a' : c == 'z' ? ' ' : std::uint8_t(c + 1);
    else
        c = c == ' ' ? 'z' : c == 'a' ? 'Z' : c == 'A' ? '9' : c == '0' ? ' ' : std::uint8_t(c - 1);
}

}  // namespace

void Reset_Editing()
{
    std::memset(Variable, 0, sizeof Variable);
    Type_Var = 0;
    ModifCodePin = 0;
}

void Start_Value_Edit()
{
    DC65_Curseur[1] = 0;
    DC65_Curseur[2] = 3;
    // Only the value's own bytes: a variable table may point at a single byte.
    // The user display keeps byte values in words.
    std::memset(Variable, 0, sizeof Variable);
    const std::uint8_t* at = Variable_Entry(DC65_Curseur[0]);
    unsigned n = Storage_Size(Type_Var);
    if (Display_donc_FF_pour_S16 != 0)
        n = std::max(n, 2u);
    // With no entry under the cursor the copy stays all zero.
    if (at)
        std::memcpy(Variable, at, std::min<std::size_t>(n, sizeof Variable));
}

void Value_Step(bool up)
{
    const unsigned type = Type_Var;
    const std::uint16_t age = Keys_Repeat_Age();
    switch (type) {
    // Adding 3 modulo 4 is a step down that never goes negative: 0 becomes 3.
    case 0: Variable[0] = std::uint8_t(up ? (Variable[0] + 1) % 4 : (Variable[0] + 3) % 4); return;
    case 1: Date_Step(up); return;
    case 2: Time_Step(up); return;
    // Only bit 0x40 carries the state; the other bits of the byte are kept.
    case 26: Variable[0] = std::uint8_t(up ? Variable[0] | 0x40 : Variable[0] & ~0x40); return;
    case 28:
        if (age < 32) {
            Variable[0] = std::uint8_t(Variable[0] + (up ? 1 : -1));
        } else if ((up && Variable[0] >= 240) || (!up && Variable[0] < 16)) {
            // A step of 16 changes only the upper half of the byte. From 240 up or below 16 down
            // it would wrap, so the age restarts and single steps take over.
            Keys_Repeat_Reset();
        } else {
            Variable[0] = std::uint8_t(Variable[0] + (up ? 16 : -16));
        }
        return;
    case 49: Character_Step(up); return;
    default: break;
    }
    const bool wide = type == 45 || type == 46;
    const bool digitsType = type >= 45 && type <= 48;
    TypeRange range = Type_Range(type);
    if (wide && Display_Min_Max_32.flag)
        range = {Display_Min_Max_32.minimum, Display_Min_Max_32.maximum};
    else if (!wide && Display_Min_Max_16.flag)
        range = {Display_Min_Max_16.minimum, Display_Min_Max_16.maximum};
    // A digit count of 0 steps as the widest field of its size.
    unsigned digits = digitsType ? Field_Digits() : 4;
    if (digitsType && digits == 0)
        digits = wide ? 10 : 5;
    const Band* band = Band_For(age, digits, wide ? 8 : 3);
    if (wide) {
        const std::int64_t v = type == 45 ? std::int64_t(Get32(Variable)) : std::int64_t(std::int32_t(Get32(Variable)));
        Put32(Variable, std::uint32_t(Step(v, range.min, range.max, up, band)));
        return;
    }
    std::int64_t v;
    // The sign of a byte comes from its range: 0xFF reads as -1 when the minimum is negative and
    // as 255 otherwise.
    if (Storage_Size(type) == 1)
        v = range.min < 0 ? std::int64_t(std::int8_t(Variable[0])) : std::int64_t(Variable[0]);
    else
        v = std::int16_t(Get16(Variable));
    const std::int64_t next = Step(v, range.min, range.max, up, band);
    if (Storage_Size(type) == 1)
        Variable[0] = std::uint8_t(next);
    else
        Put16(Variable, std::uint32_t(next));
}

void Store_Value()
{
    if (ModifCodePin == 1) {
        // The PIN has four digits; a cursor beyond them stores nothing, but the PIN mode still
        // ends.
        if (DC65_Curseur[0] < 4)
            Masque_Code_Pin[DC65_Curseur[0]] = Variable[0];
        ModifCodePin = 0;
        return;
    }
    const unsigned type = Type_Var;
    std::uint8_t* at = Variable_Entry(DC65_Curseur[0]);
    if (!at)
        return;
    // These types keep their own size even on the user display: two bytes would cut a 32-bit value
    // short and, for type 30, overwrite the neighbouring byte.
    const bool keepsWords = type != 1 && type != 2 && type != 30 && type != 45 && type != 46;
    const unsigned n = Display_donc_FF_pour_S16 != 0 && keepsWords ? 2 : Storage_Size(type);
    std::memcpy(at, Variable, n);
    // Types 1 to 8 are dates, times and their parts, so a stored change is passed on to the clock.
    if (type >= 1 && type <= 8)
        Set_Clock();
}

void Goto_Editor_By_Type()
{
    switch (Type_Var) {
    case 1: Goto_State(kDateEditor); break;
    case 2: Goto_State(kTimeEditor); break;
    case 10: Goto_State(kSevenFlagEditor); break;
    case 9: Goto_State(kFiveFlagEditor); break;
    default: Goto_State(kValueEditor); break;
    }
}

}  // namespace simu::panel
