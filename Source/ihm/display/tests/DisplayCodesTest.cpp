// Display codes against the display character table and the single-byte table.
#include "display/DisplayCodes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace display;

TEST(DisplayCodesTest, ConversionsFollowBanksAndByteOrder)
{
    struct Case {
        char16_t character;
        std::uint16_t swapped;
    };
    // Bank 1 is searched before bank 0; what the display lacks is a question mark.
    for (const Case& c : {Case{u'A', 0x4110}, Case{u'0', 0x3011}, Case{u' ', 0x2011}, Case{0x00F1, 0xB111},
                          Case{0x20AC, 0x9613}, Case{0x4E2D, 0x3F11}, Case{kNoDisplayChar, 0x3F11}}) {
        SCOPED_TRACE(static_cast<int>(c.character));
        EXPECT_EQ(CharToDisplayCode(c.character, true), c.swapped);
        if (c.swapped != 0x3F11) {
            EXPECT_EQ(DisplayCodeToChar(c.swapped, true), c.character);
        }
    }
    EXPECT_EQ(CharToDisplayCode(u'A', false), 0x1041);
    EXPECT_EQ(DisplayCodeToChar(0x1041, false), u'A');
    // Bits 10 to 15 of an un-swapped code are ignored.
    EXPECT_EQ(DisplayCodeToChar(0xFC41, false), u'A');
    // A fullwidth A in bank 1, the ASCII A in bank 0.
    EXPECT_EQ(DisplayCodeToChar(0x0141, false), 0xFF21);

    EXPECT_EQ(ByteToDisplayCode(0x41, true), 0x4111u);
    EXPECT_EQ(ByteToDisplayCode(0x41, false), 0x1141u);
    EXPECT_EQ(ByteToDisplayCode(0x141, true), 0x141u);
    EXPECT_EQ(ByteToDisplayCode(0x80, false), 0x1274u);
    // Entry 0x06 breaks its row's pattern (0x1106 would follow it): stored
    // texts were converted with the printed value, which is kept.
    EXPECT_EQ(ByteToDisplayCode(0x06, false), 0x1103u);
    EXPECT_EQ(ByteToDisplayCode(0x06, true), 0x0311u);
    EXPECT_EQ(DisplayCodeToChar(0x1274, false), 0x2022);
}

TEST(DisplayCodesTest, EveryCharacterOfTheTableComesBackToAnIndexOfItsOwn)
{
    const char16_t* table = DisplayCharTable();
    for (int index = 0; index < kDisplayTableSize; ++index) {
        if (table[index] == kNoDisplayChar)
            continue;
        const std::uint16_t code = CharToDisplayCode(table[index], true);
        EXPECT_EQ(DisplayCodeToChar(code, true), table[index]) << index;
    }
}

TEST(DisplayCodesTest, ArrayFormsRefuseMissingArrays)
{
    const char16_t text[] = u"AB";
    std::uint16_t codes[2] = {};
    ASSERT_TRUE(CharsToDisplayCodes(codes, text, 2, true));
    EXPECT_EQ(codes[0], 0x4110);
    char16_t back[2] = {};
    ASSERT_TRUE(DisplayCodesToChars(back, codes, 2, true));
    EXPECT_EQ(back[1], u'B');
    EXPECT_FALSE(DisplayCodesToChars(back, codes, 0, true));
    EXPECT_FALSE(DisplayCodesToChars(nullptr, codes, 2, true));
    EXPECT_FALSE(CharsToDisplayCodes(codes, nullptr, 2, true));
}

}  // namespace
