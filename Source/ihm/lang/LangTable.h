// A string table: the texts of one language sorted by number, generated at
// build time from a text source of this folder.
#pragma once

#include <cstddef>
#include <cstdint>

struct LangText {
    std::uint32_t number;
    const char16_t* text;
};

struct LangTable {
    const LangText* texts;
    std::size_t count;
};

// The text of `number`, or null when the table has none.
const char16_t* FindLangText(const LangTable& table, std::uint32_t number);

// Copies like the module entry: at most bufferSize - 1 characters and a zero;
// returns the count copied, 0 when absent or without room.
std::int32_t CopyLangText(const LangTable& table, std::uint32_t number, char16_t* buffer,
                          std::int32_t bufferSize);

// The program's own French table.
extern const LangTable kBuiltinFrenchTexts;
