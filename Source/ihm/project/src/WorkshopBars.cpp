#include "project/WorkshopBars.h"

#include <algorithm>

#include <QAction>
#include <QMainWindow>

#include "app/OstraneApp.h"
#include "controls/BarSupport.h"
#include "controls/IhmK7ToolBar.h"
#include "controls/IhmQu2ToolBar.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/Commands.h"
#include "project/SimulationSettings.h"
#include "project/WorkingMode.h"
#include "project/IhmFrameProjetDoc.h"
#include "dev/DevBarreFonctions.h"
#include "dev/DevBarrePersonnalisee.h"
#include "platform/ui/ControlBar.h"
#include "toolbars/IhmBarDraw.h"
#include "toolbars/IhmPaletteSource.h"
#include "toolbars/IhmBarStandard.h"
#include "toolbars/IhmK7BarZoomJauge.h"

using k52::ui::ControlBar;

namespace {

QPointer<CIhmFaceAvantFrame> g_frontFace;
SimulationBarStates g_simulationStates;

// A simulation bar's button takes its command's state as the simulation
// gives it; false when nothing gives the states.
bool UpdateSimulationButton(CIhmK5BarSimu& bar, unsigned command)
{
    if (!g_simulationStates)
        return false;
    k52::ui::CommandState state;
    g_simulationStates(command, state);
    bar.UpdateButton(command, state.enabled, state.checked);
    return true;
}

CIhmProjetDoc* ActiveProjectOfFrame()
{
    CIhmMainFrame* frame = GetMainFrame();
    return frame ? dynamic_cast<CIhmProjetDoc*>(frame->GetActiveDocument()) : nullptr;
}

// A click on a bar's item runs its command when the command's state allows
// it, as a menu's item does: a button clicked before its idle update greys
// it (a mode just changed) runs nothing the mode refuses.
void ExecuteFrameCommand(std::uint32_t command)
{
    CIhmMainFrame* frame = GetMainFrame();
    if (frame && frame->Commands().State(command).enabled)
        frame->Commands().Execute(command);
}

// A click on an item runs its command through the frame's route, and the
// item takes the command's state there at each idle pass.
void RouteItemCommands(CIhmK7ToolBar& bar)
{
    bar.BindCommandStates();
    for (unsigned i = 0; i < bar.GetItemCount(); ++i) {
        CIhmToolBarItem* item = bar.Item(i);
        if (!item || !item->window || item->command == 0)
            continue;
        const std::uint32_t command = item->command;
        QObject::connect(item->window, &QAbstractButton::clicked, &bar, [command] { ExecuteFrameCommand(command); });
    }
}

// The bar's mode commands' states are asked at each idle pass of the bar,
// as the menu's are when it opens: the modes' state handler keeps the
// simulation bar and the front face hidden while the document is in edition,
// whatever showed them (a write to the controller shows the face). Held by
// the bar itself, which outlives its buttons when it makes them again.
void AskModeStatesAtIdle(CIhmK7ToolBar& bar)
{
    for (const unsigned command : {kCmdModeEdition, kCmdModeSimulation, kCmdModeDebugging}) {
        auto* action = new QAction(&bar);
        k52::ui::SetActionCommand(action, command);
        bar.addAction(action);
    }
}

// The tab titles and the palette dock on rows of their own below the bars
// of their side: the palette's blocks then never push another bar's buttons
// out of a narrow window, and the titles read above the blocks they open.
void StartOwnRow(ControlBar& bar)
{
    auto* window = qobject_cast<QMainWindow*>(bar.parentWidget());
    if (!window || bar.isFloating())
        return;
    const Qt::DockWidgetArea area = window->dockWidgetArea(&bar);
    if (area != Qt::TopDockWidgetArea && area != Qt::BottomDockWidgetArea)
        return;
    const bool shown = !bar.isHidden();
    window->removeDockWidget(&bar);
    window->addDockWidget(area, &bar, Qt::Vertical);
    bar.setVisible(shown);
}

// A bar's widget, built under its platform bar; false when it was not.
template <typename Bar>
bool Build(QPointer<Bar>& slot, Bar* widget, ControlBar& bar)
{
    if (!widget->Create(&bar, bar.BarId(), bar.Style())) {
        delete widget;
        return false;
    }
    slot = widget;
    return true;
}

}  // namespace

CWorkshopBars::CWorkshopBars() = default;

CWorkshopBars::~CWorkshopBars() = default;

bool CWorkshopBars::Create(BarKind kind, ControlBar& bar)
{
    switch (kind) {
    case BarKind::Standard:
        if (!Build(m_standard, new CIhmBarStandard, bar))
            return false;
        RouteItemCommands(*m_standard);
        AskModeStatesAtIdle(*m_standard);
        return true;
    case BarKind::Draw:
        if (!Build(m_draw, new CIhmBarDraw, bar))
            return false;
        RouteItemCommands(*m_draw);
        return true;
    case BarKind::Function:
        if (!Build(m_function, new CIhmBarFct(GetDevBarreFonctions(), GetDevBarrePersonnalisee()), bar))
            return false;
        StartOwnRow(bar);
        return true;
    case BarKind::Fbd:
        // The palette follows the function bar, made just before it.
        if (!m_function || !Build(m_palette, new CIhmBarFBD(*m_function, GetModelPaletteSource()), bar))
            return false;
        StartOwnRow(bar);
        return true;
    case BarKind::ZoomGauge: {
        auto* strip = new CIhmK7BarZoomJauge;
        strip->LoadZoomBitmaps();
        strip->SetCommandSink(ExecuteFrameCommand);
        strip->SetLinkSession(&m_linkSession);
        return Build(m_zoomGauge, strip, bar);
    }
    case BarKind::Simulation:
        return BuildSimulationBar(bar);
    case BarKind::FrontFace: {
        auto* face = new CIhmFaceAvantFrame;
        face->GetView()->SetDocumentSource(ActiveProjectOfFrame);
        face->Create(bar);
        m_frontFace = face;
        g_frontFace = face;
        return true;
    }
    case BarKind::Instrumentation:
        if (!Build(m_instrumentation, new CIhmBarInstru, bar))
            return false;
        RouteItemCommands(*m_instrumentation);
        return true;
    default:
        return true;  // built by their own issues' kits
    }
}

void CWorkshopBars::UpdateActivityIndicator(int show, int advance)
{
    if (m_standard)
        m_standard->UpdateActivityIndicator(show, advance);
}

void CWorkshopBars::SetGauge(bool visible, int maximum, int position)
{
    if (!m_zoomGauge)
        return;
    m_zoomGauge->SetGaugeVisible(visible);
    m_zoomGauge->SetZoomButtonsActive(visible);
    m_zoomGauge->SetGauge(maximum, position);
}

bool CWorkshopBars::BuildSimulationBar(ControlBar& bar)
{
    auto* simulation = new CIhmK5BarSimu;
    if (!PlaceInBar(*simulation, &bar)) {
        delete simulation;
        return false;
    }
    simulation->InitControls(ExecuteFrameCommand);
    CIhmK5BarSimu::Source source;
    source.period = [] {
        COstraneApp* app = GetOstraneApp();
        return app ? int(app->Documents().GetMonitorRefreshPeriod()) : 100;
    };
    source.cycles = [] {
        COstraneApp* app = GetOstraneApp();
        return app ? int(app->Documents().GetSimuCycleCount()) : 10;
    };
    simulation->SetSource(std::move(source));
    // The person closing the bar during a simulation no longer wants it;
    // the bar hidden by the program (a print preview) still is.
    simulation->WatchBar(&bar, [] {
        CIhmMainFrame* frame = GetMainFrame();
        const IFrameDocument* document = frame ? frame->GetActiveDocument() : nullptr;
        if (document && document->GetMode() == IShellDocument::kModeSimulation)
            frame->SetSimuBarWanted(false);
    });
    // The buttons take their commands' states with the bar's other items, at
    // every pass: the bar's own states change with the simulation (its start
    // ends after the bar shows) while the command's action may stay as it was.
    for (const unsigned command : CIhmK5BarSimu::kButtons) {
        QWidget* button = simulation->Control(static_cast<int>(command));
        auto* action = new QAction(button);
        k52::ui::SetActionCommand(action, command);
        k52::ui::SetActionToldEachUpdate(action);
        button->addAction(action);
        QPointer<CIhmK5BarSimu> owner(simulation);
        QObject::connect(action, &QAction::changed, button, [owner, action, command] {
            if (!owner)
                return;
            // The bar's own states, where the document answers for all modes.
            if (!UpdateSimulationButton(*owner, command))
                owner->UpdateButton(command, action->isEnabled(), action->isChecked());
        });
    }
    // The bar's values apply as the person changes them.
    simulation->OnSettingsChanged([] {
        if (CIhmMainFrame* frame = GetMainFrame())
            ReadSimulationSettings(*frame);
    });
    m_simulation = simulation;
    QPointer<CIhmK5BarSimu> reader(simulation);
    SetSimulationSettingsReader([reader](SimulationBarSettings& settings) {
        return reader && reader->GetSimulationSettings(&settings.period, &settings.cycles) != 0;
    });
    return true;
}

void CWorkshopBars::SetSimuMode(int mode, int programType)
{
    if (!m_simulation)
        return;
    m_simulation->SetMode(mode, programType);
    // The mode's own states of the buttons show at once, not at the next idle
    // pass: a pause clicked in between, drawn enabled while the simulation
    // had not started yet, would run nothing.
    for (const unsigned command : CIhmK5BarSimu::kButtons)
        UpdateSimulationButton(*m_simulation, command);
}

void CWorkshopBars::SelectFunctionTab(int tab)
{
    if (m_function)
        m_function->SelectItem(tab);
    if (m_palette)
        m_palette->Reload();
}

void CWorkshopBars::ReloadFunctionBars()
{
    if (m_function)
        m_function->SelectCurrentItem();
    if (m_palette)
        m_palette->Reload();
}

bool CWorkshopBars::IsFrontFaceRefreshing()
{
    return m_frontFace && m_frontFace->IsRefreshing();
}

bool CWorkshopBars::ShowFrontFaceScreen(const std::uint8_t* image, std::size_t size)
{
    constexpr std::uint16_t kNoScreen = 0xFF00;
    CIhmFaceAvantView* view = m_frontFace ? m_frontFace->GetView() : nullptr;
    if (!view || !image || size < CIhmFaceAvantView::kScreenBytes || (image[0] | image[1] << 8) >= kNoScreen)
        return false;
    view->SetDisplayContents(image, size);
    view->RedrawView();
    // A screen of blanks says nothing: the face is not opened for it.
    return !view->DisplayText().trimmed().isEmpty();
}

void CWorkshopBars::FrontFaceKey(const QKeyEvent& key)
{
    if (m_frontFace)
        m_frontFace->FrontFaceKey(key);
}

void SetSimulationBarStates(SimulationBarStates states)
{
    g_simulationStates = std::move(states);
}

CIhmFaceAvantView* GetFrontFaceView()
{
    return g_frontFace ? g_frontFace->GetView() : nullptr;
}

void CWorkshopBars::ShowZoom(int percent)
{
    if (m_zoomGauge)
        m_zoomGauge->SetZoom(static_cast<unsigned>(std::max(percent, 0)));
}

void ResetBarsProcessState()
{
    CIhmK7ToolBar::ResetSharedFont();
    CIhmQu2ToolBar::ResetSharedFont();
    CIhmBarStandard::ResetIndicator();
}
