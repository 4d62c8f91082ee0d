// The function-block palette: a button per block model, wizard or macro of
// the tab selected in the function bar. Its buttons are dragged onto the
// diagrams; it takes drops of diagram data for its user tabs.
#pragma once

#include "controls/IhmDragAndDrop.h"
#include "controls/IhmK7ToolBar.h"
#include "dnd/IhmDropTarget.h"
#include "toolbars/PopupMenu.h"

#include <QRect>

#include <map>

class CIhmBarFct;
class IIhmPaletteSource;
class CDevBarreFonctionsOnglet;

class CIhmBarFBD : public CIhmK7ToolBar, public CIhmDragAndDrop, public IIhmDropHandler {
    Q_OBJECT
public:
    static constexpr std::uint32_t kFirstCommand = 42061;
    static constexpr std::uint32_t kLastCommand = 42111;
    static constexpr int kItemSize = 43;
    static constexpr int kMaxUserTabButtons = 32;
    static constexpr std::int32_t kButtonWizard = 2;
    static constexpr std::uint32_t kHighlightColour = 0xFCFF00;

    CIhmBarFBD(CIhmBarFct& functionBar, IIhmPaletteSource& source);
    ~CIhmBarFBD() override;

    bool Create(QWidget* parent, int id, unsigned style) override;
    // The selected tab's buttons, at most one command each of the range.
    bool GetItemDefinitions(ToolBarItemMap& items) override;
    void UpdateItemsState() override;
    // Loads the function bar's tab again; every button checked and dragged.
    void Reload();
    CIhmK7Button* GetButtonWindow(std::uint32_t command) const;
    CBaseObjet* ObjectOf(std::uint32_t command) const;
    CDevBarreFonctionsOnglet* GetCurrentTab() const { return m_tab; }

    long OnButtonMessage(unsigned message, std::uintptr_t childId, std::intptr_t lParam) override;

    enum MenuEntry { kMenuRemove = 1, kMenuReconfigure = 2, kMenuExport = 3, kMenuHelp = 4 };
    // The button's menu: remove on the macro and user tabs, reconfigure,
    // export and help for the macros of the macro tab.
    PopupEntries BuildContextMenu(std::uint32_t command);
    void ShowContextMenu(std::uint32_t command);
    // Takes the button's model or wizard off the tab (a macro off the
    // library, after the user confirmed, when `confirm`), then has the
    // frame select the tab again.
    void RemoveItem(std::uint32_t command, bool confirm);
    // Asks 41759, then exports the library macro into a package: the
    // package operation's result (kPackageCancelled when not confirmed).
    int ExportMacro(CBaseObjet* wizard);
    void SetMenuRunner(PopupMenuRunner runner) { m_menu = std::move(runner); }
    // Where tab changes go: the frame's WM_USER+43 with the tab's id.
    void SetTabChangePoster(std::function<void(std::int32_t)> poster) { m_poster = std::move(poster); }
    // A drag of the button's model or wizard; false when none started.
    bool StartDragFromButton(std::uint32_t command);
    QRect HighlightRect() const { return m_highlight; }
    std::uint32_t HighlightedCommand() const { return m_highlighted; }

    // The mix-in's answers: the palette's window id and kind.
    std::uint32_t GetWindowHandle() override { return m_windowId; }
    std::uint32_t GetTargetKind() override;

    // Drops: only our records, and never onto a full user tab.
    std::uint32_t OnDragEnter(const QMimeData* data, std::uint32_t keyState, QPoint point) override;
    std::uint32_t OnDragOver(std::uint32_t keyState, QPoint point) override;
    void OnDragLeave() override;
    bool OnDrop(const QMimeData* data, std::uint32_t effect, QPoint point) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Highlight(std::uint32_t command);
    void ClearHighlight();
    bool TabTakesDrops() const;

    CIhmBarFct& m_functionBar;
    IIhmPaletteSource& m_source;
    CDevBarreFonctionsOnglet* m_tab = nullptr;
    std::map<std::uint32_t, CBaseObjet*> m_objects;
    QRect m_highlight;
    std::uint32_t m_highlighted = 0;
    std::uint32_t m_windowId;
    CIhmDropTarget m_dropTarget;
    PopupMenuRunner m_menu;
    std::function<void(std::int32_t)> m_poster;
};
