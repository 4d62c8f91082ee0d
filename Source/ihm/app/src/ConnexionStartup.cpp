/*
 * Sets up the connection layer at start-up, takes it down at the end, and passes the shell's
 * discovery and session calls on to the shared objects behind them. The constructor installs the
 * timer service first and the destructor withdraws it last, so the session manager is deleted
 * while timers are still served.
 */
#include "app/ConnexionStartup.h"

#include "connexion/ComPorts.h"
#include "connexion/ConnexionServices.h"
#include "connexion/ProgressState.h"
#include "connexion/SessionComm.h"
#include "discovery/DiscoveryClient.h"
#include "discovery/EthPlcList.h"
#include "dll/DllDC42.h"
#include "dll/DllDC46.h"
#include "dll/DllProgress.h"
#include "platform/UiTimers.h"

void CShellConnections::StartDiscovery()
{
    (void)GetEthPlcList();
}

void CShellConnections::BroadcastFirstSearch()
{
    // The window is up: the service broadcasts while the program goes on.
    if (CEthPlcList* list = GetEthPlcList())
        list->PostSearch();
}

void CShellConnections::DeleteSessionManager()
{
    DeleteGestSessionComm();
}

void CShellConnections::ShutdownEthernetList()
{
    ShutdownEthPlcList();
}

void CShellConnections::CloseDiscoveryClient()
{
    GetDiscoveryClient().Close();
}

CConnexionStartup::CConnexionStartup() : m_timers(std::make_unique<k52::platform::QtUiTimerService>())
{
    // Only a raw pointer is handed over: m_timers keeps the ownership, and the destructor
    // withdraws the pointer before that member is destroyed.
    k52::platform::SetUiTimerService(m_timers.get());
    AttachConnexionUiThread();
    CDllDC46::SetProgressCallbacks(LoaderProgressCallback, FirmwareProgressCallback);
    SetDllProgressHost(&GetProgressState());
    CDllDC42::SetProgressFunction(AskSlowCompilationHandOver);
    InitComPortList();
    // The last run's shut-down closed discovery for good: this run opens it again.
    ReopenEthPlcList();
}

CConnexionStartup::~CConnexionStartup()
{
    // The hooks are removed in the reverse order of their installation.
    CDllDC42::SetProgressFunction(nullptr);
    SetDllProgressHost(nullptr);
    CDllDC46::SetProgressCallbacks(nullptr, nullptr);
    DeleteGestSessionComm();
    k52::platform::SetUiTimerService(nullptr);
}
