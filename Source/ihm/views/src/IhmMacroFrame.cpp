#include "views/IhmMacroFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QScopedValueRollback>
#include <QMdiArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "frame/IhmMainFrame.h"
#include "frame/MenuBuilder.h"
#include "platform/ui/Documents.h"
#include "toolbars/IhmK5BarMacro.h"
#include "views/IhmBaseView.h"
#include "views/IhmEditFrame.h"
#include "views/SubWindowActivation.h"

namespace {
const char* const kControlId = "k52ControlId";
constexpr int kComboFontHeight = 10;
constexpr int kDropDownRows = 11;
constexpr unsigned kCmdCreateMacro = 42000;
constexpr unsigned kCmdShowMacro = 42002;
constexpr unsigned kCmdSaveMacro = 42004;
constexpr int kModeEdition = 3;
constexpr std::uint16_t kMacroNumberMask = 0xFF00;
constexpr int kAllEvents = 0xFFFF;

// The frame's first view until the macro view lands: a blank view of the
// macro kind that holds no sheet.
class CStandInMacroView : public k52::ui::View {
public:
    explicit CStandInMacroView(QWidget* parent) : k52::ui::View(parent) {}
    std::uint32_t GetViewKind() const override { return kViewMacro; }
};

QWidget* Spacer(int width)
{
    auto* spacer = new QWidget;
    spacer->setFixedWidth(width);
    return spacer;
}

std::vector<CFctMacro*> MacroBlocks(CIhmProjetDoc* document)
{
    auto* graph = document ? dynamic_cast<CFctGraphe*>(document->GetGraphe()) : nullptr;
    return graph ? graph->Macros() : std::vector<CFctMacro*>{};
}
}  // namespace

CMacroFrameEntries CMacroFrameEntries::StandIns()
{
    CMacroFrameEntries entries;
    entries.firstView = [](QWidget* parent) -> k52::ui::View* { return new CStandInMacroView(parent); };
    return entries;
}

QString MacroComboText(CFctBase& macro)
{
    auto* block = dynamic_cast<CFctMacro*>(&macro);
    CFctMacroDef* definition = block ? block->GetMacroDef() : nullptr;
    QString text = (definition ? definition->GetIdentifier() : QString()) + QStringLiteral(" - ")
                   + macro.FormatNumber();
    if (definition && !definition->GetMacroName().isEmpty())
        text += QStringLiteral(" - ") + definition->GetMacroName();
    return text;
}

CIhmMacroFrame::CIhmMacroFrame(CMacroFrameEntries entries) : m_entries(std::move(entries))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // No close item: the frame only minimises.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    OnCommand(kCmdProgramView, [this] { ActivateEditFrame(); });
    for (unsigned command : {kCmdCreateMacro, kCmdShowMacro, kCmdSaveMacro})
        OnUpdate(command, [](k52::ui::CommandState& state) { state.enabled = false; });
    OnSubWindowActivated(*this, [this] { OnActivated(); });
}

CIhmMacroFrame::~CIhmMacroFrame()
{
    // The views retired and not deleted yet go while the frame is whole.
    m_retired.FreeNow();
    // The views go with the frame's widgets, after this part of the frame:
    // their going must no longer reach it.
    if (m_stack)
        for (int i = 0; i < m_stack->count(); ++i)
            disconnect(m_stack->widget(i), nullptr, this, nullptr);
}

bool CIhmMacroFrame::Create(k52::ui::Document& document)
{
    m_document = &document;
    auto* client = new QWidget;
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new CIhmK5BarMacro(client);
    m_bar->setProperty(kControlId, kToolBarId);
    QComboBox& combo = m_bar->Combo();
    m_bar->Font() = QFont(QStringLiteral("Arial"));
    m_bar->Font().setPixelSize(kComboFontHeight);
    m_bar->Font().setStyleHint(QFont::SansSerif);
    combo.setFont(m_bar->Font());
    combo.setFixedWidth(kComboWidth);
    connect(&combo, qOverload<int>(&QComboBox::activated), this, [this](int index) { OnSelectMacro(index); });
    m_bar->addWidget(Spacer(kSeparatorWidth));
    const auto addButton = [this](unsigned command, std::uint32_t text) {
        QAction* action = m_bar->addAction(LoadShellString(text));
        k52::ui::SetActionCommand(action, command);
        connect(action, &QAction::triggered, this, [this, command] {
            if (CIhmMainFrame* main = GetMainFrame(); main && main->MdiArea()->activeSubWindow() == this)
                main->Commands().Execute(command);
            else
                Execute(command);
        });
    };
    addButton(kCmdProperties, kTextProperties);
    m_bar->addWidget(Spacer(kSeparatorWidth));
    addButton(kCmdProgramView, kTextProgramView);
    layout->addWidget(m_bar);
    m_stack = new QStackedWidget(client);
    layout->addWidget(m_stack, 1);
    setWidget(client);

    k52::ui::View* first = m_entries.firstView ? m_entries.firstView(nullptr) : nullptr;
    if (!first)
        return false;
    first->SetDocument(&document);
    first->setProperty(kControlId, kFirstPaneId);
    m_stack->addWidget(first);
    setWindowTitle(LoadShellString(kTextTitle));
    return true;
}

QWidget* CIhmMacroFrame::GetOwnBar() const
{
    return m_bar;
}

CIhmProjetDoc* CIhmMacroFrame::GetProjetDoc() const
{
    return dynamic_cast<CIhmProjetDoc*>(m_document);
}

k52::ui::View* CIhmMacroFrame::GetActiveView() const
{
    return m_stack ? qobject_cast<k52::ui::View*>(m_stack->currentWidget()) : nullptr;
}

bool CIhmMacroFrame::ShowsFirstView() const
{
    return !m_firstViewKnown || GetActiveView() == m_firstView;
}

void CIhmMacroFrame::setVisible(bool visible)
{
    const CIhmProjetDoc* document = GetProjetDoc();
    if (visible && (ShowsFirstView() || (document && document->AreMacrosLocked())))
        visible = false;
    QMdiSubWindow::setVisible(visible);
}

void CIhmMacroFrame::AddView(k52::ui::View* view)
{
    if (!view || !m_stack || m_stack->indexOf(view) >= 0)
        return;
    view->hide();
    m_stack->addWidget(view);
    connect(view, &QObject::destroyed, this, [this, view] {
        if (m_firstView == view)
            m_firstView = nullptr;
    });
    // Each read of the program (an undo, a redo) makes the views of its
    // macros anew: the views of the definitions it replaced would stay
    // behind, empty, for good.
    if (CIhmMacroView* macroView = AsMacroView(view))
        connect(macroView, &CIhmMacroView::DefinitionForgotten, this, [this, view] { RetireView(view); });
}

void CIhmMacroFrame::RetireView(k52::ui::View* view)
{
    if (!view || view == m_firstView || !m_stack || m_stack->indexOf(view) < 0)
        return;
    if (view == GetActiveView()) {
        m_leaving = view;
        return;
    }
    if (m_leaving == view)
        m_leaving = nullptr;
    // The definition lets go of the view in the middle of an operation (the
    // read of an undo, a find that shows another macro, the frame's own
    // switch) whose callers may still hold it: the view stays where it is,
    // in the frame and the document, until then; its deletion takes it out
    // of both.
    view->deleteLater();
    m_retired.FollowPastNestedLoops(view);
}

void CIhmMacroFrame::SwitchToView(k52::ui::View* view)
{
    if (!m_firstViewKnown && GetActiveView()) {
        m_firstView = GetActiveView();
        m_firstViewKnown = true;
    }
    if (!view || view == GetActiveView())
        return;
    AddView(view);
    ShowRunningValues(view);
    k52::ui::View* former = GetActiveView();
    const QVariant formerId = view->property(kControlId);
    view->setProperty(kControlId, kFirstPaneId);
    if (former)
        former->setProperty(kControlId, formerId);
    m_stack->setCurrentWidget(view);
    // In the active frame the keys go on to the view now shown, and with
    // them the zoom strip (another macro chosen in the list).
    if (mdiArea() && mdiArea()->activeSubWindow() == this)
        GiveKeysToView();
    if (former && former == m_leaving)
        RetireView(former);
    if (CIhmMainFrame* main = GetMainFrame())
        main->RefreshViews();
    FillMacroCombo();
    if (view == m_firstView)
        hide();
}

// The view shows the macro it is given: the definition's blocks take that
// macro's numbers and parameters, its inputs' sources and, outside edition,
// its running values, so that the view shows what the macro does now.
void CIhmMacroFrame::ShowRunningValues(k52::ui::View* view)
{
    CIhmMacroView* macroView = AsMacroView(view);
    CFctMacro* macro = macroView ? macroView->GetShownMacro() : nullptr;
    CIhmProjetDoc* document = GetProjetDoc();
    if (!macro || !document)
        return;
    macro->SyncInnerParams();
    macro->CopyInnerInputSources();
    if (document->GetMode() == kModeEdition)
        return;
    macro->NotifyViews(kAllEvents, 1);
    macro->CopyInnerValues();
    macro->NotifyViews(kAllEvents, 1);
    macroView->RedrawNow();
}

CFctBase* CIhmMacroFrame::GetShownMacro() const
{
    if (CIhmMacroView* view = AsMacroView(GetActiveView()); view && view->GetShownMacro())
        return view->GetShownMacro();
    return m_shownMacro;
}

void CIhmMacroFrame::ClearMacroCombo()
{
    if (m_bar)
        m_bar->Combo().clear();
}

void CIhmMacroFrame::ShowMacro(k52::ui::View* view, CFctBase* macro)
{
    m_shownMacro = macro;
    bool changed = false;
    if (CIhmMacroView* macroView = AsMacroView(view); macroView && macroView->GetShownMacro() != macro) {
        macroView->ShowMacro(dynamic_cast<CFctMacro*>(macro));
        changed = true;
    }
    // The document's one macro view shows every macro: another macro in the
    // view already active takes its running values as a switch would.
    if (changed && view == GetActiveView())
        ShowRunningValues(view);
    SwitchToView(view);
    FillMacroCombo();
    if (view && view != m_firstView && !m_quietShow) {
        show();
        if (mdiArea())
            mdiArea()->setActiveSubWindow(this);
    }
}

void CIhmMacroFrame::ReturnToMainView(CFctBase* macro)
{
    if (CFctBase* shown = GetShownMacro(); macro && shown && macro != shown)
        return;
    if (m_firstView)
        SwitchToView(m_firstView);
    hide();
}

void CIhmMacroFrame::ActivateEditFrame()
{
    if (!m_document)
        return;
    for (k52::ui::View* view : m_document->GetViews()) {
        CIhmEditFrame* frame = EditFrameOf(view);
        if (!frame)
            continue;
        frame->ShowViewInFront(CIhmEditFrame::kCmdProgramView);
        return;
    }
}

void CIhmMacroFrame::FillMacroCombo()
{
    CIhmProjetDoc* document = GetProjetDoc();
    if (!document || !m_bar)
        return;
    QComboBox& combo = m_bar->Combo();
    const QSignalBlocker blocker(combo);
    combo.clear();
    const std::vector<CFctMacro*> macros = MacroBlocks(document);
    for (CFctMacro* macro : macros) {
        const QString text = MacroComboText(*macro);
        // Sorted as the list keeps them, equal texts in the graph's order.
        int at = 0;
        while (at < combo.count() && QString::compare(combo.itemText(at), text, Qt::CaseInsensitive) <= 0)
            ++at;
        combo.insertItem(at, text, QVariant::fromValue<int>(macro->GetNumber()));
    }
    combo.setMaxVisibleItems(kDropDownRows);
    if (combo.count() == 0) {
        // The macro shown before may be gone (an undone creation): only the
        // graph's own macros are read.
        UpdateMacroTitle(nullptr);
        return;
    }
    CFctBase* shown = GetShownMacro();
    if (!shown || std::find(macros.begin(), macros.end(), shown) == macros.end()) {
        shown = macros.front();
        m_shownMacro = shown;
        // Filling the list only chooses the macro the view will show: the
        // user stays in the window he works in.
        const QScopedValueRollback quiet(m_quietShow, !isVisible());
        if (m_entries.showMacro)
            m_entries.showMacro(shown);
    }
    combo.setCurrentIndex(combo.findText(MacroComboText(*shown), Qt::MatchExactly));
    UpdateMacroTitle(shown);
}

void CIhmMacroFrame::UpdateMacroTitle(CFctBase* shown)
{
    // The program's name, then the macro's: the main window shows this
    // title while the frame is maximised, as it shows the program's own.
    QString title = LoadShellString(kTextTitle);
    if (m_document && !m_document->GetTitle().isEmpty())
        title = m_document->GetTitle() + QStringLiteral(" - ") + title;
    auto* macro = dynamic_cast<CFctMacro*>(shown);
    if (const CFctMacroDef* definition = macro ? macro->GetMacroDef() : nullptr) {
        const QString name =
            definition->GetMacroName().isEmpty() ? definition->GetIdentifier() : definition->GetMacroName();
        if (!name.trimmed().isEmpty())
            title += QLatin1Char(' ') + name.trimmed();
    }
    setWindowTitle(title);
}

void CIhmMacroFrame::OnSelectMacro(int index)
{
    CIhmProjetDoc* document = GetProjetDoc();
    auto* graph = document ? dynamic_cast<CFctGraphe*>(document->GetGraphe()) : nullptr;
    const QVariant data = m_bar->Combo().itemData(index);
    if (!graph || !data.isValid())
        return;
    CFctBase* macro = graph->FindFonction(static_cast<std::uint16_t>(data.toInt()), kMacroNumberMask);
    if (macro && m_entries.showMacro)
        m_entries.showMacro(macro);
}

void CIhmMacroFrame::OnActivated()
{
    if (CIhmProjetDoc* document = GetProjetDoc(); document && document->AreMacrosLocked())
        hide();
    if (ShowsFirstView()) {
        hide();
        return;
    }
    if (k52::ui::View* view = GetActiveView())
        view->OnFrameMessage(kMsgRefreshViews, 0, 0);
    // The keys go to the view, not to the first control of the frame (the
    // list of macros): the zoom strip shows and the zoom keys change the
    // zoom of the view that has them.
    GiveKeysToView();
    if (CIhmMainFrame* main = GetMainFrame(); main && m_document) {
        main->BuildMenus(0, 0);
        main->RefreshViews();
    }
    if (auto* view = dynamic_cast<CIhmBaseView*>(GetActiveView()))
        view->UpdateScrollLayout();
    FillMacroCombo();
}

void CIhmMacroFrame::GiveKeysToView()
{
    k52::ui::View* view = GetActiveView();
    if (view && view != m_firstView && !view->hasFocus())
        view->setFocus(Qt::OtherFocusReason);
}

void CIhmMacroFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    showMinimized();
}
