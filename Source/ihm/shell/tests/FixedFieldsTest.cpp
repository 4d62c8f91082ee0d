/*
 * Checks the conversion between fixed-length byte fields and text in both directions, and the
 * comparison of such a field with a text. The cases centre on where a field ends: at a zero, at
 * its length or in padding.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "shell/FixedFields.h"

namespace {

using Field4 = std::array<std::uint8_t, 4>;

TEST(CStringToBytesTest, FillsTerminatesAndCuts)
{
    // With terminate 1 the last byte is kept for the zero, so "ABCDEF" is cut to three characters;
    // with 0 all four bytes carry text.
    struct Case {
        const char* text;
        int terminate;
        Field4 bytes;
        int result;
    } cases[] = {
        {"ABCDEF", 1, {'A', 'B', 'C', 0}, 3},
        {"ABCDEF", 0, {'A', 'B', 'C', 'D'}, 4},
        {"AB", 1, {'A', 'B', 0, 0}, 2},
        {"", 1, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        Field4 field;
        // The filler makes an unwritten byte visible where the case expects a zero.
        field.fill(0xEE);
        const int result = CStringToBytes(field.data(), 4, QString::fromUtf8(c.text), c.terminate);
        EXPECT_EQ(field, c.bytes) << c.text << " terminate " << c.terminate;
        if (c.terminate == 1) {
            EXPECT_EQ(result, c.result) << c.text;
        }
    }
}

TEST(CStringToBytesTest, HighCharactersRoundTripThroughTheCodePage)
{
    // The euro sign and the French quotes live in 0x80-0x9F of the code page.
    const QString text = QString::fromUtf8("€‘œé");
    std::array<std::uint8_t, 8> field{};
    CStringToBytes(field.data(), 8, text, 1);
    EXPECT_EQ(field[0], 0x80);
    EXPECT_EQ(field[1], 0x91);
    EXPECT_EQ(field[2], 0x9C);
    // This one keeps its Latin-1 value; the three before it have no Latin-1 code, so a plain
    // Latin-1 conversion would fail here.
    EXPECT_EQ(field[3], 0xE9);
    EXPECT_EQ(BytesToCString(field.data(), 8), text);
}

TEST(BytesToCStringTest, StopsAtTheFirstZeroOrTheLength)
{
    const std::uint8_t bytes[] = {'A', 'B', 0, 'X', 'Y'};
    EXPECT_EQ(BytesToCString(bytes, 5), QStringLiteral("AB"));
    const std::uint8_t full[] = {'A', 'B', 'C', 'D'};
    // No zero comes within the length, so the length alone ends the text.
    EXPECT_EQ(BytesToCString(full, 3), QStringLiteral("ABC"));
    EXPECT_EQ(BytesToCString(full, 0), QString());
    EXPECT_EQ(BytesToCString(nullptr, 4), QString());
}

TEST(EqualsFixedFieldTest, PadsWithZerosOrSpaces)
{
    const std::uint8_t spaces[] = {'A', 'B', ' ', ' '};
    // A zero does not end the comparison: the X after it is not padding and makes the field
    // differ.
    const std::uint8_t zeroThenX[] = {'A', 'B', 0, 'X'};
    EXPECT_TRUE(EqualsFixedField(spaces, 4, QStringLiteral("AB")));
    EXPECT_FALSE(EqualsFixedField(spaces, 4, QStringLiteral("ABC")));
    EXPECT_FALSE(EqualsFixedField(zeroThenX, 4, QStringLiteral("AB")));
    EXPECT_TRUE(EqualsFixedField(spaces, 2, QStringLiteral("ABCDEF"))) << "text beyond the field is ignored";
}

}  // namespace
