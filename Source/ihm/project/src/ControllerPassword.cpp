#include "project/ControllerPassword.h"

#include "app/BaseRessources.h"
#include "dialogs/IhmDlgPassword.h"
#include "frame/IhmMainFrame.h"
#include "platform/MessageBox.h"
#include "platform/ui/Dialog.h"

namespace {
constexpr std::uint32_t kTextProtected = 38027;
}  // namespace

std::optional<QString> AskPasswordWithDialog(std::int32_t status, std::int32_t attempt)
{
    if (k52::platform::IsUnattended()) {
        // Nobody would type it: the run's log says why the operation stops,
        // and the answer is the dialog's Cancel.
        k52::platform::AppMessageBox(LoadShellString(kTextProtected),
                                     k52::platform::kMbOkCancel | k52::platform::kMbIconExclamation);
        return std::nullopt;
    }
    CIhmDlgPassword dialog(GetAppMainWnd());
    dialog.SetStatus(status);
    dialog.SetAttempt(attempt);
    if (dialog.DoModal() != k52::ui::kIdOk)
        return std::nullopt;
    QString typed = dialog.GetPassword();
    dialog.ClearPassword();
    return typed;
}
