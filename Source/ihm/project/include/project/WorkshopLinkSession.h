// The connection the bottom strip's link buttons show: the session kept for
// no particular document (the null key), the one every controller command of
// the window goes through.
#pragma once

#include "toolbars/IhmK7BarZoomJauge.h"

class CSessionComm;

class CWorkshopLinkSession : public IIhmLinkSession {
public:
    bool Exists() override;
    bool IsEthernet() override;
    int GetState() override;
    QString GetText() override;
    void Close() override;

private:
    // Looked up at each call, never made: asking the manager for the null
    // key would close the session of the last document that asked for its own.
    static CSessionComm* Current();
};
