#include "dialogs/IhmDocDialogs.h"

#include "dialogs/SmallDialogs.h"
#include "frame/IhmMainFrame.h"

int CIhmDocDialogs::ShowList(const QStringList& lines, std::uint32_t questionText)
{
    CIhmDlgListBox dialog(lines, GetAppMainWnd());
    dialog.SetQuestion(questionText);
    return dialog.DoModal();
}
