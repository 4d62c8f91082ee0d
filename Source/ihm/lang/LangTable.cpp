/*
 * Looks a text up by number with a binary search and copies it into a caller's buffer, so the
 * table must be sorted by number.
 */
#include "LangTable.h"

#include <algorithm>

const char16_t* FindLangText(const LangTable& table, std::uint32_t number)
{
    const LangText* end = table.texts + table.count;
    const LangText* found = std::lower_bound(
        table.texts, end, number, [](const LangText& entry, std::uint32_t n) { return entry.number < n; });
    return found != end && found->number == number ? found->text : nullptr;
}

std::int32_t CopyLangText(const LangTable& table, std::uint32_t number, char16_t* buffer,
                          std::int32_t bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return 0;
    // Emptied before the lookup, so a missing number leaves an empty string rather than old
    // contents.
    buffer[0] = 0;
    const char16_t* text = FindLangText(table, number);
    if (!text)
        return 0;
    std::int32_t copied = 0;
    while (copied < bufferSize - 1 && text[copied] != 0) {
        buffer[copied] = text[copied];
        ++copied;
    }
    buffer[copied] = 0;
    return copied;
}
