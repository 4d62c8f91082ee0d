// The document's bridges in the workshop's window: the plug-in libraries of
// the manager and the simulator's interface version.
#pragma once

#include <map>
#include <memory>

#include "doc/DocHosts.h"
#include "doc/DocMetierDefs.h"

class CWorkshopDocBridges : public IDocBridges {
public:
    IDocPluginLibrary* FindByType(std::uint16_t type) override;
    int GetInterfaceVersion(DllIdentity& identity) override;
    // The extension identification's answer; no extension is taken as old
    // here.
    bool IsOldExtensionFirmware(const CDevExtension&, const DocVersionSummary&) override { return false; }

private:
    // One view per bridge, kept while the bridge is loaded.
    std::map<const CDllMetier*, std::unique_ptr<CDocPluginLibrary>> m_libraries;
};
