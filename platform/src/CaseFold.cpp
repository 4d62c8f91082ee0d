#include "CaseFold.h"

namespace k52::platform::detail {
namespace {

// Marks a byte that does not start valid UTF-8, so that it never equals a
// decoded character (the range is the low surrogates, never a character).
constexpr char32_t kRawByteBase = 0xDC00;

// Decodes the character at `pos` and moves past it.
char32_t NextUtf8(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t ch = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        ch = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        ch = lead & 0x07;
    }
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return kRawByteBase + lead;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kRawByteBase + lead;
        }
        ch = (ch << 6) | (next & 0x3F);
    }
    const bool overlong = (length == 3 && ch < 0x800) || (length == 4 && ch < 0x10000);
    if (overlong || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        ++pos;
        return kRawByteBase + lead;
    }
    pos += length;
    return ch;
}

char32_t NextUtf16(std::u16string_view text, std::size_t& pos)
{
    const char16_t first = text[pos++];
    if (first >= 0xD800 && first <= 0xDBFF && pos < text.size()) {
        const char16_t second = text[pos];
        if (second >= 0xDC00 && second <= 0xDFFF) {
            ++pos;
            return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
        }
    }
    return first;
}

template <typename Text, typename Next>
bool EqualFolded(Text a, Text b, Next next)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (FoldCase(next(a, i)) != FoldCase(next(b, j)))
            return false;
    }
    return i == a.size() && j == b.size();
}

}  // namespace

char32_t FoldCase(char32_t ch)
{
    if (ch >= U'A' && ch <= U'Z')
        return ch + 32;
    if (ch < 0xC0)
        return ch;
    if (ch <= 0xDE)  // Latin-1 capitals, but the multiplication sign
        return ch == 0xD7 ? ch : ch + 32;
    if (ch == 0x178)  // Y with diaeresis: its small form lives in Latin-1
        return 0xFF;
    if (ch == 0x130 || ch == 0x131)  // dotted and dotless I pair with ASCII, not each other
        return ch;
    // Latin Extended-A: capitals are the even code points of these ranges ...
    if ((ch >= 0x100 && ch <= 0x137) || (ch >= 0x14A && ch <= 0x177))
        return ch | 1;
    // ... and the odd ones of these.
    if ((ch >= 0x139 && ch <= 0x148) || (ch >= 0x179 && ch <= 0x17E))
        return (ch & 1) ? ch + 1 : ch;
    return ch;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return EqualFolded(a, b, NextUtf8);
}

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    return EqualFolded(a, b, NextUtf16);
}

}  // namespace k52::platform::detail
