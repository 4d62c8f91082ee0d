// The sections of a firmware package as the loads take them: the checked
// data as the converter's binary block, with its version header.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "dev/DevBinaire.h"

class IFirmwareTrace;

// Sections of a package.
inline constexpr int kSectionBaseBoot = 1;
inline constexpr int kSectionBaseFirmware = 2;
inline constexpr int kSectionDaughterBoot = 3;
inline constexpr int kSectionDaughterFirmware = 4;
inline constexpr int kSectionExtension = 5;
inline constexpr int kSectionFirstEthernetStep = 6;

struct FirmwarePart {
    int section = 0;
    DevSectionHeader header;
    // The section's checked data.
    std::vector<std::uint8_t> data;
    // What the loader is handed: the 32-bit count, then the data.
    std::vector<std::uint8_t> block;
    std::uint32_t Length() const { return static_cast<std::uint32_t>(data.size()); }
};

// Only a section whose header reads and whose data passes its checksum
// (at most 1000000 bytes) makes a part.
bool ReadFirmwarePart(const CDevBinaireDevice& binary, int section, FirmwarePart& part);
// Whether the header and data of the section can be read.
bool IsSectionReadable(const CDevBinaireDevice& binary, int section);
// "%d.%d.%02d".
QString FormatFirmwareVersion(std::uint8_t major, std::uint8_t minor, std::uint8_t revision);
QString FormatFirmwareVersion(const DevSectionHeader& header);
// The part's header and data under its names.
void TracePart(IFirmwareTrace* trace, const FirmwarePart& part);
