/*
 * Switches the active project between edition, simulation and debugging, and keeps the frame's
 * bars and menus in step. A command is turned into a target mode, traced, then handed to the
 * document; the frame is redrawn for the new mode only after the document accepts it. The same
 * mapping from command to mode drives the enabled and checked states, which are worked out from
 * the document at each update.
 */
#include "project/WorkingMode.h"

#include "base/BaseUserInteraction.h"
#include "doc/DocTargetHosts.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/ControlBar.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/SimulationSettings.h"
#include "project/UserCommandTrace.h"

namespace {

constexpr std::uint32_t kTextImportRefused = 37128;
constexpr int kTraceStartProgram = 8;
constexpr int kTraceStopProgram = 9;
constexpr std::uint8_t kTraceDestLadderSimulator = 4;

CIhmFrameProjetDoc* ActiveProject(const CIhmMainFrame& frame)
{
    return dynamic_cast<CIhmFrameProjetDoc*>(frame.GetActiveDocument());
}

void HideVisibleBar(CIhmMainFrame& frame, BarKind kind)
{
    if (k52::ui::ControlBar* bar = frame.Bar(kind); bar && bar->isVisible())
        bar->hide();
}

}  // namespace

// Any other command, kCmdModeEdition included, gives edition.
int ModeOfCommand(unsigned command)
{
    switch (command) {
    case kCmdModeSimulation:
        return kDocModeSimulation;
    case kCmdModeDebugging:
        return kDocModeDebug;
    default:
        return kDocModeEdition;
    }
}

int SetWorkingMode(CIhmMainFrame& frame, unsigned command)
{
    CIhmFrameProjetDoc* document = ActiveProject(frame);
    // Without a project the simulation bar is set for edition and the call counts as done,
    // whatever mode was asked.
    if (!document) {
        frame.ShowSimuBar(kDocModeEdition, 0);
        return 1;
    }
    // One change at a time.
    if (document->IsModeChanging())
        return 0;
    const int target = ModeOfCommand(command);
    // The trace unit closes with this scope, whatever the way out.
    CUserCommandTrace trace(target == kDocModeEdition ? kTraceStopProgram : kTraceStartProgram);
    if (target == kDocModeEdition)
        trace.Command();
    else if (target == kDocModeDebug)
        trace.Destination(kDocDestController);
    else if (target == kDocModeSimulation)
        trace.Destination(document->GetProgramType() == static_cast<int>(kDocProgramFbd) ? kDocDestSimulator
                                                                                         : kTraceDestLadderSimulator);
    // This test comes after the trace, so a refused request still leaves its command and
    // destination there. Going to edition is not refused.
    if (target != kDocModeEdition && document->IsImportDocument()) {
        MessageBoxId(kTextImportRefused, kBaseMbOk);
        return 0;
    }
    // Read before SetMode(), since ShowWorkingMode() needs the mode being left as well as the new
    // one.
    const int old = document->GetMode();
    if (target != old)
        frame.ForgetLastRunState();
    if (target == kDocModeSimulation)
        ReadSimulationSettings(frame);
    // On a refusal the frame's bars and menus are left as they were; the last run state has
    // already been forgotten if the target differed.
    if (!document->SetMode(target))
        return 0;
    ShowWorkingMode(frame, old, target);
    return 1;
}

void ShowWorkingMode(CIhmMainFrame& frame, int oldMode, int newMode)
{
    if (newMode == kDocModeEdition) {
        frame.SetTargetRunState(CIhmMainFrame::kIndicatorNone);
        frame.ShowFaceAvantBar(false);
    } else {
        frame.ShowFaceAvantBar(true);
    }
    frame.RebuildMenusForMode(newMode);
    frame.UpdateFunctionBarsForMode(oldMode, newMode);
    frame.UpdateStandardBarMode(newMode);
    // The document is looked up again here because this function takes only the frame; with no
    // project the bars still follow the mode.
    if (CIhmFrameProjetDoc* document = ActiveProject(frame))
        document->RedrawViews(true, false);
    frame.ShowSimuBar(newMode, 0);
}

void UpdateWorkingModeCommand(CIhmMainFrame& frame, unsigned command, k52::ui::CommandState& state)
{
    const CIhmFrameProjetDoc* document = ActiveProject(frame);
    if (!document || document->IsImportDocument() || document->IsFrontPanelDocument()) {
        state.enabled = false;
        state.checked = false;
        return;
    }
    const int mode = document->GetMode();
    const int target = ModeOfCommand(command);
    state.checked = target == mode;
    // Simulation and debugging are reached from edition only. In simulation, the debugging command
    // has checked false and neither mode nor target is edition, so it is greyed, while edition and
    // simulation itself stay enabled.
    state.enabled =
        !document->IsModeChanging() && (state.checked || mode == kDocModeEdition || target == kDocModeEdition);
    // The update also acts on the frame: in edition, each pass hides these two bars again if
    // something has shown them.
    if (mode == kDocModeEdition) {
        HideVisibleBar(frame, BarKind::Simulation);
        HideVisibleBar(frame, BarKind::FrontFace);
    }
}

void InstallWorkingModeCommands(CIhmMainFrame& frame)
{
    for (const unsigned command : {kCmdModeEdition, kCmdModeSimulation, kCmdModeDebugging}) {
        // The command is captured by value because the loop variable ends with each turn; the
        // frame is captured by reference and must outlive its handlers.
        frame.OnCommand(command, [&frame, command] { SetWorkingMode(frame, command); });
        frame.OnUpdate(command, [&frame, command](k52::ui::CommandState& state) {
            UpdateWorkingModeCommand(frame, command, state);
        });
    }
}
