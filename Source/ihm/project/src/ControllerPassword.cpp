#include "project/ControllerPassword.h"

#include "dialogs/IhmDlgPassword.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/Dialog.h"

std::optional<QString> AskPasswordWithDialog(std::int32_t status, std::int32_t attempt)
{
    CIhmDlgPassword dialog(GetAppMainWnd());
    dialog.SetStatus(status);
    dialog.SetAttempt(attempt);
    if (dialog.DoModal() != k52::ui::kIdOk)
        return std::nullopt;
    QString typed = dialog.GetPassword();
    dialog.ClearPassword();
    return typed;
}
