#include "dll/DllDC46.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <utility>

#include "dll/DllCallHost.h"
#include "dll/DllTrace.h"

namespace {

constexpr std::uint32_t kUnknownEntryText = 37038;  // "Erreur fonction chargeur/déchargeur inconnue"
// Password orders: the answer of 3 and the request of 4 carry secrets.
constexpr std::uint32_t kPasswordPresenceOrder = 3;
constexpr std::uint32_t kPasswordCheckOrder = 4;

std::recursive_mutex& DllLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// The session a thread serves on a bridge (ServedSession), and whether its
// reports are quiet (QuietReports).
thread_local const CDllDC46* t_servedBridge = nullptr;
thread_local IDllLinkSession* t_servedSession = nullptr;
thread_local int t_quietReports = 0;
// How deep this thread holds the library lock through EnterDllLock.
thread_local int t_lockDepth = 0;
// This thread's last loader call was refused: its session did not open.
thread_local bool t_refusedUnopened = false;
// The link's account of this thread's last loader call.
thread_local CDllDC46::LinkCause t_linkCause;
// The cause of the failure that ended a monitoring (under its lock).
std::mutex g_sessionCauseLock;
CDllDC46::LinkCause g_sessionCause;

std::atomic<LoaderProgressFunction> g_loaderProgress{nullptr};
std::atomic<LoaderProgressFunction> g_firmwareProgress{nullptr};

template <std::size_t N>
void Zero(std::uint8_t (&bytes)[N])
{
    std::memset(bytes, 0, N);
}

}  // namespace

// The area starts as zeroed pages: every buffer is empty and the maps are
// new, so nothing is cleared here (clearing would bring in every page of
// buffers that only a transfer uses).
CDllDC46::CDllDC46() : m_area(k52::platform::MakeZeroedRecord<LoaderExchangeArea>())
{
    m_area->carteFille.firstMap = &m_servers;
    m_area->carteFille.secondMap = &m_clients;
    m_area->constantOne = 1;
}

CDllDC46::~CDllDC46()
{
    Unload();
}

int CDllDC46::Load(const QString& path)
{
    if (!LoadDll(path))
        return 0;
    m_entry = ResolveEntryAs<K5dc46ChargeurEntry>("K5DC46_CHARGEUR", kUnknownEntryText);
    if (!m_entry)
        return 0;
    Zero(m_area->targetData);
    return 1;
}

void CDllDC46::Unload()
{
    m_entry = nullptr;
    FreeMap1();
    FreeMap2();
    CDllBase::Unload();
}

void CDllDC46::FreeMap1()
{
    m_area->carteFille.firstMap->clear();
}

void CDllDC46::FreeMap2()
{
    m_area->carteFille.secondMap->clear();
}

void CDllDC46::ClearBuffers()
{
    LoaderExchangeArea& a = *m_area;
    Zero(a.programImage);
    Zero(a.zone28672);
    Zero(a.zone370);
    Zero(a.zone16384);
    Zero(a.labelTable);
    Zero(a.carteFille.paramCF);
    Zero(a.carteFille.contacts);
    Zero(a.carteFille.messages);
    FreeMap1();
    FreeMap2();
    Zero(a.zoneInit);
    Zero(a.zoneProg);
    Zero(a.zoneParam);
    Zero(a.zoneMetier);
    Zero(a.zoneHeure);
    Zero(a.zoneLangues);
    Zero(a.zoneMetierSlot);
    Zero(a.zoneTabConf);
    Zero(a.zoneContact);
    Zero(a.zoneMessage);
    Zero(a.zoneParamCF);
    Zero(a.zoneLabels);
}

std::vector<std::uint8_t> CDllDC46::SaveMetierZones() const
{
    std::lock_guard guard(DllLock());
    const LoaderExchangeArea& a = *m_area;
    std::vector<std::uint8_t> zones(std::begin(a.zoneMetier), std::end(a.zoneMetier));
    zones.insert(zones.end(), std::begin(a.zoneMetierSlot), std::end(a.zoneMetierSlot));
    return zones;
}

void CDllDC46::RestoreMetierZones(const std::vector<std::uint8_t>& zones)
{
    std::lock_guard guard(DllLock());
    LoaderExchangeArea& a = *m_area;
    if (zones.size() != sizeof a.zoneMetier + sizeof a.zoneMetierSlot)
        return;
    std::memcpy(a.zoneMetier, zones.data(), sizeof a.zoneMetier);
    std::memcpy(a.zoneMetierSlot, zones.data() + sizeof a.zoneMetier, sizeof a.zoneMetierSlot);
}

IDllLinkSession* CDllDC46::Session() const
{
    return t_servedBridge == this ? t_servedSession : m_session.load();
}

CDllDC46::ServedSession::ServedSession(const CDllDC46& bridge, IDllLinkSession* session)
    : m_previousBridge(t_servedBridge), m_previousSession(t_servedSession)
{
    t_servedBridge = &bridge;
    t_servedSession = session;
}

CDllDC46::ServedSession::~ServedSession()
{
    t_servedBridge = m_previousBridge;
    t_servedSession = m_previousSession;
}

CDllDC46::QuietReports::QuietReports()
{
    ++t_quietReports;
}

CDllDC46::QuietReports::~QuietReports()
{
    --t_quietReports;
}

bool CDllDC46::ReportsQuiet()
{
    return t_quietReports > 0;
}

CommLinkContext* CDllDC46::GetParamComm()
{
    IDllLinkSession* session = Session();
    return session ? session->GetParamComm() : nullptr;
}

int CDllDC46::EnsureSession(std::uint32_t destination, std::uint32_t order)
{
    if (!IsControllerDestination(destination))
        return 1;
    IDllLinkSession* session = Session();
    if (!session)
        return 0;
    return session->Open(order != kKeepAliveOrder);
}

bool CDllDC46::TakeRefusedUnopened()
{
    return std::exchange(t_refusedUnopened, false);
}

const CDllDC46::LinkCause& CDllDC46::LastLinkCause()
{
    return t_linkCause;
}

void CDllDC46::KeepThisThreadsCauseForTheSession()
{
    if (t_linkCause.code == kCommCauseNone)
        return;
    std::lock_guard guard(g_sessionCauseLock);
    g_sessionCause = t_linkCause;
}

void CDllDC46::ForgetTheSessionsCause()
{
    std::lock_guard guard(g_sessionCauseLock);
    g_sessionCause = {};
}

CDllDC46::LinkCause CDllDC46::SessionsCause(bool take)
{
    std::lock_guard guard(g_sessionCauseLock);
    return take ? std::exchange(g_sessionCause, {}) : g_sessionCause;
}

void CDllDC46::AfterCall(std::uint32_t destination, std::int32_t result)
{
    if (!IsControllerDestination(destination) || result != kLoaderNoAnswer)
        return;
    if (IDllLinkSession* session = Session())
        session->Close();
}

void CDllDC46::BindSession(IDllLinkSession* session)
{
    std::lock_guard guard(m_sessionRefLock);
    m_sessionRef.reset();
    m_session.store(session);
}

void CDllDC46::BindSession(const std::shared_ptr<IDllLinkSession>& session)
{
    std::lock_guard guard(m_sessionRefLock);
    m_sessionRef = session;
    m_session.store(session.get());
}

std::weak_ptr<IDllLinkSession> CDllDC46::GetBoundSessionRef() const
{
    std::lock_guard guard(m_sessionRefLock);
    const std::shared_ptr<IDllLinkSession> held = m_sessionRef.lock();
    return held && held.get() == m_session.load() ? m_sessionRef : std::weak_ptr<IDllLinkSession>();
}

void CDllDC46::UnbindSession(IDllLinkSession* session)
{
    // Waits for a loader call in progress, which may be using the session.
    std::lock_guard guard(DllLock());
    std::lock_guard refGuard(m_sessionRefLock);
    IDllLinkSession* expected = session;
    if (m_session.compare_exchange_strong(expected, nullptr))
        m_sessionRef.reset();
}

void CDllDC46::SetProgressCallbacks(LoaderProgressFunction loader, LoaderProgressFunction firmware)
{
    g_loaderProgress.store(loader);
    g_firmwareProgress.store(firmware);
}

void CDllDC46::EnterDllLock()
{
    DllLock().lock();
    ++t_lockDepth;
}

void CDllDC46::LeaveDllLock()
{
    --t_lockDepth;
    DllLock().unlock();
}

std::int32_t CDllDC46::CallChargeur(std::uint32_t order, std::uint32_t destination, const std::uint8_t* request,
                                    std::uint32_t requestLength, std::uint8_t* response,
                                    std::uint32_t* responseLength, int progressKind)
{
    // 1. The call's trace unit: keep-alive exchanges only when they are recorded.
    const bool traced = DllTraceRecordsOrder(order);
    const int code = static_cast<int>(order);
    CDllTraceScope unit(nullptr, dlltrace::kLoaderCallUnit, traced, true);
    if (unit) {
        // Bytes that hold a password: a mask in their section, in place of
        // the bytes.
        if (order == kPasswordCheckOrder)
            unit->WriteMasked(dlltrace::kLoaderCallUnit, code, "Data");
        else
            unit->WriteBytes(dlltrace::kLoaderCallUnit, code, request, requestLength, "Data");
        if (responseLength)
            unit->WriteUInt(dlltrace::kInputs, code, *responseLength, "TailleOut");
        unit->WriteByte(dlltrace::kInputs, code, static_cast<std::uint8_t>(progressKind), "ProgBar");
    }

    // 2. The progress callback of the kind.
    const LoaderProgressFunction progress = progressKind == kLoaderProgress     ? g_loaderProgress.load()
                                            : progressKind == kFirmwareProgress ? g_firmwareProgress.load()
                                                                                : nullptr;

    // 3. The entry.
    if (!CheckEntry(reinterpret_cast<const void*>(m_entry), kUnknownEntryText)) {
        m_entry = nullptr;
        return kLoaderNoEntry;
    }

    // 4. The communication library, for a controller over the bound session's link.
    const bool controller = IsControllerDestination(destination);
    void* commLibrary = nullptr;
    K52CommCauseEntry causeEntry = nullptr;
    if (controller && m_modules) {
        if (IDllLinkSession* session = Session()) {
            commLibrary = m_modules->GetCommLibrary(session->GetLinkKind());
            causeEntry = reinterpret_cast<K52CommCauseEntry>(m_modules->GetCommCauseEntry(session->GetLinkKind()));
        }
    }
    t_linkCause = {};

    // 5 to 8. The session, then the entry under the lock.
    const std::uint32_t capacity = responseLength ? *responseLength : 0;
    std::int32_t result = kLoaderNoAnswer;
    LinkCause cause;
    const bool opened = EnsureSession(destination, order) != 0;
    t_refusedUnopened = !opened;
    if (opened) {
        // The session this thread serves goes with the call to whichever
        // thread runs it; the bound one is read there, under the lock.
        IDllLinkSession* served = t_servedBridge == this ? t_servedSession : nullptr;
        const auto exchange = [&] {
            std::optional<ServedSession> serving;
            if (served)
                serving.emplace(*this, served);
            EnterDllLock();
            IDllLinkSession* session = controller ? Session() : nullptr;
            if (session && session->GetState() == IDllLinkSession::kOpen)
                session->SetState(IDllLinkSession::kExchanging);
            result = m_entry(request, requestLength, response, responseLength, progress,
                             m_modules ? m_modules->GetModelLibrary() : nullptr,
                             m_modules ? m_modules->GetSimulatorLibrary() : nullptr, commLibrary);
            if (result != kLoaderOk && causeEntry) {
                char detail[1024] = {};
                cause.code = causeEntry(detail, sizeof detail);
                cause.detail = detail;
            }
            if (session && session->GetState() == IDllLinkSession::kExchanging)
                session->SetState(IDllLinkSession::kOpen);
            LeaveDllLock();
        };
        // Only a controller keeps a caller waiting on the link. A caller that
        // holds the lock keeps its call: another thread would wait for that
        // lock for ever.
        IDllCallHost* host = controller ? GetDllCallHost() : nullptr;
        if (host && t_lockDepth == 0)
            host->RunCall(exchange);
        else
            exchange();
        AfterCall(destination, result);
        // After the close that a 10 makes, which is a call of its own.
        t_linkCause = std::move(cause);
        // Nothing past the buffer is ever read, whatever length the loader wrote.
        if (responseLength && *responseLength > capacity)
            *responseLength = capacity;
    }

    // 9. The answer in the trace.
    if (unit && responseLength) {
        if (order == kPasswordPresenceOrder)
            unit->WriteMasked(dlltrace::kOutputs, result, "Data");
        else
            unit->WriteBytes(dlltrace::kOutputs, result, response, *responseLength, "Data");
    }
    return result;
}
