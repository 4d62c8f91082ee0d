// The function bar: one text button per tab of the function-bar catalogue,
// the standard tabs then the user tabs, with scroll arrows and a filler. A
// click, or a drag passing over a tab with the left button held, selects
// the tab; a user tab is renamed from its context menu.
#pragma once

#include "controls/IhmK7ToolBar.h"
#include "toolbars/PopupMenu.h"

#include <QPoint>
#include <QStringList>

#include <functional>
#include <map>

class CDevBarre;
class CDevBarreFonctionsOnglet;

class CIhmBarFct : public CIhmK7ToolBar {
    Q_OBJECT
public:
    static constexpr std::uint32_t kFirstCommand = 42030;
    static constexpr std::uint32_t kLastCommand = 42060;
    static constexpr int kItemWidth = 66;
    static constexpr int kItemHeight = 33;
    static constexpr int kRenameEntry = 1;

    // Renames a tab (the tab-rename dialog): true on OK with the new texts.
    using TabRenamer = std::function<bool(int id, QString& name, QString& tooltip)>;
    // Where tab selections go: the frame's WM_USER+43 with the tab's id.
    using TabSelectionPoster = std::function<void(std::int32_t tabId)>;

    // The standard catalogue and the user bar, not owned.
    CIhmBarFct(CDevBarre& standard, CDevBarre& user);

    bool GetItemDefinitions(ToolBarItemMap& items) override;
    // The base's items, each button a drop target so a drag over it selects.
    bool CreateItems(bool create, QWidget* parent, int id, unsigned style) override;
    long OnButtonMessage(unsigned message, std::uintptr_t childId, std::intptr_t lParam) override;

    // Command 42030 + p: selects the tab shown at p; nothing without one.
    void OnCommand(std::uint32_t command);
    // Checks the button of that tab and unchecks the one checked before.
    void SelectItem(std::int32_t tabId);
    void SelectCurrentItem();
    CDevBarreFonctionsOnglet* GetCurrentTab() const;
    // The user tabs' bar.
    CDevBarre& UserBar() const { return m_user; }
    // The tab of a button's command; null for another command.
    CDevBarreFonctionsOnglet* TabOf(std::uint32_t command) const;
    // The rename menu of a user tab's button.
    void OnRightButton(std::uint32_t command);

    void SetMenuRunner(PopupMenuRunner runner) { m_menu = std::move(runner); }
    void SetTabRenamer(TabRenamer renamer) { m_renamer = std::move(renamer); }
    void SetTabSelectionPoster(TabSelectionPoster poster) { m_poster = std::move(poster); }

protected:
    // Names the tabs again when the language's names came after the bar was built.
    void showEvent(QShowEvent* event) override;

private:
    struct Entry {
        CDevBarreFonctionsOnglet* tab = nullptr;
        int position = 0;
        bool standard = false;
    };
    CDevBarreFonctionsOnglet* TabAt(int position) const;
    // New items for the tabs' names, the open tab still checked.
    void RebuildItems();

    CDevBarre& m_standard;
    CDevBarre& m_user;
    std::map<std::uint32_t, Entry> m_entries;
    std::vector<std::uint32_t> m_positions;
    int m_selected = 0;
    PopupMenuRunner m_menu;
    TabRenamer m_renamer;
    TabSelectionPoster m_poster;
    unsigned m_namesGeneration = 0;  // of the tab names the items were built with
};
