// Firmware packages as the update checks them before any load: every section
// read as a part (header, checked data, the loader's block) and the package
// compared with the identified controller's and extensions' versions. The
// first byte chooses the reading (bit 0 with the Ethernet headers, bit 1 the
// link, bit 2 a daughter board, bit 3 an extension's package), the second is
// the controller's status flags, the next 24 its version summary, and the
// rest is the package file.
#include "FuzzSupport.h"

#include "connexion/IdentiteCible.h"
#include "dev/DevBinaire.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "firmware/FirmwareChecks.h"
#include "firmware/FirmwareSections.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {
constexpr std::size_t kPrefix = 2 + 24;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::SilenceMessages();
    if (size < kPrefix)
        return 0;
    const std::uint8_t choice = data[0];
    static CDevVexa controller;
    static CDevExtension extension;
    extension.position = 2;
    controller.SetCommVariant((choice & 4) ? 1 : 0);

    CIdentiteCible identity;
    identity.base = &controller;
    identity.extension2 = &extension;
    identity.extension3 = &extension;
    identity.statusFlags = data[1];
    std::copy(data + 2, data + kPrefix, identity.baseVersions.begin());
    identity.extension2Versions = identity.baseVersions;
    identity.extension3Versions = identity.baseVersions;

    const QString path = fuzz::WriteInput(QStringLiteral("package.bk7"), reinterpret_cast<const char*>(data + kPrefix),
                                          size - kPrefix);
    const CDevBase* device = (choice & 8) ? static_cast<const CDevBase*>(&extension) : nullptr;
    const CDevBinaireDevice package(path, device, choice & 1, DevBinaryLink{(choice >> 1) & 1});
    for (int section = 0; section <= kSectionFirstEthernetStep + 1; ++section) {
        FirmwarePart part;
        if (ReadFirmwarePart(package, section, part))
            FormatFirmwareVersion(part.header);
    }
    CheckFirmwareVersions(identity, &package);
    CheckExtensionFirmware(identity, &package, 2);
    CheckExtensionFirmware(identity, &package, 3);
    return 0;
}
