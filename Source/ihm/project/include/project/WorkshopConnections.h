// The connection sessions as the workshop's frame and documents reach them:
// the frame's current-session accessors, the document's session closing, the
// loader bridge each session binds to, the monitor thread of a new document
// and the description of a connected controller.
#pragma once

#include <memory>

#include "doc/DocHosts.h"
#include "frame/FrameNeighbours.h"

class CConnexionLoaderDC46;
class CDllK52DC46;

class CWorkshopConnections : public IFrameConnections, public IDocSessionManager {
public:
    CWorkshopConnections();
    ~CWorkshopConnections() override;

    // The connection services, the document's session services, the monitor
    // maker and the target description; Uninstall takes back what is ours.
    void Install();
    void Uninstall();

    const void* LastSessionKey() override;
    void CloseSession(const void* key) override;
    CSessionComm* GetSession(const void* key, int idleSeconds) override;
    CDllK52DC46* BindLoader(CSessionComm* session) override;
    void CloseDocSession(CIhmProjetDoc* document) override;

private:
    // The orders over the holder's loader bridge (made again if it changed).
    CConnexionLoaderDC46* Orders();

    std::unique_ptr<CConnexionLoaderDC46> m_orders;
};
