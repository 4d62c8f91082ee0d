// What the plug-in library manager asks of the workshop: its list dialog,
// the library choice dialog and the folder operations of the installers.
// Start-up asks them before the window exists.
#pragma once

#include <optional>
#include <vector>

#include "dll/DllMetierHost.h"

class IDocDialogs;
struct MetierChoiceRequest;

class CWorkshopMetierHost : public IDllMetierHost {
public:
    explicit CWorkshopMetierHost(IDocDialogs& dialogs) : m_dialogs(dialogs) {}
    bool ShowList(const QStringList& lines, std::uint32_t questionText) override;
    bool ChooseMetiers(std::uint32_t titleText, std::uint32_t promptText, const std::vector<CDllMetier*>& offered,
                       std::vector<CDllMetier*>& chosen) override;
    bool DeleteDirectoryTree(const QString& folder) override;
    bool MoveDirectoryTree(const QString& source, const QString& destination) override;

private:
    IDocDialogs& m_dialogs;
};

// The controller menu's library lists in the choice dialog, over the
// installed libraries: the selection on OK (entries without an installed
// library keep theirs), nothing on Cancel.
std::optional<std::vector<bool>> RunMetierChoice(const MetierChoiceRequest& request);
