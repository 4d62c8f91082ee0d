// The simulator bridge and the plug-in libraries as the project document
// asks them. The plug-in library manager does not exist yet: no library is
// found by its type.
#pragma once

#include "doc/DocHosts.h"

class CWorkshopBridges : public IDocBridges {
public:
    IDocPluginLibrary* FindByType(std::uint16_t) override { return nullptr; }
    int GetInterfaceVersion(DllIdentity& identity) override;
    bool IsOldExtensionFirmware(const CDevExtension& extension, const DocVersionSummary& summary) override;
};
