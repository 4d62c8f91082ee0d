#include "project/ControllerChooserHost.h"

#include "app/OstraneApp.h"
#include "dev/DevCatalogue.h"
#include "dialogs/IhmDlgListContExt.h"
#include "frame/IhmMainFrame.h"

CDevVexa* CControllerChooserHost::ChooseController(CDevCatalogue& catalogue)
{
    // Nobody answers a dialog that cannot be cancelled during a scripted
    // command or a batch compilation: the description stays as read.
    COstraneApp* app = GetOstraneApp();
    if (AppIsSilentMode() || (app && app->IsBatchOutput()))
        return nullptr;
    CIhmDlgListContExt dialog(true, GetMainFrame());
    dialog.candidates = &catalogue;
    if (dialog.DoModal() != k52::ui::kIdOk)
        return nullptr;
    return dialog.currentDevice;
}
