/*
 * Checks the text helpers on short literal strings. The cases settle what happens at the edges:
 * fields that do not exist, names without a match, words inside longer words and letters without a
 * simple capital.
 */
#include <gtest/gtest.h>

#include "shell/TextFields.h"

namespace {

struct FieldCase {
    const char* text;
    int index;
    bool trim;
    const char* expected;
};

TEST(ExtractFieldTest, SplitsAtSingleSeparators)
{
    // Two separators in a row enclose an empty field instead of counting as one. Index 3 lies past
    // the last field and -1 before the first; both give an empty text.
    const FieldCase cases[] = {
        {"a;b;c", 0, false, "a"},   {"a;b;c", 2, false, "c"},  {"a;b;c", 3, false, ""},
        {"a;;c", 1, false, ""},     {"a; b ;c", 1, true, "b"}, {"a; b ;c", 1, false, " b "},
        {"", 0, false, ""},         {"abc", 0, false, "abc"},  {"a;b;c", -1, false, ""},
    };
    for (const FieldCase& c : cases) {
        // The old content shows up if a call returns without clearing the field.
        QString field = QStringLiteral("stale");
        ExtractField(QString::fromUtf8(c.text), u';', c.index, field, c.trim);
        EXPECT_EQ(field, QString::fromUtf8(c.expected)) << c.text << " #" << c.index;
    }
}

TEST(ExtractNamedPartTest, KeepsThePartOfTheCutName)
{
    // The name is cut to "BETA" before the search, so the part found keeps the suffix of the list,
    // not that of the name.
    QString list = QStringLiteral("ALPHA_1;BETA_2");
    QString name = QStringLiteral("BETA_X");
    ExtractNamedPart(list, name);
    EXPECT_EQ(list, QStringLiteral("BETA_2"));
    EXPECT_EQ(name, QStringLiteral("BETA"));

    // The part ends at the next semicolon, so what follows it is dropped.
    list = QStringLiteral("ALPHA_1;BETA_2;GAMMA_3");
    name = QStringLiteral("ALPHA_9");
    ExtractNamedPart(list, name);
    EXPECT_EQ(list, QStringLiteral("ALPHA_1"));

    list = QStringLiteral("ALPHA_1;BETA_2");
    name = QStringLiteral("DELTA_1");
    ExtractNamedPart(list, name);
    EXPECT_EQ(list, QStringLiteral("ALPHA_1;BETA_2"));

    list.clear();
    name = QStringLiteral("BETA_X");
    ExtractNamedPart(list, name);
    EXPECT_EQ(name, QStringLiteral("BETA_X")) << "an empty list leaves the name alone";
}

TEST(ContainsWordTest, NeedsDelimitersOnBothSides)
{
    // In "PIN IN2" the first hit fails on its left side and the second on its right. "IN1, IN"
    // needs the search to go on after a rejected hit.
    struct Case {
        const char* text;
        const char* word;
        bool expected;
    } cases[] = {
        {"IN1,IN2", "IN", false},  {"IN1, IN", "IN", true}, {"IN", "IN", true},
        {"A\tIN\nB", "IN", true},  {"PIN IN2", "IN", false}, {"xIN,IN", "IN", true},
        {"abc", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainsWord(QString::fromUtf8(c.text), QString::fromUtf8(c.word)), c.expected)
            << c.text;
}

TEST(MakeUpperLatin1Test, UpperCasesAccentsButNotTheDivisionSign)
{
    // The size check covers the characters at 2 and 4, whose results are not compared; 247 at
    // position 3 must not become 215.
    QString text = QString::fromUtf8("àéÿ÷ßabc×");
    MakeUpperLatin1(text);
    // ÿ has no Latin-1 capital and ß none at all: one character each stays one.
    EXPECT_EQ(text.size(), 9);
    EXPECT_EQ(text.left(2), QString::fromUtf8("ÀÉ"));
    EXPECT_EQ(text.at(3), QChar(247));
    EXPECT_EQ(text.mid(5), QString::fromUtf8("ABC×"));
}

TEST(CountCharTest, CountsOccurrences)
{
    EXPECT_EQ(CountChar(QStringLiteral("a;b;;c"), u';'), 3);
    EXPECT_EQ(CountChar(QString(), u';'), 0);
}

}  // namespace
