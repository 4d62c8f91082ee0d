// The controller's access codes against what the user typed.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "connexion/AccessCodes.h"

namespace {
std::array<std::uint8_t, kAccessRecordBytes> Record(std::uint16_t code, const char* text)
{
    // Zero-filled, so a text shorter than the field is followed by zeros up to the record's end.
    std::array<std::uint8_t, kAccessRecordBytes> record{};
    std::memcpy(record.data(), &code, 2);
    // The length leaves out the terminator and is capped at the field, so a text that fills it is
    // stored with none.
    std::memcpy(record.data() + 2, text, std::min<std::size_t>(std::strlen(text), kAccessTextBytes));
    return record;
}
}  // namespace

TEST(AccessCodes, TheStoredTextOrElseTheFourDigitCodeMustBeTyped)
{
    struct Case {
        std::uint16_t storedCode;
        const char* storedText;
        std::uint16_t givenCode;
        const char* givenText;
        bool match;
    };
    // An empty stored text makes the code itself the expected text, padded to four digits: 42 is
    // matched by "0042", not by "42". 10000 needs five digits and matches nothing. A code of 0 on
    // either side fails even when the texts agree.
    const Case cases[] = {
        {42, "", 1, "0042", true},       {9999, "", 1, "9999", true},    {42, "", 1, "42", false},
        {7, "SECRET", 1, "SECRET", true}, {7, "SECRET", 1, "SECRE", false}, {7, "SECRET", 1, "SECRETS", false},
        {7, "SECRET", 1, "", false},      {0, "SECRET", 1, "SECRET", false}, {10000, "", 1, "10000", false},
        {7, "SECRET", 0, "SECRET", false}, {7, "ABCDEFGH", 1, "ABCDEFGH", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.storedText) + "/" + c.givenText);
        const auto stored = Record(c.storedCode, c.storedText);
        const auto given = Record(c.givenCode, c.givenText);
        EXPECT_EQ(MatchAccessCodes(given.data(), stored.data()), c.match);
    }
    EXPECT_FALSE(MatchAccessCodes(nullptr, Record(1, "A").data()));
}

TEST(AccessCodes, ATextIsCopiedWithItsTerminatorOnlyWhenItFits)
{
    struct Case {
        const char* text;
        int result;
        const char* buffer;  // the 8 bytes after the copy, '.' for untouched
    };
    // Seven characters and the terminator just fill the 8 bytes; eight would need a ninth, so the
    // result is 0 and nothing is written. An empty text returns 1 yet leaves the buffer untouched.
    const Case cases[] = {
        {"1234567", 1, "1234567"}, {"12345678", 0, "........"}, {"", 1, "........"}, {"AB", 1, "AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::array<std::uint8_t, 8> buffer;
        buffer.fill('.');
        EXPECT_EQ(CopyCStringToBuffer(QByteArray(c.text), buffer.data(), buffer.size()), c.result);
        std::string expected(c.buffer);
        // "AB" becomes AB, a zero byte and five dots. The rows of eight dots get no terminator.
        if (expected.size() < 8)
            expected.push_back('\0');
        expected.resize(8, '.');
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), expected);
    }
}
