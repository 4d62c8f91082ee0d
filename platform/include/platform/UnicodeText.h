// Whether bytes and code units are text of the Unicode encoding they claim.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace k52::platform {

// The offset of the first byte that is no part of a UTF-8 character
// (overlong forms and encoded surrogates included); none when every byte is.
std::optional<std::size_t> FirstInvalidUtf8Byte(std::string_view bytes);
// The index of the first surrogate that has no partner; none when every one has.
std::optional<std::size_t> FirstUnpairedSurrogate(std::u16string_view units);

}  // namespace k52::platform
