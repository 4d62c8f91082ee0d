// Entering and leaving the simulation and debugging sessions.
#include "doc/IhmProjetDoc.h"

#include "base/BaseAppState.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevVexa.h"
#include "doc/DocTargetHosts.h"
#include "doc/DocTargetRecords.h"
#include "platform/Sync.h"

#include <QCoreApplication>
#include <QScopedValueRollback>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace {

constexpr std::uint32_t kTextStartingDebug = 41235;
constexpr std::uint32_t kTextUseNewParams = 38096;
constexpr std::uint32_t kUndoParams = 39021;
constexpr std::uint32_t kTextReleaseForced = 38022;
constexpr std::uint32_t kTextConfirm = 38021;
constexpr std::uint32_t kCmdSimulation = 32812;
constexpr std::uint32_t kCmdDebug = 32813;
constexpr int kOperationDebug = 14;
constexpr int kResultPerformance = 90;
constexpr int kMonitorPeriod = 1;  // 100 ms
constexpr int kFirstDataPolls = 1000;
// The simulated clock runs at the PC's pace: the simulator takes the cycle
// from the program and this value as a pure speed factor.
constexpr std::uint8_t kSimuRealTime = 1;

bool StartPaused()
{
    const IBaseAppState* state = GetBaseAppState();
    return state && state->GetStartSimulationPaused();
}

void SetErrorDisplays(IDocTargetOrders& orders, bool on)
{
    orders.SetErrorDisplay(on);
    orders.SetMonitoringErrorDisplay(on);
}

}  // namespace

int CIhmProjetDoc::SessionDestination() const
{
    return m_mode == kDocModeSimulation ? kDocDestSimulator : kDocDestController;
}

bool CIhmProjetDoc::SetMode(int mode)
{
    // A change waits on the controller with the window's events served: a
    // second one asked meanwhile (its menu, its key) would start or stop a
    // session under the first.
    if (m_modeChanging)
        return false;
    IDocSessionViews* views = GetSessionViews(*this);
    auto enter = [&](int newMode) {
        m_mode = newMode;
        if (views)
            views->SetViewsMode(newMode);
    };
    if (mode == m_mode) {
        enter(mode);
        return true;
    }
    if (views)
        views->LeaveParamView();
    // A start serves events while it waits for the first data; a view tick
    // then must not take the old mode for the session's.
    const QScopedValueRollback changing(m_modeChanging, true);
    SetSimuState(kDocSimuNone);
    switch (mode) {
    case kDocModeDebug:
        if (m_mode == kDocModeSimulation && !StopSession(kDocDestSimulator))
            return false;
        if (!StartDebugging()) {
            enter(kDocModeEdition);
            return false;
        }
        break;
    case kDocModeSimulation:
        if (m_mode == kDocModeDebug && !StopSession(kDocDestController))
            return false;
        if (!StartSimulation(true)) {
            enter(kDocModeEdition);
            return false;
        }
        SetSimuState(StartPaused() ? kDocSimuStopped : kDocSimuRunning);
        if (views) {
            views->ResetClockPeriod(*this);
            views->ClockAction(IDocSessionViews::kClockStart);
        }
        break;
    case kDocModeEdition:
        if (m_mode == kDocModeDebug && !StopSession(kDocDestController))
            return false;
        if (m_mode == kDocModeSimulation) {
            if (!StopSession(kDocDestSimulator))
                return false;
            if (views) {
                views->ClockAction(IDocSessionViews::kClockStopReset);
                views->ClockAction(IDocSessionViews::kClockStopTimers);
            }
        }
        break;
    default:
        return false;
    }
    enter(mode);
    return true;
}

bool CIhmProjetDoc::StartSimulatedTarget()
{
    IDocTargetOrders* orders = GetDocTargetServices().orders;
    IDocSessionGraph* graph = GetSessionGraph(*this);
    int result = 0;
    auto table = std::make_unique<DocMetierTable>();
    if (graph)
        FillMetierSimulation(*table, graph->CollectMetierDefs());
    if (!orders->LoadMetier(kDocDestSimulator, table->Data(), *m_controller, result)
        || !orders->WriteProgramme(kDocDestSimulator, GetImage(), m_controller->IsCommunicating(), *m_controller,
                                   table->Data(), result))
        return false;
    table.reset();
    return orders->WriteHeureEte(kDocDestSimulator, MakeSummerTimeRecord(m_summerTime, 0), result)
           && orders->WriteSimuTime(kDocDestSimulator, kSimuRealTime, result)
           && orders->StartMonitoring(kDocDestSimulator, *m_controller, result)
           && orders->InitEtMarche(kDocDestSimulator, result) && StartViewTimer();
}

bool CIhmProjetDoc::StartSimulation(bool report90)
{
    IDocTargetOrders* orders = GetDocTargetServices().orders;
    IDocSessionMonitor* monitor = GetSessionMonitor(*this);
    if (!orders || !monitor || !m_controller)
        return false;
    m_lastRunState = kDocTargetStopped;
    monitor->SetDestination(kDocDestSimulator);
    int result = 0;
    const int code = CheckedCompile(result, GetImage(), kCmdSimulation);
    if (code != 0) {
        if (code == 2 && result == kResultPerformance && report90)
            ShowCompileResult(kResultPerformance, true);
        else
            ReportCompileCheck(code, result);
        return false;
    }
    ShowCompileResult(result, result != 0);
    if (!StartSimulatedTarget())
        return false;
    SetErrorDisplays(*orders, false);

    IDocSessionGraph* graph = GetSessionGraph(*this);
    const bool paused = StartPaused();
    if (std::uint8_t* image = graph ? graph->GetMonitoringImage() : nullptr) {
        std::memset(image, 0, kDocMonitorDataBytes);
        if (!orders->WriteHeure(kDocDestSimulator, monitor->GetClockToWrite(), result)) {
            StopTimers();
            return false;
        }
        monitor->Start(kDocDestSimulator, kMonitorPeriod, m_controller.get(), paused);
        graph->RebuildBitMoveMap();
    }
    if (paused) {
        monitor->Suspend();
        if (!orders->Arret(kDocDestSimulator, result)) {
            StopTimers();
            return false;
        }
        SetSimuState(kDocSimuStopped);
        monitor->Resume();
    }
    monitor->ReadRunState();
    // Polled on this thread without blocking its events: the monitor may be
    // waiting for this thread to serve a call.
    for (int poll = 0; poll < kFirstDataPolls && !monitor->GetStatus().firstData; ++poll) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    RefreshAfterSession();
    return true;
}

bool CIhmProjetDoc::StartDebugging()
{
    IDocSessionFrame* frame = GetSessionFrame();
    IDocSessionMonitor* monitor = GetSessionMonitor(*this);
    if (!frame || !frame->HasMainWindow() || !frame->PrepareControllerOperation(kOperationDebug) || !monitor)
        return false;
    monitor->SetDestination(kDocDestMonitor);
    m_pendingCommand = kCmdDebug;
    if (!CompareWithController(false, kDocDestController))
        return false;
    const bool started = StartMonitoringOnController(m_controller.get());
    RefreshAfterSession();
    return started;
}

bool CIhmProjetDoc::StartMonitoringOnController(const CDevVexa* controller)
{
    IDocTargetOrders* orders = GetDocTargetServices().orders;
    if (!orders || !controller)
        return false;
    k52::platform::Event done(k52::platform::Event::ResetMode::Manual);
    int status = 0;
    if (!orders->StartMonitoringAsync(kDocDestController, *controller, status, done))
        return false;
    if (!WaitForWorker(done, 100, LoadResString(kTextStartingDebug), false))
        done.Wait();
    if (status != 0 || !StartViewTimer())
        return false;
    SetErrorDisplays(*orders, false);
    IDocSessionGraph* graph = GetSessionGraph(*this);
    if (std::uint8_t* image = graph ? graph->GetMonitoringImage() : nullptr) {
        std::memset(image, 0, kDocMonitorDataBytes);
        if (IDocSessionMonitor* monitor = GetSessionMonitor(*this))
            monitor->Start(kDocDestController, kMonitorPeriod, controller, false);
    }
    return true;
}

bool CIhmProjetDoc::StopSession(int destination)
{
    IDocTargetOrders* orders = GetDocTargetServices().orders;
    IDocSessionMonitor* monitor = GetSessionMonitor(*this);
    IDocSessionGraph* graph = GetSessionGraph(*this);
    // A controller that the monitoring no longer reaches (its state, screen
    // or data read failed) cannot take the stop: the session ends all the
    // same, where keeping the mode would leave a debugging that shows nothing
    // and that no command could leave while the controller is away.
    const DocMonitorStatus before = monitor ? monitor->GetStatus() : DocMonitorStatus{};
    const bool linkLost =
        destination == kDocDestController && !(before.running && before.linkUp && before.dataValid);
    StopTimers();
    if (monitor) {
        const DocMonitorStatus s = monitor->GetStatus();
        const bool allFlags =
            s.running && s.linkUp && s.dataValid && s.forcingList && s.loaderStatusPresent && s.lastDataSeen;
        if (destination != kDocDestController || allFlags)
            InvalidateMonitorValues(destination);
        else
            ForgetForcedStates();  // nothing reaches the controller to release
    }
    int result = 0;
    ProgramTable* table = GetProgramTable();
    // The parameters come from the data just read (the loader keeps them), not
    // from the monitoring image: a session left before the document took the
    // monitor's first image still holds the image cleared at its start, which
    // reads back no parameter, and the blocks' current values compared below
    // would then be those of before the session.
    if (orders && m_mode == kDocModeSimulation && m_lastRunState == kDocTargetStopped && m_controller && table
        && orders->ReadDonnees(destination, *m_controller, result)
        && orders->ReadDataParam(destination, *table, nullptr, *m_controller))
        m_onlineValuesRead = true;
    // The failure that ended the session was told in its box; stopping the
    // monitoring on the link that failed fails again, and says no more.
    if (orders && m_sessionFailureShown)
        SetErrorDisplays(*orders, false);
    const bool stopped = orders && orders->StopMonitoring(destination, m_controller.get(), result);
    if (orders && std::exchange(m_sessionFailureShown, false))
        SetErrorDisplays(*orders, true);

    // Only values the session read can differ from the programmed ones: a
    // session whose reads all failed (a link lost at its first read) changed
    // nothing on line.
    if (graph && std::exchange(m_onlineValuesRead, false) && graph->ParamsChangedOnline() && !BaseIsSilentMode()
        && MessageBoxId(kTextUseNewParams, kBaseMbYesNo | kBaseMbIconQuestion) == kBaseIdYes) {
        m_changedSinceCompile = true;
        const int step = BeginUndoStep(kUndoParams);
        graph->TakeOnlineValuesAsInitial();
        EndUndoStep(step, false);
    }
    if (graph)
        graph->ForgetOnlineValues();
    RefreshAfterSession();
    if (IDocSessionViews* views = GetSessionViews(*this))
        views->ResetAfterSession();
    if (IDocMainFrame* frame = GetDocServices().mainFrame)
        frame->SetTargetRunState(kDocTargetStopped);
    return stopped || linkLost;
}

bool CIhmProjetDoc::StartViewTimer()
{
    m_sessionFailureShown = false;
    m_onlineValuesRead = false;
    IDocSessionViews* views = GetSessionViews(*this);
    return !views || views->StartViewTimer();
}

void CIhmProjetDoc::StopTimers()
{
    if (m_views)
        m_views->StopViewTimer();
    if (m_monitor)
        m_monitor->StopAndWait();
    if (IDocTargetOrders* orders = GetDocTargetServices().orders)
        SetErrorDisplays(*orders, true);
}

void CIhmProjetDoc::RefreshAfterSession()
{
    if (IDocSessionGraph* graph = GetSessionGraph(*this))
        graph->NotifyAllViews();
    RedrawViews(false, false);
}

void CIhmProjetDoc::OnReleaseAllForced()
{
    if (MessageBoxText(LoadResString(kTextReleaseForced) + QStringLiteral("\n\n") + LoadResString(kTextConfirm),
                       kBaseMbYesNo | kBaseMbIconQuestion)
        != kBaseIdYes)
        return;
    if (m_mode == kDocModeDebug)
        InvalidateMonitorValues(kDocDestController);
    else if (m_mode == kDocModeSimulation)
        InvalidateMonitorValues(kDocDestSimulator);
    if (IDocSessionViews* views = GetSessionViews(*this))
        views->RedrawWithClones();
}

void CIhmProjetDoc::ForceData(const std::vector<std::uint8_t>& request)
{
    if (IDocSessionMonitor* monitor = GetSessionMonitor(*this))
        monitor->Force(request);
}

void CIhmProjetDoc::ModifyParam(std::uint16_t number, std::uint16_t type, ParamBlock& record)
{
    std::array<std::int32_t, kParamBlockEntries> saved;
    for (int i = 0; i < kParamBlockEntries; ++i)
        saved[i] = record.Entries[i].Val;
    IDocSessionGraph* graph = GetSessionGraph(*this);
    IDocParamTarget* block = graph ? graph->FindParamTarget(number, type < 0xFB00 ? 0xFFFF : 0xFF00) : nullptr;
    if (!block)
        return;
    block->FillParamBlock(record);
    const int params = std::clamp(block->GetParamCount(), 0, kInstanceMaxParameters);
    const int outputs = std::clamp(block->GetPsCount(), 0, kInstanceMaxPs);
    for (int i = 0; i < params; ++i)
        record.Entries[i].Val = saved[i];
    for (int i = 0; i < outputs; ++i)
        record.Entries[kParamBlockPsBase + i].Val = saved[kParamBlockPsBase + i];
    block->UpdateParamValues(record);
}

CIhmProjetDoc::CommandState CIhmProjetDoc::OnUpdateRunWithoutReset() const
{
    IDocSessionMonitor* monitor = GetSessionMonitor(*this);
    const bool running = monitor && monitor->GetStatus().targetState == kDocTargetRunning;
    return {m_mode != kDocModeSimulation, m_mode == kDocModeDebug && running};
}

CIhmProjetDoc::CommandState CIhmProjetDoc::OnUpdateStop() const
{
    IDocSessionMonitor* monitor = GetSessionMonitor(*this);
    const bool stopped = monitor && monitor->GetStatus().targetState == kDocTargetStopped;
    return {m_mode != kDocModeSimulation, m_mode == kDocModeDebug && stopped};
}

CIhmProjetDoc::CommandState CIhmProjetDoc::OnUpdateRunWithReset() const
{
    return {m_mode != kDocModeSimulation, false};
}
