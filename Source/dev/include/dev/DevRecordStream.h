// Reading description records from a project stream, which is outside input:
// every value and size is checked before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CBaseBuffer;

namespace k52::dev {

// A record whose size or kind is not the expected one: the platform's
// invalid-argument exception (std::invalid_argument), which the project
// reader catches.
[[noreturn]] void ThrowInvalidRecord(const char* what);

// Typed reads that throw CBaseException type 2 when the data is cut short.
std::uint8_t ReadByte(CBaseBuffer& stream);
std::uint16_t ReadWord(CBaseBuffer& stream);
std::uint32_t ReadDword(CBaseBuffer& stream);
// Reads a u16, resp. u32, size and throws an invalid argument unless it is `size`.
void ExpectWordSize(CBaseBuffer& stream, std::size_t size);
void ExpectDwordSize(CBaseBuffer& stream, std::size_t size);
// The next `size` bytes, after checking that the stream holds them.
std::vector<std::uint8_t> ReadRecordBytes(CBaseBuffer& stream, std::size_t size);

// The fewest bytes that one stored extension takes in a stream of that
// family and format version.
std::size_t ExtensionStreamMinimumSize(std::uint8_t family, std::uint8_t version);

}  // namespace k52::dev
