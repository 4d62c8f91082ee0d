/*
 * Shows the macro and timer wizards over the main window and serves as the function library's host
 * and picture painter. Install remembers the previous pair and Uninstall puts it back.
 */
#include "project/WorkshopLibraryHost.h"

#include "dialogs/IhmWizardMacro.h"
#include "dialogs/IhmWizardTimer.h"
#include "frame/IhmMainFrame.h"

int CWorkshopLibraryHost::RunMacroWizardDialog(CFctWizardMacro& wizard, CBaseGestObjet& receiver)
{
    CIhmWizardMacro dialog(wizard, receiver, GetAppMainWnd());
    return dialog.DoModal();
}

int CWorkshopLibraryHost::RunTimerWizardDialog(CFctWizardTimer&, CBaseGestObjet& receiver)
{
    CIhmWizardTimer dialog(receiver, GetAppMainWnd());
    return dialog.DoModal();
}

void CWorkshopLibraryHost::Install()
{
    // A second pass would record this object as its own predecessor and lose the real one.
    if (m_installed)
        return;
    m_previousHost = GetFctLibraryHost();
    m_previousPainter = GetFctPicturePainter();
    SetFctLibraryHost(this);
    SetFctPicturePainter(this);
    m_installed = true;
}

void CWorkshopLibraryHost::Uninstall()
{
    if (!m_installed)
        return;
    // A slot that someone else has taken since is left alone.
    if (GetFctLibraryHost() == this)
        SetFctLibraryHost(m_previousHost);
    if (GetFctPicturePainter() == this)
        SetFctPicturePainter(m_previousPainter);
    m_installed = false;
}
