// The document's bridges in the workshop's window: the plug-in libraries of
// the manager and the simulator's interface version.
#pragma once

#include <map>
#include <memory>

#include "dev/DevExtensionFirmware.h"
#include "doc/DocHosts.h"
#include "doc/DocMetierDefs.h"

class CWorkshopDocBridges : public IDocBridges {
public:
    IDocPluginLibrary* FindByType(std::uint16_t type) override;
    int GetInterfaceVersion(DllIdentity& identity) override;
    // The extension identification's own test.
    bool IsOldExtensionFirmware(const CDevExtension& extension, const DocVersionSummary& summary) override
    {
        return ::IsOldExtensionFirmware(&extension, summary);
    }

private:
    // One view per bridge, kept while the bridge is loaded.
    std::map<const CDllMetier*, std::unique_ptr<CDocPluginLibrary>> m_libraries;
};
