/*
 * Runs the dialogs through which plug-in libraries are listed and chosen, and passes folder
 * operations on to the installation functions. RunMetierChoice turns a request into ticks in the
 * dialog and the ticks back into one answer per entry.
 */
#include "project/WorkshopMetierHost.h"

#include <algorithm>

#include "base/BaseInstall.h"
#include "dialogs/IhmDlgChoixMetier.h"
#include "dll/DllGestDll.h"
#include "dll/DllGestMetier.h"
#include "doc/DocHosts.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/Dialog.h"
#include "project/ControllerCommands.h"

bool CWorkshopMetierHost::ShowList(const QStringList& lines, std::uint32_t questionText)
{
    return m_dialogs.ShowList(lines, questionText) == k52::ui::kIdOk;
}

bool CWorkshopMetierHost::ChooseMetiers(std::uint32_t titleText, std::uint32_t promptText,
                                        const std::vector<CDllMetier*>& offered, std::vector<CDllMetier*>& chosen)
{
    CIhmDlgChoixMetier dialog(GetAppMainWnd());
    dialog.SetItems(offered);
    // The dialog works on the caller's own list, which must outlive it.
    dialog.SetTicked(&chosen);
    dialog.SetCaptionText(titleText);
    dialog.SetHintText(promptText);
    return dialog.DoModal() == k52::ui::kIdOk;
}

bool CWorkshopMetierHost::DeleteDirectoryTree(const QString& folder)
{
    // The leading colons pick the global function; without them the method would call itself
    // without end. The same holds for the move below.
    return ::DeleteDirectoryTree(folder);
}

bool CWorkshopMetierHost::MoveDirectoryTree(const QString& source, const QString& destination)
{
    return ::MoveDirectoryTree(source, destination);
}

// Returns one value per request entry, in the same order, or nothing when the user cancels. Types
// with no installed library cannot be shown, so they keep the value they came with.
std::optional<std::vector<bool>> RunMetierChoice(const MetierChoiceRequest& request)
{
    CDllGestDll* libraries = GetGestDll();
    const CDllGestMetier* installed = libraries ? libraries->GetInstalledMetiers() : nullptr;
    std::vector<CDllMetier*> items(request.entries.size(), nullptr);
    std::vector<CDllMetier*> listed;
    std::vector<CDllMetier*> ticked;
    for (std::size_t i = 0; i < request.entries.size(); ++i) {
        // Keeps the entry's position, with null for a type not installed, so that the answers can
        // be matched up after the dialog.
        items[i] = installed ? installed->FindMetier(request.entries[i].type) : nullptr;
        if (!items[i])
            continue;
        listed.push_back(items[i]);
        if (request.entries[i].selected)
            ticked.push_back(items[i]);
    }
    std::vector<std::uint8_t> table = request.controllerTable;
    CIhmDlgChoixMetier dialog(GetAppMainWnd());
    dialog.SetItems(listed);
    dialog.SetCheckBoxes(!request.readOnly);
    // A read-only dialog gets no list to change, so ticked still holds the request's own selection
    // afterwards.
    dialog.SetTicked(request.readOnly ? nullptr : &ticked);
    dialog.SetControllerTable(table);
    dialog.SetCaptionText(request.caption);
    dialog.SetHintText(request.text);
    if (dialog.DoModal() != k52::ui::kIdOk)
        return std::nullopt;
    std::vector<bool> selection;
    // Example: A is installed and selected, B selected but not installed, C installed and not
    // selected. If the user unticks A and ticks C, the answer is false, true, true.
    for (std::size_t i = 0; i < request.entries.size(); ++i)
        selection.push_back(items[i] ? std::find(ticked.begin(), ticked.end(), items[i]) != ticked.end()
                                     : request.entries[i].selected);
    return selection;
}
