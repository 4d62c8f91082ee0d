#include "dialogs/IhmDocDialogs.h"

#include "dialogs/IhmDlgPasswordMacro.h"
#include "dialogs/SmallDialogs.h"
#include "frame/IhmMainFrame.h"

int CIhmDocDialogs::ShowList(const QStringList& lines, std::uint32_t questionText)
{
    CIhmDlgListBox dialog(lines, GetAppMainWnd());
    dialog.SetQuestion(questionText);
    return dialog.DoModal();
}

std::optional<std::uint32_t> CIhmDocDialogs::AskMacroPassword()
{
    CIhmDlgPasswordMacro dialog(GetAppMainWnd());
    if (dialog.DoModal() != k52::ui::kIdOk)
        return std::nullopt;
    return static_cast<std::uint32_t>(dialog.GetPassword());
}
