// Case-insensitive comparison of names, as the original file system and the
// profile functions compare them.
//
// The system's names are 8-bit texts of the Windows-1252 code page, so folding
// the letters that code page can hold (ASCII, Latin-1, and the few Latin
// Extended-A letters of its 0x80-0x9F range) covers every name it can store.
#pragma once

#include <string_view>

namespace k52::platform::detail {

char32_t FoldCase(char32_t ch);

// UTF-8 names; a byte that is not part of valid UTF-8 compares as itself.
bool EqualIgnoringCase(std::string_view a, std::string_view b);
// UTF-16 names; an unpaired surrogate compares as itself.
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace k52::platform::detail
