/*
 * Checks an entered access record against a stored one and copies byte strings into fixed buffers.
 * A record is a 2-byte code followed by a text field. Missing records and codes outside 1 to 9999
 * are refused before the texts are looked at, and a stored record without text is matched by its
 * code written as digits.
 */
#include "connexion/AccessCodes.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {
constexpr std::uint16_t kMaxCode = 9999;

std::uint16_t Code(const std::uint8_t* record)
{
    // Copied bytewise because the record need not be aligned for a 16-bit read.
    std::uint16_t code = 0;
    std::memcpy(&code, record, sizeof code);
    return code;
}

// The text part up to its first zero, at most the whole field.
std::size_t TextLength(const std::uint8_t* text)
{
    std::size_t length = 0;
    while (length < kAccessTextBytes && text[length] != 0)
        ++length;
    return length;
}

bool SameText(const std::uint8_t* first, const std::uint8_t* second)
{
    const std::size_t length = TextLength(first);
    return length == TextLength(second) && std::memcmp(first, second, length) == 0;
}
}  // namespace

bool MatchAccessCodes(const std::uint8_t* given, const std::uint8_t* stored)
{
    if (!given || !stored)
        return false;
    for (const std::uint16_t code : {Code(given), Code(stored)})
        if (code < 1 || code > kMaxCode)
            return false;
    const std::uint8_t* givenText = given + 2;
    const std::uint8_t* storedText = stored + 2;
    if (TextLength(givenText) == 0)
        return false;
    if (TextLength(storedText) != 0)
        return SameText(givenText, storedText);
    // Stored code 42 without text is matched by the entered text 0042.
    char digits[kAccessTextBytes + 1] = {};
    std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(Code(stored)));
    return SameText(givenText, reinterpret_cast<const std::uint8_t*>(digits));
}

int CopyCStringToBuffer(const QByteArray& text, std::uint8_t* buffer, std::size_t size)
{
    // Empty text succeeds and leaves the buffer as it was, so the caller must have zeroed it.
    if (text.isEmpty())
        return 1;
    const auto length = static_cast<std::size_t>(text.size());
    // The terminating zero needs its own byte: with size 8, 7 characters fit and 8 do not.
    if (!buffer || length + 1 > size)
        return 0;
    std::memcpy(buffer, text.constData(), length);
    buffer[length] = 0;
    return 1;
}
