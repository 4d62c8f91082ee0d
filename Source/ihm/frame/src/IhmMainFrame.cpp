#include "frame/IhmMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QSessionManager>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include "app/AppMessages.h"
#include "app/BaseRessources.h"
#include "app/OstraneApp.h"
#include "frame/HelpPages.h"
#include "platform/MessageBox.h"
#include "shell/FormatMessageText.h"
#include "platform/ui/BarLayout.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Documents.h"
#include "platform/ui/MessageEntry.h"

using k52::ui::ControlBar;

namespace {
QPointer<CIhmMainFrame> g_mainFrame;

constexpr int kSessionIdleSeconds = 120;
constexpr unsigned kFirstRecentFile = 57616;
constexpr unsigned kRecentFileCount = 4;
constexpr int kPrintHelpContext = 10019;
constexpr unsigned kMbOk = k52::platform::kMbOk;

// Bars that stand in until their own classes exist: empty, always made.
class CStandInBarKit : public IFrameBarKit {
public:
    bool Create(BarKind, ControlBar&) override { return true; }
    void UpdateActivityIndicator(int, int) override {}
    void SetGauge(bool, int, int) override {}
    void SetSimuMode(int, int) override {}
    void SelectFunctionTab(int) override {}
    bool IsFrontFaceRefreshing() override { return false; }
    void FrontFaceKey(const QKeyEvent&) override {}
};

int Index(BarKind kind)
{
    return static_cast<int>(kind);
}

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
    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    m_exit = [](int code) { QApplication::exit(code); };
    m_messages->SetSendWrapper(kMsgFirstScripted, kMsgLastScripted, RunSilently);
    m_messages->SetHandler(kMsgRefreshViews, [](std::uintptr_t, std::intptr_t) { return 0L; });
    m_messages->SetHandler(kMsgSelectFunctionTab, [this](std::uintptr_t tab, std::intptr_t) {
        if (m_selectGuardFree) {
            m_selectGuardFree = false;
            m_neighbours.bars->SelectFunctionTab(static_cast<int>(tab));
            m_selectGuardFree = true;
        }
        return 1L;
    });
    m_messages->SetHandler(kMsgZoomDisplay, [](std::uintptr_t, std::intptr_t) { return 0L; });
    InstallCommands();
    statusBar();
    // The end of the desktop session: the placement is kept, nothing else.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] {
        m_endingSession = true;
        if (m_savePlacement)
            m_savePlacement();
    });
    g_mainFrame = this;
    qApp->installEventFilter(this);
}

CIhmMainFrame::~CIhmMainFrame()
{
    qApp->removeEventFilter(this);
    m_messages->BeginClosing();
}

QString CIhmMainFrame::Text(std::uint32_t number) const
{
    return LoadShellString(number);
}

ControlBar* CIhmMainFrame::Bar(BarKind kind) const
{
    return m_bars[Index(kind)];
}

bool CIhmMainFrame::CreateBar(BarKind kind, int id, const QString& caption, unsigned style, Qt::DockWidgetArea area)
{
    ControlBar*& bar = m_bars[Index(kind)];
    if (bar)
        return true;  // never made twice
    bar = new ControlBar(id, caption, style, this);
    bar->ResetBuilt();
    addDockWidget(area, bar);
    const bool created = m_neighbours.bars->Create(kind, *bar);
    bar->SetBuilt(created);
    return created;
}

bool CIhmMainFrame::OnCreate()
{
    if (!CreateBar(BarKind::Standard, kBarStandard, QString(), 0x02002002, Qt::TopDockWidgetArea))
        return false;
    CreateBar(BarKind::ZoomGauge, kBarZoomGauge, QString(), 0x00008000, Qt::BottomDockWidgetArea);

    QStringList warnings;
    if (m_neighbours.functionBars && !m_neighbours.functionBars->LoadDefault(warnings)) {
        QString text = Text(36700);
        for (const QString& warning : warnings)
            text += QLatin1Char('\n') + warning;
        k52::platform::AppMessageBox(text, kMbOk);
        return false;
    }
    if (m_neighbours.functionBars)
        m_neighbours.functionBars->RefillMacroTab();
    CreateBar(BarKind::Function, kBarFunction, QString(), 0x00002000, Qt::TopDockWidgetArea);
    CreateBar(BarKind::Fbd, kBarFbd, QString(), 0x00002000, Qt::TopDockWidgetArea);
    ShowFunctionBars(false);

    CreateBar(BarKind::Draw, kBarDraw, Text(41967), 0x02000001, Qt::LeftDockWidgetArea);
    if (!CreateBar(BarKind::Simulation, kBarSimulation, Text(34200), 0x10400007, Qt::RightDockWidgetArea))
        return false;
    Bar(BarKind::Simulation)->SetDockable(false);
    CreateBar(BarKind::Instrumentation, kBarInstrumentation, Text(41789), 0x02000001, Qt::RightDockWidgetArea);
    if (!CreateBar(BarKind::FrontFace, kBarFrontFace, Text(38005), 0x40000001, Qt::RightDockWidgetArea))
        return false;

    BuildMenus();
    setWindowTitle(Text(128));
    return true;
}

bool CIhmMainFrame::InitBarLayout()
{
    const auto floatBar = [](ControlBar* bar, QPoint point) {
        if (!bar)
            return;
        bar->SetDockable(false);
        bar->FloatAt(point, Qt::Vertical);
    };
    if (ControlBar* draw = Bar(BarKind::Draw))
        draw->hide();
    floatBar(Bar(BarKind::Draw), {50, 100});
    floatBar(Bar(BarKind::Simulation), {100, 150});
    floatBar(Bar(BarKind::Instrumentation), {150, 200});
    if (ControlBar* face = Bar(BarKind::FrontFace)) {
        face->hide();
        floatBar(face, {200, 250});
    }
    LoadDockState(QString::fromLatin1(kLayoutName));

    if (ControlBar* zoom = Bar(BarKind::ZoomGauge))
        zoom->show();
    SetJauge(1, 0, false);
    ShowStandardBar(true);
    ShowFaceAvantBar(false);
    ShowFunctionBars(false);
    ShowSimuBar(3, 1);
    if (ControlBar* instrumentation = Bar(BarKind::Instrumentation)) {
        if (m_flags.automation)
            instrumentation->AddStyle(0x5000);
        else
            instrumentation->hide();
    }
    for (BarKind kind : {BarKind::Draw, BarKind::Simulation})
        if (ControlBar* bar = Bar(kind))
            bar->AddStyle(0x5000);
    return true;
}

bool CIhmMainFrame::LoadDockState(const QString& name)
{
    if (!m_layoutStore)
        return false;
    return k52::ui::LoadBarLayout(*m_layoutStore, name, {m_bars.begin(), m_bars.end()});
}

void CIhmMainFrame::SaveDockState()
{
    if (m_layoutStore)
        k52::ui::SaveBarLayout(*m_layoutStore, QString::fromLatin1(kLayoutName), {m_bars.begin(), m_bars.end()});
}

ActiveChild CIhmMainFrame::GetActiveChild() const
{
    return m_activeChild ? m_activeChild() : ActiveChildOfClient();
}

ActiveChild CIhmMainFrame::ActiveChildOfClient() const
{
    ActiveChild child;
    QMdiSubWindow* window = m_mdi->activeSubWindow();
    if (!window)
        return child;
    child.frameCommands = dynamic_cast<const k52::ui::CommandTarget*>(window);
    k52::ui::View* view = nullptr;
    for (QWidget* focus = window->focusWidget(); focus && !view; focus = focus->parentWidget())
        view = qobject_cast<k52::ui::View*>(focus);
    if (!view)
        view = window->findChild<k52::ui::View*>();
    if (!view)
        return child;
    child.viewKind = view->GetViewKind();
    child.viewCommands = view;
    if (k52::ui::Document* document = view->GetDocument()) {
        child.documentCommands = document;
        child.document = dynamic_cast<IFrameDocument*>(document);
    }
    return child;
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
    if (!connections)
        return nullptr;
    if (const void* last = connections->LastSessionKey())
        connections->CloseSession(last);
    return connections->GetSession(nullptr, kSessionIdleSeconds);
}

CDllK52DC46* CIhmMainFrame::GetCurrentDllChargeur()
{
    CSessionComm* session = GetCurrentSessionComm();
    return session ? m_neighbours.connections->BindLoader(session) : nullptr;
}

void CIhmMainFrame::ShowStandardBar(bool show)
{
    if (ControlBar* bar = Bar(BarKind::Standard))
        bar->setVisible(show);
}

int CIhmMainFrame::ShowFaceAvantBar(bool show)
{
    if (ControlBar* bar = Bar(BarKind::FrontFace))
        bar->setVisible(show);
    return m_neighbours.bars->IsFrontFaceRefreshing() ? 1 : 0;
}

void CIhmMainFrame::SetTargetRunState(int state)
{
    const IFrameDocument* document = GetActiveDocument();
    if (document && document->GetMode() == IShellDocument::kModeDebugging) {
        if (state == kRunStateRunning) {
            m_neighbours.bars->UpdateActivityIndicator(1, 1);
            m_indicatorState = state;
        } else if (state != m_lastRunState) {
            m_neighbours.bars->UpdateActivityIndicator(1, 0);
            m_indicatorState = state;
        }
    }
    m_lastRunState = state;
}

void CIhmMainFrame::UpdateStandardBarMode(int mode)
{
    m_neighbours.bars->UpdateActivityIndicator(mode == IShellDocument::kModeDebugging ? 1 : 0, 0);
}

void CIhmMainFrame::ShowFunctionBars(bool show)
{
    if (const IFrameDocument* document = GetActiveDocument()) {
        const int type = document->GetProgramType();
        if (type != IShellDocument::kFunctionBlockProgram && type != 0)
            return;
    }
    for (BarKind kind : {BarKind::Function, BarKind::Fbd})
        if (ControlBar* bar = Bar(kind); bar && bar->parentWidget())
            bar->setVisible(show);
}

void CIhmMainFrame::SetJauge(int maximum, int position, bool visible)
{
    m_neighbours.bars->SetGauge(visible, maximum, position);
}

void CIhmMainFrame::ShowSimuBar(int mode, int)
{
    ControlBar* bar = Bar(BarKind::Simulation);
    if (mode == IShellDocument::kModeEdition) {
        m_simuBarsShown = false;
        if (bar)
            bar->hide();
    } else if (mode == IShellDocument::kModeDebugging || mode == IShellDocument::kModeSimulation) {
        m_simuBarsShown = true;
        const IFrameDocument* document = GetActiveDocument();
        m_neighbours.bars->SetSimuMode(mode, document ? document->GetProgramType() : 2);
        if (bar)
            bar->setVisible(m_simuBarWanted);
    }
}

bool CIhmMainFrame::IsSimulationBarActive()
{
    return m_simuBarsShown;
}

std::vector<IShellDocument*> CIhmMainFrame::GetDocuments()
{
    std::vector<IShellDocument*> documents;
    for (IFrameDocument* document : OpenDocuments())
        documents.push_back(document);
    return documents;
}

void CIhmMainFrame::RebuildMenusForMode(int mode)
{
    const ActiveChild child = GetActiveChild();
    if (child.document && child.viewKind != 0)
        BuildMenus(mode, child.viewKind);
    ShowSimuBar(mode, 0);
}

void CIhmMainFrame::UpdateFunctionBarsForMode(int oldMode, int newMode)
{
    ControlBar* function = Bar(BarKind::Function);
    if (newMode == IShellDocument::kModeEdition && m_functionBarsHidden) {
        ShowFunctionBars(true);
        m_functionBarsHidden = false;
    } else if (oldMode == IShellDocument::kModeEdition && newMode != oldMode && function
               && function->isVisibleTo(this)) {
        ShowFunctionBars(false);
        m_functionBarsHidden = true;
    } else {
        m_functionBarsHidden = false;
    }
}

void CIhmMainFrame::BuildMenus(int mode, std::uint32_t viewKind)
{
    const ActiveChild child = GetActiveChild();
    IFrameDocument* document = GetActiveDocument();
    MenuSituation situation;
    situation.automation = m_flags.automation;
    situation.hasDocument = document != nullptr;
    situation.imported = document && document->IsImportDocument();
    situation.mode = mode ? mode : document ? document->GetMode() : 0;
    situation.viewKind = viewKind ? viewKind : child.viewKind ? child.viewKind : kViewNone;
    situation.programType = document ? document->GetProgramType() : 0;

    auto* bar = new QMenuBar(this);
    m_presence = FillMenuBar(*bar, situation, [this](std::uint32_t number) { return Text(number); });
    m_presence.view = situation.viewKind != kViewFrontFace && situation.viewKind != kViewPreview
                      && situation.mode == IShellDocument::kModeEdition;
    if (QMenu* file = FindSubmenuByString(*bar, 35092, [this](std::uint32_t number) { return Text(number); }))
        ShowRecentFiles(*file);
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        QList<QMenu*> menus = menu->findChildren<QMenu*>();
        menus.prepend(menu);
        for (QMenu* each : menus) {
            m_router.Attach(each);
            connect(each, &QMenu::hovered, this, &CIhmMainFrame::TrackMenuCommand);
        }
    }
    setMenuBar(bar);  // the previous bar is deleted
    RunMenuUpdaters();
}

void CIhmMainFrame::RunMenuUpdaters()
{
    QMenuBar* bar = menuBar();
    const auto texts = [this](std::uint32_t number) { return Text(number); };
    const ActiveChild child = GetActiveChild();
    IFrameDocument* document = child.document;
    const auto documentMode = [](const IFrameDocument* d) {
        return d && !d->IsImportDocument() ? d->GetMode() : 0;
    };
    if (document) {
        if (document != m_lastSeenByController) {
            UpdateStandardBarMode(documentMode(document));
            m_lastSeenByController = document;
        }
        if (QMenu* controller = FindSubmenuByString(*bar, 35101, texts)) {
            const int mode = document->GetMode();
            if (mode == IShellDocument::kModeSimulation || mode == IShellDocument::kModeDebugging)
                for (std::uint32_t caption : {35125u, 36092u, 35111u}) {
                    const int position = FindMenuItemByString(*controller, caption, texts);
                    if (position >= 0)
                        controller->actions().at(position)->setEnabled(false);
                }
        }
    }
    if (IFrameDocument* active = GetActiveDocument()) {
        if (active != m_lastSeenByDirectory) {
            UpdateStandardBarMode(documentMode(active));
            m_lastSeenByDirectory = active;
        }
        const int variant = active->GetCommVariant();
        if (variant >= 0 && (variant < 1 || variant > 4)) {
            const int position = FindMenuItemByString(*bar, 41915, texts);
            if (position >= 0)
                bar->removeAction(bar->actions().at(position));
        }
    }
}

void CIhmMainFrame::ShowRecentFiles(QMenu& file)
{
    const QList<QAction*> actions = file.actions();
    const auto placeholder = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
        return k52::ui::ActionCommand(action) == kFirstRecentFile;
    });
    k52::ui::DocManager* manager = k52::ui::GetDocManager();
    if (placeholder == actions.end() || !manager || manager->RecentFiles().Files().isEmpty())
        return;  // the placeholder stays, greyed
    const QStringList files = manager->RecentFiles().Files();
    for (int i = 0; i < files.size(); ++i) {
        auto* entry = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files.at(i))),
                                  &file);
        k52::ui::SetActionCommand(entry, kFirstRecentFile + i);
        file.insertAction(*placeholder, entry);
    }
    file.removeAction(*placeholder);
}

void CIhmMainFrame::TrackMenuCommand(QAction* action)
{
    const unsigned id = k52::ui::ActionCommand(action);
    if (id == 0)
        return;
    m_trackedCommand = id;
    statusBar()->showMessage(k52::ui::SplitCommandText(Text(id)).prompt);
}

int CIhmMainFrame::HelpContextForCommand(unsigned id) const
{
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && (modal->inherits("QPrintDialog") || modal->inherits("QPageSetupDialog")))
        return kPrintHelpContext;
    if (id == 57345 || id == 57664 || id == 57670)
        return 0;
    return static_cast<int>(id);
}

bool CIhmMainFrame::FillPopupMenuByType(QMenu& menu, int objectType, std::uint32_t filterFlags)
{
    return FillContextMenu(menu, objectType, filterFlags, menuBar(),
                           [this](std::uint32_t number) { return Text(number); });
}

void CIhmMainFrame::TrackPopupMenuByType(int objectType, const QPoint& screenPoint, std::uint32_t filterFlags)
{
    QMenu menu(this);
    if (!FillPopupMenuByType(menu, objectType, filterFlags))
        return;
    m_router.UpdateMenu(&menu);
    if (QAction* chosen = menu.exec(screenPoint))
        m_router.Execute(k52::ui::ActionCommand(chosen));
    ReleaseBorrowedSubmenus(menu);
}

QString CIhmMainFrame::HelpFolder() const
{
    return m_programFolder + QStringLiteral("K7Help/vexa_%1/").arg(m_languageIndex);
}

void CIhmMainFrame::ShowHelp(int context)
{
    const QString page = HelpPageFor(HelpFolder(), context);
    if (page.isEmpty())
        return;
    if (m_neighbours.helpOpener)
        m_neighbours.helpOpener(page);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

void CIhmMainFrame::ShowHelpFile(const QString& path)
{
    const bool opened = QFileInfo(path).isFile()
                        && (m_neighbours.helpOpener ? m_neighbours.helpOpener(path)
                                                    : QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
    if (!opened)
        k52::platform::AppMessageBox(FormatMessageText(Text(37095), {path}),
                                     kMbOk | k52::platform::kMbIconStop);
}

QString CIhmMainFrame::TooltipText(int id) const
{
    const IFrameDocument* document = GetActiveDocument();
    if (id == 0)
        return QString();
    if (id == 0xE900)
        return document ? Text(id).section(QLatin1Char('\n'), 1).left(80) : QString();
    if (id == 32775) {
        if (!document)
            return QString();
        return FormatMessageText(Text(38055), {static_cast<long long>(document->GetFreeSlots()),
                                                static_cast<long long>(document->GetTotalSlots())})
            .left(80);
    }
    return k52::ui::SplitCommandText(Text(static_cast<std::uint32_t>(id))).tooltip.left(80);
}

void CIhmMainFrame::InstallCommands()
{
    OnCommand(57670, [this] { ShowHelp(HelpContextForCommand(m_trackedCommand)); });
    for (unsigned i = 0; i < kRecentFileCount; ++i) {
        OnCommand(kFirstRecentFile + i, [this, i] {
            k52::ui::DocManager* manager = k52::ui::GetDocManager();
            if (manager && i < static_cast<unsigned>(manager->RecentFiles().Files().size()) && m_neighbours.services)
                m_neighbours.services->OpenDocumentFile(manager->RecentFiles().Files().at(i));
        });
        OnUpdate(kFirstRecentFile + i, [this, i](k52::ui::CommandState& state) {
            k52::ui::DocManager* manager = k52::ui::GetDocManager();
            state.enabled = m_neighbours.services && manager
                            && i < static_cast<unsigned>(manager->RecentFiles().Files().size());
        });
    }
    OnCommand(57665, [this] { close(); });
    OnCommand(32790, [this] {
        ControlBar* fbd = Bar(BarKind::Fbd);
        ShowFunctionBars(!(fbd && fbd->isVisibleTo(this)));
    });
    OnUpdate(32790, [this](k52::ui::CommandState& state) {
        ControlBar* fbd = Bar(BarKind::Fbd);
        state.checked = fbd && fbd->isVisibleTo(this);
        state.enabled = m_presence.view;
    });
    OnCommand(32774, [this] {
        if (ControlBar* draw = Bar(BarKind::Draw))
            draw->setVisible(!draw->isVisibleTo(this));
    });
    OnUpdate(32774, [this](k52::ui::CommandState& state) {
        ControlBar* draw = Bar(BarKind::Draw);
        state.checked = draw && draw->isVisibleTo(this);
    });
    OnCommand(32911, [this] {
        m_simuBarWanted = !m_simuBarWanted;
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

bool CIhmMainFrame::AskModifiedDocuments()
{
    for (IFrameDocument* document : OpenDocuments())
        if (document && document->IsModified() && !document->SaveModified())
            return false;
    return true;
}

void CIhmMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_printPreview) {
        event->ignore();
        if (m_closePreview)
            m_closePreview();
        return;
    }
    IFrameServices* services = m_neighbours.services;
    const bool automationClose = m_flags.launchedByAutomation && !m_flags.closeRequestedByAutomation;
    // A workshop that the automation interface launched still asks about
    // modified documents before it ends, so that nothing is lost.
    if (automationClose && !AskModifiedDocuments()) {
        event->ignore();
        return;
    }
    if (services)
        services->StopRemoteFrontPanel();
    if (automationClose && services) {
        services->ReleaseInstruOleLock();
        services->RevokeInstruClassObjects();
    }
    if (m_functionBarsHidden && !automationClose) {
        ShowFunctionBars(true);
        m_functionBarsHidden = false;
    }
    if (services)
        services->StopRecording();
    if (!automationClose)
        SaveDockState();
    if (!m_endingSession && m_savePlacement)
        m_savePlacement();
    if (automationClose) {
        m_closing = true;
        m_messages->BeginClosing();
        event->accept();
        m_exit(0);
        return;
    }
    if (services)
        services->SetEditionMode();
    if (!AskModifiedDocuments()) {
        event->ignore();
        return;
    }
    m_closing = true;
    m_messages->BeginClosing();
    event->accept();
}

int CIhmMainFrame::ToolIdAt(QWidget* widget) const
{
    // A tool of our bars: a button of a command, or a control with its number.
    for (QWidget* tool = widget; tool && tool != this; tool = tool->parentWidget()) {
        if (auto* button = qobject_cast<QToolButton*>(tool); button && button->defaultAction())
            return static_cast<int>(k52::ui::ActionCommand(button->defaultAction()));
        if (const int id = tool->property(kToolIdProperty).toInt(); id != 0)
            return id;
        if (qobject_cast<ControlBar*>(tool))
            break;
    }
    return 0;
}

bool CIhmMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (const int id = widget && isAncestorOf(widget) ? ToolIdAt(widget) : 0) {
            const QString text = TooltipText(id);
            if (text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, widget);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Each key once: an ignored key goes up to the parents as the same event.
        const SeenKey seen{event, event->type(), key->key(), key->timestamp()};
        if (qobject_cast<QWidget*>(watched) && !(seen == m_lastKey)) {
            m_lastKey = seen;
            m_neighbours.bars->FrontFaceKey(*key);
            if (m_printPreview && event->type() == QEvent::KeyPress && key->key() == Qt::Key_Tab
                && (key->modifiers() & Qt::ControlModifier))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CIhmMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CIhmMainFrame::dropEvent(QDropEvent* event)
{
    activateWindow();
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.constFirst().isLocalFile() && m_neighbours.services)
        m_neighbours.services->OpenDocumentFile(urls.constFirst().toLocalFile());
    event->acceptProposedAction();
}
