// The session files' serial port: that of the connection kept for no
// document, stored at exit and given back at the next start.
#pragma once

#include "app/SessionFiles.h"
#include "connexion/SessionComm.h"

class CSerialPortAdapter : public ISerialPortSetting {
public:
    QString GetPortCom() override
    {
        CSessionComm* session = Session();
        return session ? session->Params().GetPortCom() : m_port;
    }
    void SetPortCom(const QString& port) override
    {
        // An older file may hold none: the session keeps its own.
        if (port.isEmpty())
            return;
        m_port = port;
        if (CSessionComm* session = Session())
            session->SetPortCom(port);
    }

private:
    static CSessionComm* Session()
    {
        CGestSessionComm* sessions = GetGestSessionComm();
        return sessions ? sessions->GetSession(nullptr) : nullptr;
    }
    QString m_port;
};
