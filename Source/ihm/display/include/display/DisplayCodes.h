// Controller display codes: the 16-bit codes in which texts for the
// controller's 4 x 18 character screen are stored, and their conversion to
// and from the workshop's characters (UTF-16 code units).
//
// A display code is 0x1000 | index, index = bank x 256 + character (four
// banks of 256 characters). Stored in the controller's order it is
// byte-swapped: the low byte holds 0x10 | bank, the high byte the character.
// Every function takes a swap flag: true means the code is (or is to be) in
// that byte-swapped form.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace display {

inline constexpr int kDisplayTableSize = 1024;
// The table value of an index whose character the display cannot show.
inline constexpr char16_t kNoDisplayChar = 0xFFFF;
// The font that draws every character of the table at its code point.
inline constexpr char16_t kDisplayFontFamily[] = u"K7PCnormalFont";

// The character drawn for each index (bank x 256 + character).
const char16_t* DisplayCharTable();

// The character of a display code (low 10 bits, after the swap).
char16_t DisplayCodeToChar(std::uint16_t code, bool swap);
// The byte-swapped display code of a character: banks 1 to 3 are searched
// before bank 0; a character the display lacks gives the question mark's
// code 0x3F11. The un-swapped form is given when swap is false.
std::uint16_t CharToDisplayCode(char16_t character, bool swap);
// The display code of a single-byte character (values below 256); any
// other value is returned unchanged.
std::uint32_t ByteToDisplayCode(std::uint32_t value, bool swap);

// Array forms: false when an array is missing (or, for the first, the count is 0).
bool DisplayCodesToChars(char16_t* characters, const std::uint16_t* codes, std::size_t count, bool swap);
bool CharsToDisplayCodes(std::uint16_t* codes, const char16_t* characters, std::size_t count, bool swap);

}  // namespace display
