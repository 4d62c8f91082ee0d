// The macro library's host while the workshop's window exists: the Qt
// services, and the block wizards' dialogs over the window.
#pragma once

#include "app/QtLibraryHost.h"

class CWorkshopLibraryHost : public CQtLibraryHost {
public:
    using CQtLibraryHost::CQtLibraryHost;

    int RunMacroWizardDialog(CFctWizardMacro& wizard, CBaseGestObjet& receiver) override;
    int RunTimerWizardDialog(CFctWizardTimer& wizard, CBaseGestObjet& receiver) override;

    // Takes the process's library host and picture painter over; Uninstall
    // gives them back to what was there before.
    void Install();
    void Uninstall();

private:
    IFctLibraryHost* m_previousHost = nullptr;
    IFctPicturePainter* m_previousPainter = nullptr;
    bool m_installed = false;
};
