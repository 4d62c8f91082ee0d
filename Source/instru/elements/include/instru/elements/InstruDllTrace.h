// The trace interfaces of the library bridges (IDllTraceSession, IDllTraceUnit)
// and of the blocks (IFctTrace, IFctTraceUnit) over the trace session: each
// unit they open is a CInstruAcqUnit, and each record they hand over is
// written as its element.
#pragma once

#include "dll/DllTrace.h"
#include "fct/FctServices.h"
#include "instru/InstruHost.h"

#include <functional>

class CInstruSession;

class CInstruDllTrace : public IDllTraceSession {
public:
    explicit CInstruDllTrace(CInstruSession& session) : m_session(session) {}
    IDllTraceUnit* OpenUnit(int channel) override;
    void CloseUnit(IDllTraceUnit* unit) override;
    bool IsKeepAliveLogged() const override;

private:
    CInstruSession& m_session;
};

class CInstruFctTrace : public IFctTrace {
public:
    explicit CInstruFctTrace(CInstruSession& session) : m_session(session) {}
    IFctTraceUnit* OpenUnit(int kind) override;
    void CloseUnit(IFctTraceUnit* unit) override;

private:
    CInstruSession& m_session;
};

// What the session asks of the program: the versions of the bridges the
// library holder has loaded, and the user folder.
class CInstruDllHost : public CInstruHost {
public:
    explicit CInstruDllHost(std::function<QString()> userFolder) : m_userFolder(std::move(userFolder)) {}
    QString GetVersionText(int family) const override;
    QString GetUserFolder() const override { return m_userFolder ? m_userFolder() : QString(); }

private:
    std::function<QString()> m_userFolder;
};
