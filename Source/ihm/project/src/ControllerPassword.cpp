#include "project/ControllerPassword.h"

#include "dialogs/IhmDlgPassword.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/ModalRun.h"

std::optional<QString> AskPasswordWithDialog(std::int32_t status, std::int32_t attempt)
{
    CIhmDlgPassword dialog(GetAppMainWnd());
    dialog.SetStatus(status);
    dialog.SetAttempt(attempt);
    if (k52::ui::RunModal(dialog) != k52::ui::kIdOk)
        return std::nullopt;
    QString typed = dialog.GetPassword();
    dialog.ClearPassword();
    return typed;
}
