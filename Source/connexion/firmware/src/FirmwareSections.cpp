/*
 * Takes one numbered section out of a firmware package as a FirmwarePart, and gives versions and
 * parts their text for messages and the trace. ReadFirmwarePart does the real work: it fills the
 * header, the data and the block in one pass. TracePart later finds the trace names through the
 * section number kept in the part.
 */
#include "firmware/FirmwareSections.h"

#include "firmware/FirmwareEnvironment.h"

namespace {
struct SectionNames {
    const char* header;
    const char* data;
};

// The row is section - 1, so the table must follow the order of the section numbers. A number out
// of range gives null, and TracePart then records nothing.
const SectionNames* NamesOf(int section)
{
    static constexpr SectionNames kNames[] = {
        {"Header_Bootloader_base", "Binaire_Bootloader_base"},
        {"Header_Firmware_base", "Binaire_Firmware_base"},
        {"Header_Bootloader_carte_fille", "Binaire_Bootloader_carte_fille"},
        {"Header_Firmware_carte_fille", "Binaire_Firmware_carte_fille"},
        {"Header_Firmware_extension", "Binaire_Firmware_extension"},
    };
    return section >= kSectionBaseBoot && section <= kSectionExtension ? &kNames[section - 1] : nullptr;
}
}  // namespace

// The part is reset first, so nothing of an earlier read survives; after a failure it may still
// hold the header.
bool ReadFirmwarePart(const CDevBinaireDevice& binary, int section, FirmwarePart& part)
{
    part = FirmwarePart{};
    part.section = section;
    DevSection read;
    if (!binary.GetSectionVersion(part.header, section) || !binary.GetSection(read, section) || read.data.empty() ||
        read.data.size() > CDevBinaireDevice::kMaxSectionData)
        return false;
    part.data = std::move(read.data);
    // The block is this count in four bytes, least significant first, then the data: 300 bytes
    // give 2C 01 00 00 and a block of 304.
    const std::uint32_t count = part.Length();
    part.block.resize(4 + part.data.size());
    for (int i = 0; i < 4; ++i)
        part.block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count >> (8 * i));
    std::copy(part.data.begin(), part.data.end(), part.block.begin() + 4);
    return true;
}

bool IsSectionReadable(const CDevBinaireDevice& binary, int section)
{
    FirmwarePart part;
    return ReadFirmwarePart(binary, section, part);
}

// The revision is padded to two digits: 1, 2 and 5 give 1.2.05.
QString FormatFirmwareVersion(std::uint8_t major, std::uint8_t minor, std::uint8_t revision)
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision, 2, 10, QLatin1Char('0'));
}

QString FormatFirmwareVersion(const DevSectionHeader& header)
{
    return FormatFirmwareVersion(header.major, header.minor, header.revision);
}

void TracePart(IFirmwareTrace* trace, const FirmwarePart& part)
{
    const SectionNames* names = NamesOf(part.section);
    if (!trace || !names)
        return;
    trace->Header(names->header, part.header);
    trace->Data(names->data, part.data);
}
