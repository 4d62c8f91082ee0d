// The entry of a language module "Lang_%d.so": the string table of one
// language, read by text number.
#pragma once

#include <cstdint>

extern "C" {

// Copies the text of `number` into `buffer` (at most bufferSize - 1
// characters, then a zero) and returns the number of characters copied;
// 0 when the module has no such text or the buffer has no room.
std::int32_t LANG_LOAD_STRING(std::uint32_t number, char16_t* buffer, std::int32_t bufferSize);

typedef std::int32_t (*LangLoadStringFn)(std::uint32_t, char16_t*, std::int32_t);

}  // extern "C"

inline constexpr const char* kLangLoadStringEntry = "LANG_LOAD_STRING";
