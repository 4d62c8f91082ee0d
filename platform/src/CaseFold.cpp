#include "CaseFold.h"

#include "Unicode.h"

namespace k52::platform::detail {
namespace {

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
