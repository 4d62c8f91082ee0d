// The command trace of the running program: the one trace session, installed
// for the process with its host and the bridges' and blocks' trace
// interfaces; everything is cleared in reverse order when it goes.
#pragma once

#include "instru/elements/InstruDllTrace.h"

#include <memory>

class CInstruTraceInstall {
public:
    explicit CInstruTraceInstall(std::function<QString()> userFolder);
    ~CInstruTraceInstall();
    CInstruTraceInstall(const CInstruTraceInstall&) = delete;
    CInstruTraceInstall& operator=(const CInstruTraceInstall&) = delete;

    CInstruSession& Session() { return *m_session; }

private:
    CInstruDllHost m_host;
    std::unique_ptr<CInstruSession> m_session;
    CInstruDllTrace m_dllTrace;
    CInstruFctTrace m_fctTrace;
};
