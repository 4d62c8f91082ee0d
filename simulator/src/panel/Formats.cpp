// The value types of the panel: how each is laid out on the screen, its
// storage size, its editing range and its cursor width.
#include <cstdlib>
#include <cstring>

#include "PanelCore.h"

namespace simu::panel {
namespace {

// Turns a typed value in memory into screen cells and answers what the editors need to know about
// each type. Show_Value picks a layout by type and passes numbers to Write_Digits, which fills
// cells from right to left; a value that does not fit its layout is mostly shown as a row of marks
// instead of cut digits. The table gives cursor width, bytes in memory and step limits; types 45
// to 48 have width 0 there because Type_Width works it out from the field. When
// Display_donc_FF_pour_S16 is set, many byte values are read as 16-bit words.
struct TypeInfo {
    std::uint8_t width;
    std::uint8_t size;
    std::int32_t min, max;
};
// Types 1, 2 and 26 have their own steps in Value_Step, which returns before it looks at the
// range, so zeros do no harm there.
constexpr std::int32_t kNone = 0;
// Types 0 to 49 (128 is handled apart).
constexpr TypeInfo kTypes[50] = {
    {0, 1, 0, 1},         {2, 3, kNone, kNone}, {2, 2, kNone, kNone}, {2, 1, 0, 23},
    {2, 1, 0, 59},        {10, 1, 0, 6},        {2, 1, 1, 31},        {9, 1, 1, 12},
    {4, 1, 1, 99},        {1, 1, kNone, kNone}, {1, 1, kNone, kNone}, {1, 1, 0, 9},
    {2, 1, 0, 99},        {3, 2, 0, 999},       {4, 2, 0, 9999},      {5, 2, 0, 32767},
    {6, 2, 0, 32767},     {6, 2, 0, 32767},     {6, 2, 0, 32767},     {6, 2, 0, 32767},
    {6, 2, -32768, 32767}, {7, 2, -32768, 32767}, {7, 2, -32768, 32767}, {7, 2, -32768, 32767},
    {7, 2, -32768, 32767}, {3, 1, 0, 1},        {1, 1, kNone, kNone}, {3, 1, 0, 1},
    {8, 1, 0, 255},       {0, 1, kNone, kNone}, {3, 1, -59, 59},      {3, 1, 0, 255},
    {3, 1, kNone, kNone}, {3, 1, kNone, kNone}, {18, 1, 0, 18},       {18, 1, 0, 18},
    {1, 1, 1, 5},         {1, 1, 0, 9},         {0, 1, kNone, kNone}, {0, 1, kNone, kNone},
    {0, 1, kNone, kNone}, {0, 1, kNone, kNone}, {3, 1, 1, 247},       {0, 1, kNone, kNone},
    {0, 1, kNone, kNone}, {0, 4, 0, 2147483647}, {0, 4, -2147483647 - 1, 2147483647},
    {0, 2, 0, 32767},     {0, 2, -32768, 32767}, {1, 1, 32, 125},
};

// Position i labels input or output i. I, M, W, X and Z are left out, which leaves 30 labels and
// so limits a row to 30 cells.
constexpr char kIoLabels[] = "123456789ABCDEFGHJKLNOPQRSTUVY";
constexpr std::uint8_t kSetIo = 116;

bool On_User_Display() { return Display_donc_FF_pour_S16 != 0; }

void Marks(unsigned cell, unsigned n, std::uint8_t mark)
{
    for (unsigned i = 0; i < n; ++i)
        Put_Code(cell + i, mark);
}

// Fits 32 bits only up to n = 9, so callers handle ten digits apart.
std::uint32_t Pow10(unsigned n)
{
    std::uint32_t p = 1;
    while (n--)
        p *= 10;
    return p;
}

// n digits ending at `last`, leading zeros kept or blanked (the last digit
// always stays), "-" before the leftmost significant digit when negative.
// Answers the value divided by 10^n.
std::uint32_t Write_Digits(std::uint32_t value, unsigned n, int last, bool zeros, bool negative = false)
{
    // Follows the leftmost digit written, so that the minus sign ends up right beside the number.
    int leftmost = last;
    std::uint32_t v = value;
    for (unsigned i = 0; i < n; ++i) {
        const int cell = last - int(i);
        const std::uint8_t digit = std::uint8_t(v % 10);
        v /= 10;
        const bool blank = !zeros && i > 0 && digit == 0 && v == 0;
        if (!blank)
            leftmost = cell;
        if (cell >= 0)
            Put_Code(unsigned(cell), blank ? ' ' : std::uint8_t('0' + digit));
        // Once nothing is left of the value, the remaining cells are blanked in one go. For 42 in
        // 5 cells ending at cell 4, cells 4 and 3 get the digits and cells 2 to 0 get spaces.
        if (!zeros && v == 0) {
            for (unsigned j = i + 1; j < n; ++j)
                if (last - int(j) >= 0)
                    Put_Code(unsigned(last - int(j)), ' ');
            break;
        }
    }
    // Written after the blanks, because it replaces one of them: -42 in the same cells puts the
    // sign in cell 2. A number that fills all n cells needs one more cell on its left.
    if (negative && leftmost > 0)
        Put_Code(unsigned(leftmost - 1), '-');
    return n >= 10 ? 0 : value / Pow10(n);
}

// On the user display the whole word is returned and highByte tells that it exceeds a byte;
// elsewhere only one byte is read, as the next one may belong to another value.
std::uint16_t Read_Byte_Value(const std::uint8_t* at, bool& highByte)
{
    if (On_User_Display()) {
        const std::uint16_t v = Get16(at);
        highByte = (v >> 8) != 0;
        return v;
    }
    highByte = false;
    return *at;
}

// A value in 2 digits with a limit: overflow marks above it.
void Two_Digits(const Field& f, std::uint32_t max, bool zeros)
{
    bool high = false;
    const std::uint16_t v = Read_Byte_Value(f.address, high);
    if (f.cell > 71)
        return;
    if (high || v > max)
        Marks(f.cell, 2, kTooLarge);
    else
        Write_Digits(v, 2, int(f.cell) + 1, zeros);
}

// With zeroIsUnset the names count from 1: month 12 takes index 11, 13 gives index 12 and is
// marked as too large, and 0 is marked with kNegative.
void Name(const Field& f, const char* const* names, unsigned count, unsigned width, bool zeroIsUnset)
{
    bool high = false;
    const std::uint16_t v = Read_Byte_Value(f.address, high);
    if (zeroIsUnset && v == 0)
        return Marks(f.cell, width, kNegative);
    const unsigned index = zeroIsUnset ? v - 1u : v;
    if (high || index >= count)
        return Marks(f.cell, width, kTooLarge);
    Put_Codes(f.cell, names[index], width);
}

// Bytes are stored as day, month, year; the order setting only changes where each is drawn. Parts
// start 3 cells apart, with slashes in cells 2 and 5. Order 1 puts the month first, order 2 the
// year, and higher settings count as 2.
void Date(const Field& f)
{
    static constexpr std::uint8_t kOrder[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};
    const std::uint8_t order = std::min<std::uint8_t>(R8(kDateOrder), 2);
    for (unsigned part = 0; part < 3; ++part) {
        Write_Digits(f.address[kOrder[order][part]], 2, int(f.cell + 3 * part + 1), true);
        if (part < 2)
            Put_Code(f.cell + 3 * part + 2, '/');
    }
}

void Io(const Field& f)
{
    // An analog address of 0 means that the row has no analog words; only the two extension output
    // rows set one.
    std::uint32_t count = 0, word = 0, analog = 0;
    switch (f.type) {
    case 32: count = kBaseInputs, word = kBaseInputWord; break;
    case 33: count = kBaseOutputs, word = kBaseOutputWord; break;
    case 38: count = kFirstExtensionInputs, word = kFirstExtensionInputWord; break;
    case 39: count = kSecondExtensionInputs, word = kSecondExtensionInputWord; break;
    case 40: count = kFirstExtensionOutputs, word = kFirstExtensionOutputWord, analog = word + 2; break;
    default: count = kSecondExtensionOutputs, word = kSecondExtensionOutputWord, analog = word + 2; break;
    }
    // The count comes from the record, so it is held to the number of labels; the subtraction
    // leaves out the string's closing zero.
    const unsigned n = std::min<unsigned>(R8(count), sizeof kIoLabels - 1);
    const std::uint16_t states = R16(word);
    for (unsigned i = 0; i < n; ++i) {
        // The state word has 16 bits, so later positions can't be set from it. For the first 8, an
        // analog word of 500 or more also counts as set.
        bool set = i < 16 && ((states >> i) & 1);
        if (analog && i < 8 && R16(analog + 2 * i) > 499)
            set = true;
        if (set)
            Put_Cell(f.cell + i, kSetIo, kBankSecond);
        else
            Put_Cell(f.cell + i, std::uint8_t(kIoLabels[i]), kBankText);
    }
}

void Bar(const Field& f, bool fromLeft)
{
    bool high = false;
    const std::uint16_t n = Read_Byte_Value(f.address, high);
    if (high || n > 18) {
        // The two directions mark bad values differently: 19 gives kTooLarge from the left but
        // kNegative from the right, where kTooLarge starts at 128.
        const std::uint8_t mark = fromLeft ? ((n & 0xFF) > 18 ? kTooLarge : kNegative)
                                           : (n >= 128 ? kTooLarge : kNegative);
        for (unsigned i = 0; i < 18; ++i)
            Put_Cell(f.cell + i, mark, kBankText);
        return;
    }
    for (unsigned i = 0; i < 18; ++i) {
        // With n = 5 the bar fills cells 0 to 4 from the left, or 13 to 17 from the right.
        const bool full = fromLeft ? i < n : i >= 18u - n;
        Put_Cell(f.cell + i, full ? 0xFF : ' ', full ? kBankBlocks : kBankText);
    }
}

// Types 16 to 24 and 45 to 48: integer digits, point, decimals.
void Decimal(unsigned cell, std::int64_t value, unsigned digits, unsigned decimals, bool isSigned)
{
    const bool negative = value < 0;
    // Negating in 64 bits keeps the lowest 32-bit value, -2147483648, from overflowing.
    std::uint64_t magnitude = negative ? std::uint64_t(-value) : std::uint64_t(value);
    // Signed fields give their first cell to the sign, so a number that uses all its digits still
    // has room for it.
    const unsigned p = cell + (isSigned ? 1 : 0);
    if (decimals > 0 && decimals < digits) {
        const std::uint64_t scale = Pow10(decimals);
        // Leading zeros are kept in the decimals: 1205 with 2 decimals must read 12.05, not 12. 5.
        Write_Digits(std::uint32_t(magnitude % scale), decimals, int(p + digits), true);
        Put_Code(p + digits - decimals, '.');
        magnitude /= scale;
        // The sign comes from the whole value, so -5 with 2 decimals reads -0.05 though its
        // integer part is 0. For -1234 with 5 digits in a signed field at cell 0, the decimals
        // take cells 5 and 6, the point 4, the integer 2 and 3, and the sign 1.
        Write_Digits(std::uint32_t(magnitude % Pow10(digits - decimals)), digits - decimals,
                     int(p + digits - decimals - 1), false, negative);
    } else {
        // 10^10 does not fit the 32-bit Pow10, so ten digits use 2^32 as the modulus, which leaves
        // a 32-bit value unchanged.
        Write_Digits(std::uint32_t(magnitude % (digits >= 10 ? 0x100000000ull : Pow10(digits))), digits,
                     int(p + digits - 1), false, negative);
    }
}

void Digits_Type(const Field& f)
{
    const bool wide = f.type == 45 || f.type == 46;
    const bool isSigned = f.type == 46 || f.type == 48;
    unsigned digits = f.digits;
    if (digits == 0)
        digits = wide ? 10 : 5;
    digits = std::min(digits, wide ? 10u : 5u);
    // At least one digit stays in front of the point.
    const unsigned decimals = std::min<unsigned>(f.decimals, digits - 1);
    std::int64_t v;
    if (wide)
        v = isSigned ? std::int64_t(std::int32_t(Get32(f.address))) : std::int64_t(Get32(f.address));
    else
        v = isSigned ? std::int64_t(std::int16_t(Get16(f.address))) : std::int64_t(Get16(f.address));
    const std::uint64_t magnitude = v < 0 ? std::uint64_t(-v) : std::uint64_t(v);
    // Every 32-bit value fits ten digits, so only shorter fields are tested. With 3 digits and 1
    // decimal, 1000 fills four cells with marks: the digits and the point.
    if (digits < 10 && magnitude >= Pow10(digits)) {
        Marks(f.cell, digits + (decimals ? 1 : 0) + (isSigned ? 1 : 0), v < 0 ? kNegative : kTooLarge);
        return;
    }
    Decimal(f.cell, v, digits, decimals, isSigned);
}

void Big_Number(const Field& f)
{
    const std::uint16_t v = Get16(f.address);
    // Negative values read as unsigned are above 9999 too, so they join the five-digit numbers in
    // small characters; 0xFFFB is shown as -5.
    if (v > 9999) {
        const std::int16_t s = std::int16_t(v);
        Put_Code(f.cell, ' ');
        Write_Digits(std::uint32_t(std::abs(int(s))), 5, int(f.cell + 5), false, s < 0);
        return;
    }
    const unsigned digits[4] = {v / 1000u, v / 100u % 10, v / 10u % 10, v % 10u};
    bool started = false;
    for (unsigned position = 0; position < 4; ++position) {
        // Leading zeros are skipped but the last position is always drawn: 70 uses positions 2 and
        // 3, and 0 only position 3.
        started |= digits[position] != 0 || position == 3;
        if (started)
            Draw_Big_Digit(digits[position], position);
    }
}

}  // namespace

// The editor copies this many bytes in and out, so a size larger than the real variable would
// touch its neighbours.
unsigned Storage_Size(unsigned type)
{
    if (type == 128)
        return 2;
    return type < 50 ? kTypes[type].size : 1;
}

TypeRange Type_Range(unsigned type)
{
    if (type >= 50)
        return {-32768, 32767};
    return {kTypes[type].min, kTypes[type].max};
}

// Type 48 with 3 digits and decimals takes 3 + 1 + 1 = 5 cells. The date and time types answer 2,
// the width of the part being edited. For type 0 the address must be valid, since the length
// depends on the stored index.
unsigned Type_Width(const Field& f)
{
    if (f.type >= 45 && f.type <= 48) {
        const bool wide = f.type <= 46;
        unsigned digits = f.digits ? f.digits : (wide ? 10 : 5);
        const bool isSigned = f.type == 46 || f.type == 48;
        return digits + (isSigned ? 1 : 0) + (f.decimals ? 1 : 0);
    }
    if (f.type == 0) {
        const std::uint8_t index = *f.address;
        return index < 4 ? unsigned(std::strlen(Lang().dstModes[index])) : 0;
    }
    return f.type < 50 ? kTypes[f.type].width : 0;
}

void Show_Value(const Field& f)
{
    const unsigned p = f.cell;
    // Large digits always fill the whole screen; other fields start on it.
    if (!f.address || (p >= kCells && f.type != 128))
        return;
    bool high = false;
    switch (f.type) {
    case 0: {
        const std::uint8_t index = *f.address;
        if (index < 4) {
            const char* text = Lang().dstModes[index];
            const unsigned n = unsigned(std::strlen(text));
            // A text that would run past the last cell is left out whole.
            if (p + n <= kCells)
                Put_Codes(p, text, n);
        }
        break;
    }
    case 1: Date(f); break;
    case 2:
        Write_Digits(f.address[1], 2, int(p + 1), true);
        Put_Code(p + 2, ':');
        Write_Digits(f.address[0], 2, int(p + 4), true);
        break;
    case 3: Two_Digits(f, 23, true); break;
    case 4: Two_Digits(f, 59, true); break;
    case 12: Two_Digits(f, 99, false); break;
    case 5: Name(f, Lang().weekdays, 7, 10, false); break;
    case 6: {
        const std::uint16_t v = Read_Byte_Value(f.address, high);
        if (v == 0)
            Marks(p, 2, kNegative);
        else
            Two_Digits(f, 31, true);
        break;
    }
    case 7: Name(f, Lang().months, 12, 9, true); break;
    case 8: {
        const std::uint16_t v = Read_Byte_Value(f.address, high);
        // The first two cells show either the century or the marks, and the last two digits are
        // written in both cases: 123 shows two marks and then 23.
        if (v == 0 || v > 99)
            Marks(p, 2, v == 0 ? kNegative : kTooLarge);
        else
            Put_Codes(p, "20", 2);
        Write_Digits(v % 100, 2, int(p + 3), true);
        break;
    }
    case 9:
    case 10:
        for (unsigned i = 0; i < (f.type == 9 ? 5u : 7u); ++i) {
            const bool set = (*f.address >> i) & 1;
            const std::uint8_t letter = f.type == 9 ? std::uint8_t('1' + i) : std::uint8_t(Lang().weekdayLetters[i]);
            Put_Code(p + i, set ? letter : '-');
        }
        break;
    case 11:
    case 36:
    case 37: {
        const std::uint16_t v = Read_Byte_Value(f.address, high);
        // Type 37 shows anything above 9 as '*', which includes the 0xFF that Clear_Pin writes.
        if (high || v > 9)
            Put_Code(p, f.type == 37 ? '*' : kTooLarge);
        else
            Put_Code(p, std::uint8_t('0' + v));
        break;
    }
    case 31:
    case 42: Write_Digits(*f.address, 3, int(p + 2), false); break;
    case 13:
    case 14:
    case 15: {
        // Types 13, 14 and 15 have 3, 4 and 5 digits. The last needs no overflow test, as a 16-bit
        // value stops at 65535.
        const unsigned n = f.type - 10;
        const std::uint16_t v = Get16(f.address);
        if (f.type != 15 && v >= Pow10(n))
            Marks(p, n, kTooLarge);
        else
            Write_Digits(v, n, int(p + n - 1), false);
        break;
    }
    case 16:
    case 17:
    case 18:
    // The type number sets the decimals: type 16 has 4 and type 19 has 1. The signed types 21 to
    // 24 follow the same pattern from 25.
    case 19: Decimal(p, Get16(f.address), 5, 20 - f.type, false); break;
    case 20: Decimal(p, std::int16_t(Get16(f.address)), 5, 0, true); break;
    case 21:
    case 22:
    case 23:
    case 24: Decimal(p, std::int16_t(Get16(f.address)), 5, 25 - f.type, true); break;
    case 25:
    case 26:
    case 27: {
        if (p + 3 >= kCells)
            break;
        const bool on = f.type == 25 ? *f.address != 0 : f.type == 26 ? (*f.address & 0x40) != 0 : Get16(f.address) != 0;
        if (f.type == 27)
            Put_Codes(p, on ? Lang().yes : Lang().no, 3);
        else
            Put_Codes(p, on ? "ON " : "OFF", 3);
        break;
    }
    case 28:
        // Bit 7 goes to the leftmost cell, so the byte reads as a written binary number.
        for (unsigned i = 0; i < 8; ++i)
            Put_Cell(p + i, ((*f.address >> (7 - i)) & 1) ? 0x9C : 0xEF, kBankGlyphs);
        break;
    case 29: {
        // The count byte is held to the buffer size, so a bad count can't carry the read beyond
        // it.
        const unsigned n = std::min<unsigned>(f.address[0], kSimuStringBuffer - 1);
        Put_Codes(p, reinterpret_cast<const char*>(f.address + 1), n);
        break;
    }
    case 43:
        // Stops after the closing zero, which is itself written, or at the end of the screen if
        // there is none.
        for (unsigned i = 0; p + i < kCells; ++i) {
            Put_Code(p + i, f.address[i]);
            if (f.address[i] == 0)
                break;
        }
        break;
    case 30: {
        const std::int8_t v = std::int8_t(*f.address);
        // The sign is shown even for 0 and positive values, and the two digits start in the next
        // cell.
        Put_Code(p, v < 0 ? '-' : '+');
        const unsigned magnitude = unsigned(std::abs(int(v)));
        if (magnitude >= 60)
            Marks(p + 1, 2, kTooLarge);
        else
            Write_Digits(magnitude, 2, int(p + 2), false);
        break;
    }
    case 32:
    case 33:
    case 38:
    case 39:
    case 40:
    case 41: Io(f); break;
    case 34: Bar(f, true); break;
    case 35: Bar(f, false); break;
    case 45:
    case 46:
    case 47:
    case 48: Digits_Type(f); break;
    case 49: {
        const std::uint8_t c = *f.address;
        Put_Cell(p, c >= 32 && c <= 125 ? c : kTooLarge, kBankText);
        break;
    }
    case 128: Big_Number(f); break;
    default: break;  // 44, 50-127 and above 128 write nothing
    }
}

}  // namespace simu::panel
