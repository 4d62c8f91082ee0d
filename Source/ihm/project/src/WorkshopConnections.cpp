/*
 * Connects the project documents and the communication libraries to the session manager and to the
 * loader library's bridge. Install publishes callbacks in process-wide service tables. Those that
 * need the bridge go through Orders(), which keeps one order object for the bridge now loaded.
 * Uninstall empties the entries as long as the document table still names this object. The session
 * methods keep no session themselves and forward to the manager or to the session they are given.
 */
#include "project/WorkshopConnections.h"

#include <dlfcn.h>

#include "CommEntries.h"
#include "connexion/ConnexionLoaderDC46.h"
#include "connexion/ConnexionServices.h"
#include "connexion/IdentiteCible.h"
#include "connexion/IhmMonitorThread.h"
#include "connexion/SessionComm.h"
#include "dev/DevVexa.h"
#include "dll/DllCallHost.h"
#include "dll/DllGestDll.h"
#include "dll/DllK52DC46.h"
#include "doc/DocTargetHosts.h"

namespace {

// The communication libraries' optional entry that ends their exchanges
// from another thread (1) or allows them again (0).
using CommAbortEntry = void (*)(std::int32_t abort);

// Calls `use` with each loaded communication library's optional entry `name`.
template <class Entry, class Use>
void ForEachCommEntry(const char* name, Use use)
{
    CDllGestDll* libraries = GetGestDll();
    if (!libraries)
        return;
    for (CDllBase* library : {static_cast<CDllBase*>(libraries->GetDllCommEthernet()),
                              static_cast<CDllBase*>(libraries->GetDllCommSerial())}) {
        // A null handle must not reach dlsym: on Linux it stands for the default search scope, so
        // the name would be looked up in the whole program instead of in this library.
        void* module = library ? library->GetModuleHandle() : nullptr;
        if (!module)
            continue;
        if (const auto entry = reinterpret_cast<Entry>(dlsym(module, name)))
            use(entry);
    }
}

void AbortCommLibraries(bool abort)
{
    ForEachCommEntry<CommAbortEntry>("K52_COMM_ABORT", [abort](CommAbortEntry entry) { entry(abort ? 1 : 0); });
}

// Adds up what both libraries report. A library that is not loaded or lacks the entry adds
// nothing, so without either the sum is 0.
std::uint32_t CommLibrariesAnswers()
{
    std::uint32_t answers = 0;
    ForEachCommEntry<K52CommAnswersEntry>("K52_COMM_ANSWERS",
                                          [&answers](K52CommAnswersEntry entry) { answers += entry(); });
    return answers;
}

}  // namespace

CWorkshopConnections::CWorkshopConnections() = default;

CWorkshopConnections::~CWorkshopConnections()
{
    // The installed callbacks capture this object, so they must be withdrawn before its members
    // go.
    Uninstall();
}

// Returns the order object for the loaded bridge, or null without one. It belongs to m_orders and
// is replaced when the bridge changes, so callers ask again each time instead of keeping the
// pointer.
CConnexionLoaderDC46* CWorkshopConnections::Orders()
{
    CDllGestDll* libraries = GetGestDll();
    CDllK52DC46* bridge = libraries ? libraries->GetDllChargeur() : nullptr;
    if (!bridge) {
        m_orders.reset();
        return nullptr;
    }
    if (!m_orders || m_orders->Bridge() != bridge)
        m_orders = std::make_unique<CConnexionLoaderDC46>(*bridge, libraries->GetDllMonitoring());
    return m_orders.get();
}

void CWorkshopConnections::Install()
{
    AttachConnexionUiThread();
    ConnexionServices services;
    services.bindLoader = [this](const std::shared_ptr<CSessionComm>& session) -> IConnexionLoader* {
        CConnexionLoaderDC46* orders = Orders();
        // The session is bound to the bridge before the orders are handed out. Without a bridge
        // the session stays unbound and the caller gets null.
        if (orders)
            orders->Bridge()->BindSession(std::static_pointer_cast<IDllLinkSession>(session));
        return orders;
    };
    services.currentLoader = []() -> IConnexionLoader* { return GetGestSessionComm()->GetDllChargeur(nullptr); };
    SetConnexionServices(services);
    SetDllLinkAbort(AbortCommLibraries);
    SetDllLinkAnswers(CommLibrariesAnswers);

    // The table is read, changed and written back, so entries that others have set are kept.
    DocServices documents = GetDocServices();
    documents.sessions = this;
    documents.makeMonitor = [] { return std::make_unique<CIhmMonitorThread>(); };
    SetDocServices(documents);
    DocTargetServices target = GetDocTargetServices();
    // Gives the caller a copy of its own, or null when no bridge is loaded or the identity leads
    // to no controller.
    target.describeTarget = [this](const DocIdentity& identity) -> std::unique_ptr<CDevVexa> {
        CConnexionLoaderDC46* orders = Orders();
        const CDevVexa* found = orders ? ReadDevCible(*orders, identity.data()) : nullptr;
        if (!found)
            return nullptr;
        auto description = std::make_unique<CDevVexa>();
        description->Assign(*found);
        return description;
    };
    SetDocTargetServices(target);
}

void CWorkshopConnections::Uninstall()
{
    DocServices documents = GetDocServices();
    // The sessions entry shows who installed last. If another object has taken it, all the entries
    // are left to that object; a second call finds it empty and does nothing.
    if (documents.sessions == this) {
        documents.sessions = nullptr;
        documents.makeMonitor = nullptr;
        SetDocServices(documents);
        DocTargetServices target = GetDocTargetServices();
        target.describeTarget = nullptr;
        SetDocTargetServices(target);
        SetConnexionServices({});
        SetDllLinkAbort({});
        SetDllLinkAnswers({});
    }
}

const void* CWorkshopConnections::LastSessionKey()
{
    return GetGestSessionComm()->LastKey();
}

void CWorkshopConnections::CloseSession(const void* key)
{
    GetGestSessionComm()->CloseDocSession(key);
}

CSessionComm* CWorkshopConnections::GetSession(const void* key, int)
{
    // Every session the manager makes has its own idle time-out.
    return GetGestSessionComm()->GetSession(key);
}

CDllK52DC46* CWorkshopConnections::BindLoader(CSessionComm* session)
{
    IConnexionLoader* orders = session ? session->GetDllChargeur() : nullptr;
    return orders ? orders->Bridge() : nullptr;
}

void CWorkshopConnections::CloseDocSession(CIhmProjetDoc* document)
{
    GetGestSessionComm()->CloseDocSession(document);
}
