// What the plug-in library manager asks of the workshop's window: its list
// dialog. The choice dialog and the folder operations stay the program's
// seams (cancelled, failed) until they exist.
#pragma once

#include "dll/DllMetierHost.h"

class IDocDialogs;

class CWorkshopMetierHost : public CDllMetierSeams {
public:
    explicit CWorkshopMetierHost(IDocDialogs& dialogs) : m_dialogs(dialogs) {}
    bool ShowList(const QStringList& lines, std::uint32_t questionText) override;

private:
    IDocDialogs& m_dialogs;
};
