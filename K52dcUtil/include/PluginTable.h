// The plug-in table: the workshop's list of the plug-in blocks a program uses,
// handed to the loader for a write or a plug-in load and to the simulator.
// It lives in memory only, as one block of bytes with little-endian fields:
//
//   byte 0        number of entries used
//   from byte 4   272 entries of 19472 bytes
//
// An entry: u16 plug-in type at 0, one mask byte at 2, u16 length of the
// binary at 4, the controller binary from byte 6 (at most 19456 bytes), three
// simulation descriptor bytes at 19462 and a u32 library handle at 19468.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kPluginTableBytes = 5296388;
inline constexpr std::uint32_t kPluginTableHeader = 4;
inline constexpr std::uint32_t kPluginTableEntries = 272;
inline constexpr std::uint32_t kPluginEntryBytes = 19472;
inline constexpr std::uint32_t kPluginEntryType = 0;
inline constexpr std::uint32_t kPluginEntryMask = 2;
inline constexpr std::uint32_t kPluginEntryLength = 4;
inline constexpr std::uint32_t kPluginEntryBinary = 6;
inline constexpr std::uint32_t kPluginEntrySimuDescriptor = 19462;
inline constexpr std::uint32_t kPluginEntryHandle = 19468;
inline constexpr std::uint32_t kPluginBinaryMax = kPluginEntrySimuDescriptor - kPluginEntryBinary;

static_assert(kPluginTableHeader + kPluginTableEntries * kPluginEntryBytes == kPluginTableBytes);
static_assert(kPluginBinaryMax == 19456);
