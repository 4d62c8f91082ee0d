/*
 * Puts questions to the user as modal dialogs over the main window. Each method creates its dialog
 * on the stack, passes the values in and runs it. Results are copied out only after OK, so any
 * other ending leaves the caller's arguments unchanged.
 */
#include "dialogs/IhmDocDialogs.h"

#include "dialogs/IhmDlgCompilation.h"
#include "dialogs/IhmDlgDiffVersion.h"
#include "dialogs/IhmDlgOptionEcriture.h"
#include "dialogs/IhmDlgPasswordMacro.h"
#include "dialogs/SmallDialogs.h"
#include "frame/IhmMainFrame.h"

int CIhmDocDialogs::ShowList(const QStringList& lines, std::uint32_t questionText)
{
    CIhmDlgListBox dialog(lines, GetAppMainWnd());
    dialog.SetQuestion(questionText);
    return dialog.DoModal();
}

std::optional<std::uint32_t> CIhmDocDialogs::AskMacroPassword(std::optional<std::uint32_t> previousEntry)
{
    CIhmDlgPasswordMacro dialog(GetAppMainWnd());
    // A previous entry of 0 shows as an empty field, because CIhmDlgPasswordMacro displays 0 that
    // way.
    if (previousEntry)
        dialog.SetPassword(static_cast<std::int32_t>(*previousEntry));
    // An empty result means the entry was not confirmed, which keeps it distinct from a password
    // of 0.
    if (dialog.DoModal() != k52::ui::kIdOk)
        return std::nullopt;
    return static_cast<std::uint32_t>(dialog.GetPassword());
}

bool CIhmDocDialogs::ShowCompileResults(int result, std::uint16_t factor, const std::uint8_t* record, bool& hide,
                                        bool withType29, int resetInitCount)
{
    CIhmDlgCompilation dialog(false, GetAppMainWnd());
    dialog.m_bDoNotShow = hide ? 1 : 0;
    // Only the pointer is handed over, so the record must stay valid while DoModal runs.
    dialog.m_pReport = record;
    dialog.m_nCycleFactor = factor;
    dialog.m_nResult = result;
    dialog.m_bTimeProg = withType29 ? 1 : 0;
    dialog.m_nResetInit = resetInitCount;
    if (dialog.DoModal() != k52::ui::kIdOk)
        return false;
    hide = dialog.m_bDoNotShow != 0;
    return true;
}

bool CIhmDocDialogs::AskWriteOptions(DocWriteOptions& options)
{
    CIhmDlgOptionEcriture dialog(GetAppMainWnd());
    dialog.SetOptions(options);
    if (dialog.DoModal() != k52::ui::kIdOk)
        return false;
    dialog.GetOptions(options);
    return true;
}

bool CIhmDocDialogs::ConfirmVersionDifferences(const std::vector<DocSlotEntry>& entries)
{
    CIhmDlgDiffVersion dialog(GetAppMainWnd());
    dialog.m_libraries = entries;
    return dialog.DoModal() == k52::ui::kIdOk;
}
