#include "project/SimulationWindows.h"

#include <QPointer>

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
#include "views/IhmEditFrame.h"

namespace {
constexpr std::uint16_t kTypeTimeProgram = 29;
constexpr int kClockWindowId = 438;
QPointer<CIhmWndMagneto> g_clock;
}  // namespace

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

std::unique_ptr<CIhmWndMagneto> MakeWorkshopClock(CIhmMainFrame& frame, CTargetRunControl& control)
{
    CIhmWndMagneto::Links links;
    links.activeDocument = [&frame]() -> CIhmProjetDoc* {
        return dynamic_cast<CIhmFrameProjetDoc*>(frame.GetActiveDocument());
    };
    links.simuCycleCount = [] {
        COstraneApp* app = GetOstraneApp();
        return app ? int(app->Documents().GetSimuCycleCount()) : 0;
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
    links.toggleSimuRunStop = [&control] { control.ToggleSimuRunStop(); };
    links.command = [&frame](unsigned command) { frame.Commands().Execute(command); };
    links.timePrograms = CollectTimeEvents;
    auto clock = std::make_unique<CIhmWndMagneto>(std::move(links));
    clock->hide();
    g_clock = clock.get();
    return clock;
}

CIhmWndMagneto* GetWorkshopClock()
{
    return g_clock;
}

QWidget* MakeWorkshopClockPlace()
{
    return new CSharedWindowHost(g_clock, kClockWindowId, QStringLiteral("simulatedTime"));
}

CIhmSimuAiWnd* GetAnalogInputs(CIhmProjetDoc& document)
{
    auto* project = dynamic_cast<CIhmFrameProjetDoc*>(&document);
    CIhmEditFrame* frame = project ? project->FindEditFrame() : nullptr;
    return frame ? qobject_cast<CIhmSimuAiWnd*>(frame->GetAnalogInputWindow()) : nullptr;
}
