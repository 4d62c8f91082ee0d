/*
 * Converts between UTF-8 and UTF-16 and finds the first invalid place in either. NextUtf8 and
 * NextUtf16 decode one character and move the position on; the other functions loop over them.
 * Both report bad input as a value in the surrogate range, which correct text cannot produce, so
 * the callers need a single range test. Strict decoding stops there, while the lossy form and
 * Utf16ToUtf8 put U+FFFD in its place.
 */
#include "Unicode.h"

#include "platform/UnicodeText.h"

namespace k52::platform::detail {

// Needs pos < text.size(). Bad input consumes one byte only, so the following bytes are decoded
// afresh: E2 82 41 gives two raw bytes and then 'A'.
char32_t NextUtf8(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t ch = 0;
    // C0 and C1 could only begin overlong forms, and leads above F4 only values past U+10FFFF, so
    // they fall through with length 0, as do stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        ch = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        ch = lead & 0x07;
    }
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return kRawByteBase + lead;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kRawByteBase + lead;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        ch = (ch << 6) | (next & 0x3F);
    }
    // Two-byte forms need no test, since a lead of C2 or more already gives at least 0x80.
    const bool overlong = (length == 3 && ch < 0x800) || (length == 4 && ch < 0x10000);
    if (overlong || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        ++pos;
        return kRawByteBase + lead;
    }
    pos += length;
    return ch;
}

// Needs pos < text.size(). An unpaired surrogate is returned as it is, and the unit after it is
// left for the next call. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
char32_t NextUtf16(std::u16string_view text, std::size_t& pos)
{
    const char16_t first = text[pos++];
    if (first >= 0xD800 && first <= 0xDBFF && pos < text.size()) {
        const char16_t second = text[pos];
        if (second >= 0xDC00 && second <= 0xDFFF) {
            ++pos;
            return 0x10000 + ((char32_t(first) - 0xD800) << 10) + (second - 0xDC00);
        }
    }
    return first;
}

namespace {

// Empty on the first invalid byte unless `lossy`, which turns it into U+FFFD.
std::optional<std::u16string> DecodeUtf8(std::string_view text, bool lossy)
{
    std::u16string result;
    // Enough for any input: no byte yields more than one unit, and four bytes yield two.
    result.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        char32_t ch = NextUtf8(text, pos);
        // A decoded character in the surrogate range can only be a raw byte.
        if (ch >= 0xD800 && ch <= 0xDFFF && pos == start + 1) {
            if (!lossy)
                return std::nullopt;
            ch = 0xFFFD;
        }
        if (ch >= 0x10000) {
            // The 20 bits above 0x10000 are split in halves: U+1F600 leaves 0xF600, giving D83D
            // and DE00.
            result.push_back(char16_t(0xD800 + ((ch - 0x10000) >> 10)));
            result.push_back(char16_t(0xDC00 + ((ch - 0x10000) & 0x3FF)));
        } else {
            result.push_back(char16_t(ch));
        }
    }
    return result;
}

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view text)
{
    return DecodeUtf8(text, false);
}

std::u16string Utf8ToUtf16Lossy(std::string_view text)
{
    // Lossy decoding has no empty result, so the dereference holds for any input.
    return *DecodeUtf8(text, true);
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t ch = NextUtf16(text, pos);
        if (ch >= 0xD800 && ch <= 0xDFFF)
            ch = 0xFFFD;
        if (ch < 0x80) {
            result.push_back(char(ch));
        } else if (ch < 0x800) {
            result.push_back(char(0xC0 | (ch >> 6)));
            result.push_back(char(0x80 | (ch & 0x3F)));
        } else if (ch < 0x10000) {
            // U+20AC is split into 2, 2 and 0x2C, giving E2 82 AC.
            result.push_back(char(0xE0 | (ch >> 12)));
            result.push_back(char(0x80 | ((ch >> 6) & 0x3F)));
            result.push_back(char(0x80 | (ch & 0x3F)));
        } else {
            result.push_back(char(0xF0 | (ch >> 18)));
            result.push_back(char(0x80 | ((ch >> 12) & 0x3F)));
            result.push_back(char(0x80 | ((ch >> 6) & 0x3F)));
            result.push_back(char(0x80 | (ch & 0x3F)));
        }
    }
    return result;
}

}  // namespace k52::platform::detail

namespace k52::platform {

// Returns where the faulty sequence starts, not the byte that broke it: 41 E2 82 41 gives 1.
// Encoded surrogates are invalid as well, so the range test catches every case.
std::optional<std::size_t> FirstInvalidUtf8Byte(std::string_view bytes)
{
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t start = pos;
        const char32_t ch = detail::NextUtf8(bytes, pos);
        if (ch >= 0xD800 && ch <= 0xDFFF)
            return start;
    }
    return std::nullopt;
}

std::optional<std::size_t> FirstUnpairedSurrogate(std::u16string_view units)
{
    for (std::size_t pos = 0; pos < units.size();) {
        const std::size_t start = pos;
        const char32_t ch = detail::NextUtf16(units, pos);
        // A proper pair decodes to 0x10000 or more, so a value in this range is a lone half.
        if (ch >= 0xD800 && ch <= 0xDFFF)
            return start;
    }
    return std::nullopt;
}

}  // namespace k52::platform
