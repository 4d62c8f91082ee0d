/*
 * Converts text between Windows-1252 bytes and UTF-16, one character or a whole string at a time.
 * Both directions share one table for bytes 0x80-0x9F; the other bytes equal their Unicode value.
 * Encoding replaces what has no byte, and FitsCp1252 tells beforehand whether that would happen.
 */
#include "platform/CodePage1252.h"

#include <array>

namespace k52::platform {
namespace {

constexpr char16_t kUndefined = kCp1252UndefinedChar;

// 0x80-0x9F: the only range where the code page differs from Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, kUndefined, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030,     0x0160, 0x2039, 0x0152, kUndefined, 0x017D, kUndefined,
    kUndefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122,     0x0161, 0x203A, 0x0153, kUndefined, 0x017E, 0x0178,
};

}  // namespace

char16_t Cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

char Cp1252FromUnicode(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<char>(ch);
    // The table's holes all carry this marker. Searching for it would match the first hole, at
    // index 1, and return byte 0x81 instead of the replacement.
    if (ch != kUndefined) {
        for (std::size_t i = 0; i < kHighControls.size(); ++i)
            if (kHighControls[i] == ch)
                return static_cast<char>(0x80 + i);
    }
    return kCp1252ReplacementByte;
}

std::u16string DecodeCp1252(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = Cp1252ToUnicode(static_cast<unsigned char>(bytes[i]));
    return text;
}

std::string EncodeCp1252(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes.push_back(Cp1252FromUnicode(text[i]));
        // A character outside the 16-bit range is one character: one replacement.
        const bool pairStart = text[i] >= 0xD800 && text[i] <= 0xDBFF;
        if (pairStart && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
    }
    return bytes;
}

bool FitsCp1252(std::u16string_view text)
{
    // A character counts as lost when it encodes to the replacement byte. A genuine question mark
    // is let through first, so that it is not mistaken for one.
    for (char16_t ch : text)
        if (ch != u'?' && Cp1252FromUnicode(ch) == kCp1252ReplacementByte)
            return false;
    return true;
}

}  // namespace k52::platform
