// The function-block palette: a button per block model, wizard or macro of
// the tab selected in the function bar. Its buttons are dragged onto the
// diagrams; it takes drops of diagram data for its user tabs.
#pragma once

#include "controls/IhmDragAndDrop.h"
#include "controls/IhmK7ToolBar.h"
#include "dnd/IhmDropTarget.h"
#include "toolbars/IhmPaletteSource.h"
#include "toolbars/PopupMenu.h"

#include <QRect>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class CBaseError;
class CIhmBarFct;
class CDevBarreFonctionsOnglet;

class CIhmBarFBD : public CIhmK7ToolBar, public CIhmDragAndDrop, public IIhmDropHandler {
    Q_OBJECT
public:
    static constexpr std::uint32_t kFirstCommand = 42061;
    static constexpr std::uint32_t kLastCommand = 42111;
    static constexpr int kItemSize = 43;
    // The room a block's picture has inside a palette row's frame.
    static constexpr int kPictureRoom = kItemSize - 4;
    // The picture as the row shows it: smaller when it would not fit.
    static k52::platform::PictureHandle FittedToRow(const k52::platform::PictureHandle& picture);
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
    // Opens the configuration of the library macro of the button (only
    // validated when `silent`) and writes it back into the library: under a
    // new identifier after the user confirmed, under the same one with its
    // buttons back where they were on the user tabs; its PDF sheet is kept.
    void ReconfigureMacro(std::uint32_t command, bool silent);
    // Macros stored in a format before the current one are reconfigured
    // silently when the macro tab shows them, each once a run.
    static constexpr int kCurrentMacroFormat = 71;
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

    // Drops: only our records of one block, wizard or macro from the views
    // or the palette, never onto a full user tab. A user tab gets a button
    // for what it does not show yet; the macro tab takes a macro into the
    // library.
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
    // Whether the current tab takes the drag that entered: its room, which
    // asks the source for the tab's entries, is counted when the drag enters
    // and again only when the tab or its buttons have changed since.
    bool DragTabTakesDrops();
    // The current tab's buttons whose block or wizard exists, shown or
    // hidden by the program: those that count toward a user tab's room.
    int ButtonsOfExistingEntries() const;
    bool TakesSource(std::uint32_t kind) const;
    // Reads a drop's record and has the source load and classify its
    // objects; none when the record is not ours or its source not taken.
    // Stream failures pass on.
    std::optional<sPaletteDrop> ReadDrop(const QMimeData* data, CIhmDragSource* exporter);
    bool Accepts(const sPaletteDrop& drop);
    // Whether the current tab has the model or wizard, or a button of its number.
    bool TabHolds(CBaseObjet* object, bool wizard, std::int32_t number) const;
    // Appends a button for the model or wizard to the current user tab;
    // false when the tab holds it already.
    bool AddButtonToTab(CBaseObjet* object, bool wizard, std::int32_t number);
    static void ShowLoadError(const CBaseError& error);
    // One old macro of the macro tab at a time: the tab's reload that the
    // reconfiguration posts goes on with the next.
    void ReconfigureOldMacro();
    // The current tab's entry of the model or wizard; none when it has none.
    std::optional<sPaletteEntry> EntryOf(CBaseObjet* object);
    // The user tabs holding a macro's button, with the button's index.
    using ButtonPlaces = std::vector<std::pair<CDevBarreFonctionsOnglet*, int>>;
    ButtonPlaces UserTabPlaces(std::int32_t number);
    // The library macro's button back at each place its tab does not show it.
    void PutButtonsBack(const sLibraryMacro& macro, const QString& identifier, const ButtonPlaces& places);
    // A floating palette takes the size of its blocks, within the screen.
    void FitFloatingBar();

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
    std::set<QString> m_silentlyReconfigured;
    struct sDragRoom {
        const CDevBarreFonctionsOnglet* tab = nullptr;
        std::size_t buttons = 0;
        bool takes = false;
    };
    sDragRoom m_dragRoom;
};
