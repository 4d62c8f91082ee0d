// The edit frame's making, its views and the view switch, its bars and
// texts, and its closing. The macro command states are in
// IhmEditFrameMacroStates.cpp.
#include "views/IhmEditFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

#include "app/BaseRessources.h"
#include "controls/IhmDialogBar.h"
#include "controls/IhmQu2Button.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "controls/IhmFonctUtilListCtrl.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctServices.h"
#include "frame/IhmMainFrame.h"
#include "frame/MenuBuilder.h"
#include "platform/ui/Documents.h"
#include "ProgramTable.h"
#include "toolbars/IhmK5BarCartouche.h"
#include "views/BaseSplitter.h"
#include "views/IhmBaseView.h"
#include "views/IhmBlocBarreFonct.h"
#include "views/IhmEditViewMacroCreate.h"
#include "views/IhmLdParamView.h"
#include "views/SubWindowActivation.h"

namespace {
constexpr std::uint32_t kTextInImport = 38125;
constexpr std::uint32_t kTextEdition = 38003;
constexpr std::uint32_t kTextSplit = 35124;
constexpr std::uint32_t kTextUnsplit = 35206;
constexpr int kTitleBuffer = 516;
// Passed to the command trace when closeEvent has to record the closing itself.
constexpr int kCloseStep = 2;
constexpr unsigned kCmdFileClose = 57602;
constexpr int kModeEdition = 3;
constexpr int kModeMonitoring = 1;
const char* const kControlId = "k52ControlId";

}  // namespace

CIhmEditFrame::CIhmEditFrame(CEditFrameEntries entries) : m_entries(std::move(entries))
{
    // closeEvent refuses the close and leaves the destruction to the closing of the document, so
    // Qt must not delete the frame on its own.
    setAttribute(Qt::WA_DeleteOnClose, false);
    InstallCommands();
    // The menus follow the active child frame.
    OnSubWindowActivated(*this, [this] {
        RefreshModeBars();
        if (CIhmBaseView* first = GetFirstPane())
            first->UpdateScrollLayout();
    });
}

CIhmEditFrame::~CIhmEditFrame()
{
    // The bars and the analogue-input window are the frame's children; the
    // splitter goes with the client.
    delete m_functionBar;
    // Deleting a child widget by hand also takes it out of its parent's list, so Qt does not
    // delete it a second time when the frame's base destructor runs.
    delete m_magnetoBar;
}

bool CIhmEditFrame::Create(k52::ui::Document& document)
{
    // The document is stored first because CreateClient hands it to the views and the title is
    // read from it. The first step that fails ends the creation, and the title is then not set.
    m_document = &document;
    if (!CreateBars() || !CreateClient())
        return false;
    UpdateFrameTitle();
    return true;
}

bool CIhmEditFrame::CreateBars()
{
    // Each piece comes from a factory entry. An entry that is not set counts the same as one that
    // returns null: the bars, and with them the frame, are not created.
    m_analogInputs = m_entries.analogInputWindow ? m_entries.analogInputWindow(this) : nullptr;
    if (!m_analogInputs)
        return false;
    m_analogInputs->hide();

    QWidget* clock = m_entries.simulatedTimeWindow ? m_entries.simulatedTimeWindow() : nullptr;
    if (!clock)
        return false;
    m_magnetoBar = new CIhmDialogBar;
    m_magnetoBar->SetBackground(CIhmDialogBar::kSimulatedTimeBackground);
    if (!m_magnetoBar->Create(this, LoadShellString(CIhmDialogBar::kSimulatedTimeTitle),
                              CIhmDialogBar::kSimulatedTimeChildId, clock, CIhmDialogBar::kSimulatedTimeBar,
                              CIhmDialogBar::kStyleSizeFixed)) {
        // The window was made without a parent, so it is freed here when the bar could not host
        // it.
        delete clock;
        return false;
    }
    QWidget* functions = m_entries.functionBarDialog ? m_entries.functionBarDialog() : nullptr;
    if (!functions)
        return false;
    m_functionBar = new CIhmDialogBar;
    if (!m_functionBar->CreateWithDialog(this, LoadShellString(CIhmDialogBar::kFunctionBlockTitle),
                                         CIhmDialogBar::kFunctionBlockTemplate, functions,
                                         CIhmDialogBar::kFunctionBlockBar, CIhmDialogBar::kStyleSizeDynamic)) {
        // As with the clock window, the dialog has no parent that would free it.
        delete functions;
        return false;
    }
    functions->setEnabled(true);
    // Both float at the frame's origin, out of sight until a mode or a
    // command shows them at the size of what they host.
    for (CIhmDialogBar* bar : {m_magnetoBar, m_functionBar}) {
        bar->AddStyle(kFloatStyle);
        bar->FloatAt(QPoint(0, 0), Qt::Horizontal);
        bar->hide();
        bar->FitContentsOnNextShow();
    }
    return true;
}

bool CIhmEditFrame::CreateClient()
{
    // The client is a column with a stack in it. The stack has two pages, the splitter with its
    // edit panes and the parameter list, and SwitchView chooses between them. The stack's stretch
    // of 1 gives it all the height left over by the title block, which EnsureTitleBlockBar may
    // later insert above it.
    m_client = new QWidget;
    m_layout = new QVBoxLayout(m_client);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_stack = new QStackedWidget(m_client);
    m_layout->addWidget(m_stack, 1);
    setWidget(m_client);

    m_splitter = new CBaseSplitter;
    m_stack->addWidget(m_splitter);
    // Copied into locals so that the two makers below hold the document and the factories
    // themselves and do not depend on this frame.
    k52::ui::Document* document = m_document;
    auto edit = m_entries.editView;
    auto clone = m_entries.cloneView;
    const bool made = m_splitter->Create(
        kMaximumRows, QSize(kMinimumPane, kMinimumPane),
        [edit, document](QWidget* parent, k52::ui::View*) -> k52::ui::View* {
            k52::ui::View* view = edit ? edit(parent) : nullptr;
            if (view) {
                // This id marks the view that is shown. SwitchView passes it on when the page
                // changes.
                view->setProperty(kControlId, kFirstPaneId);
                view->SetDocument(document);
            }
            return view;
        },
        [clone, document](QWidget* parent, k52::ui::View* first) -> k52::ui::View* {
            k52::ui::View* view = clone ? clone(parent, first) : nullptr;
            if (view) {
                // The document has to be set before the first update. Only the second pane gets
                // that update here; the maker of the first pane does not call it.
                view->SetDocument(document);
                view->OnInitialUpdate();
            }
            return view;
        });
    if (!made)
        return false;
    // IsSplit and the split command test this flag, so neither works on a splitter whose creation
    // failed.
    m_splitterCreated = true;
    connect(m_splitter, &CBaseSplitter::ActivePaneChanged, this, [this] { RefreshModeBars(); });

    m_paramView = m_entries.paramView ? m_entries.paramView(nullptr) : nullptr;
    if (!m_paramView)
        return false;
    // The list starts with its own id because the splitter is the page shown first.
    m_paramView->setProperty(kControlId, kParamViewId);
    m_paramView->List()->DeletePositionColumn();
    m_paramView->SetDocument(document);
    m_stack->addWidget(m_paramView);
    m_stack->setCurrentWidget(m_splitter);
    return true;
}

void CIhmEditFrame::InstallCommands()
{
    // One command both splits and joins. The update handler below asks the same IsSplit question,
    // so the text names what the next click will do.
    OnCommand(kCmdToggleSplit, [this] {
        if (IsSplit())
            m_splitter->DeleteSecondRow();
        else if (m_splitterCreated)
            m_splitter->SplitAtMiddle();
    });
    OnUpdate(kCmdToggleSplit, [this](k52::ui::CommandState& state) {
        state.text = LoadShellString(IsSplit() ? kTextUnsplit : kTextSplit);
    });
    OnCommand(kCmdParamView, [this] { SwitchView(kCmdParamView); });
    OnCommand(kCmdProgramView, [this] { SwitchView(kCmdProgramView); });
    OnUpdate(kCmdMagnetoBar, [this](k52::ui::CommandState& state) {
        state.checked = m_magnetoBar && m_magnetoBar->isVisible();
    });
    OnCommand(kCmdCreateMacro, [this] {
        // The state is tested again when the command runs, so a command that arrives while macros
        // are locked or nothing is selected does nothing.
        if (CIhmBaseView* view = GetFirstPane(); view && CanCreateMacro())
            CreateMacroFromSelection(*view, false, 0);
    });
    OnUpdate(kCmdCreateMacro, [this](k52::ui::CommandState& state) { state.enabled = CanCreateMacro(); });
    OnUpdate(kCmdShowMacro, [this](k52::ui::CommandState& state) { state.enabled = CanShowMacro(); });
    OnUpdate(kCmdSaveMacro, [this](k52::ui::CommandState& state) { state.enabled = CanSaveMacro(); });
}

CIhmProjetDoc* CIhmEditFrame::GetProjetDoc() const
{
    return dynamic_cast<CIhmProjetDoc*>(m_document);
}

CIhmBaseView* CIhmEditFrame::GetFirstPane() const
{
    return m_splitter ? dynamic_cast<CIhmBaseView*>(m_splitter->GetFirstPane()) : nullptr;
}

CIhmBaseView* CIhmEditFrame::GetSecondPane() const
{
    return IsSplit() ? dynamic_cast<CIhmBaseView*>(m_splitter->GetSecondPane()) : nullptr;
}

CIhmBaseView* CIhmEditFrame::GetActivePane() const
{
    auto* pane = m_splitter ? dynamic_cast<CIhmBaseView*>(m_splitter->GetActivePane()) : nullptr;
    // If the splitter's active pane is missing or is not a base view, the first pane is given
    // instead.
    return pane ? pane : GetFirstPane();
}

CIhmBlocBarreFonct* CIhmEditFrame::GetFunctionBar() const
{
    return qobject_cast<CIhmBlocBarreFonct*>(GetBlocBarreFonct());
}

bool CIhmEditFrame::ParamViewShown() const
{
    return m_stack && m_paramView && m_stack->currentWidget() == m_paramView;
}

k52::ui::View* CIhmEditFrame::GetActiveView() const
{
    if (ParamViewShown())
        return m_paramView;
    return m_splitter ? m_splitter->GetActivePane() : nullptr;
}

std::uint32_t CIhmEditFrame::GetActiveViewKind() const
{
    // The kind follows the page shown, not the pane: the clone pane counts as kViewEdit too, so
    // the menus stay the same when the focus moves between the two panes.
    return ParamViewShown() ? kViewLadderParameters : kViewEdit;
}

bool CIhmEditFrame::IsSplit() const
{
    // SwitchView disables the splitter while the parameter list is shown. Two rows hidden behind
    // the list therefore do not count as split, and GetSecondPane gives null until the program
    // view is back.
    return m_splitter && m_splitterCreated && m_splitter->isEnabled() && m_splitter->GetRowCount() == 2;
}

void CIhmEditFrame::SwitchView(unsigned command)
{
    // Read before anything changes, since the page comparison and the exchange of ids below need
    // the view that was shown until now.
    QWidget* current = ParamViewShown() ? static_cast<QWidget*>(m_paramView) : m_splitter;
    QWidget* target = nullptr;
    if (command == kCmdParamView) {
        target = m_paramView;
        // The list is filled on every such command, even when it is already the page shown, so
        // repeating the command brings its rows up to date.
        RefreshParamView();
        m_splitter->setEnabled(false);
    } else if (command == kCmdProgramView) {
        target = m_splitter;
        m_splitter->setEnabled(true);
    }
    // Any other command leaves the target null and changes nothing.
    if (!target)
        return;
    if (target != current) {
        // The shown view takes the first pane's id; the other keeps the one
        // the shown view had.
        QWidget* targetView = target == m_splitter ? m_splitter->GetFirstPane() : target;
        QWidget* currentView = current == m_splitter ? m_splitter->GetFirstPane() : current;
        if (targetView && currentView) {
            // The two views exchange ids. On the first switch to the list, the former id is
            // kParamViewId: the list gets kFirstPaneId and the edit pane gets kParamViewId.
            // Switching back reads kParamViewId from the edit pane and returns both to where they
            // began, so exactly one of the two carries the first pane's id at any time.
            const QVariant former = targetView->property(kControlId);
            targetView->setProperty(kControlId, kFirstPaneId);
            currentView->setProperty(kControlId, former);
        }
        // The page must change before the two calls that follow, because RefreshModeBars asks for
        // the active view's kind, and that is read from the stack's current page.
        m_stack->setCurrentWidget(target);
        if (target == m_paramView)
            m_paramView->OnActivateView();
        RefreshModeBars();
    }
    // Done even when the page stayed the same.
    if (CIhmMainFrame* main = GetMainFrame())
        main->RefreshViews();
}

void CIhmEditFrame::ShowViewInFront(unsigned command)
{
    // The page is switched before the frame comes forward. In a frame that is not active, the menu
    // refresh inside SwitchView does nothing; the activation handler then builds the menus, and by
    // that time it finds the new view kind.
    SwitchView(command);
    if (isMinimized())
        showNormal();
    else if (mdiArea() && mdiArea()->activeSubWindow() != this)
        mdiArea()->setActiveSubWindow(this);
    // The keys go to the view brought forward, not back to the control of
    // the frame that last had them (a button of the title block), nor
    // nowhere when the frame was minimised.
    if (k52::ui::View* view = GetActiveView(); view && view->isVisible())
        view->setFocus(Qt::OtherFocusReason);
}

void CIhmEditFrame::RefreshParamView()
{
    // The rows are rebuilt from the document's blocks. Without a project document the collection
    // is empty, and so the list is too.
    if (m_paramView)
        m_paramView->FillList(CollectParamBlocks());
}

void CIhmEditFrame::RedrawFunctionRow(const CFctBase* block)
{
    if (CIhmBlocBarreFonct* bar = GetFunctionBar())
        bar->RedrawBlock(block);
}

void CIhmEditFrame::RedrawBlockRows()
{
    RedrawFunctionRow(nullptr);
    if (m_paramView && m_paramView->List())
        m_paramView->List()->RedrawFunction(nullptr);
}

void CIhmEditFrame::RefreshModeBars()
{
    CIhmMainFrame* main = GetMainFrame();
    CIhmProjetDoc* document = GetProjetDoc();
    // The menus belong to the main window and are shared by all child frames. Only the active one
    // may rebuild them, or a frame in the background would replace the menus of the one in front.
    if (!main || !document || main->MdiArea()->activeSubWindow() != this)
        return;
    main->BuildMenus(document->GetMode(), GetActiveViewKind());
    main->RefreshViews();
}

// --- bars --------------------------------------------------------------------------

k52::ui::ControlBar* CIhmEditFrame::GetMagnetoBar() const
{
    return m_magnetoBar;
}

k52::ui::ControlBar* CIhmEditFrame::GetFunctionDialogBar() const
{
    return m_functionBar;
}

QWidget* CIhmEditFrame::GetWndMagneto() const
{
    return m_magnetoBar ? m_magnetoBar->Hosted() : nullptr;
}

QWidget* CIhmEditFrame::GetBlocBarreFonct() const
{
    return m_functionBar ? m_functionBar->Hosted() : nullptr;
}

QWidget* CIhmEditFrame::GetOwnBar() const
{
    return m_titleBlock;
}

int CIhmEditFrame::EnsureTitleBlockBar()
{
    // Returns 1 when the bar exists or has just been made, and -1 when it cannot be created. The
    // member is set only at the end, so a failed attempt leaves it null and a later call tries
    // again.
    if (m_titleBlock)
        return 1;
    auto* bar = new CIhmK5BarCartouche;
    bar->SetItemTable();
    bar->setProperty(kControlId, kTitleBlockBarId);
    bar->setProperty("k52BarStyle", kTitleBlockBarStyle);
    if (!bar->Create(m_client, kTitleBlockBarId, kTitleBlockBarStyle)) {
        delete bar;
        return -1;
    }
    // Index 0 puts the bar above the stack, which is already in the layout.
    m_layout->insertWidget(0, bar);
    if (CIhmMainFrame* main = GetMainFrame())
        main->AttachChildBarIdleUpdate(this, bar);
    // Starting texts, which UpdateProgramHeaderTexts replaces when the document has a program
    // table.
    bar->SetAuthor(QStringLiteral(" "));
    bar->SetVersion(0, 0);
    bar->ShowProgrammeLabel();
    bar->ShowCommunicationLabel();
    GiveToolTips(*bar);
    m_titleBlock = bar;
    return 1;
}

QString CIhmEditFrame::GetToolTipText(unsigned command)
{
    // The tooltip part of the command's own string comes first. The fixed table in
    // GetMessageString is asked only when that part is empty, and it may give an empty text as
    // well.
    const QString tip = k52::ui::SplitCommandText(LoadShellString(command)).tooltip;
    return tip.isEmpty() ? GetMessageString(command) : tip;
}

void CIhmEditFrame::GiveToolTips(QWidget& bar)
{
    // Only the controls that have no text of their own take the command's.
    for (CIhmQu2Button* control : bar.findChildren<CIhmQu2Button*>()) {
        // A button's child id is also its command number; 0 means that it has none and gets no
        // tip.
        const auto command = static_cast<unsigned>(control->ChildId());
        if (command != 0 && control->toolTip().isEmpty())
            control->setToolTip(GetToolTipText(command));
    }
}

void CIhmEditFrame::UpdateProgramHeaderTexts()
{
    CIhmProjetDoc* document = GetProjetDoc();
    const ProgramTable* table = document ? document->GetProgramTable() : nullptr;
    // Both the table and the title block may still be missing. The call then does nothing, so it
    // has to be repeated once they exist.
    if (!table || !m_titleBlock)
        return;
    const ProgramTableHeader& header = table->Header;
    // The header texts are fixed-size fields, and one that is filled completely may have no
    // closing zero. The length is therefore limited to the field: "PUMP" followed by a zero gives
    // 4 characters, while a field without a zero gives its full size.
    const auto field = [](const char* text, std::size_t size) {
        return QString::fromLatin1(text, static_cast<qsizetype>(strnlen(text, size)));
    };
    m_titleBlock->SetTitle(field(header.NomProj, sizeof header.NomProj));
    m_titleBlock->SetAuthor(field(header.NomProg, sizeof header.NomProg));
    m_titleBlock->SetVersion(header.VersProj, header.RelProj);
}

void CIhmEditFrame::UpdateInfoBarTexts(const CDevVexa* controller)
{
    if (!m_titleBlock || !controller)
        return;
    m_titleBlock->SetProgramName(controller->GetName());
    for (int index = 0; index < 2; ++index) {
        const CDevExtension* extension = controller->GetExtensionByIndex(index);
        // An absent extension writes an empty text, which clears the name left by the controller
        // shown before.
        m_titleBlock->SetInfoText(index, extension ? extension->GetName() : QString());
    }
}

void CIhmEditFrame::ToggleBar(std::uint32_t barId)
{
    // A bar that was not made is skipped, and an id that matches neither bar changes nothing.
    for (CIhmDialogBar* bar : {m_magnetoBar, m_functionBar})
        if (bar && static_cast<std::uint32_t>(bar->BarId()) == barId)
            bar->setVisible(!bar->isVisible());
}

void CIhmEditFrame::UpdateBarsForMode(int mode)
{
    CIhmProjetDoc* document = GetProjetDoc();
    if (!document || document->IsImportDocument())
        return;
    // This method only hides; showing a bar is left to other commands. Edition hides the simulated
    // time bar, the analogue inputs and the function bar. Monitoring hides the first two and
    // leaves the function bar as it is. Other modes change nothing, and neither does an import
    // document.
    if (mode == kModeEdition || mode == kModeMonitoring) {
        if (m_magnetoBar && m_magnetoBar->isVisible())
            m_magnetoBar->hide();
        if (m_analogInputs && m_analogInputs->isVisible())
            m_analogInputs->hide();
    }
    if (mode == kModeEdition && m_functionBar && m_functionBar->isVisible())
        m_functionBar->hide();
}

// --- texts -------------------------------------------------------------------------

QString CIhmEditFrame::FrameTitle() const
{
    // The parts are put together in a fixed order: document title, import text if it applies,
    // edition text, then a star for unsaved changes.
    if (!m_document)
        return LoadShellString(kTextEdition);
    QString title = m_document->GetTitle();
    if (CIhmProjetDoc* document = GetProjetDoc(); document && document->IsImportDocument())
        title += QLatin1Char(' ') + LoadShellString(kTextInImport);
    title += QStringLiteral(" - ") + LoadShellString(kTextEdition);
    // Cut before the star is added, so that a long title cannot lose it. The limit is 516 - 2 =
    // 514 characters, which makes 515 with the star.
    title.truncate(kTitleBuffer - 2);
    if (m_document->IsModified())
        title += QLatin1Char('*');
    return title;
}

void CIhmEditFrame::UpdateFrameTitle()
{
    setWindowTitle(FrameTitle());
}

QString CIhmEditFrame::GetMessageString(unsigned command)
{
    // Several commands may share one text. A command that is not listed gives an empty string,
    // which leaves its control without a tip.
    switch (command) {
    case 32976:
        return LoadShellString(41610);
    case 32977:
    case 32978:
    case 32979:
        return LoadShellString(41609);
    case 33111:
        // Keeps what follows the first line break: "Open\nOpens a file" gives "Opens a file", and
        // a string without a line break gives an empty text.
        return LoadShellString(32915).section(QLatin1Char('\n'), 1);
    case 33134:
        return LoadShellString(41611);
    case 42023:
        return LoadShellString(41870);
    default:
        return {};
    }
}

// --- messages and closing ------------------------------------------------------------

long CIhmEditFrame::OnFrameMessage(unsigned message, int wParam)
{
    // Only this message is handled, and only when an action entry is set. The result is 0 in every
    // case, so the sender cannot tell whether it was handled.
    if (message == kMsgMagnetoAction && m_entries.simulatedTimeAction)
        m_entries.simulatedTimeAction(GetWndMagneto(), wParam);
    return 0;
}

void CIhmEditFrame::closeEvent(QCloseEvent* event)
{
    // The program closes as a whole; its template destroys the frames.
    event->ignore();
    // The document's own close command, which the scenario records: back
    // to edition, the save question, then its template closes it.
    if (m_document && m_document->Execute(kCmdFileClose))
        return;
    // A document without one is recorded, asked and closed the same way.
    const CFctUserCommandTrace trace(kCloseStep);
    // If the save question is refused, the document stays open. The closing is put off because it
    // destroys this frame, whose close event is still being handled here.
    if (m_document && m_document->SaveModified())
        k52::ui::CloseDocumentLater(m_document);
}

CIhmEditFrame* EditFrameOf(const QWidget* view)
{
    // The search starts at the parent, so a frame passed in does not find itself. A null view, or
    // one outside any edit frame, gives null.
    for (QWidget* widget = view ? view->parentWidget() : nullptr; widget; widget = widget->parentWidget())
        if (auto* frame = qobject_cast<CIhmEditFrame*>(widget))
            return frame;
    return nullptr;
}
