// The workshop's main window: the frame of the document windows, its eight
// bars, the menu bar built from the menu tables, the services that the
// rest of the program asks of the frame, and its message entry.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include "base/BaseObjet.h"
#include "frame/FrameNeighbours.h"
#include "frame/FreePlace.h"
#include "frame/MenuBuilder.h"
#include "platform/LaterDeletes.h"
#include "platform/ui/Commands.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace k52::ui {
class ControlBar;
class LayoutStore;
class MessageEntry;
}  // namespace k52::ui

// Bar window ids.
inline constexpr int kBarStandard = 0xE828;
inline constexpr int kBarZoomGauge = 0xE842;
inline constexpr int kBarFunction = 0xE840;
inline constexpr int kBarFbd = 0xE841;
inline constexpr int kBarDraw = 0xE82A;
inline constexpr int kBarSimulation = 0xE82C;
inline constexpr int kBarInstrumentation = 532;
inline constexpr int kBarFrontFace = 546;

// Messages of the frame's entry.
inline constexpr unsigned kWmUser = 0x0400;
inline constexpr unsigned kMsgRefreshViews = kWmUser + 41;
inline constexpr unsigned kMsgSelectFunctionTab = kWmUser + 43;
inline constexpr unsigned kMsgFirstScripted = kWmUser + 48;
inline constexpr unsigned kMsgLastScripted = kWmUser + 62;
inline constexpr unsigned kMsgZoomDisplay = kWmUser + 63;

class CIhmMainFrame : public QMainWindow, public k52::ui::CommandTarget, public IShellFrame {
    Q_OBJECT
public:
    // How long the frame keeps still before a move or resize counts as ended.
    static constexpr int kSizeMoveSettleMs = 200;
    // Running while a move or resize has not ended yet.
    const QTimer& SizeMoveTimer() const { return m_sizeMoveEnd; }
    static constexpr int kRunStateRunning = 21;
    static constexpr int kRunStateStopped = 22;
    static constexpr int kRunStateUnknown = 11;
    static constexpr int kIndicatorNone = 43;
    static constexpr const char* kLayoutName = "DockStateK5";

    CIhmMainFrame(FrameNeighbours neighbours, FrameAppFlags flags, k52::ui::LayoutStore* layoutStore);
    ~CIhmMainFrame() override;

    // The frame's creation steps; false when the frame cannot be made.
    bool OnCreate();
    bool InitBarLayout();
    bool LoadDockState(const QString& name);

    // Where the frame finds the active child frame; by default the active
    // window of the client area, its focused (or first) view and document.
    void SetActiveChildSource(std::function<ActiveChild()> source) { m_activeChild = std::move(source); }
    // The application's commands, last on the route.
    void SetApplicationCommands(const k52::ui::CommandTarget* commands) { m_appCommands = commands; }
    ActiveChild GetActiveChild() const;
    IFrameDocument* GetActiveDocument() const;
    void SetCurrentDoc(IFrameDocument* document);
    // Told the active document each time the current document or the active
    // child frame changes (null: none).
    void SetActiveDocumentListener(std::function<void(IFrameDocument*)> listener);
    IFrameDocument* GetCurrentDoc() override { return m_currentDoc; }
    // What the application reads of the frame.
    IShellDocument* GetActiveChildDocument() override { return GetActiveChild().document; }
    std::vector<IShellDocument*> GetDocuments() override;
    void SetLanguageIndex(int index) { m_languageIndex = index; }
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }
    FrameAppFlags& AppFlags() { return m_flags; }

    k52::ui::ControlBar* Bar(BarKind kind) const;
    QMdiArea* MdiArea() const { return m_mdi; }
    k52::ui::MessageEntry& Messages() { return *m_messages; }
    const k52::ui::CommandRouter& Commands() const { return m_router; }
    // The buttons of a bar that a child frame holds follow, on the idle
    // update, the route of that frame (its view, document, itself), then the
    // main frame and the application: each program's bar shows its own
    // program's states, active or not.
    QTimer* AttachChildBarIdleUpdate(QMdiSubWindow* child, QWidget* bar) const;

    // Connection of the current controller, on the user-interface thread.
    CSessionComm* GetCurrentSessionComm();
    CDllK52DC46* GetCurrentDllChargeur();

    void ShowStandardBar(bool show);
    int ShowFaceAvantBar(bool show);
    // After a write to the controller: the front face opens showing the
    // controller's screen, read once; it never opens blank, so without a
    // screen it stays as it was.
    int ShowFaceAvantBarAfterWrite();
    // Reads the controller's screen image (156 bytes); by default through
    // the current connection's loader. Tests give their own.
    using ScreenReader = std::function<bool(std::uint8_t* screen, std::size_t size)>;
    void SetControllerScreenReader(ScreenReader reader) { m_readScreen = std::move(reader); }
    // What the floating windows must leave in sight when they open by
    // themselves: the active diagram's terminals and sheet, on the screen.
    void SetKeepClearSource(std::function<KeepClear()> source) { m_keepClear = std::move(source); }
    // Moves a floating window that nobody placed yet to where it covers
    // neither the menu bar, the diagram nor the windows already open, on the
    // screen, as near `wanted` as it can; a window the person (or a stored
    // layout) placed keeps its place. Shown windows only.
    void PlaceFloatingWindow(QWidget& window, QPoint wanted);
    // Where a window opens beside another: right of it, else below it.
    static QPoint Beside(const QWidget& neighbour);
    void SetTargetRunState(int state);
    void UpdateStandardBarMode(int mode);
    void ShowFunctionBars(bool show);
    void SetJauge(int maximum, int position, bool visible);
    void ShowSimuBar(int mode, int delay);
    void RebuildMenusForMode(int mode);
    void UpdateFunctionBarsForMode(int oldMode, int newMode);
    bool IsSimulationBarActive() override;
    // Whether the simulation bar is wanted: the session setting kept between
    // runs, once bound to it.
    void BindSimuBarWanted(bool* setting) { m_simuBarWanted = setting ? setting : &m_ownSimuBarWanted; }
    void SetSimuBarWanted(bool wanted) { *m_simuBarWanted = wanted; }
    bool IsSimuBarWanted() const { return *m_simuBarWanted; }

    // Menus.
    void BuildMenus(int mode = 0, std::uint32_t viewKind = 0);
    MenuPresence GetMenuPresence() const { return m_presence; }
    bool IsFunctionBarsAvailable() const { return m_presence.view; }
    // Fills `menu` for the object type; false (menu empty) for an unknown type.
    bool FillPopupMenuByType(QMenu& menu, int objectType, std::uint32_t filterFlags);
    void TrackPopupMenuByType(int objectType, const QPoint& screenPoint, std::uint32_t filterFlags);
    // Runs a context menu and answers the chosen item (null: none); tests
    // replace the platform's modal menu. Null restores it.
    using PopupRunner = std::function<QAction*(QMenu& menu, const QPoint& screenPoint)>;
    void SetPopupRunner(PopupRunner runner) { m_popupRunner = std::move(runner); }

    // Zoom of the active view, shown on the zoom/gauge bar.
    void ZoomInActiveView();
    void ZoomOutActiveView();
    void UpdateZoomCombo();
    void RefreshZoomCombo() { UpdateZoomCombo(); }

    // Redraws every view of the active document (posted to each).
    void RefreshViews();
    // The function bars show the active document's blocks again.
    void RefreshFunctionBars();

    // Help.
    void ShowHelp(int context);
    void ShowHelpFile(const QString& path);
    QString HelpFolder() const;

    QString TooltipText(int id) const;
    // The status bar shows the prompt of a bar control's command (the text
    // before its line feed); when the command has none, the frame holding
    // the control gives its own text, if any.
    void ShowCommandPrompt(unsigned id, const QWidget* control);
    void ClearCommandPrompt();
    // The property that gives a bar's control its tooltip number.
    static constexpr const char* kToolIdProperty = "k52ToolId";
    int GetLastRunState() const { return m_lastRunState; }
    // A change of working mode forgets the run state last seen.
    void ForgetLastRunState() { m_lastRunState = kRunStateUnknown; }
    int GetIndicatorState() const { return m_indicatorState; }
    // The diagram views' editing commands (cut, align, group...) and the
    // grid command are allowed.
    bool IsEditingCommandsEnabled() const { return m_editingCommands; }
    void SetEditingCommandsEnabled(bool enabled) { m_editingCommands = enabled; }
    bool IsGridCommandEnabled() const { return m_gridCommand; }
    void SetGridCommandEnabled(bool enabled) { m_gridCommand = enabled; }
    // The marker of the last search (a found-marker graphic, owned here) and
    // the kind of the view it was found in: only such a view draws it.
    CBaseObjet* GetFoundMarker() const { return m_foundMarker.get(); }
    void SetFoundMarker(std::unique_ptr<CBaseObjet> marker) { m_foundMarker = std::move(marker); }
    std::uint32_t GetFoundMarkerViewKind() const { return m_foundMarkerViewKind; }
    void SetFoundMarkerViewKind(std::uint32_t kind) { m_foundMarkerViewKind = kind; }
    void SetPrintPreview(bool preview) { m_printPreview = preview; }
    bool IsPrintPreview() const { return m_printPreview; }
    static constexpr unsigned kCmdClosePreview = 0xE300;
    // Closes a print preview (the views set this).
    void SetPreviewCloser(std::function<void()> closer) { m_closePreview = std::move(closer); }
    void SetEndingSession(bool ending) { m_endingSession = ending; }
    // The window placement is saved by this when closing (the application).
    void SetPlacementSaver(std::function<void()> saver) { m_savePlacement = std::move(saver); }
    // Documents asked to save on close.
    void SetOpenDocuments(std::function<std::vector<IFrameDocument*>()> documents)
    {
        m_documents = std::move(documents);
    }
    // Ends the process (replaced in tests).
    void SetProcessExit(std::function<void(int)> exit) { m_exit = std::move(exit); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The bars have no menu of their own: the View menu shows and hides them.
    QMenu* createPopupMenu() override { return nullptr; }

private:
    // A bar hidden at start is made hidden (not shown docked with the window
    // first), its contents now or when it first shows.
    enum class BarBuild { Now, NowHidden, WhenShown };
    bool CreateBar(BarKind kind, int id, const QString& caption, unsigned style, Qt::DockWidgetArea area,
                   BarBuild build = BarBuild::Now);
    // The View menu's check of a bar: shows it when hidden, hides it when
    // shown.
    void ToggleBar(BarKind kind);
    // Shows a floating bar of the frame, placed clear of the diagram the
    // first time it shows at its first floating point.
    void ShowFloatingBar(BarKind kind, bool show);
    // Places the simulation bar and the front face where they show for the
    // first time, in that order.
    void PlaceNewBars();
    // A floating bar shown again stays on the screen and off the menus and
    // the docked bars.
    void KeepShownBarInReach(k52::ui::ControlBar& bar);
    // Where the window's menus and docked bars stand on the screen: what a
    // floating bar must leave in sight.
    std::vector<QRect> CommandRows() const;
    KeepClear KeepClearOf(const QWidget& window) const;
    // A floating window placed by PlaceFloatingWindow that grew where it
    // stands comes back wholly onto the screen; one the person moved is left.
    void KeepPlacedWindowOnScreen(QWidget& window);
    QString Text(std::uint32_t number) const;
    void InstallCommands();
    // Cascade, tile and arrange icons of the Window menu.
    void InstallWindowCommands();
    // The document windows at the end of the Window menu, the active one
    // checked; choosing one brings it to the front.
    void ShowWindowList(QMenu& menu);
    void RunMenuUpdaters();
    ActiveChild ActiveChildOfClient() const;
    static ActiveChild ChildOfWindow(const QMdiSubWindow* window);
    int ToolIdAt(QWidget* widget) const;
    // A key typed in this window or one of its floating bars, where the
    // controller's front face takes it too; not one of a menu or a dialog.
    bool IsKeyOfTheWorkshopWindow(const QWidget& target) const;
    bool IsProjectFile(const QString& path) const;
    void PostToActiveDocumentViews(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    std::vector<IFrameDocument*> OpenDocuments() const;
    void ShowRecentFiles(QMenu& file);
    void TrackMenuCommand(QAction* action);
    int HelpContextForCommand(unsigned id) const;
    bool AskModifiedDocuments();
    void SaveDockState();
    // Once the user stopped moving or sizing the frame.
    void OnSizeMoveEnded();
    // The window's title: the program's name, followed, while a child frame
    // fills the client area, by that frame's title in brackets, as the
    // desktop's multiple-document windows show it. The client area's own
    // handling puts the program's bare name back when one maximised child
    // gives way to another, so the title is set once that handling is over.
    void FollowCurrentChildTitle();
    void ScheduleTitleUpdate();
    void UpdateTitle();

    FrameNeighbours m_neighbours;
    FrameAppFlags m_flags;
    k52::ui::LayoutStore* m_layoutStore;
    std::unique_ptr<IFrameBarKit> m_ownBars;
    QMdiArea* m_mdi;
    std::unique_ptr<k52::ui::MessageEntry> m_messages;
    k52::ui::CommandRouter m_router;
    std::array<k52::ui::ControlBar*, 8> m_bars{};
    std::function<ActiveChild()> m_activeChild;
    std::function<void(IFrameDocument*)> m_activeDocumentListener;
    const k52::ui::CommandTarget* m_appCommands = nullptr;
    unsigned m_trackedCommand = 0;
    std::function<void()> m_closePreview;
    PopupRunner m_popupRunner;
    std::function<void()> m_savePlacement;
    std::function<std::vector<IFrameDocument*>()> m_documents;
    std::function<void(int)> m_exit;
    std::function<KeepClear()> m_keepClear;
    ScreenReader m_readScreen;
    // The floating points the bars are given before any stored layout: a bar
    // still there was never placed.
    std::array<QPoint, 8> m_firstPoints{};
    // Restarted by each move and resize: the end of moving or sizing.
    QTimer m_sizeMoveEnd;
    QPointer<QMdiSubWindow> m_titledChild;
    std::vector<QMetaObject::Connection> m_titleConnections;
    bool m_titleUpdatePending = false;
    IFrameDocument* m_currentDoc = nullptr;
    const IFrameDocument* m_lastSeenByController = nullptr;
    const IFrameDocument* m_lastSeenByDirectory = nullptr;
    MenuPresence m_presence{true, true, true, true, true};
    // Bars replaced by a rebuild: Qt deletes them when the loop turns again,
    // which it may not do (the program's end); the frame frees what is left.
    k52::platform::LaterDeletes m_replacedBars;
    QString m_programFolder;
    int m_languageIndex = 0;
    int m_lastRunState = kRunStateUnknown;
    int m_indicatorState = kIndicatorNone;
    bool m_printPreview = false;
    bool m_editingCommands = true;
    bool m_gridCommand = true;
    std::unique_ptr<CBaseObjet> m_foundMarker;
    std::uint32_t m_foundMarkerViewKind = 0;
    bool m_endingSession = false;
    bool m_functionBarsHidden = false;
    bool m_ownSimuBarWanted = true;
    bool* m_simuBarWanted = &m_ownSimuBarWanted;
    bool m_simuBarsShown = false;
    bool m_selectGuardFree = true;
    bool m_closing = false;
    struct SeenKey {
        const QEvent* event = nullptr;
        int type = 0;
        int key = 0;
        quint64 timestamp = 0;
        bool operator==(const SeenKey&) const = default;
    } m_lastKey;
};

// The main window, when it is a CIhmMainFrame.
CIhmMainFrame* GetMainFrame();
// The main window of the calling thread: the frame on the user-interface
// thread, null elsewhere.
QWidget* GetAppMainWnd();
