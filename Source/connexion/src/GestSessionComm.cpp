/*
 * Keeps the communication sessions by key and makes them on demand, with one key current at a
 * time: asking for another closes the previous key's session. A UI timer closes sessions left
 * idle, and a second map ties keep-alive timer ids to their sessions. A cancel marks the manager
 * and its sessions, then aborts the links; EndCancel closes those sessions before it lifts the
 * marks. The manager is created at first use and lives until DeleteGestSessionComm.
 */
#include "connexion/SessionComm.h"

#include <vector>

#include "connexion/ConnexionServices.h"
#include "dll/DllCallHost.h"
#include "platform/UiTimers.h"

namespace {
std::unique_ptr<CGestSessionComm> g_manager;
std::unique_ptr<CMapTimerSession> g_timers;
}  // namespace

// The map does not keep sessions alive: an unknown id and a session already destroyed both give
// null.
std::shared_ptr<CSessionComm> CMapTimerSession::Find(std::uint32_t id) const
{
    const auto found = m_sessions.find(id);
    return found == m_sessions.end() ? nullptr : found->second.lock();
}

void CMapTimerSession::Remove(std::uint32_t id)
{
    m_sessions.erase(id);
}

void CMapTimerSession::Set(std::uint32_t id, const std::shared_ptr<CSessionComm>& session)
{
    if (const std::shared_ptr<CSessionComm> other = Find(id); other && other != session) {
        // The id is this session's timer now: the other one must not kill it.
        other->ForgetKeepAliveTimer();
        other->Close();
    }
    m_sessions[id] = session;
}

CMapTimerSession& GetMapTimerSession()
{
    if (!g_timers)
        g_timers = std::make_unique<CMapTimerSession>();
    return *g_timers;
}

void KeepAliveTimerProc(std::uint32_t id)
{
    // The shared pointer keeps the session alive until SendKeepAlive returns.
    if (const std::shared_ptr<CSessionComm> session = GetMapTimerSession().Find(id)) {
        session->SendKeepAlive();
        return;
    }
    // The session is gone, so its timer would keep firing for nothing: the entry and the timer are
    // both dropped.
    GetMapTimerSession().Remove(id);
    if (k52::platform::IUiTimerService* service = k52::platform::GetUiTimerService())
        service->KillTimer(id);
}

CGestSessionComm::CGestSessionComm()
{
    if (k52::platform::IUiTimerService* service = k52::platform::GetUiTimerService())
        m_idleTimer = service->SetTimer(0, kIdleCheckMs, IdleSessionTimerProc);
}

CGestSessionComm::~CGestSessionComm()
{
    // The idle timer stops first, so no idle check is started by it while the sessions are closed.
    if (k52::platform::IUiTimerService* service = k52::platform::GetUiTimerService(); service && m_idleTimer)
        service->KillTimer(m_idleTimer);
    for (auto& [key, session] : m_sessions)
        session->Close();
    m_sessions.clear();
    g_timers.reset();
    DeleteMapPortEthernet();
}

// Returns the key's session, creating it if needed. With keys A, B, A in turn, A's first session
// is closed at the second call and the third makes a new one.
std::shared_ptr<CSessionComm> CGestSessionComm::GetSessionRef(const void* key)
{
    if (key != m_lastKey)
        CloseDocSession(m_lastKey);
    m_lastKey = key;
    std::shared_ptr<CSessionComm>& session = m_sessions[key];
    if (!session) {
        session = std::make_shared<CSessionComm>(kIdleTimeoutSeconds);
        // A session created during a cancel starts cancelled too, else it could begin exchanges
        // that the others refuse.
        session->m_cancelled.store(m_cancelled.load());
    }
    return session;
}

// The plain pointer gives no ownership: a later request with another key drops the manager's hold
// on the session.
CSessionComm* CGestSessionComm::GetSession(const void* key)
{
    return GetSessionRef(key).get();
}

// Unlike GetSession, this neither creates a session nor changes the current key.
CSessionComm* CGestSessionComm::FindSession(const void* key) const
{
    const auto found = m_sessions.find(key);
    return found == m_sessions.end() ? nullptr : found->second.get();
}

IConnexionLoader* CGestSessionComm::GetDllChargeur(const void* key)
{
    const std::shared_ptr<CSessionComm> session = GetSessionRef(key);
    return session ? session->GetDllChargeur() : nullptr;
}

void CGestSessionComm::CloseDocSession(const void* key)
{
    const auto found = m_sessions.find(key);
    if (found == m_sessions.end())
        return;
    // A keep-alive worker may still hold it: it goes when that one lets go.
    const std::shared_ptr<CSessionComm> session = std::move(found->second);
    // Erased before the close, so a lookup made during Close no longer finds this session.
    m_sessions.erase(found);
    session->Close();
}

void CGestSessionComm::CheckIdleSessions()
{
    // Collected first and closed afterwards, so that a change to m_sessions during a close can't
    // break the loop over it.
    std::vector<std::shared_ptr<CSessionComm>> idle;
    for (const auto& [key, session] : m_sessions)
        if (session->GetState() == IDllLinkSession::kOpen && session->GetIdleSeconds() > session->GetIdleTimeout())
            idle.push_back(session);
    for (const auto& session : idle)
        session->Close();
}

void CGestSessionComm::CancelExchanges()
{
    // The marks are set before the links are aborted, so an exchange that the abort cuts already
    // finds the cancel recorded.
    m_cancelled.store(true);
    SetDllExchangesCancelled(true);
    for (const auto& [key, session] : m_sessions)
        session->m_cancelled.store(true);
    AbortDllLinks(true);
}

void CGestSessionComm::EndCancel()
{
    // Only the first call after a cancel goes on; a repeated one finds the mark cleared and
    // changes nothing.
    if (!m_cancelled.exchange(false))
        return;
    // Closed while the links still refuse: the end of the connection sends
    // nothing and waits on nothing, and the next command opens a new one.
    std::vector<std::shared_ptr<CSessionComm>> cancelled;
    for (const auto& [key, session] : m_sessions)
        cancelled.push_back(session);
    for (const auto& session : cancelled)
        session->Close();
    for (const auto& session : cancelled)
        session->m_cancelled.store(false);
    AbortDllLinks(false);
    SetDllExchangesCancelled(false);
}

CGestSessionComm* GetGestSessionComm()
{
    if (!g_manager)
        g_manager = std::make_unique<CGestSessionComm>();
    return g_manager.get();
}

CSessionComm* FindSessionComm(const void* key)
{
    return g_manager ? g_manager->FindSession(key) : nullptr;
}

void DeleteGestSessionComm()
{
    // reset() empties the pointer before it destroys the manager, so FindSessionComm returns null
    // and the idle check does nothing during the destruction.
    g_manager.reset();
}

void IdleSessionTimerProc(std::uint32_t)
{
    if (g_manager)
        g_manager->CheckIdleSessions();
}
