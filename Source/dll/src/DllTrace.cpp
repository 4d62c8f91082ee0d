/*
 * Holds the process-wide trace session and, for the life of a scope, a trace unit either given or
 * opened there; keep-alive orders count as recorded only when the session logs them.
 */
#include "dll/DllTrace.h"

#include <atomic>

namespace {
std::atomic<IDllTraceSession*> g_session{nullptr};
}

void SetDllTraceSession(IDllTraceSession* session)
{
    g_session.store(session);
}

IDllTraceSession* GetDllTraceSession()
{
    return g_session.load();
}

bool DllTraceRecordsOrder(std::uint32_t order)
{
    if (order != kKeepAliveOrder)
        return true;
    const IDllTraceSession* session = g_session.load();
    return session && session->IsKeepAliveLogged();
}

CDllTraceScope::CDllTraceScope(IDllTraceUnit* given, int channel, bool open, bool compareOff)
    : m_session(GetDllTraceSession()), m_unit(given)
{
    if (!m_unit && open && m_session) {
        m_unit = m_session->OpenUnit(channel);
        // A unit handed in is left open at the end; only one opened here is closed.
        m_owned = m_unit != nullptr;
    }
    if (m_unit && compareOff) {
        m_compare = m_unit->SetCompareMode(0);
        m_restoreCompare = true;
    }
}

CDllTraceScope::~CDllTraceScope()
{
    if (!m_unit)
        return;
    if (m_restoreCompare)
        m_unit->SetCompareMode(m_compare);
    if (m_owned)
        m_session->CloseUnit(m_unit);
}
