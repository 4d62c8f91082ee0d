/*
 * Pins down what the scenario value readers accept and what they leave in the destination. Each
 * check parses a small fragment, hands its node to one reader, and compares both the answer and
 * the destination. Destinations are often filled with a marker first, so that untouched bytes
 * show. The readers that take a context and a store also keep what they parse, and a later read
 * under the same context can take it back.
 */
#include "ElementTestSupport.h"

#include "instru/elements/ScenarioReaders.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// The text goes in without escaping, so it must not hold markup characters.
std::string Element(const std::string& text)
{
    return "<v>" + text + "</v>";
}

// One row of the number table. The value counts only when ok is true; for a refused text the test
// expects the preset 7 instead.
struct NumberCase {
    const char* text;
    int width;  // 8, 16, 32; negative: signed
    bool ok;
    int64_t value;
};

class NumberReaders : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberReaders, ReadTheTextInTheTypesRange)
{
    const NumberCase& c = GetParam();
    pugi::xml_document document;
    const pugi::xml_node node = ParseFragment(document, Element(c.text));
    bool ok = false;
    int64_t value = 0;
    // The width picks the reader and a variable of exactly its type, preset to 7. The result is
    // widened to 64 bits, which hold both 4294967295 and -2147483648. The default branch serves
    // -32.
    switch (c.width) {
    case 8: { uint8_t v = 7; ok = ReadUInt8(node, v); value = v; break; }
    case 16: { uint16_t v = 7; ok = ReadUInt16(node, v); value = v; break; }
    case 32: { uint32_t v = 7; ok = ReadUInt32(node, v); value = v; break; }
    case -8: { int8_t v = 7; ok = ReadInt8(node, v); value = v; break; }
    case -16: { int16_t v = 7; ok = ReadInt16(node, v); value = v; break; }
    default: { int32_t v = 7; ok = ReadInt32(node, v); value = v; break; }
    }
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 7) << "a failed read leaves the destination";
}

// Most limits stand next to the first value beyond them, such as 255 and 256. The text is decimal
// only, so FF and 0x10 are refused. Blanks around a number are accepted but not between digits, a
// plus sign is allowed, and -1 is refused for unsigned types instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(Table, NumberReaders, ::testing::Values(
    NumberCase{"255", 8, true, 255}, NumberCase{"256", 8, false, 0}, NumberCase{"FF", 8, false, 0},
    NumberCase{" 42 ", 16, true, 42}, NumberCase{"65535", 16, true, 65535}, NumberCase{"65536", 16, false, 0},
    NumberCase{"4294967295", 32, true, 4294967295LL}, NumberCase{"4294967296", 32, false, 0},
    NumberCase{"+7", 32, true, 7}, NumberCase{"-1", 32, false, 0}, NumberCase{"-1", 8, false, 0},
    NumberCase{"", 32, false, 0}, NumberCase{"1 2", 32, false, 0}, NumberCase{"0x10", 32, false, 0},
    NumberCase{"********", 16, false, 0},
    NumberCase{"-128", -8, true, -128}, NumberCase{"-129", -8, false, 0}, NumberCase{"+127", -8, true, 127},
    NumberCase{"-32768", -16, true, -32768}, NumberCase{"32768", -16, false, 0},
    NumberCase{"-2147483648", -32, true, -2147483648LL}, NumberCase{"2147483648", -32, false, 0}));

TEST(TextReaders, FieldBytesAnsiAndWide)
{
    pugi::xml_document document;
    std::array<uint8_t, 5> field{};
    // The marker shows that a short text clears the rest of the field: ABC is followed by two
    // zeros, not by 0x55.
    field.fill(0x55);
    ASSERT_TRUE(ReadTextField(ParseFragment(document, Element("ABC")), field.data(), field.size()));
    EXPECT_EQ(field, (std::array<uint8_t, 5>{'A', 'B', 'C', 0, 0}));
    // Seven letters are cut to the field's five. A full field has no closing zero, so it cannot be
    // used as a C string.
    ASSERT_TRUE(ReadTextField(ParseFragment(document, Element("ABCDEFG")), field.data(), field.size()));
    EXPECT_EQ(field, (std::array<uint8_t, 5>{'A', 'B', 'C', 'D', 'E'}));

    // A Latin-1 scenario: the letter arrives as U+00E9 and is kept as its 8 bits.
    std::array<uint8_t, 4> bytes{0x11, 0x22, 0x33, 0x44};
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><v>\xE9</v>";
    ASSERT_TRUE(ReadTextBytes(ParseFragment(document, latin1), bytes.data(), bytes.size()));
    // Unlike the field reader, this one adds a single zero after the text and leaves the rest, so
    // 0x33 and 0x44 survive. Text that fills the buffer gets no zero.
    EXPECT_EQ(bytes, (std::array<uint8_t, 4>{0xE9, 0x00, 0x33, 0x44}));
    ASSERT_TRUE(ReadTextBytes(ParseFragment(document, Element("WXYZV")), bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, (std::array<uint8_t, 4>{'W', 'X', 'Y', 'Z'}));

    std::unique_ptr<char[]> ansi;
    ASSERT_TRUE(ReadTextAnsi(ParseFragment(document, latin1), ansi));
    EXPECT_STREQ(ansi.get(), "\xE9");

    QString wide;
    // The limit counts characters, so the fifth and sixth letters are dropped.
    ASSERT_TRUE(ReadTextWide(ParseFragment(document, Element("abcdef")), wide, 4));
    EXPECT_EQ(wide, QStringLiteral("abcd"));
}

TEST(HexReaders, CompactPlainCountedAndDWords)
{
    pugi::xml_document document;
    // One text read by two readers. The plain one fails on a bad pair, while the counted one
    // succeeds once at least one byte is stored, so 0AZZ fails the first and gives the second one
    // byte. Empty text is the reverse: the plain reader accepts it and the counted one does not.
    // The bytes are those the plain reader leaves.
    struct Case {
        const char* text;
        bool plain;
        bool counted;
        size_t stored;
        std::array<uint8_t, 4> bytes;
    };
    const Case cases[] = {
        {"0A1B", true, true, 2, {0x0A, 0x1B, 0xEE, 0xEE}},
        {"0A1", false, false, 0, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"0AZZ", false, true, 1, {0x0A, 0xEE, 0xEE, 0xEE}},
        {"ZZ0A", false, false, 0, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"0A1B2C3D4E5F", true, true, 4, {0x0A, 0x1B, 0x2C, 0x3D}},  // cut at 2 x N characters
        {"", true, false, 0, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"********", false, false, 0, {0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, 4> plain;
        plain.fill(0xEE);
        std::array<uint8_t, 4> counted = plain;
        const pugi::xml_node node = ParseFragment(document, Element(c.text));
        EXPECT_EQ(ReadHexBytesCompact(node, plain.data(), plain.size()), c.plain) << c.text;
        EXPECT_EQ(plain, c.bytes) << c.text;
        // The start value 99 shows that the count is set even when the read fails.
        size_t stored = 99;
        EXPECT_EQ(ReadHexBytesCompactCounted(node, counted.data(), counted.size(), stored), c.counted) << c.text;
        EXPECT_EQ(stored, c.stored) << c.text;
    }

    std::array<uint32_t, 2> words{};
    // Eight digits make one value with the highest digit first, so 00000002 gives 2. Seven digits
    // are too few and fail.
    ASSERT_TRUE(ReadHexDWordsCompact(ParseFragment(document, Element("0000000100000002")), words.data(), 2));
    EXPECT_EQ(words, (std::array<uint32_t, 2>{1, 2}));
    EXPECT_FALSE(ReadHexDWordsCompact(ParseFragment(document, Element("0000001")), words.data(), 2));
}

TEST(HexReaders, SeparatedTokensAndKeptCopies)
{
    pugi::xml_document document;
    std::array<uint8_t, 4> bytes{};
    // Tokens may have one digit or several: ABC is 0xABC, whose low byte is 0xBC. Three tokens for
    // four places still succeed.
    ASSERT_TRUE(ReadHexBytesSeparated(ParseFragment(document, Element("1 ABC 03")), bytes.data(), 4, nullptr,
                                      nullptr));
    EXPECT_EQ(bytes, (std::array<uint8_t, 4>{0x01, 0xBC, 0x03, 0x00})) << "a long token keeps its low byte";
    EXPECT_FALSE(ReadHexBytesSeparated(ParseFragment(document, Element("01 G2")), bytes.data(), 4, nullptr, nullptr));
    ASSERT_TRUE(ReadHexBytesSeparated(ParseFragment(document, Element("05 06 07 08 09")), bytes.data(), 4, nullptr,
                                      nullptr));
    EXPECT_EQ(bytes, (std::array<uint8_t, 4>{5, 6, 7, 8})) << "items beyond the count are ignored";

    // Empty text without a context reads nothing and succeeds.
    std::array<uint16_t, 3> words{1, 2, 3};
    ASSERT_TRUE(ReadHexWordsSeparated(ParseFragment(document, "<v/>"), words.data(), 3, nullptr, nullptr));
    EXPECT_EQ(words, (std::array<uint16_t, 3>{1, 2, 3}));

    // With a context: a parse keeps the whole destination, "..." and empty take it back.
    CInstruStorage store;
    // The second number is the command, and a kept copy is found again only under the same one.
    const InstruReadContext context{46, 5, kReadSectionDataIn, 0};
    ASSERT_TRUE(ReadHexWordsSeparated(ParseFragment(document, Element("0010 0020 0030")), words.data(), 3, &context,
                                      &store));
    // A separate zeroed array, so the expected values can only have come from the store.
    std::array<uint16_t, 3> again{};
    ASSERT_TRUE(ReadHexWordsSeparated(ParseFragment(document, "<v/>"), again.data(), 3, &context, &store));
    EXPECT_EQ(again, (std::array<uint16_t, 3>{0x10, 0x20, 0x30}));
    again.fill(0);
    // Two dots work as the repeat mark too, not just three.
    ASSERT_TRUE(ReadHexWordsSeparated(ParseFragment(document, Element("..")), again.data(), 3, &context, &store));
    EXPECT_EQ(again[2], 0x30);
    // A kept copy longer than the destination is refused.
    std::array<uint16_t, 2> shorter{};
    EXPECT_FALSE(ReadHexWordsSeparated(ParseFragment(document, Element("...")), shorter.data(), 2, &context, &store));
    // No copy under another command: "..." fails.
    const InstruReadContext other{46, 6, kReadSectionDataIn, 0};
    EXPECT_FALSE(ReadHexWordsSeparated(ParseFragment(document, Element("...")), again.data(), 3, &other, &store));
}

TEST(Keywords, CaseInsensitiveNamesAndUnknownIds)
{
    EXPECT_TRUE(IsKeywordName(9, "nom"));
    EXPECT_TRUE(IsKeywordName(9, "NOM"));
    EXPECT_FALSE(IsKeywordName(9, "Num"));
    // Ids without a keyword, here 0 and 430, match no name.
    EXPECT_FALSE(IsKeywordName(0, "x"));
    EXPECT_FALSE(IsKeywordName(430, "x"));
    pugi::xml_document document;
    const pugi::xml_node node = ParseFragment(document, "<a><!-- c --><NomFich/><?pi x?></a>");
    const std::vector<pugi::xml_node> children = ChildNodes(node);
    ASSERT_EQ(children.size(), 3u) << "comments and processing instructions count";
    // The first child is the comment, which has no element name. The two checks after it show that
    // IsElementNamed ignores case and IsElementNamedExactly does not.
    EXPECT_FALSE(IsElementNamed(children[0], "NomFich"));
    EXPECT_TRUE(IsElementNamed(children[1], "nomfich"));
    EXPECT_FALSE(IsElementNamedExactly(children[1], "nomfich"));
}

}  // namespace
