// Small routines of the panel: cursor blinking, big digits, key repeat, the
// configuration table's CRC, hexadecimal digits.
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "FrontPanel.h"
#include "PanelCore.h"

namespace simu::panel {
namespace {

// One digit as 3 columns by 4 lines of cells, stored line by line: cell k sits at line k / 3,
// column k % 3, with its code and bank at the same index.
struct Glyph {
    std::uint8_t codes[12];
    std::uint8_t banks[12];
};
constexpr Glyph kBigDigits[10] = {
    {{2, 0, 2, 2, 32, 2, 2, 32, 2, 2, 1, 2}, {16, 16, 16, 16, 17, 16, 16, 17, 16, 16, 16, 16}},
    {{32, 2, 32, 32, 2, 32, 32, 2, 32, 32, 2, 32}, {17, 16, 17, 17, 16, 17, 17, 16, 17, 17, 16, 17}},
    {{0, 0, 2, 1, 1, 2, 2, 32, 32, 2, 1, 1}, {16, 16, 16, 16, 16, 16, 16, 17, 17, 16, 16, 16}},
    {{0, 0, 2, 1, 1, 2, 32, 32, 2, 1, 1, 2}, {16, 16, 16, 16, 16, 16, 17, 17, 16, 16, 16, 16}},
    {{2, 32, 2, 2, 32, 2, 2, 1, 2, 32, 32, 2}, {16, 17, 16, 16, 17, 16, 16, 16, 16, 17, 17, 16}},
    {{2, 0, 0, 2, 1, 1, 32, 32, 2, 1, 1, 2}, {16, 16, 16, 16, 16, 16, 17, 17, 16, 16, 16, 16}},
    {{2, 0, 0, 2, 1, 1, 2, 32, 2, 2, 1, 2}, {16, 16, 16, 16, 16, 16, 16, 17, 16, 16, 16, 16}},
    {{2, 0, 2, 32, 32, 2, 32, 32, 2, 32, 32, 2}, {16, 16, 16, 16, 17, 16, 16, 17, 16, 16, 17, 16}},
    {{2, 0, 2, 2, 1, 2, 2, 32, 2, 2, 1, 2}, {16, 16, 16, 16, 16, 16, 16, 17, 16, 16, 16, 16}},
    {{2, 0, 2, 2, 1, 2, 32, 32, 2, 1, 1, 2}, {16, 16, 16, 16, 16, 16, 17, 17, 16, 16, 16, 16}},
};

// Runs each byte value through eight right shifts, XORing 0xA001 whenever the bit shifted out is
// 1; entry 1 comes out as 0xC0C1.
constexpr std::array<std::uint16_t, 256> Crc_Table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t crc = std::uint16_t(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
        table[i] = crc;
    }
    return table;
}
constexpr auto kCrcTable = Crc_Table();

void Restore_All()
{
    std::copy(std::begin(IS144_Ecran_Old), std::end(IS144_Ecran_Old), IS144_Ecran);
    std::copy(std::begin(IS144_Bank_Old), std::end(IS144_Bank_Old), IS144_Bank);
}

}  // namespace

// Time is counted in calls: 40 give one phase and the next 40 the other, so a second caller in the
// same pass would speed up the blinking.
bool Blink_Phase()
{
    ++Alternance_Clignotement;
    return Alternance_Clignotement % 80 >= 40;
}

void Draw_Big_Digit(unsigned digit, unsigned position)
{
    // Position 3 ends in column 4 * 3 + 3 + 2 = 17, the last of an 18-cell line; a position 4
    // would run into the next line.
    if (digit >= 10 || position > 3)
        return;
    const Glyph& glyph = kBigDigits[digit];
    for (unsigned line = 0; line < 4; ++line)
        for (unsigned column = 0; column < 3; ++column) {
            const unsigned k = line * 3 + column;
            Put_Cell(line * 18 + 4 * position + 3 + column, glyph.codes[k], glyph.banks[k]);
        }
}

// The 16-bit cast keeps the age right across a wrap of the counter: 5 minus a stamp of 65530 gives
// 11.
std::uint16_t Keys_Repeat_Age()
{
    return std::uint16_t(Nbre_Appels_RUN_SIMU - Auto_repeat);
}

void Keys_Repeat_Reset()
{
    Auto_repeat = Nbre_Appels_RUN_SIMU;
}

// Backdates the stamp so that Keys_Repeat_Age returns count right away.
void Keys_Repeat_Set(std::uint16_t count)
{
    Auto_repeat = std::uint16_t(Nbre_Appels_RUN_SIMU - count);
}

// Starts from 0xFFFF and applies no final XOR, so an empty buffer returns 0xFFFF and the single
// byte 0xFF returns 0x00FF.
std::uint16_t Crc16_Modbus(const std::uint8_t* data, std::size_t length)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i)
        crc = std::uint16_t((crc >> 8) ^ kCrcTable[(crc ^ data[i]) & 0xFF]);
    return crc;
}

// Never writes outside the buffer: digits that do not fit are dropped.
void Hex_Digits(std::uint32_t value, std::uint8_t* buffer, std::size_t n)
{
    std::memset(buffer, 0, n);
    // Fills from the right with digit values, not characters: 0x1A3 in 4 bytes becomes 0, 1, 10,
    // 3, and 0x12345 keeps only 2, 3, 4, 5.
    for (std::size_t i = n; i > 0 && value != 0; --i, value >>= 4)
        buffer[i - 1] = std::uint8_t(value & 0xF);
}

void Cursor_Overlay()
{
    if (IS144_LenCur == 0)
        return;
    const unsigned start = IS144_PosCur[0];
    if (DC65_Curseur[2] == 4) {
        // A list item: the arrow before it, and no blinking.
        if (IS144_PosCur[1] == 1 && start > 0 && start <= kCells)
            Put_Cell(start - 1, kListArrow, kBankText);
        IS144_Ecran_Ready = 1;
        return;
    }
    const bool phase = Blink_Phase();
    std::uint8_t code = 0, bank = 0;
    if (phase && IS144_PosCur[1] == 1)
        code = 0xFF, bank = kBankGlyphs;
    else if (!phase && IS144_PosCur[1] == 0)
        code = ' ', bank = kBankText;
    // Bank 0 means that this phase draws nothing and the saved screen comes back; the test relies
    // on both bank constants being non-zero.
    if (bank == 0) {
        Restore_All();
    } else {
        std::copy(std::begin(IS144_Bank_Old), std::end(IS144_Bank_Old), IS144_Bank);
        // A cursor that reaches past the last cell is cut off there.
        for (unsigned i = 0; i < IS144_LenCur && start + i < kCells; ++i) {
            IS144_Ecran[start + i] = code;
            IS144_Bank[start + i] = bank;
        }
    }
    IS144_Ecran_Ready = 1;
}

}  // namespace simu::panel
