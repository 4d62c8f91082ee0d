// The main frame: construction, the active child and documents, the
// connection of the current controller, and the frame's own commands.
#include "frame/IhmMainFrame.h"

#include "frame/ActiveChildFrame.h"
#include "frame/ChildFrame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QSessionManager>
#include <QStatusBar>

#include "app/BaseRessources.h"
#include "app/OstraneApp.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Documents.h"
#include "platform/ui/MessageEntry.h"
#include "MainFrameInternal.h"

using k52::ui::ControlBar;

namespace {
QPointer<CIhmMainFrame> g_mainFrame;

constexpr int kSessionIdleSeconds = 120;
constexpr unsigned kCmdRedo = 57644;

// Bars that stand in until their own classes exist: empty, always made.
class CStandInBarKit : public IFrameBarKit {
public:
    bool Create(BarKind, ControlBar&) override { return true; }
    void UpdateActivityIndicator(int, int) override {}
    void SetGauge(bool, int, int) override {}
    void SetSimuMode(int, int) override {}
    void SelectFunctionTab(int) override {}
    void ReloadFunctionBars() override {}
    bool IsFrontFaceRefreshing() override { return false; }
    void FrontFaceKey(const QKeyEvent&) override {}
    void ShowZoom(int) override {}
};

// Pushes silent mode for a scripted command and pops it however it ends.
long RunSilently(const std::function<long()>& run)
{
    AppPushSilentMode(1);
    struct Pop {
        ~Pop() { AppPopSilentMode(); }
    } pop;
    return run();
}
}  // namespace

CIhmMainFrame* GetMainFrame()
{
    return g_mainFrame.data();
}

QWidget* GetAppMainWnd()
{
    return IsUiThread() ? g_mainFrame.data() : nullptr;
}

CIhmMainFrame::CIhmMainFrame(FrameNeighbours neighbours, FrameAppFlags flags, k52::ui::LayoutStore* layoutStore)
    : m_neighbours(std::move(neighbours)),
      m_flags(flags),
      m_layoutStore(layoutStore),
      m_mdi(new QMdiArea(this)),
      m_messages(std::make_unique<k52::ui::MessageEntry>()),
      m_router([this] {
          const ActiveChild child = GetActiveChild();
          return std::vector<const k52::ui::CommandTarget*>{child.viewCommands, child.documentCommands,
                                                            child.frameCommands, this, m_appCommands};
      })
{
    if (!m_neighbours.bars) {
        m_ownBars = std::make_unique<CStandInBarKit>();
        m_neighbours.bars = m_ownBars.get();
    }
    setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] {
        if (m_activeDocumentListener)
            m_activeDocumentListener(GetActiveDocument());
        FollowCurrentChildTitle();
        // A frame brought to the front need not give the keys to its view
        // (the program's frame gives them back to a button of its bar): the
        // zoom strip follows the view the frame shows, not the focus.
        UpdateZoomCombo();
    });
    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    m_exit = [](int code) { QApplication::exit(code); };
    m_messages->SetSendWrapper(kMsgFirstScripted, kMsgLastScripted, RunSilently);
    m_messages->SetHandler(kMsgRefreshViews, [this](std::uintptr_t wParam, std::intptr_t lParam) {
        PostToActiveDocumentViews(kMsgRefreshViews, wParam, lParam);
        return 0L;
    });
    m_messages->SetHandler(kMsgSelectFunctionTab, [this](std::uintptr_t tab, std::intptr_t) {
        if (m_selectGuardFree) {
            m_selectGuardFree = false;
            m_neighbours.bars->SelectFunctionTab(static_cast<int>(tab));
            m_selectGuardFree = true;
        }
        return 1L;
    });
    m_messages->SetHandler(kMsgZoomDisplay, [this](std::uintptr_t, std::intptr_t) {
        UpdateZoomCombo();
        return 0L;
    });
    InstallCommands();
    statusBar();
    // The end of the desktop session: the placement is kept, nothing else.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] {
        m_endingSession = true;
        if (m_savePlacement)
            m_savePlacement();
    });
    m_sizeMoveEnd.setSingleShot(true);
    m_sizeMoveEnd.setInterval(kSizeMoveSettleMs);
    connect(&m_sizeMoveEnd, &QTimer::timeout, this, &CIhmMainFrame::OnSizeMoveEnded);
    g_mainFrame = this;
    qApp->installEventFilter(this);
}

CIhmMainFrame::~CIhmMainFrame()
{
    qApp->removeEventFilter(this);
    // The child frames go after this part of the frame: no more news of them.
    disconnect(m_mdi, nullptr, this, nullptr);
    // Nor of the followed child's title and state: closing a minimised or
    // maximised child changes its state, and the slot would run on a frame
    // already taken down to its base class.
    for (const QMetaObject::Connection& connection : m_titleConnections)
        disconnect(connection);
    m_titleConnections.clear();
    // Nor is this the program's frame while its children go: a floating bar
    // closed on its way out would ask it for the document in a client area
    // already gone.
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
    m_messages->BeginClosing();
    m_replacedBars.FreeNow();
}

void CIhmMainFrame::FollowCurrentChildTitle()
{
    QMdiSubWindow* child = m_mdi->currentSubWindow();
    if (child != m_titledChild) {
        for (const QMetaObject::Connection& connection : m_titleConnections)
            disconnect(connection);
        m_titleConnections.clear();
        m_titledChild = child;
        if (child)
            m_titleConnections = {
                connect(child, &QWidget::windowTitleChanged, this, &CIhmMainFrame::ScheduleTitleUpdate),
                connect(child, &QMdiSubWindow::windowStateChanged, this, &CIhmMainFrame::ScheduleTitleUpdate)};
    }
    ScheduleTitleUpdate();
}

void CIhmMainFrame::ScheduleTitleUpdate()
{
    if (m_titleUpdatePending)
        return;
    m_titleUpdatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_titleUpdatePending = false;
            UpdateTitle();
        },
        Qt::QueuedConnection);
}

void CIhmMainFrame::changeEvent(QEvent* event)
{
    // Qt gives the window its own title back when a maximised sub-window
    // hides (the macro frame sent back by an undo): the title names the
    // program shown again.
    if (event->type() == QEvent::WindowTitleChange)
        ScheduleTitleUpdate();
    QMainWindow::changeEvent(event);
}

void CIhmMainFrame::UpdateTitle()
{
    QString title = Text(128);
    const QMdiSubWindow* child = m_mdi->currentSubWindow();
    if (child && child->isVisible() && child->isMaximized() && !child->windowTitle().isEmpty())
        title = QStringLiteral("%1 - [%2]").arg(title, child->windowTitle());
    if (windowTitle() != title)
        setWindowTitle(title);
}

QString CIhmMainFrame::Text(std::uint32_t number) const
{
    return LoadShellString(number);
}

ActiveChild CIhmMainFrame::GetActiveChild() const
{
    return m_activeChild ? m_activeChild() : ActiveChildOfClient();
}

ActiveChild CIhmMainFrame::ActiveChildOfClient() const
{
    // A click on a floating bar makes the bar the active window: its
    // commands still go to the program under it.
    return ChildOfWindow(ActiveChildFrame(*this, *m_mdi));
}

ActiveChild CIhmMainFrame::ChildOfWindow(const QMdiSubWindow* window)
{
    ActiveChild child;
    if (!window)
        return child;
    child.frameCommands = dynamic_cast<const k52::ui::CommandTarget*>(window);
    k52::ui::View* view = nullptr;
    if (const auto* views = dynamic_cast<const IChildFrameViews*>(window))
        view = views->GetActiveView();
    for (QWidget* focus = window->focusWidget(); focus && !view; focus = focus->parentWidget())
        view = qobject_cast<k52::ui::View*>(focus);
    if (!view)
        view = window->findChild<k52::ui::View*>();
    if (!view)
        return child;
    child.viewKind = view->GetViewKind();
    child.viewCommands = view;
    child.zoom = dynamic_cast<IZoomableView*>(view);
    if (k52::ui::Document* document = view->GetDocument()) {
        child.documentCommands = document;
        child.document = dynamic_cast<IFrameDocument*>(document);
    }
    return child;
}

QTimer* CIhmMainFrame::AttachChildBarIdleUpdate(QMdiSubWindow* child, QWidget* bar) const
{
    const QPointer<QMdiSubWindow> window(child);
    const QPointer<const CIhmMainFrame> frame(this);
    const k52::ui::CommandRouter::Route route = [window, frame] {
        const ActiveChild own = ChildOfWindow(window.data());
        return std::vector<const k52::ui::CommandTarget*>{own.viewCommands, own.documentCommands, own.frameCommands,
                                                          frame.data(), frame ? frame->m_appCommands : nullptr};
    };
    // A click on a button that stands for a command runs it through the
    // same route, when its state there allows it.
    const auto router = std::make_shared<k52::ui::CommandRouter>(route);
    for (QAbstractButton* button : bar->findChildren<QAbstractButton*>()) {
        for (QAction* action : button->actions()) {
            const unsigned id = k52::ui::ActionCommand(action);
            if (id == 0)
                continue;
            connect(button, &QAbstractButton::clicked, bar, [router, id] {
                if (router->State(id).enabled)
                    router->Execute(id);
            });
            break;
        }
    }
    return k52::ui::CommandRouter::AttachIdleUpdate(bar, route);
}

void CIhmMainFrame::PostToActiveDocumentViews(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    const auto* document = dynamic_cast<const k52::ui::Document*>(GetActiveChild().documentCommands);
    if (!document)
        return;
    for (k52::ui::View* view : document->GetViews())
        QMetaObject::invokeMethod(
            view, [view, message, wParam, lParam] { view->OnFrameMessage(message, wParam, lParam); },
            Qt::QueuedConnection);
}

void CIhmMainFrame::ZoomInActiveView()
{
    if (IZoomableView* view = GetActiveChild().zoom) {
        view->SetZoomLevel(std::min(view->GetZoomLevel() + 1, IZoomableView::kMaxZoomLevel));
        UpdateZoomCombo();
    }
}

void CIhmMainFrame::ZoomOutActiveView()
{
    if (IZoomableView* view = GetActiveChild().zoom) {
        view->SetZoomLevel(std::max(view->GetZoomLevel() - 1, 0));
        UpdateZoomCombo();
    }
}

void CIhmMainFrame::UpdateZoomCombo()
{
    if (IZoomableView* view = GetActiveChild().zoom)
        m_neighbours.bars->ShowZoom(view->GetZoomPercent());
}

void CIhmMainFrame::RefreshViews()
{
    PostToActiveDocumentViews(kMsgRefreshViews, 0, 0);
}

void CIhmMainFrame::RefreshFunctionBars()
{
    // Under the guard of a tab selection: a bar that reports its reload as a
    // selection does not start another one.
    if (!m_selectGuardFree)
        return;
    m_selectGuardFree = false;
    m_neighbours.bars->ReloadFunctionBars();
    m_selectGuardFree = true;
}

std::vector<IFrameDocument*> CIhmMainFrame::OpenDocuments() const
{
    if (m_documents)
        return m_documents();
    std::vector<IFrameDocument*> documents;
    if (k52::ui::DocManager* manager = k52::ui::GetDocManager())
        for (k52::ui::Document* document : manager->GetDocuments())
            if (auto* project = dynamic_cast<IFrameDocument*>(document))
                documents.push_back(project);
    return documents;
}

void CIhmMainFrame::SetCurrentDoc(IFrameDocument* document)
{
    m_currentDoc = document;
    if (m_activeDocumentListener)
        m_activeDocumentListener(GetActiveDocument());
}

void CIhmMainFrame::SetActiveDocumentListener(std::function<void(IFrameDocument*)> listener)
{
    m_activeDocumentListener = std::move(listener);
    if (m_activeDocumentListener)
        m_activeDocumentListener(GetActiveDocument());
}

IFrameDocument* CIhmMainFrame::GetActiveDocument() const
{
    if (IFrameDocument* document = GetActiveChild().document)
        return document;
    return m_currentDoc;
}

CSessionComm* CIhmMainFrame::GetCurrentSessionComm()
{
    Q_ASSERT(IsUiThread());
    IFrameConnections* connections = m_neighbours.connections;
    // Asking for the null key closes the session of another key first.
    return connections ? connections->GetSession(nullptr, kSessionIdleSeconds) : nullptr;
}

CDllK52DC46* CIhmMainFrame::GetCurrentDllChargeur()
{
    CSessionComm* session = GetCurrentSessionComm();
    return session ? m_neighbours.connections->BindLoader(session) : nullptr;
}

std::vector<IShellDocument*> CIhmMainFrame::GetDocuments()
{
    std::vector<IShellDocument*> documents;
    for (IFrameDocument* document : OpenDocuments())
        documents.push_back(document);
    return documents;
}

void CIhmMainFrame::InstallCommands()
{
    OnCommand(57670, [this] { ShowHelp(HelpContextForCommand(m_trackedCommand)); });
    for (unsigned i = 0; i < kRecentFileCount; ++i) {
        OnCommand(kFirstRecentFile + i, [this, i] {
            const k52::ui::RecentFileList* recent = k52::ui::CurrentRecentFiles();
            if (!recent || i >= static_cast<unsigned>(recent->Files().size()) || !m_neighbours.services)
                return;
            // A copy: the opening moves the list's entries.
            const QString path = recent->Files().at(i);
            m_neighbours.services->OpenDocumentFile(path);
        });
        OnUpdate(kFirstRecentFile + i, [this, i](k52::ui::CommandState& state) {
            const k52::ui::RecentFileList* recent = k52::ui::CurrentRecentFiles();
            state.enabled = m_neighbours.services && recent && i < static_cast<unsigned>(recent->Files().size());
        });
    }
    OnCommand(57665, [this] { close(); });
    InstallWindowCommands();
    // Opening a project while a preview shows closes the preview first.
    OnCommand(kCmdClosePreview, [this] {
        if (m_printPreview && m_closePreview)
            m_closePreview();
    });
    OnCommand(42112, [this] { ZoomInActiveView(); });
    // The zoom strip's two commands on the usual keys as well.
    const auto zoomKeys = [this](std::initializer_list<QKeySequence> keys, void (CIhmMainFrame::*zoom)()) {
        auto* action = new QAction(this);
        action->setShortcuts(QList<QKeySequence>(keys));
        connect(action, &QAction::triggered, this, zoom);
        addAction(action);
    };
    zoomKeys({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
             &CIhmMainFrame::ZoomInActiveView);
    zoomKeys({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &CIhmMainFrame::ZoomOutActiveView);
    OnCommand(42113, [this] { ZoomOutActiveView(); });
    // Redo's item reads Ctrl+Y while it can redo (its first caption says
    // Ctrl+R, which stays): both keys redo, when the route allows it.
    auto* redoKey = new QAction(this);
    redoKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    connect(redoKey, &QAction::triggered, this, [this] {
        if (m_router.State(kCmdRedo).enabled)
            m_router.Execute(kCmdRedo);
    });
    addAction(redoKey);
    // Each function bar follows its own state: one closed by its box shows
    // again while the other hides, never both hidden by one choice.
    OnCommand(32790, [this] {
        ToggleBar(BarKind::Function);
        ToggleBar(BarKind::Fbd);
    });
    OnUpdate(32790, [this](k52::ui::CommandState& state) {
        ControlBar* fbd = Bar(BarKind::Fbd);
        state.checked = fbd && fbd->isVisibleTo(this);
        state.enabled = m_presence.view;
    });
    OnCommand(32774, [this] { ToggleBar(BarKind::Draw); });
    OnUpdate(32774, [this](k52::ui::CommandState& state) {
        ControlBar* draw = Bar(BarKind::Draw);
        state.checked = draw && draw->isVisibleTo(this);
    });
    OnCommand(32911, [this] {
        SetSimuBarWanted(!IsSimuBarWanted());
        const IFrameDocument* document = GetActiveDocument();
        ShowSimuBar(document ? document->GetMode() : IShellDocument::kModeEdition, 0);
    });
    OnUpdate(32911, [this](k52::ui::CommandState& state) {
        ControlBar* simulation = Bar(BarKind::Simulation);
        const IFrameDocument* document = GetActiveDocument();
        state.checked = simulation && simulation->isVisibleTo(this);
        state.enabled = document && document->GetMode() != IShellDocument::kModeEdition;
    });
    OnCommand(42017, [this] {
        ControlBar* instrumentation = Bar(BarKind::Instrumentation);
        if (!instrumentation)
            return;
        instrumentation->setVisible(m_flags.automation && !instrumentation->isVisibleTo(this));
    });
    OnUpdate(42017, [this](k52::ui::CommandState& state) {
        ControlBar* instrumentation = Bar(BarKind::Instrumentation);
        state.checked = m_flags.automation && instrumentation && instrumentation->isVisibleTo(this);
    });
}
