/*
 * Encodes and decodes a little-endian byte stream in which counts and string lengths take more
 * bytes only when they need them. The wider integers are built from the narrower ones, and every
 * read of bytes moves one shared position. Once Fail has set the failure flag, Take refuses all
 * later reads, so callers can chain reads and test the outcome once. Strings are written as UTF-16
 * units, while ReadString also accepts a one-byte form in code page 1252.
 */
#include "package/MacroArchive.h"

#include "platform/CodePage1252Qt.h"

#include <cstring>

namespace k52::package {

namespace {

// Each length field keeps its largest value as an escape meaning that a wider field follows;
// 0xFFFE in a string's first 16-bit field announces wide characters instead.
constexpr std::uint8_t kLongLength = 0xFF;
constexpr std::uint16_t kWideMarker = 0xFFFE;
constexpr std::uint16_t kU32Follows = 0xFFFF;
constexpr std::uint32_t kU64Follows = 0xFFFFFFFF;

}  // namespace

void ArchiveWriter::WriteU16(std::uint16_t value)
{
    WriteU8(static_cast<std::uint8_t>(value));
    WriteU8(static_cast<std::uint8_t>(value >> 8));
}

void ArchiveWriter::WriteU32(std::uint32_t value)
{
    WriteU16(static_cast<std::uint16_t>(value));
    WriteU16(static_cast<std::uint16_t>(value >> 16));
}

void ArchiveWriter::WriteU64(std::uint64_t value)
{
    WriteU32(static_cast<std::uint32_t>(value));
    WriteU32(static_cast<std::uint32_t>(value >> 32));
}

void ArchiveWriter::WriteCount(std::uint32_t count)
{
    // 65534 still fits in two bytes. 65535 would read back as the escape, so it is written as FF
    // FF and then FF FF 00 00.
    if (count < kU32Follows) {
        WriteU16(static_cast<std::uint16_t>(count));
        return;
    }
    WriteU16(kU32Follows);
    WriteU32(count);
}

void ArchiveWriter::WriteString(const QString& text)
{
    // "abc" becomes FF FE FF 03 61 00 62 00 63 00: the escape, the wide marker, the length in
    // units, then the units.
    WriteU8(kLongLength);
    WriteU16(kWideMarker);
    const auto length = static_cast<std::uint64_t>(text.size());
    if (length < kLongLength) {
        WriteU8(static_cast<std::uint8_t>(length));
    } else {
        WriteU8(kLongLength);
        // 300 units give FF 2C 01. A length of 65534 already takes the 32-bit form, which keeps
        // the marker's value out of this field.
        if (length < kWideMarker) {
            WriteU16(static_cast<std::uint16_t>(length));
        } else {
            WriteU16(kU32Follows);
            if (length < kU64Follows) {
                WriteU32(static_cast<std::uint32_t>(length));
            } else {
                WriteU32(kU64Follows);
                WriteU64(length);
            }
        }
    }
    for (const QChar unit : text)
        WriteU16(unit.unicode());
}

bool ArchiveReader::Fail()
{
    m_failed = true;
    return false;
}

bool ArchiveReader::Take(void* out, qsizetype size)
{
    // A request larger than what remains consumes nothing and leaves the output untouched, but
    // ends all further reading.
    if (m_failed || size > Remaining())
        return Fail();
    std::memcpy(out, m_bytes.constData() + m_position, static_cast<std::size_t>(size));
    m_position += size;
    return true;
}

bool ArchiveReader::ReadU8(std::uint8_t& value) { return Take(&value, 1); }

bool ArchiveReader::ReadU16(std::uint16_t& value)
{
    std::uint8_t bytes[2];
    if (!Take(bytes, 2))
        return false;
    value = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool ArchiveReader::ReadU32(std::uint32_t& value)
{
    std::uint16_t low = 0;
    std::uint16_t high = 0;
    if (!ReadU16(low) || !ReadU16(high))
        return false;
    value = low | (static_cast<std::uint32_t>(high) << 16);
    return true;
}

bool ArchiveReader::ReadU64(std::uint64_t& value)
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!ReadU32(low) || !ReadU32(high))
        return false;
    value = low | (static_cast<std::uint64_t>(high) << 32);
    return true;
}

bool ArchiveReader::ReadCount(std::uint32_t& count)
{
    std::uint16_t small = 0;
    if (!ReadU16(small))
        return false;
    if (small != kU32Follows) {
        count = small;
        return true;
    }
    return ReadU32(count);
}

// Takes a word that is already read, because ReadString must first look at it for the wide marker.
bool ArchiveReader::ReadLengthAfter(std::uint16_t word, std::uint64_t& length)
{
    if (word != kU32Follows) {
        length = word;
        return true;
    }
    std::uint32_t dword = 0;
    if (!ReadU32(dword))
        return false;
    if (dword != kU64Follows) {
        length = dword;
        return true;
    }
    return ReadU64(length);
}

bool ArchiveReader::ReadString(QString& text)
{
    std::uint8_t first = 0;
    if (!ReadU8(first))
        return false;
    bool wide = false;
    std::uint64_t length = first;
    if (first == kLongLength) {
        std::uint16_t word = 0;
        if (!ReadU16(word))
            return false;
        if (word == kWideMarker) {
            // The wide string's own length, by the same rules.
            wide = true;
            if (!ReadU8(first))
                return false;
            length = first;
            if (first == kLongLength && (!ReadU16(word) || !ReadLengthAfter(word, length)))
                return false;
        } else if (!ReadLengthAfter(word, length)) {
            return false;
        }
    }
    // Checked before anything is allocated: a hostile length fails here.
    const std::uint64_t bytes = wide ? length * 2 : length;
    // Both values are tested because doubling can wrap: a wide length of 2^63 gives 0 bytes and
    // would pass the second test alone.
    if (length > static_cast<std::uint64_t>(Remaining()) || bytes > static_cast<std::uint64_t>(Remaining()))
        return Fail();
    const QByteArray raw = m_bytes.mid(m_position, static_cast<qsizetype>(bytes));
    m_position += static_cast<qsizetype>(bytes);
    if (wide) {
        text.resize(static_cast<qsizetype>(length));
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(static_cast<char16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                                  (static_cast<std::uint8_t>(raw[2 * i + 1]) << 8)));
    } else {
        text = k52::platform::DecodeCp1252(raw);
    }
    return true;
}

}  // namespace k52::package
