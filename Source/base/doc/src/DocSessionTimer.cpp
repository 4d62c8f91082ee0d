// What runs on the view timer while a session is active: the link status, the
// target's run state and the monitored values.
#include "doc/IhmProjetDoc.h"

#include "base/BaseUserInteraction.h"
#include "dev/DevVexa.h"
#include "doc/DocTargetHosts.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kStatusAcknowledged = 61;
constexpr int kStatusAcknowledgedQuiet = 62;
constexpr std::uint32_t kMsgEditFrameRun = 1071;
constexpr std::uint8_t kStatusBlockRefreshOnly = 4;
// The screen image's change indicator (its 32-bit status word's low byte).
constexpr std::size_t kStatusBlockChangeOffset = 152;

// An input's state is its source's; an input without a source never
// changes, so it counts as refreshed.
std::int32_t InputState(const BlockInstance& instance, int index)
{
    const E_CNX* cell = instance.E_FCT[index].Cnx;
    if (cell && cell->SourceS)
        return cell->SourceS->Etat;
    if (cell && cell->SourcePs)
        return cell->SourcePs->Etat;
    return kCellStateCreated;
}

// Calls `visit` with the value and state words of every output and
// parameter output of the instance table, in table order.
template <typename Table, typename Visit>
void ForEachMonitoredValue(Table& table, Visit visit)
{
    for (auto* instance : table.Instances) {
        if (!instance)
            continue;
        const int outputs = std::min<int>(instance->Nb_s, kInstanceMaxOutputs);
        for (int i = 0; i < outputs; ++i) {
            if (auto* cell = instance->S_FCT[i].Cnx)
                visit(cell->Val, cell->Etat);
        }
        const int psOutputs = std::min<int>(instance->Nb_ps, kInstanceMaxPs);
        for (int i = 0; i < psOutputs; ++i) {
            if (auto* cell = instance->PS_FCT[i].Cnx)
                visit(cell->ValCur, cell->Etat);
        }
    }
}

// Calls `visit` with the state word of every output and parameter output of
// the instance table (an input's state is its source output's).
template <typename Visit>
void ForEachValueState(ProgramTable& table, Visit visit)
{
    ForEachMonitoredValue(table, [&](std::int32_t, std::int32_t& state) { visit(state); });
}

std::vector<std::int32_t> MonitoredValues(const ProgramTable& table)
{
    std::vector<std::int32_t> values;
    ForEachMonitoredValue(table, [&](std::int32_t value, std::int32_t) { values.push_back(value); });
    return values;
}

// The conversion of the monitored data writes the values only: a value it
// changed is marked stale here, so that the refresh below redraws it. A
// forced value (1, 2) keeps its state; its forcing draws it.
void MarkChangedValuesStale(ProgramTable& table, const std::vector<std::int32_t>& before)
{
    std::size_t next = 0;
    ForEachMonitoredValue(table, [&](std::int32_t value, std::int32_t& state) {
        const bool changed = next >= before.size() || before[next] != value;
        ++next;
        if (changed && state != 1 && state != 2)
            state = 3;
    });
}

}  // namespace

void CIhmProjetDoc::OnViewTimer()
{
    // The session that is starting has its first tick once its mode is set.
    if (m_modeChanging)
        return;
    if (m_mode == kDocModeEdition) {
        StopTimers();
        return;
    }
    if (UpdateLinkStatus(true) && OnRunStateTimer())
        ProcessMonitorData();
}

void CIhmProjetDoc::InvalidateMonitorValues(int destination)
{
    if (destination != kDocDestMonitor && destination != kDocDestController && destination != kDocDestSimulator)
        return;
    ForgetForcedStates();
    if (IDocSessionMonitor* monitor = GetSessionMonitor(*this)) {
        const DocMonitorStatus s = monitor->GetStatus();
        if (s.forcingList && s.loaderStatus != kStatusAcknowledged)
            monitor->ReleaseAllForced();
    }
    if (IDocSessionViews* views = GetSessionViews(*this))
        views->MacroViewCopyValues();
}

void CIhmProjetDoc::ForgetForcedStates()
{
    if (ProgramTable* table = GetProgramTable()) {
        ForEachValueState(*table, [](std::int32_t& state) {
            if (state == 1 || state == 2)
                state = 3;
        });
    }
}

bool CIhmProjetDoc::UpdateLinkStatus(bool report)
{
    IDocSessionMonitor* monitor = GetSessionMonitor(*this);
    IDocTargetOrders* orders = GetDocTargetServices().orders;
    if (!monitor || !orders)
        return false;
    const DocMonitorStatus s = monitor->GetStatus();
    int code = 0;
    bool throughMonitoring = false;
    if (!s.running) {
        code = s.targetState;
    } else if (!s.linkUp) {
        code = s.monitoringCode;
        throughMonitoring = true;
    } else if (!s.dataValid) {
        code = s.errorCode;
    } else if (!s.loaderStatusPresent) {
        return true;
    } else if (s.loaderStatus == 0) {
        if (s.lastDataSeen)
            return true;
        code = s.secondStatus;
    } else if (s.loaderStatus == kStatusAcknowledged || s.loaderStatus == kStatusAcknowledgedQuiet) {
        monitor->Acknowledge();
        orders->ShowError(s.loaderStatus);
        return true;
    } else {
        code = s.loaderStatus;
    }
    if (!report)
        return false;
    m_sessionFailureShown = true;
    EndFailedSession();
    // The monitoring passes on the loader's word for the exchange that failed:
    // the loader's texts name it, with the cause of the link's failure, where
    // the monitoring's own table would call it unknown.
    if (throughMonitoring && !m_frontPanel) {
        if (!BaseIsSilentMode())
            orders->ShowError(code);
    } else {
        if (code != kStatusAcknowledgedQuiet)
            orders->ShowError(code);
        if (m_frontPanel) {
            if (IDocMainFrame* frame = GetDocServices().mainFrame)
                frame->PostCommand(kDocCmdFrontPanel);
        }
    }
    return false;
}

bool CIhmProjetDoc::OnRunStateTimer()
{
    IDocSessionMonitor* monitor = GetSessionMonitor(*this);
    if (!monitor)
        return false;
    const DocMonitorStatus s = monitor->GetStatus();
    if (!s.running)
        return false;
    if (IDocMainFrame* frame = GetDocServices().mainFrame)
        frame->SetTargetRunState(s.targetState);
    if (m_mode != kDocModeSimulation)
        return true;
    // The state read during the person's order may be the one before it:
    // the simulation's state is taken again once the order has ended.
    if (m_runOrdersUnderWay > 0)
        return true;
    const int state = s.targetState;
    if (state == kDocTargetRunning && monitor->GetSimuStep() == 0 && m_simuState == kDocSimuStopped)
        SetSimuState(kDocSimuRunning);
    IDocSessionViews* views = GetSessionViews(*this);
    if (m_lastRunState == kDocTargetRunning && state == kDocTargetStopped && m_simuState != kDocSimuStopped
        && m_simuState != kDocSimuPaused) {
        // The simulated program stopped by itself: take it back as stopped,
        // with its clock where it stopped.
        IDocTargetOrders* orders = GetDocTargetServices().orders;
        ProgramTable* table = GetProgramTable();
        IDocSessionGraph* graph = GetSessionGraph(*this);
        DocClockRecord clock{};
        int result = 0;
        if (!orders || !m_controller || !table || !orders->ReadHeure(kDocDestSimulator, clock, result))
            return false;
        InvalidateMonitorValues(kDocDestSimulator);
        if (!orders->StopMonitoring(kDocDestSimulator, m_controller.get(), result)
            || !orders->StartMonitoring(kDocDestSimulator, *m_controller, result)
            || !orders->ReadDataParam(kDocDestSimulator, *table, graph ? graph->GetMonitoringImage() : nullptr,
                                      *m_controller)
            || !orders->Arret(kDocDestSimulator, result) || !orders->WriteHeure(kDocDestSimulator, clock, result))
            return false;
        if (views)
            views->ClockAction(IDocSessionViews::kClockStopReset);
    }
    if (m_lastRunState == kDocTargetStopped && state == kDocTargetRunning && m_simuState != kDocSimuStopped && views)
        views->PostEditFrameMessage(kMsgEditFrameRun, 2);
    m_lastRunState = state;
    if (m_monitor)
        m_monitor->SetTargetStopped(state == kDocTargetStopped);
    return true;
}

void CIhmProjetDoc::ProcessMonitorData()
{
    IDocSessionGraph* graph = GetSessionGraph(*this);
    IDocSessionMonitor* monitor = GetSessionMonitor(*this);
    ProgramTable* table = GetProgramTable();
    std::uint8_t* image = graph ? graph->GetMonitoringImage() : nullptr;
    if (!image || !monitor || !table)
        return;
    const int step = monitor->GetSimuStep();
    if (step == 1) {
        monitor->ExchangeSimuStep(0);
    } else if (step == 2) {
        if (auto* frame = GetSessionFrame())
            frame->StopSimulatedClock();
        monitor->ExchangeSimuStep(0);
    } else if (!monitor->TakeNewData()) {
        return;
    }
    IDocSessionViews* views = GetSessionViews(*this);
    if (monitor->GetStatus().dataValid) {
        monitor->GetData(image);
        if (IDocTargetOrders* orders = GetDocTargetServices().orders; orders && m_controller) {
            const std::vector<std::int32_t> before = MonitoredValues(*table);
            if (orders->ReadDataParam(SessionDestination(), *table, image, *m_controller))
                m_onlineValuesRead = true;
            MarkChangedValuesStale(*table, before);
        }
        if (views)
            views->MacroViewCopyValues();
    }
    // Refresh every pin whose value changed, then mark the stale ones fresh:
    // an input shares its source output's state word. A parameter output
    // (a timer's or counter's running value) refreshes as an output does.
    auto changed = [](std::int32_t state) { return state != 2 && state != 4; };
    bool anyChanged = false;
    const auto update = [&](BlockInstance& instance, int list, int pin) {
        graph->UpdateBlockFromMonitor(instance, list, pin);
        anyChanged = true;
    };
    for (BlockInstance* instance : table->Instances) {
        if (!instance)
            continue;
        const int inputs = std::min<int>(instance->Nb_e, kInstanceMaxInputs);
        for (int i = 0; i < inputs; ++i) {
            if (changed(InputState(*instance, i)))
                update(*instance, 1, i);
        }
        const int outputs = std::min<int>(instance->Nb_s, kInstanceMaxOutputs);
        for (int i = 0; i < outputs; ++i) {
            const S_CNX* cell = instance->S_FCT[i].Cnx;
            if (cell && changed(cell->Etat))
                update(*instance, 0, i);
        }
        const int psOutputs = std::min<int>(instance->Nb_ps, kInstanceMaxPs);
        for (int i = 0; i < psOutputs; ++i) {
            const PS_CNX* cell = instance->PS_FCT[i].Cnx;
            if (cell && changed(cell->Etat))
                update(*instance, 2, i);
        }
    }
    // The lists of the blocks show their current values too.
    if (anyChanged && views)
        views->RedrawBlockLists();
    ForEachMonitoredValue(*table, [](std::int32_t, std::int32_t& state) {
        if (state == 3)
            state = 4;
    });
}

bool CIhmProjetDoc::RefreshFrontPanel(bool previousLink)
{
    IDocSessionMonitor* monitor = GetSessionMonitor(*this);
    // A session that starts or ends reports its own failures; the face's
    // ticks served meanwhile would report them again and stop it twice.
    if (!monitor || m_modeChanging)
        return false;
    const DocMonitorStatus s = monitor->GetStatus();
    IDocSessionViews* views = GetSessionViews(*this);
    if (s.linkUp) {
        const std::vector<std::uint8_t> block = monitor->GetStatusBlock();
        const bool refreshOnly =
            block.size() > kStatusBlockChangeOffset && block[kStatusBlockChangeOffset] == kStatusBlockRefreshOnly;
        if (views && (!refreshOnly || views->FrontFaceWantsEveryRefresh()))
            views->ShowFrontFaceStatus(block);
        return true;
    }
    // Told as the view's timer tells it, whichever of the two notices first:
    // one box, in the loader's words, where the monitoring's calls it unknown.
    if (previousLink)
        UpdateLinkStatus(true);
    return false;
}
