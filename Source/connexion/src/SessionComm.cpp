#include "connexion/SessionComm.h"

#include <deque>

#include "connexion/ConnexionLoader.h"
#include "connexion/ConnexionServices.h"
#include "connexion/IPv4.h"
#include "connexion/IdentiteCible.h"
#include "dev/DevVexa.h"
#include "dll/DllCallHost.h"
#include "dll/DllTrace.h"
#include "platform/UiTimers.h"

namespace {

constexpr int kUserCommandCloseSession = 26;
constexpr std::uint8_t kDefaultCondition = 4;

// The keep-alive worker writes its code after it let its session go: the
// places live as long as the process.
std::int32_t* NewKeepAliveResult()
{
    static std::mutex lock;
    static std::deque<std::int32_t> places;
    std::lock_guard guard(lock);
    return &places.emplace_back(0);
}

// The session this thread is about to send a keep-alive on. The loader
// bridge opens the session on the calling thread before each call, with a
// touch for every order but the keep-alive, and the keep-alive's call then
// starts (state 3) on that same thread; a real exchange that runs on another
// thread starts there with nothing noted, so it counts as use.
thread_local const CSessionComm* t_keepAliveOf = nullptr;

}  // namespace

CSessionComm::CSessionComm(int idleTimeoutSeconds)
    : m_idleTimeout(idleTimeoutSeconds), m_keepAliveResult(NewKeepAliveResult())
{
    UpdateDisplayName();
}

CSessionComm::~CSessionComm()
{
    // The last reference may go on a loader worker: the timer is killed on
    // the user-interface thread, and only while no other session took its id.
    const std::uint32_t id = m_keepAliveTimer.load();
    if (id == 0)
        return;
    RunOnConnexionUiThread([id] {
        CMapTimerSession& timers = GetMapTimerSession();
        if (timers.Find(id))
            return;
        timers.Remove(id);
        if (k52::platform::IUiTimerService* service = k52::platform::GetUiTimerService())
            service->KillTimer(id);
    });
}

IConnexionLoader* CSessionComm::GetDllChargeur()
{
    const ConnexionServices& services = GetConnexionServices();
    IConnexionLoader* loader = services.bindLoader ? services.bindLoader(shared_from_this()) : nullptr;
    m_loader.store(loader);
    return loader;
}

IConnexionLoader* CSessionComm::OwnLoader()
{
    // Off the user-interface thread the session is the one the worker
    // serves: its calls already go to it.
    if (!IsConnexionUiThread())
        return m_loader.load();
    return GetDllChargeur();
}

int CSessionComm::Open(bool touch, CDevVexa** device)
{
    if (IsCancelled() && GetState() == kClosed)
        return 0;
    t_keepAliveOf = touch ? nullptr : this;
    if (GetState() != kClosed) {
        if (touch)
            Touch();
        if (device)
            if (IConnexionLoader* loader = OwnLoader())
                *device = ReadDevCible(*loader, nullptr);
        return 1;
    }
    SetState(kOpening);
    IConnexionLoader* loader = GetDllChargeur();
    int identify = 1;
    QString reference;
    if (!loader || OpenConnexionChargeur(*loader, identify, 1, reference, 0) == 0) {
        Close();
        return 0;
    }
    SetState(kOpen);
    StampTime();
    StartKeepAlive();
    // Every new connection sets the bridge's settings for its controller.
    const std::uint32_t cancels = DllExchangeCancels();
    CDevVexa* found = identify ? ReadDevCible(*loader, nullptr)
                                : dynamic_cast<CDevVexa*>(CreateDevFromRef(*loader, reference, 0));
    // A connection whose identification the person gave up is no
    // connection: nothing may take it for a controller that answered.
    if (DllExchangeCutByCancel(cancels)) {
        Close();
        return 0;
    }
    if (device)
        *device = found;
    return 1;
}

int CSessionComm::Close()
{
    {
        CDllTraceScope unit(nullptr, dlltrace::kUserCommandUnit);
        if (unit)
            unit->TraceStep(dlltrace::kUserCommandUnit, kUserCommandCloseSession);
    }
    // A keep-alive worker and the user-interface thread may both close.
    if (m_closing.exchange(true))
        return 1;
    if (GetState() != kClosed) {
        StopKeepAlive();
        if (IConnexionLoader* loader = OwnLoader())
            FinConnexionChargeur(*loader, 0);
        SetState(kClosed);
    }
    m_closing.store(false);
    return 1;
}

int CSessionComm::SendKeepAlive()
{
    if (IConnexionLoader* loader = GetDllChargeur())
        loader->StartKeepAliveAsync(kOwnController, m_keepAliveResult);
    return 1;
}

void CSessionComm::SetState(int state)
{
    if (state == kExchanging)
        m_exchangeIsUse.store(t_keepAliveOf != this);
    m_state.store(state);
}

void CSessionComm::StampTime()
{
    const std::int64_t now = ConnexionNow();
    m_openingTime.store(now);
    m_lastExchange.store(now);
}

void CSessionComm::Touch()
{
    m_lastExchange.store(ConnexionNow());
    if (IsConnexionUiThread()) {
        RestartKeepAlive();
        return;
    }
    RunOnConnexionUiThread([weak = weak_from_this()] {
        if (const auto session = weak.lock())
            session->RestartKeepAlive();
    });
}

std::int64_t CSessionComm::GetIdleSeconds()
{
    switch (GetState()) {
    case kClosed: return 0;
    case kExchanging:
        if (m_exchangeIsUse.load())
            Touch();
        return 0;
    default: return ConnexionNow() - m_lastExchange.load();
    }
}

void CSessionComm::StartKeepAlive()
{
    if (!IsConnexionUiThread()) {
        RunOnConnexionUiThread([weak = weak_from_this()] {
            if (const auto session = weak.lock())
                session->StartKeepAlive();
        });
        return;
    }
    k52::platform::IUiTimerService* service = k52::platform::GetUiTimerService();
    if (m_keepAliveTimer.load() != 0 || !service || GetState() == kClosed)
        return;
    const std::uint32_t id = service->SetTimer(0, kKeepAliveMs, KeepAliveTimerProc);
    if (id == 0)
        return;
    m_keepAliveTimer.store(id);
    GetMapTimerSession().Set(id, shared_from_this());
}

void CSessionComm::RestartKeepAlive()
{
    k52::platform::IUiTimerService* service = k52::platform::GetUiTimerService();
    const std::uint32_t id = m_keepAliveTimer.load();
    if (id == 0 || !service || GetState() == kClosed)
        return;
    const std::uint32_t now = service->SetTimer(id, kKeepAliveMs, KeepAliveTimerProc);
    if (now == id)
        return;
    GetMapTimerSession().Remove(id);
    m_keepAliveTimer.store(now);
    if (now != 0)
        GetMapTimerSession().Set(now, shared_from_this());
}

void CSessionComm::StopKeepAlive()
{
    const std::uint32_t id = m_keepAliveTimer.exchange(0);
    if (id == 0)
        return;
    RunOnConnexionUiThread([id] {
        GetMapTimerSession().Remove(id);
        if (k52::platform::IUiTimerService* service = k52::platform::GetUiTimerService())
            service->KillTimer(id);
    });
}

void CSessionComm::UpdateDisplayName()
{
    if (m_params.GetLinkKind() == kCommLinkTcp)
        m_displayName = QStringLiteral("%1 - IP: %2").arg(m_params.GetLabel(), FormatIPv4(m_params.GetIP(), 1));
    else
        m_displayName = m_params.GetPortDisplay();
}

void CSessionComm::SetPortCom(const QString& text)
{
    if (m_params.GetLinkKind() == kCommLinkSerial
        && (text == m_params.GetPortCom() || text == m_params.GetPortDisplay()))
        return;
    Close();
    m_params.SetPortCom(text);
    UpdateDisplayName();
}

void CSessionComm::SetLinkKind(std::uint32_t kind)
{
    if (kind == m_params.GetLinkKind())
        return;
    Close();
    m_params.SetLinkKind(kind);
    UpdateDisplayName();
}

void CSessionComm::SetEthernet(std::uint32_t address, const QString& label)
{
    if (m_params.GetLinkKind() == kCommLinkTcp && address == m_params.GetIP()) {
        // Another controller at the same address (a router forwarding each
        // its own ports) is told by its peer name; its label shows at once.
        if (label != m_params.GetLabel()) {
            m_params.SetLabel(label);
            UpdateDisplayName();
        }
        return;
    }
    Close();
    m_params.SetIP(address);
    m_params.SetLabel(label);
    UpdateDisplayName();
}

void CSessionComm::SetPeerName(const QString& text)
{
    if (m_params.GetLinkKind() == kCommLinkTcp && m_params.HasPeerName() && m_params.GetPeerName() == text.left(int(kCommPeerNameMax)))
        return;
    Close();
    m_params.SetPeerName(text);
    UpdateDisplayName();
}

int OpenConnexionChargeur(IConnexionLoader& loader, int& identify, int reportAll, QString& reference,
                          std::uint8_t condition)
{
    identify = 0;
    if (condition == 0)
        condition = kDefaultCondition;
    std::int32_t result = 0;
    const int begun = loader.BeginConnection(condition, &result);
    if (begun != 1)
        return begun;
    std::int32_t status = 0;
    if (!loader.TestDestination(CSessionComm::kOwnController, &status, true) && loader.GetErrorDisplay()) {
        const bool reportedOnlyWhenAsked = status == 20 || status == 88 || status == 89;
        if (!reportedOnlyWhenAsked || reportAll)
            loader.ReportError(status);
    }
    if (status == 10)
        return 0;
    if (!reference.trimmed().isEmpty()) {
        identify = 1;
        return 1;
    }
    if (status == 0)
        identify = 1;
    QString range;
    const int read = loader.ReadGammeProduit(CSessionComm::kOwnController, &result, &range);
    reference = range;
    return read;
}

int FinConnexionChargeur(IConnexionLoader& loader, std::uint8_t condition)
{
    std::int32_t result = 0;
    return loader.EndConnection(condition == 0 ? kDefaultCondition : condition, &result);
}
