#include "dll/DllDC46.h"

#include <cstring>
#include <mutex>

#include "instru/InstruAcqUnit.h"
#include "instru/InstruKeywords.h"
#include "instru/InstruSession.h"

namespace {

constexpr std::uint32_t kTextLoaderEntry = 37038;  // "Erreur fonction chargeur/déchargeur inconnue"
constexpr std::uint32_t kKeepAliveOrder = 71;
// Password orders: the answer of 3 and the request of 4 carry secrets.
constexpr std::uint32_t kPasswordPresenceOrder = 3;
constexpr std::uint32_t kPasswordCheckOrder = 4;

std::recursive_mutex& DllLock()
{
    static std::recursive_mutex lock;
    return lock;
}

LoaderProgressFunction g_loaderProgress = nullptr;
LoaderProgressFunction g_firmwareProgress = nullptr;

// Bytes that hold a password: their length and a mask.
void WriteMasked(CInstruAcqUnit& unit, int kind, int code, std::uint32_t length)
{
    unit.WriteUInt(kind, code, length, "Data");
    unit.WriteMasked(kTraceInside, code, "Data");
}

template <std::size_t N>
void Zero(std::uint8_t (&bytes)[N])
{
    std::memset(bytes, 0, N);
}

} // namespace

CDllDC46::CDllDC46() : m_area(std::make_unique<LoaderExchangeArea>())
{
    std::memset(m_area.get(), 0, offsetof(LoaderExchangeArea, programImage));
    ClearBuffers();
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
    m_entry = reinterpret_cast<K5dc46ChargeurEntry>(ResolveEntry("K5DC46_CHARGEUR"));
    if (!CheckEntry(reinterpret_cast<const void*>(m_entry), kTextLoaderEntry)) {
        m_entry = nullptr;
        return 0;
    }
    Zero(m_area->targetData);
    return 1;
}

void CDllDC46::Unload()
{
    CDllBase::Unload();
    m_entry = nullptr;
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

CommLinkContext* CDllDC46::GetParamComm()
{
    return m_session ? m_session->GetParamComm() : nullptr;
}

int CDllDC46::EnsureSession(std::uint32_t destination, std::uint32_t order)
{
    if (!IsControllerDestination(destination))
        return 1;
    if (!m_session)
        return 0;
    return m_session->Open(order != kKeepAliveOrder);
}

void CDllDC46::AfterCall(std::uint32_t destination, std::int32_t result)
{
    if (IsControllerDestination(destination) && result == kLoaderNoAnswer && m_session)
        m_session->Close();
}

void CDllDC46::BindSession(ILoaderSession* session)
{
    std::lock_guard guard(DllLock());
    m_session = session;
}

void CDllDC46::UnbindSession(ILoaderSession* session)
{
    std::lock_guard guard(DllLock());
    if (m_session == session)
        m_session = nullptr;
}

void CDllDC46::SetProgressCallbacks(LoaderProgressFunction loader, LoaderProgressFunction firmware)
{
    g_loaderProgress = loader;
    g_firmwareProgress = firmware;
}

void CDllDC46::EnterDllLock()
{
    DllLock().lock();
}

void CDllDC46::LeaveDllLock()
{
    DllLock().unlock();
}

std::int32_t CDllDC46::CallChargeur(std::uint32_t order, std::uint32_t destination, const std::uint8_t* request,
                                    std::uint32_t requestLength, std::uint8_t* response,
                                    std::uint32_t* responseLength, int progressKind)
{
    // 1. The call's trace unit: keep-alive exchanges only when they are recorded.
    CInstruSession* trace = CInstruSession::Get();
    CInstruAcqUnit* unit = nullptr;
    if (trace && (order != kKeepAliveOrder || trace->IsKeepAliveLogged()))
        unit = trace->OpenUnit(kTraceLoaderCall);
    int compare = 0;
    if (unit) {
        compare = unit->SetCompareMode(0);
        if (order == kPasswordCheckOrder)
            WriteMasked(*unit, kTraceLoaderCall, static_cast<int>(order), requestLength);
        else
            unit->WriteBytes(kTraceLoaderCall, static_cast<int>(order), request, requestLength, "Data");
        if (responseLength)
            unit->WriteUInt(kTraceDataIn, static_cast<int>(order), *responseLength, "TailleOut");
        unit->WriteByte(kTraceDataIn, static_cast<int>(order), static_cast<std::uint8_t>(progressKind), "ProgBar");
    }
    auto closeUnit = [&] {
        if (!unit)
            return;
        unit->SetCompareMode(compare);
        trace->CloseUnit(unit);
    };

    // 2. The progress callback of the kind.
    LoaderProgressFunction progress = progressKind == kLoaderProgress     ? g_loaderProgress
                                      : progressKind == kFirmwareProgress ? g_firmwareProgress
                                                                          : nullptr;

    // 3. The entry.
    if (!CheckEntry(reinterpret_cast<const void*>(m_entry), kTextLoaderEntry)) {
        m_entry = nullptr;
        closeUnit();
        return kLoaderNoEntry;
    }

    // 4. The communication library, for a controller over the bound session's link.
    const bool controller = IsControllerDestination(destination);
    void* commLibrary = nullptr;
    if (controller && m_session && m_modules) {
        const CommLinkContext* link = m_session->GetParamComm();
        commLibrary = m_modules->GetCommLibrary(link ? link->LinkKind : kCommLinkSerial);
    }

    // 5 to 8. The session, then the entry under the lock.
    std::int32_t result = kLoaderNoAnswer;
    if (EnsureSession(destination, order)) {
        EnterDllLock();
        if (controller && m_session && m_session->GetState() == ILoaderSession::kOpen)
            m_session->SetState(ILoaderSession::kExchanging);
        result = m_entry(request, requestLength, response, responseLength, progress,
                         m_modules ? m_modules->GetModelLibrary() : nullptr,
                         m_modules ? m_modules->GetSimulatorLibrary() : nullptr, commLibrary);
        if (controller && m_session && m_session->GetState() == ILoaderSession::kExchanging)
            m_session->SetState(ILoaderSession::kOpen);
        LeaveDllLock();
        AfterCall(destination, result);
    }

    // 9. The answer in the trace.
    if (unit && responseLength) {
        if (order == kPasswordPresenceOrder)
            WriteMasked(*unit, kTraceDataOut, result, *responseLength);
        else
            unit->WriteBytes(kTraceDataOut, result, response, *responseLength, "Data");
    }
    closeUnit();
    return result;
}
