/*
 * Builds the session and its trace adapters and registers them for the program; the destructor
 * unregisters them in reverse order, before the members they point to are destroyed.
 */
#include "instru/elements/InstruTraceInstall.h"

#include "instru/InstruSession.h"

CInstruTraceInstall::CInstruTraceInstall(std::function<QString()> userFolder)
    : m_host(std::move(userFolder)),
      m_session(std::make_unique<CInstruSession>(CInstruClock::System(), &m_host)),
      m_dllTrace(*m_session),
      m_fctTrace(*m_session)
{
    CInstruSession::Install(m_session.get());
    SetDllTraceSession(&m_dllTrace);
    SetFctTrace(&m_fctTrace);
}

CInstruTraceInstall::~CInstruTraceInstall()
{
    SetFctTrace(nullptr);
    SetDllTraceSession(nullptr);
    CInstruSession::Install(nullptr);
}
