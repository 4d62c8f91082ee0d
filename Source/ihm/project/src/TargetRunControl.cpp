/*
 * Starts and stops the controller or its simulator, and moves a simulation between running,
 * stopped and power cut. The loader class turns each order into a loader call, while the control
 * class chooses the destination from the active document's mode and keeps the document's
 * simulation state in step. A toggle or a power cut is held inside a run order, and reads the run
 * state again after the order has gone out. The commands bound at the end enter through the same
 * handlers.
 */
#include "project/TargetRunControl.h"

#include <thread>


#include "base/BaseUserInteraction.h"
#include "dll/DllCallHost.h"
#include "dll/DllK52DC46.h"
#include "doc/DocCommands.h"
#include "doc/DocTargetHosts.h"
#include "fct/FctServices.h"
#include "frame/IhmMainFrame.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/UserCommandTrace.h"

namespace {

constexpr int kTraceStartTarget = 20;
constexpr std::uint32_t kTextStartRetry = 37544;
constexpr std::uint32_t kTextStarted = 38036;
constexpr std::uint32_t kTextStopped = 38037;
constexpr int kNoticeMs = 1000;
constexpr int kDefaultNoticeMs = 1500;
constexpr auto kStartSettle = std::chrono::milliseconds(500);
constexpr int kDestLadderSimulator = 4;
// Actions of the simulated-time control.
constexpr int kClockPause = 4;
constexpr int kClockPowerCut = 5;

// The person's order to the simulated target, from its first order to the
// state read after it: the document's view timer leaves the simulation's
// state alone meanwhile.
class CRunOrder {
public:
    explicit CRunOrder(CIhmProjetDoc& document) : m_document(document) { m_document.BeginRunOrder(); }
    ~CRunOrder() { m_document.EndRunOrder(); }
    // A copy would end the same order twice.
    CRunOrder(const CRunOrder&) = delete;
    CRunOrder& operator=(const CRunOrder&) = delete;

private:
    CIhmProjetDoc& m_document;
};

}  // namespace

// The return value says whether the loader accepted the call, and result carries its code. Without
// a loader the answer is false and result keeps its former value.
bool CLoaderTargetRunOrders::Start(int kind, int destination, int& result)
{
    CDllK52DC46* loader = m_loader ? m_loader() : nullptr;
    if (!loader)
        return false;
    std::int32_t code = 0;
    const auto target = static_cast<std::uint32_t>(destination);
    int done = 0;
    switch (kind) {
    case kStartWithReset:
        done = loader->InitEtMarche(target, &code);
        break;
    case kStartAfterPowerCut:
        done = loader->InitRetourSectEtMarche(target, &code);
        break;
    // Any kind other than the two above is a plain start without reset.
    default:
        done = loader->Marche(target, &code);
        break;
    }
    result = code;
    return done != 0;
}

bool CLoaderTargetRunOrders::ReadState(int destination, int& state)
{
    CDllK52DC46* loader = m_loader ? m_loader() : nullptr;
    if (!loader)
        return false;
    std::uint8_t record[32] = {};
    std::int32_t code = 0;
    const int done = loader->ReadEtat(static_cast<std::uint32_t>(destination), record, sizeof record, &code);
    // The state is taken from the call's code; the record only gives the call its buffer and is
    // dropped.
    state = code;
    return done != 0;
}

bool CLoaderTargetRunOrders::Stop(int destination, int& result)
{
    CDllK52DC46* loader = m_loader ? m_loader() : nullptr;
    if (!loader)
        return false;
    std::int32_t code = 0;
    const int done = loader->StopTarget(static_cast<std::uint32_t>(destination), &code);
    result = code;
    return done != 0;
}

// A pause handed in replaces the default one, so the settling delay can be supplied from outside.
CTargetRunControl::CTargetRunControl(CIhmMainFrame& frame, ITargetRunOrders& orders, Pause pause)
    : m_frame(frame), m_orders(orders), m_pause(std::move(pause))
{
    // The controller settles in the operation's time: its wait dialog stays.
    if (!m_pause)
        m_pause = [](std::chrono::milliseconds delay) {
            RunDllCall([delay] { std::this_thread::sleep_for(delay); });
        };
}

CIhmFrameProjetDoc* CTargetRunControl::ActiveProject() const
{
    return dynamic_cast<CIhmFrameProjetDoc*>(m_frame.GetActiveDocument());
}

int CTargetRunControl::SimulationDestination(const CIhmFrameProjetDoc& document) const
{
    // Any program that is not FBD goes to the ladder simulator.
    return document.GetProgramType() == static_cast<int>(kDocProgramFbd) ? kDocDestSimulator : kDestLadderSimulator;
}

// Sends the start order, lets the target settle, then reads its state, and offers another try
// while it is still stopped. The result is 1 when the last order and the last state read both went
// through. It does not tell that the target runs: refusing the retry after a successful read also
// gives 1.
int CTargetRunControl::StartTarget(int kind, bool notify)
{
    CFctWaitCursor wait;
    CUserCommandTrace trace(kTraceStartTarget);
    trace.Byte("RAZ", kind == kStartWithReset || kind == kStartAfterPowerCut ? 1 : 0);
    // This destination holds when there is no active project or its mode is neither debugging nor
    // simulation. In simulation the notice is turned off whatever the caller asked.
    int destination = kDocDestMonitor;
    if (const CIhmFrameProjetDoc* document = ActiveProject()) {
        if (document->GetMode() == kDocModeDebug) {
            destination = kDocDestController;
        } else if (document->GetMode() == kDocModeSimulation) {
            destination = SimulationDestination(*document);
            notify = false;
        }
    }
    bool done = false;
    int result = 0;
    for (;;) {
        done = m_orders.Start(kind, destination, result);
        if (!done)
            break;
        // The state is read only after this delay; read at once, it could still be the one from
        // before the order.
        m_pause(kStartSettle);
        int state = 0;
        done = m_orders.ReadState(destination, state);
        if (!done)
            break;
        // Every state but stopped counts as started.
        if (state != kDocTargetStopped) {
            if (notify)
                ShowSplashMessage(kTextStarted, kNoticeMs);
            break;
        }
        // A silent run has nobody to answer: one notice, never a retry.
        if (BaseIsSilentMode()) {
            ShowSplashMessage(kTextStartRetry, kNoticeMs);
            break;
        }
        // Only a yes goes round again, and the whole sequence is repeated: order, delay and state
        // read.
        if (MessageBoxId(kTextStartRetry, kBaseMbYesNo | kBaseMbIconQuestion) != kBaseIdYes)
            break;
    }
    // The trace gets the code of the last start order, not the state read after it.
    trace.Report(result);
    return done ? 1 : 0;
}

// Outside simulation the stop goes to the controller in any mode, whereas a start without
// debugging goes to the monitor's destination. The notice appears only for an accepted stop
// outside simulation.
int CTargetRunControl::StopTarget(bool notify)
{
    CFctWaitCursor wait;
    int destination = kDocDestController;
    if (const CIhmFrameProjetDoc* document = ActiveProject(); document && document->GetMode() == kDocModeSimulation) {
        destination = SimulationDestination(*document);
        notify = false;
    }
    int result = 0;
    const bool done = m_orders.Stop(destination, result);
    if (done && notify)
        ShowSplashMessage(kTextStopped, kDefaultNoticeMs);
    return done ? 1 : 0;
}

void CTargetRunControl::ReadRunState(CIhmFrameProjetDoc& document)
{
    if (IDocSessionMonitor* monitor = GetSessionMonitor(document))
        monitor->ReadRunState();
}

void CTargetRunControl::ClockAction(CIhmFrameProjetDoc& document, int action)
{
    if (IDocSessionViews* views = GetSessionViews(document))
        views->ClockAction(action);
}

// Starts a stopped simulation and stops one in any other state, a paused one included. Outside
// simulation mode it does nothing.
void CTargetRunControl::ToggleSimuRunStop()
{
    CIhmFrameProjetDoc* document = ActiveProject();
    if (!document || document->GetMode() != kDocModeSimulation)
        return;
    // Held to the end of the function, so the state read and the last state change are still part
    // of the order.
    const CRunOrder order(*document);
    if (document->GetSimuState() == kDocSimuStopped) {
        // The running state is set ahead of the start, while the other branch sets the stopped
        // state last, after the run state was read.
        document->SetSimuState(kDocSimuRunning);
        StartTarget(kStartWithoutReset, false);
        ReadRunState(*document);
    } else {
        StopTarget(false);
        ReadRunState(*document);
        document->SetSimuState(kDocSimuStopped);
    }
}

// Works as a toggle: a second call starts the simulation again. The project is looked up afresh
// for the clock, which is told even when the toggle had nothing to do.
void CTargetRunControl::PauseSimulation()
{
    ToggleSimuRunStop();
    if (CIhmFrameProjetDoc* document = ActiveProject())
        ClockAction(*document, kClockPause);
}

// The first call cuts the power and the next one restores it, with the paused state telling which
// is due. Restoring depends on the run state kept at the cut: a target that was running is started
// again as after a power cut, one that was stopped stays stopped.
void CTargetRunControl::SimulatePowerCut()
{
    CIhmFrameProjetDoc* document = ActiveProject();
    if (!document || document->GetMode() != kDocModeSimulation)
        return;
    const CRunOrder order(*document);
    if (document->GetSimuState() != kDocSimuPaused) {
        // The run-state timer keeps writing the frame's last run state while
        // the power is off: the state at the cut is kept here as well.
        m_runStateAtCut = document->GetLastRunState();
        m_frame.SetTargetRunState(m_runStateAtCut);
        document->SetSimuState(kDocSimuPaused);
        StopTarget(false);
        // The stop turned the controller's outputs off; the halted monitor
        // reads the front panel's screen once more to show them so.
        if (IDocSessionMonitor* monitor = GetSessionMonitor(*document))
            monitor->ReadStoppedScreen();
    } else if (m_runStateAtCut == kDocTargetStopped) {
        // A separate state from plain stopped, which marks that the stop follows a restored power
        // supply.
        document->SetSimuState(kDocSimuStoppedAfterPause);
        StopTarget(false);
    } else {
        document->SetSimuState(kDocSimuRunning);
        StartTarget(kStartAfterPowerCut, false);
    }
    // Common to the three branches, and placed after their orders so that the state read is the
    // one they led to.
    ReadRunState(*document);
    ClockAction(*document, kClockPowerCut);
    // The diagram shows the outputs off during the cut, and their values
    // again after it, though no value changed.
    document->RedrawViews(true, false);
}

// The answer tells whether a project was there to receive the command, not whether the command was
// known: an unlisted one also gives true.
bool CTargetRunControl::OnSimulationCommand(unsigned command)
{
    CIhmFrameProjetDoc* document = ActiveProject();
    if (!document)
        return false;
    switch (command) {
    case kCmdSimuPause:
        PauseSimulation();
        break;
    case kCmdSimuPowerCut:
        SimulatePowerCut();
        break;
    case kCmdSimuTimeProgJump:
        document->ToggleTimeProgJumpBar();
        break;
    case kCmdSimuAnalogInputs:
        document->ToggleAnalogInputsWindow();
        break;
    case kCmdSimuSummaryTable:
        document->ToggleSummaryTable();
        break;
    default:
        break;
    }
    return true;
}

void CTargetRunControl::UpdateSimulationCommand(unsigned command, k52::ui::CommandState& state) const
{
    // Starts from disabled and unchecked, so a path that returns early or matches nothing leaves
    // the command off.
    state.enabled = false;
    state.checked = false;
    CIhmFrameProjetDoc* document = ActiveProject();
    if (!document)
        return;
    const bool simulating = document->GetMode() == kDocModeSimulation;
    const int simuState = document->GetSimuState();
    const bool running = document->GetLastRunState() == kDocTargetRunning;
    if (simuState == kDocSimuNone) {
        // Outside simulation only the summary table stays available.
        if (command == kCmdSimuSummaryTable && !simulating) {
            state.enabled = true;
        }
        return;
    }
    switch (command) {
    case kCmdSimuPause:
        // Stopped is accepted beside running because the same command resumes. In that state the
        // command shows as checked, and while a cut lasts the power command does likewise.
        state.enabled = simulating && (running || simuState == kDocSimuStopped);
        state.checked = simuState == kDocSimuStopped;
        break;
    case kCmdSimuPowerCut:
        state.enabled = simulating && (running || simuState == kDocSimuPaused);
        state.checked = simuState == kDocSimuPaused;
        break;
    case kCmdSimuAnalogInputs:
        state.enabled = simulating;
        // Without a command host the mark stays off, though the command itself remains enabled.
        if (IDocCommandHost* host = GetDocCommandHost())
            state.checked = host->IsAnalogInputsShown(*document);
        break;
    case kCmdSimuTimeProgJump:
    case kCmdSimuSummaryTable:
        // The edit frame's bars say whether they show once it has them.
        state.enabled = simulating;
        break;
    default:
        break;
    }
}

void CTargetRunControl::Install()
{
    // Only these two commands are bound here. The handlers keep the command by value, since the
    // loop variable ends with each turn, and this object by pointer, so it must live as long as
    // they can be called.
    for (const unsigned command : {kCmdSimuPause, kCmdSimuPowerCut}) {
        m_frame.OnCommand(command, [this, command] { OnSimulationCommand(command); });
        m_frame.OnUpdate(command,
                         [this, command](k52::ui::CommandState& state) { UpdateSimulationCommand(command, state); });
    }
}
