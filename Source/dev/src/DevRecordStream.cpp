/*
 * Reads fixed-size values of a device description from a buffer, asking for the needed bytes
 * before each read and raising an exception when a stored size is not the expected one.
 */
#include "dev/DevRecordStream.h"

#include "base/BaseBuffer.h"
#include "base/BaseException.h"

#include <stdexcept>
#include <string>

namespace k52::dev {

void ThrowInvalidRecord(const char* what)
{
    throw std::invalid_argument(std::string("unexpected ") + what + " in a device description");
}

std::uint8_t ReadByte(CBaseBuffer& stream)
{
    stream.RequireBytes(1);
    std::uint8_t value = 0;
    stream.ReadByte(value);
    return value;
}

std::uint16_t ReadWord(CBaseBuffer& stream)
{
    stream.RequireBytes(2);
    std::uint16_t value = 0;
    stream.ReadWord(value);
    return value;
}

std::uint32_t ReadDword(CBaseBuffer& stream)
{
    stream.RequireBytes(4);
    std::uint32_t value = 0;
    stream.ReadDword(value);
    return value;
}

// The size word is consumed even when it does not match; the stream is not rewound for another
// try.
void ExpectWordSize(CBaseBuffer& stream, std::size_t size)
{
    if (ReadWord(stream) != size)
        ThrowInvalidRecord("record size");
}

void ExpectDwordSize(CBaseBuffer& stream, std::size_t size)
{
    if (ReadDword(stream) != size)
        ThrowInvalidRecord("record size");
}

// The size is put to RequireBytes before the vector is allocated, and a read that returns another
// count is reported as unexpected data.
std::vector<std::uint8_t> ReadRecordBytes(CBaseBuffer& stream, std::size_t size)
{
    stream.RequireBytes(size);
    std::vector<std::uint8_t> bytes(size);
    if (stream.ReadRaw(bytes.data(), static_cast<std::uint32_t>(size)) != size)
        ThrowBaseException(CBaseException::kUnexpectedData);
    return bytes;
}

}  // namespace k52::dev
