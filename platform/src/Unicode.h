// UTF-8 and UTF-16 conversions of the platform layer (no Qt here).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace k52::platform::detail {

// Marks a byte that does not start valid UTF-8, so that it never equals a
// decoded character (the range is the low surrogates, never a character).
inline constexpr char32_t kRawByteBase = 0xDC00;

// The character at `pos`, moving `pos` past it; an invalid byte comes back as
// kRawByteBase + byte.
char32_t NextUtf8(std::string_view text, std::size_t& pos);
// The character at `pos`, moving `pos` past it; an unpaired surrogate comes back as itself.
char32_t NextUtf16(std::u16string_view text, std::size_t& pos);

// Empty when `text` is not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);
// Each byte that is not valid UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16Lossy(std::string_view text);
// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace k52::platform::detail
