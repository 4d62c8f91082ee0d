// Streams for the record tests: a file stream over a memory file (medium 2)
// or a memory stream (medium 128), with the header bytes of a given file.
#pragma once

#include "base/BaseBuffer.h"
#include "base/BaseFile.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

enum class Medium { kFile, kMemory };

struct StreamHeader {
    Medium medium = Medium::kFile;
    std::uint8_t family = 4;
    std::uint8_t version = 71;
};

inline QByteArray WriteStream(Medium medium, const std::function<void(CBaseBuffer&)>& write)
{
    if (medium == Medium::kFile) {
        CBaseFile stream(true, true);
        stream.CreateFileObject(CBaseFile::kDefaultGrowth);
        stream.SetHeaderBytes(1, 4, 0, 4, 71);
        write(stream);
        return stream.GetMemFile()->GetBytes();
    }
    std::vector<std::uint8_t> block(1 << 20);
    CBaseBuffer stream(true, kBaseMediumTransfer);
    stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()));
    stream.SetHeaderBytes(1, 4, 0, 4, 71);
    write(stream);
    return QByteArray(reinterpret_cast<const char*>(block.data()), stream.GetPosition());
}

inline void ReadStream(const QByteArray& bytes, StreamHeader header, const std::function<void(CBaseBuffer&)>& read)
{
    if (header.medium == Medium::kFile) {
        CBaseFile stream(false, true);
        stream.CreateFileObject(CBaseFile::kDefaultGrowth);
        stream.GetMemFile()->SetBytes(bytes);
        stream.SetHeaderBytes(1, 4, 0, header.family, header.version);
        read(stream);
        return;
    }
    QByteArray copy = bytes;
    CBaseBuffer stream(false, kBaseMediumTransfer);
    stream.Attach(copy.data(), static_cast<std::uint32_t>(copy.size()));
    stream.SetHeaderBytes(1, 4, 0, header.family, header.version);
    read(stream);
}

// Reads what the object loader reads before a block's own record.
inline std::uint16_t SkipBlockHeader(CBaseBuffer& stream)
{
    std::uint32_t kind = 0;
    std::uint32_t id = 0;
    std::uint16_t type = 0;
    stream.ReadDword(kind);
    stream.ReadDword(id);
    stream.ReadWord(type);
    return type;
}

// Little-endian byte builder for record fixtures.
class Bytes {
public:
    Bytes& U8(std::uint8_t v)
    {
        m_bytes.append(static_cast<char>(v));
        return *this;
    }
    Bytes& U16(std::uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Bytes& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    // u32 n, the text, a zero.
    Bytes& Name(const char* text)
    {
        const auto n = static_cast<std::uint32_t>(std::strlen(text));
        U32(n);
        m_bytes.append(text, static_cast<qsizetype>(n));
        return U8(0);
    }
    // 0xFF, UTF-16LE, 16-bit zero.
    Bytes& String(const char16_t* text)
    {
        U8(0xFF);
        for (const char16_t* c = text; *c; ++c)
            U16(*c);
        return U16(0);
    }
    const QByteArray& Get() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
