// What the program sets up for the controller connections while it runs:
// the user-interface thread's timers, the progress of transfers and the
// compiler's slow-compilation question, the serial port list; and the
// shell's view of the connections (LAN discovery starts with the first
// search; the session manager and discovery go at exit).
#pragma once

#include <memory>

#include "app/ShellNeighbours.h"

namespace k52::platform {
class QtUiTimerService;
}

class CShellConnections : public IConnections {
public:
    // Creates the Ethernet controller list, whose discovery service starts.
    void StartDiscovery() override;
    // Creates the list when not yet done and sends a search.
    void BroadcastFirstSearch() override;
    void DeleteSessionManager() override;
    void ShutdownEthernetList() override;
    void CloseDiscoveryClient() override;
};

class CConnexionStartup {
public:
    CConnexionStartup();
    ~CConnexionStartup();
    CConnexionStartup(const CConnexionStartup&) = delete;
    CConnexionStartup& operator=(const CConnexionStartup&) = delete;

    IConnections& Connections() { return m_connections; }

private:
    std::unique_ptr<k52::platform::QtUiTimerService> m_timers;
    CShellConnections m_connections;
};
