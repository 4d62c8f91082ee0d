/*
 * Provides the simulation's windows and the data they show: the simulated-time clock, the analog
 * inputs, the time events of a program and the screen areas the diagram occupies. There is one
 * registered clock owner, reached through a file-level pointer, and it builds its window on first
 * demand. The window knows neither the frame nor the run control: it reaches them through
 * callbacks that look up the active document or the application at each call.
 */
#include "project/SimulationWindows.h"

#include "app/OstraneApp.h"
#include "dll/DllK52DC46.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/FctTimeProg.h"
#include "frame/IhmMainFrame.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/TargetRunControl.h"
#include "project/WorkshopFrame.h"
#include "sim/SharedWindowHost.h"
#include "gfx/GfxGestObjet.h"
#include "gfx/GfxObjet.h"
#include "gfx/IhmGrille.h"
#include "views/IhmEditFrame.h"
#include "views/IhmEditView.h"

namespace {
constexpr std::uint16_t kTypeTimeProgram = 29;
constexpr int kClockWindowId = 438;
// Room for the name written beside a terminal, in sheet units.
constexpr int kTerminalNameRoom = 24;
CWorkshopClock* g_clock = nullptr;
}  // namespace

// Gathers the blocks of the time-program type and joins their entries into one list, block after
// block. A document without a function program gives an empty list.
std::vector<TimeEvent> CollectTimeEvents(CIhmProjetDoc& document)
{
    std::vector<TimeEvent> events;
    auto* program = dynamic_cast<CFctGestFonction*>(document.GetBlockList());
    if (!program)
        return events;
    CBaseGestObjet found;
    program->CollectByType(found, kTypeTimeProgram);
    for (CBaseObjet* element : found.Elements()) {
        auto* block = dynamic_cast<CFctBase*>(element);
        if (!block)
            continue;
        std::vector<TimeProgEntry> entries;
        CFctTimeProgBase(*block).LoadEntries(entries);
        for (const TimeProgEntry& entry : entries)
            events.push_back(ToTimeEvent(entry));
    }
    return events;
}

CWorkshopClock::CWorkshopClock(CIhmMainFrame& frame, CTargetRunControl& control) : m_frame(frame), m_control(control)
{
    // The latest owner built becomes the one the free functions below use.
    g_clock = this;
}

CWorkshopClock::~CWorkshopClock()
{
    // An owner already replaced by a later one must not unregister its successor.
    if (g_clock == this)
        g_clock = nullptr;
}

// Builds the window once and returns the same one afterwards. The callbacks capture the frame and
// the run control by reference, so both must outlive the window.
CIhmWndMagneto* CWorkshopClock::Get()
{
    if (m_clock)
        return m_clock.get();
    CIhmWndMagneto::Links links;
    links.activeDocument = [&frame = m_frame]() -> CIhmProjetDoc* {
        return dynamic_cast<CIhmFrameProjetDoc*>(frame.GetActiveDocument());
    };
    links.simuCycleCount = [] {
        COstraneApp* app = GetOstraneApp();
        return app ? int(app->Documents().GetSimuCycleCount()) : 0;
    };
    links.refreshPeriodMs = [] {
        COstraneApp* app = GetOstraneApp();
        return app ? int(app->Documents().GetMonitorRefreshPeriod()) : 0;
    };
    links.sendSimuCycleCount = [] {
        if (COstraneApp* app = GetOstraneApp())
            app->Documents().SendSimuCycleCount();
    };
    links.writeCycles = [](int destination, const std::uint8_t* record) {
        // Loader errors of the cycle settings are not reported.
        if (CDllK52DC46* loader = CurrentWorkshopLoader()) {
            std::int32_t result = 0;
            loader->WriteNbrCycleSimu(static_cast<std::uint32_t>(destination), record, &result);
        }
    };
    links.toggleSimuRunStop = [&control = m_control] { control.ToggleSimuRunStop(); };
    links.command = [&frame = m_frame](unsigned command) { frame.Commands().Execute(command); };
    links.timePrograms = CollectTimeEvents;
    m_clock = std::make_unique<CIhmWndMagneto>(std::move(links));
    // The window starts hidden: asking for it does not put it on screen.
    m_clock->hide();
    return m_clock.get();
}

std::unique_ptr<CWorkshopClock> MakeWorkshopClock(CIhmMainFrame& frame, CTargetRunControl& control)
{
    return std::make_unique<CWorkshopClock>(frame, control);
}

// Creates the window if it does not exist yet, and gives null only when no owner is registered.
CIhmWndMagneto* GetWorkshopClock()
{
    return g_clock ? g_clock->Get() : nullptr;
}

// Asks the owner for the window without going through the call that builds it, so callers must
// expect null.
CIhmWndMagneto* FindWorkshopClock()
{
    return g_clock ? g_clock->Made() : nullptr;
}

QWidget* MakeWorkshopClockPlace()
{
    // The place is created without a parent, so whoever receives it has to give it one or delete
    // it.
    return new CSharedWindowHost(GetWorkshopClock(), kClockWindowId, QStringLiteral("simulatedTime"));
}

// Each step may come up empty: another class of document, no edit frame, or no such window all
// give null.
CIhmSimuAiWnd* GetAnalogInputs(CIhmProjetDoc& document)
{
    auto* project = dynamic_cast<CIhmFrameProjetDoc*>(&document);
    CIhmEditFrame* frame = project ? project->FindEditFrame() : nullptr;
    return frame ? qobject_cast<CIhmSimuAiWnd*>(frame->GetAnalogInputWindow()) : nullptr;
}

// Measures in global screen coordinates what is visible of the active diagram. Without a visible
// edit view the result is empty, so nothing is kept clear.
KeepClear ActiveDiagramOnScreen(CIhmMainFrame& frame)
{
    auto* document = dynamic_cast<CIhmFrameProjetDoc*>(frame.GetActiveDocument());
    CIhmEditFrame* editFrame = document ? document->FindEditFrame() : nullptr;
    auto* view = editFrame ? dynamic_cast<CIhmEditView*>(editFrame->GetFirstPane()) : nullptr;
    if (!view || !view->isVisible())
        return {};
    QWidget* viewport = view->Viewport();
    const QRect shown(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    // Converts a sheet rectangle to the screen and cuts it to the viewport. In a viewport 800
    // wide, a rectangle from 700 to 900 comes out 100 wide; one wholly outside comes out empty.
    const auto onScreen = [&](const BaseRect& rect) {
        const BaseRect client = view->DocToClientRect(rect, 1);
        return QRect(viewport->mapToGlobal(QPoint(client.left, client.top)),
                     QSize(client.right - client.left, client.bottom - client.top)) &
               shown;
    };
    KeepClear diagram;
    // The sheet and its terminals make one block: what lies beside it is
    // free, what lies between its terminals is the program's.
    QRect whole = onScreen(view->GetGrille()->GetRect());
    if (CGfxGestObjet* plots = view->GetPlotList())
        for (CBaseObjet* element : plots->Elements())
            if (auto* plot = dynamic_cast<CGfxObjet*>(element)) {
                BaseRect rect;
                plot->GetRect(rect);
                // A terminal's name stands beside it: it stays in sight too.
                rect.left -= kTerminalNameRoom;
                // The room is added in sheet units, before the conversion: a terminal from 100 to
                // 130 is measured from 76 to 154.
                rect.right += kTerminalNameRoom;
                // Terminals scrolled out of sight are left out of both the list and the
                // surrounding block.
                if (const QRect terminal = onScreen(rect); !terminal.isEmpty()) {
                    diagram.always.push_back(terminal);
                    whole |= terminal;
                }
            }
    if (!whole.isEmpty())
        diagram.rather.push_back(whole);
    return diagram;
}
