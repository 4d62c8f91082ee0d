// The ".bk7" binaries: a plug-in block's target binary (length, data,
// checksum) and a controller's or an extension's firmware (sections with
// their headers), as the loader's file checks and the firmware update read
// them. The first byte chooses the reader and its options.
#include "FuzzSupport.h"

#include "dev/DevBinaire.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Runs the binary readers on arbitrary bytes and ignores their verdicts. The entry point writes
// the input after its first byte to a file, then uses that byte to pick the target binary reader
// or the firmware reader with a controller or an extension. The two device descriptions are built
// on first use and kept for the life of the process, so later inputs share them.
const CDevVexa* Controller()
{
    static const CDevVexa* const controller = [] {
        auto* made = new CDevVexa;
        DES_K7& record = made->Record();
        std::memcpy(record.RefCtlg, "51741103", 8);
        record.Compat = 1;
        record.HardwareCode = 7;
        return made;
    }();
    return controller;
}

const CDevExtension* Extension()
{
    static const CDevExtension* const extension = [] {
        auto* made = new CDevExtension;
        made->Record().NumX = 21;
        made->position = 2;
        return made;
    }();
    return extension;
}

void ReadTargetBinary(const QString& path)
{
    const CDevBinaire binary(path);
    std::uint16_t length = 0;
    if (binary.ReadDataLength(length)) {
        // The length comes from the file itself; being 16 bits wide, it limits the buffer to 65535
        // bytes.
        std::vector<std::uint8_t> buffer(length);
        binary.ReadData(buffer.data(), length);
    }
    // The checksum calls run even when no length could be read, so short files reach them too.
    std::uint32_t checksum = 0;
    binary.ReadChecksum(checksum);
    binary.VerifyChecksum(nullptr, 0);
}

void ReadFirmware(const QString& path, const CDevBase* device, bool withHeaders, std::uint8_t link)
{
    const CDevBinaireDevice firmware(path, device, withHeaders, DevBinaryLink{link});
    if (!firmware.IsRead())
        return;
    for (int section = 0; section <= 7; ++section) {
        DevSectionHeader header;
        firmware.GetSectionVersion(header, section);
        DevSection data;
        // Only a section that was actually fetched has its checksum tested.
        if (firmware.GetSection(data, section))
            firmware.CheckSectionChecksum(data);
        // The header is passed on whether or not GetSectionVersion succeeded.
        firmware.MatchSectionHeader(header, section);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::SilenceMessages();
    if (size < 1)
        return 0;
    const std::uint8_t choice = data[0];
    const QString path = fuzz::WriteInput(QStringLiteral("input.bk7"), reinterpret_cast<const char*>(data + 1), size - 1);
    // A choice of 13 gives 1 here, the controller's firmware, with bit 2 asking for headers and
    // bit 3 selecting link 1.
    switch (choice & 3) {
    case 0:
        ReadTargetBinary(path);
        break;
    case 1:
        ReadFirmware(path, Controller(), choice & 4, (choice >> 3) & 1);
        break;
    // Values 2 and 3 both land here, and bit 3 has no effect because the link is fixed at 0.
    default:
        ReadFirmware(path, Extension(), choice & 4, 0);
        break;
    }
    return 0;
}
