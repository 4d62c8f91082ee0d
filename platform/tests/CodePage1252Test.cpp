/*
 * Checks conversion between Windows-1252 bytes and UTF-16, one character at a time and over whole
 * strings. The first test walks through all 256 byte values, so the later ones can work with
 * examples. An unassigned byte decodes to a marker that encodes back as the replacement byte.
 * Since that byte looks like a real question mark once encoded, FitsCp1252 has to be asked about
 * the text beforehand.
 */
#include "platform/CodePage1252.h"

#include <gtest/gtest.h>

using namespace k52::platform;

namespace {

// The five bytes to which Windows-1252 assigns no character.
bool IsUndefined(unsigned byte)
{
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

}  // namespace

TEST(CodePage1252, DefinedBytesRoundTripAndUndefinedOnesBecomeTheReplacement)
{
    // The counter is wider than a byte: an unsigned char would wrap from 255 to 0 and the loop
    // would not end.
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char16_t ch = Cp1252ToUnicode(static_cast<unsigned char>(byte));
        const char back = Cp1252FromUnicode(ch);
        if (IsUndefined(byte)) {
            EXPECT_EQ(ch, kCp1252UndefinedChar) << "byte " << byte;
            EXPECT_EQ(back, kCp1252ReplacementByte) << "byte " << byte;
        } else {
            EXPECT_EQ(static_cast<unsigned char>(back), byte) << "byte " << byte;
        }
    }
}

TEST(CodePage1252, MapsTheHighControlRangeAsTheCodePageDoes)
{
    EXPECT_EQ(Cp1252ToUnicode(0x80), u'\u20AC');
    EXPECT_EQ(Cp1252ToUnicode(0x9C), u'\u0153');
    EXPECT_EQ(Cp1252ToUnicode(0xE9), u'\u00E9');
    EXPECT_EQ(DecodeCp1252("\x80 \xE9t\xE9"), u"\u20AC \u00E9t\u00E9");
}

TEST(CodePage1252, CharactersOutsideTheCodePageEncodeAsTheReplacement)
{
    // U+0153 has the byte 0x9C; U+4E2D and U+0100 have none and give one question mark each.
    EXPECT_EQ(EncodeCp1252(u"\u0153uvre \u4E2D\u0100"), "\x9Cuvre ??");
    // One character beyond 16 bits, one replacement; a lone surrogate is one too.
    const std::u16string text = u"a\U0001F600b" + std::u16string(1, char16_t(0xD800)) + u"c";
    EXPECT_EQ(EncodeCp1252(text), "a?b?c");
}

TEST(CodePage1252, ATextFitsWhenEveryCharacterHasItsOwnByte)
{
    struct Case {
        std::u16string text;
        bool fits;
    } const cases[] = {
        {u"", true},
        {u"Pompe \u00E9 \u20AC ?", true},  // é, € and a real question mark
        {u"\u0153uvre", true},
        {u"\u4E2D", false},
        {u"a\U0001F600", false},
        {u"\u0100", false},
        {std::u16string(1, char16_t(0x81)), false},  // the code page's hole
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(FitsCp1252(cases[i].text), cases[i].fits) << "case " << i;
}
