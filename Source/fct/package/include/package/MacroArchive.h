// The byte layout of a macro package's identity file: little-endian integers,
// strings written in the wide form (FF FE FF, a length, UTF-16LE units) and
// read in either form (an 8-bit string is Windows-1252 text), and counts.
// The reader never trusts a length: one longer than the bytes left fails the
// read before anything is allocated.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace k52::package {

class ArchiveWriter {
public:
    void WriteU8(std::uint8_t value) { m_bytes.append(static_cast<char>(value)); }
    void WriteU16(std::uint16_t value);
    void WriteU32(std::uint32_t value);
    void WriteU64(std::uint64_t value);
    void WriteCount(std::uint32_t count);
    // Always the wide form.
    void WriteString(const QString& text);

    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads from a byte buffer; after the first failure (a value past the end, a
// length longer than what is left) every read fails and Failed() is true.
class ArchiveReader {
public:
    explicit ArchiveReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    bool ReadU8(std::uint8_t& value);
    bool ReadU16(std::uint16_t& value);
    bool ReadU32(std::uint32_t& value);
    bool ReadU64(std::uint64_t& value);
    bool ReadCount(std::uint32_t& count);
    bool ReadString(QString& text);

    bool Failed() const { return m_failed; }
    qsizetype Remaining() const { return m_bytes.size() - m_position; }

private:
    bool Take(void* out, qsizetype size);
    // The length announced by the 16-bit word after a first byte of 0xFF:
    // the word itself, or the 32- or 64-bit value it announces.
    bool ReadLengthAfter(std::uint16_t word, std::uint64_t& length);
    bool Fail();

    QByteArray m_bytes;
    qsizetype m_position = 0;
    bool m_failed = false;
};

}  // namespace k52::package
