#include "project/ControllerChooserHost.h"

#include "dev/DevCatalogue.h"
#include "dialogs/IhmDlgListContExt.h"
#include "frame/IhmMainFrame.h"

CDevVexa* CControllerChooserHost::ChooseController(CDevCatalogue& catalogue)
{
    CIhmDlgListContExt dialog(true, GetMainFrame());
    dialog.candidates = &catalogue;
    if (dialog.DoModal() != k52::ui::kIdOk)
        return nullptr;
    return dialog.currentDevice;
}
