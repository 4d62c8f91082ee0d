// The data of the target binaries the workshop ships with its plug-in block
// libraries, "K7DC1A%05u_%u.bk7" (block type, controller hardware code), in
// the library's folder. The file around it (length, data, checksum) is the
// block binary format of the catalogue layer (CDevBinaire).
//
// The controllers these binaries are for are the emulated ones: they run a
// plug-in block through the simulation routine of its library, as the
// simulator does, so the data only names the library. It fills the slots
// the library declares (256 bytes each); once loaded, bytes 4 and 5 of its
// first slot are the library's version and index, which the workshop reads
// back when it lists the controller's libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "K52Layout.h"

inline constexpr std::uint8_t kMetierBinaryFormat = 1;
inline constexpr std::uint32_t kMetierBinarySlotBytes = 256;
inline constexpr std::size_t kMetierBinaryNameBytes = 16;

#pragma pack(push, 1)
struct MetierBinaryHeader {
    std::uint16_t type;          // the block type number
    std::uint8_t hardwareCode;   // of the controllers the binary is for
    std::uint8_t format;         // kMetierBinaryFormat
    std::uint8_t version;        // the library's identity: version
    std::uint8_t index;          //   and index
    std::uint8_t slotCount;      // the controller slots the library declares
    std::uint8_t reserved;
    char library[kMetierBinaryNameBytes];  // "K7DC1A%05u", zero-padded
};
#pragma pack(pop)
K52_RECORD_SIZE(MetierBinaryHeader, 24);
K52_RECORD_OFFSET(MetierBinaryHeader, version, 4);
K52_RECORD_OFFSET(MetierBinaryHeader, index, 5);
K52_RECORD_OFFSET(MetierBinaryHeader, library, 8);

// The name of the library of a block type: its folder under "K7DC1A/" and
// its file name without the extension.
inline std::string MetierLibraryName(std::uint16_t type)
{
    char name[kMetierBinaryNameBytes];
    std::snprintf(name, sizeof name, "K7DC1A%05u", static_cast<unsigned>(type));
    return name;
}

// The header of a binary's data when it names the library of `type`; false
// for data of another kind, another type or too short to hold one.
inline bool ReadMetierBinaryHeader(const std::uint8_t* data, std::size_t size, std::uint16_t type,
                                   MetierBinaryHeader& header)
{
    if (!data || size < sizeof header)
        return false;
    std::memcpy(&header, data, sizeof header);
    const std::string name = MetierLibraryName(type);
    char expected[kMetierBinaryNameBytes] = {};
    std::memcpy(expected, name.data(), name.size());
    return header.format == kMetierBinaryFormat && header.type == type &&
           std::memcmp(header.library, expected, sizeof expected) == 0;
}
