// The "ANSI code page" of the system's 8-bit texts: Windows-1252, fixed,
// whatever the locale of the machine.
#pragma once

#include <string>
#include <string_view>

namespace k52::platform {

// What an undefined byte (0x81, 0x8D, 0x8F, 0x90, 0x9D) decodes to.
inline constexpr char16_t kCp1252UndefinedChar = u'\uFFFD';
// What a character the code page cannot hold encodes to.
inline constexpr char kCp1252ReplacementByte = '?';

char16_t Cp1252ToUnicode(unsigned char byte);
char Cp1252FromUnicode(char16_t ch);

std::u16string DecodeCp1252(std::string_view bytes);
std::string EncodeCp1252(std::u16string_view text);
// True when every character of the text has a byte of its own in the code
// page (a '?' of the text is one; a character written as '?' is not).
bool FitsCp1252(std::u16string_view text);

}  // namespace k52::platform
