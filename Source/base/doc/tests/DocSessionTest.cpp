// Simulation and debugging sessions: the mode transitions, the start of a
// simulation, the timer steps over the monitor's status and the instance
// values, leaving a session with parameters changed on line, and the
// parameter change of the command layer.
#include "DocTargetTestSupport.h"

#include "dll/DllDC43.h"
#include "dll/DllK52DC46.h"
#include "doc/DocLoaderOrders.h"
#include "platform/MessageBox.h"

#include <QRegularExpression>

#include <cstring>
#include <functional>
#include <optional>

namespace {

class PausedAppState : public FakeAppState {
public:
    bool paused = false;
    bool GetStartSimulationPaused() const override { return paused; }
};

class SessionTest : public DocTargetTest {
protected:
    void SetUp() override
    {
        DocTargetTest::SetUp();
        SetBaseAppState(&appState);
    }

    // A document brought into `mode` by the commands that lead there.
    std::unique_ptr<CIhmProjetDoc> InMode(int mode)
    {
        auto doc = NewSessionDocument();
        if (mode != kDocModeEdition) {
            EXPECT_TRUE(doc->SetMode(mode));
        }
        EXPECT_EQ(doc->GetMode(), mode);
        orders.log.clear();
        views.calls.clear();
        return doc;
    }

    PausedAppState appState;
};

TEST_F(SessionTest, ModeTransitions)
{
    // kLinkLost, kStateLost and kDataLost: the stop fails because the
    // monitoring lost the controller (its screen, state or data read failed).
    enum Failure { kNone, kStop, kDebug, kSimulation, kLinkLost, kStateLost, kDataLost };
    struct Case {
        int from, to;
        Failure failure;
        bool result;
        int modeAfter;
    };
    const Case cases[] = {
        {3, 2, kNone, true, 2},       {3, 2, kSimulation, false, 3}, {3, 1, kNone, true, 1},
        {3, 1, kDebug, false, 3},     {2, 1, kNone, true, 1},        {2, 1, kStop, false, 2},
        {2, 1, kDebug, false, 3},     {1, 2, kNone, true, 2},        {1, 2, kStop, false, 1},
        {1, 2, kSimulation, false, 3}, {1, 3, kNone, true, 3},       {1, 3, kStop, false, 1},
        {2, 3, kNone, true, 3},       {2, 3, kStop, false, 2},
        // A session whose controller is gone ends: no stop could ever reach it.
        {1, 3, kLinkLost, true, 3},   {1, 2, kLinkLost, true, 2},    {2, 3, kLinkLost, false, 2},
        {1, 3, kStateLost, true, 3},  {1, 3, kDataLost, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2, failure %3").arg(c.from).arg(c.to).arg(c.failure).toStdString());
        orders = FakeOrders{};
        compiler = FakeCompiler{};
        auto doc = InMode(c.from);
        monitor->status.linkUp = c.failure != kLinkLost;
        monitor->status.running = c.failure != kStateLost;
        monitor->status.dataValid = c.failure != kDataLost;
        if (c.failure == kStop || c.failure >= kLinkLost)
            orders.failing.insert(QStringLiteral("StopMonitoring"));
        if (c.failure == kDebug)
            orders.monitoringStatus = 7;
        if (c.failure == kSimulation)
            orders.failing.insert(QStringLiteral("WriteProgramme"));
        EXPECT_EQ(doc->SetMode(c.to), c.result);
        EXPECT_EQ(doc->GetMode(), c.modeAfter);
        // A stop, when one was needed, came before the start.
        const QString stop = QStringLiteral("StopMonitoring %1").arg(c.from == 2 ? 3 : 1);
        if (c.from != 3) {
            EXPECT_TRUE(orders.log.contains(stop));
        }
        if (c.from != 3 && c.to != 3 && c.failure != kStop) {
            const QString start = c.to == 2 ? QStringLiteral("LoadMetier 3") : QStringLiteral("ReadIdentiteCible 1");
            EXPECT_LT(orders.log.indexOf(stop), orders.log.indexOf(start));
        }
        if (c.from == 2 && c.to == 3 && c.result) {
            EXPECT_TRUE(views.calls.contains(QStringLiteral("ClockAction 3")));
            EXPECT_TRUE(views.calls.contains(QStringLiteral("ClockAction 6")));
        }
    }
    // The same mode only refreshes the views.
    orders = FakeOrders{};
    auto doc = InMode(kDocModeSimulation);
    EXPECT_TRUE(doc->SetMode(kDocModeSimulation));
    EXPECT_TRUE(orders.log.isEmpty());
    EXPECT_EQ(views.calls, QStringList{QStringLiteral("SetViewsMode 2")});
}

TEST_F(SessionTest, StartSimulationOrders)
{
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        appState.paused = paused;
        orders = FakeOrders{};
        auto doc = NewSessionDocument();
        auto def = std::make_unique<FakeMetierDef>();
        def->type = 0x1234;
        def->libraryIndex = 3;
        SessionGraph(*doc).metierDefs.push_back(std::move(def));
        EXPECT_TRUE(doc->SetMode(kDocModeSimulation));
        QStringList expected{"LoadMetier 3", "WriteProgramme 3 board 0", "WriteHeureEte 3", "WriteSimuTime 3 1",
                             "StartMonitoring 3", "InitEtMarche 3", "SetErrorDisplay 0",
                             "SetMonitoringErrorDisplay 0", "WriteHeure 3"};
        if (paused)
            expected << "Arret 3";
        EXPECT_EQ(orders.log, expected);
        EXPECT_FALSE(orders.errorDisplay);
        EXPECT_FALSE(orders.monitoringErrorDisplay);
        EXPECT_EQ(orders.clocks.back(), monitor->clockToWrite);
        EXPECT_EQ(doc->GetSimuState(), paused ? kDocSimuStopped : kDocSimuRunning);
        QStringList monitorCalls{"Start 3 1 " + QString::number(paused)};
        if (paused)
            monitorCalls << "Suspend" << "Resume";
        monitorCalls << "ReadRunState";
        EXPECT_EQ(monitor->calls, monitorCalls);
        EXPECT_EQ(monitor->destination, kDocDestSimulator);
        // The simulation's plug-in entry: type, descriptor and library index.
        const std::vector<std::uint8_t>& table = orders.loadedMetier;
        ASSERT_EQ(table.size(), kPluginTableBytes);
        EXPECT_EQ(table[0], 1);
        EXPECT_EQ(table[4] | table[5] << 8, 0x1234);
        EXPECT_EQ(table[4 + 19462], 7);
        EXPECT_EQ(table[4 + 19464], 9);
        EXPECT_EQ(table[4 + 19468], 3);
        EXPECT_TRUE(views.calls.contains(QStringLiteral("StartViewTimer")));
        EXPECT_TRUE(views.calls.contains(QStringLiteral("ClockAction 1")));
        // In edition the next tick stops the timers and gives back the error display.
        EXPECT_TRUE(doc->SetMode(kDocModeEdition));
        views.calls.clear();
        monitor->calls.clear();
        doc->OnViewTimer();
        EXPECT_EQ(views.calls, QStringList{QStringLiteral("StopViewTimer")});
        EXPECT_EQ(monitor->calls, QStringList{QStringLiteral("StopAndWait")});
        EXPECT_TRUE(orders.errorDisplay);
    }
}

// On a loaded machine the view timer's first tick comes while the start
// still waits for the monitor's first data, the document not yet in its new
// mode: the simulation it is starting keeps its monitor and its timer.
TEST_F(SessionTest, AViewTickWhileTheSimulationStartsLeavesItRunning)
{
    auto doc = NewSessionDocument();
    monitor->status.firstData = false;
    bool ticked = false;
    monitor->onStatusRead = [&] {
        if (ticked || !monitor->calls.contains(QStringLiteral("ReadRunState")))
            return;
        ticked = true;
        doc->OnViewTimer();
        monitor->status.firstData = true;
    };
    ASSERT_TRUE(doc->SetMode(kDocModeSimulation));
    EXPECT_TRUE(ticked);
    EXPECT_EQ(doc->GetMode(), kDocModeSimulation);
    EXPECT_FALSE(monitor->calls.contains(QStringLiteral("StopAndWait"))) << monitor->calls.join(u',').toStdString();
    EXPECT_FALSE(views.calls.contains(QStringLiteral("StopViewTimer"))) << views.calls.join(u',').toStdString();
    EXPECT_TRUE(monitor->IsRunning());
    EXPECT_FALSE(orders.errorDisplay) << "the session's error display stays off";
}

TEST_F(SessionTest, CompileFailureEndsTheSimulationStart)
{
    compiler.passes = {{52, {}}};
    auto doc = NewSessionDocument();
    EXPECT_FALSE(doc->SetMode(kDocModeSimulation));
    EXPECT_EQ(doc->GetMode(), kDocModeEdition);
    EXPECT_FALSE(orders.log.contains(QStringLiteral("LoadMetier 3")));
    EXPECT_EQ(compiler.reports.size(), 1u);
}

TEST_F(SessionTest, InvalidatedValues)
{
    struct Case {
        int destination;
        bool forcing;
        int loaderStatus;
        std::vector<std::int32_t> after;
        bool released;
    };
    const Case cases[] = {
        {3, true, 0, {3, 3, 3, 4}, true},
        {1, true, 61, {3, 3, 3, 4}, false},
        {5, false, 0, {3, 3, 3, 4}, false},
        {4, true, 0, {1, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination * 100 + c.loaderStatus);
        auto doc = NewSessionDocument();
        BlockInstance& instance = SessionGraph(*doc).AddInstance(5, 42, {1, 2, 3, 4});
        monitor->status.forcingList = c.forcing;
        monitor->status.loaderStatus = c.loaderStatus;
        doc->InvalidateMonitorValues(c.destination);
        std::vector<std::int32_t> states;
        for (int i = 0; i < instance.Nb_s; ++i)
            states.push_back(instance.S_FCT[i].Cnx->Etat);
        EXPECT_EQ(states, c.after);
        EXPECT_EQ(monitor->calls.contains(QStringLiteral("ReleaseAllForced")), c.released);
    }
}

TEST_F(SessionTest, MonitorDataRefreshesChangedValuesOncePerNewData)
{
    auto doc = InMode(kDocModeSimulation);
    FakeSessionGraph& graph = SessionGraph(*doc);
    BlockInstance& source = graph.AddInstance(0, 7, {3, 2, 4, 1});
    BlockInstance& sink = graph.AddInstance(1, 8, {});
    E_CNX input{};
    input.SourceS = source.S_FCT[0].Cnx;
    sink.E_FCT[0].Cnx = &input;
    sink.Nb_e = 1;
    monitor->status.dataValid = true;
    monitor->newData = 1;
    doc->ProcessMonitorData();
    EXPECT_EQ(graph.updates, (std::vector<QString>{"7 0 0", "7 0 3", "8 1 0"}));
    EXPECT_EQ(source.S_FCT[0].Cnx->Etat, 4);
    EXPECT_EQ(source.S_FCT[3].Cnx->Etat, 1);
    EXPECT_TRUE(monitor->calls.contains(QStringLiteral("GetData")));
    EXPECT_TRUE(orders.log.contains(QStringLiteral("ReadDataParam 3")));
    EXPECT_EQ(monitor->newData, 0);
    // No new data: nothing more.
    graph.updates.clear();
    doc->ProcessMonitorData();
    EXPECT_TRUE(graph.updates.empty());
    // A stop of the simulated clock was asked: done without new data.
    monitor->simuStep = 2;
    doc->ProcessMonitorData();
    EXPECT_EQ(monitor->simuStep, 0);
    EXPECT_TRUE(sessionFrame.calls.contains(QStringLiteral("stop clock")));
}

// The monitoring library writes the values only: the document learns which
// it changed and redraws those alone, once, with each new image and after a
// single step. A forced value is left to its forcing, and an input without a
// source never asks for a redraw.
TEST_F(SessionTest, MonitorDataRedrawsTheValuesTheConversionChanged)
{
    auto doc = InMode(kDocModeSimulation);
    FakeSessionGraph& graph = SessionGraph(*doc);
    BlockInstance& gate = graph.AddInstance(0, 7, {4, 4, 2});
    PS_CNX elapsed{};
    elapsed.Etat = 4;
    gate.PS_FCT[0].Cnx = &elapsed;
    gate.Nb_ps = 1;
    BlockInstance& sink = graph.AddInstance(1, 8, {});
    E_CNX linked{};
    linked.SourceS = gate.S_FCT[0].Cnx;
    E_CNX unlinked{};
    sink.E_FCT[0].Cnx = &linked;
    sink.E_FCT[1].Cnx = &unlinked;
    sink.Nb_e = 2;
    monitor->status.dataValid = true;

    struct Tick {
        const char* name;
        std::int32_t output0, output2, elapsedValue;
        std::vector<QString> updates;
        int simuStep = 0;  // 2: a single step ended, with or without new data
    };
    const Tick ticks[] = {
        {"the gate's output and the timer's value change", 1, 1, 5, {"7 0 0", "7 2 0", "8 1 0"}},
        {"nothing changes", 1, 1, 5, {}},
        {"the timer's value alone changes", 1, 0, 6, {"7 2 0"}},
        {"a single step while paused", 0, 0, 7, {"7 0 0", "7 2 0", "8 1 0"}, 2},
    };
    for (const Tick& tick : ticks) {
        SCOPED_TRACE(tick.name);
        orders.convert = [&](ProgramTable&) {
            gate.S_FCT[0].Cnx->Val = tick.output0;
            gate.S_FCT[2].Cnx->Val = tick.output2;
            elapsed.ValCur = tick.elapsedValue;
        };
        graph.updates.clear();
        monitor->simuStep = tick.simuStep;
        monitor->newData = tick.simuStep == 0 ? 1 : 0;
        doc->ProcessMonitorData();
        EXPECT_EQ(graph.updates, tick.updates);
        EXPECT_EQ(gate.S_FCT[0].Cnx->Etat, 4);
        EXPECT_EQ(gate.S_FCT[1].Cnx->Etat, 4);
        EXPECT_EQ(gate.S_FCT[2].Cnx->Etat, 2) << "a forced value keeps its state";
        EXPECT_EQ(elapsed.Etat, 4);
    }
}

TEST_F(SessionTest, SimulatedProgramThatStopsByItselfIsTakenBackStopped)
{
    auto doc = InMode(kDocModeSimulation);
    monitor->status.running = true;
    monitor->status.targetState = kDocTargetRunning;
    EXPECT_TRUE(doc->OnRunStateTimer());
    EXPECT_EQ(doc->GetLastRunState(), kDocTargetRunning);
    orders.log.clear();
    orders.clocks.clear();
    orders.readClock = {30, 15, 10, 2, 4, 5, 26};
    monitor->status.targetState = kDocTargetStopped;
    EXPECT_TRUE(doc->OnRunStateTimer());
    EXPECT_EQ(orders.log, (QStringList{"ReadHeure 3", "StopMonitoring 3", "StartMonitoring 3", "ReadDataParam 3",
                                       "Arret 3", "WriteHeure 3"}));
    ASSERT_EQ(orders.clocks.size(), 1u);
    EXPECT_EQ(orders.clocks[0], orders.readClock);
    EXPECT_TRUE(views.calls.contains(QStringLiteral("ClockAction 3")));
    EXPECT_TRUE(monitor->targetStopped);
    EXPECT_TRUE(sessionFrame.calls.contains(QStringLiteral("run 22")));
}

// The person pauses and goes on before the timer ticks in between: the
// state it reads while the go-on's order waits is still the pause's. That
// stop is not the program's own: the order's start stands.
TEST_F(SessionTest, AStopReadWhileThePersonsRunOrderWaitsIsNotTheProgramsOwn)
{
    auto doc = InMode(kDocModeSimulation);
    monitor->status.running = true;
    monitor->status.targetState = kDocTargetRunning;
    EXPECT_TRUE(doc->OnRunStateTimer());
    doc->SetSimuState(kDocSimuRunning);
    orders.log.clear();
    views.calls.clear();

    doc->BeginRunOrder();
    doc->BeginRunOrder();
    doc->EndRunOrder();
    monitor->status.targetState = kDocTargetStopped;
    EXPECT_TRUE(doc->OnRunStateTimer());
    EXPECT_TRUE(orders.log.isEmpty()) << orders.log.join(u',').toStdString();
    EXPECT_FALSE(views.calls.contains(QStringLiteral("ClockAction 3")));
    doc->EndRunOrder();

    // Once the order ended the timer reads the state after it again.
    monitor->status.targetState = kDocTargetRunning;
    EXPECT_TRUE(doc->OnRunStateTimer());
    EXPECT_TRUE(orders.log.isEmpty()) << orders.log.join(u',').toStdString();
    EXPECT_EQ(doc->GetLastRunState(), kDocTargetRunning);
    monitor->status.targetState = kDocTargetStopped;
    EXPECT_TRUE(doc->OnRunStateTimer());
    EXPECT_TRUE(orders.log.contains(QStringLiteral("Arret 3"))) << "a stop of its own is taken back again";
}

TEST_F(SessionTest, TimerStepsOverTheLinkStatus)
{
    struct Case {
        const char* name;
        DocMonitorStatus status;
        bool ok;
        QString shown;
    };
    auto status = [](bool running, bool link, bool valid, bool present, int loader, bool last) {
        DocMonitorStatus s;
        s.running = running;
        s.linkUp = link;
        s.dataValid = valid;
        s.loaderStatusPresent = present;
        s.loaderStatus = loader;
        s.lastDataSeen = last;
        s.secondStatus = 33;
        s.errorCode = 44;
        s.monitoringCode = 55;
        s.targetState = 22;
        return s;
    };
    const Case cases[] = {
        {"all well", status(true, true, true, true, 0, true), true, ""},
        {"not running", status(false, false, false, false, 0, false), false, "ShowError 22"},
        {"no link", status(true, false, false, false, 0, false), false, "ShowError 55"},
        {"data not valid", status(true, true, false, false, 0, false), false, "ShowError 44"},
        {"waiting for data", status(true, true, true, true, 0, false), false, "ShowError 33"},
        {"acknowledged", status(true, true, true, true, 61, false), true, "ShowError 61"},
        {"loader error", status(true, true, true, true, 12, false), false, "ShowError 12"},
    };
    auto doc = InMode(kDocModeDebug);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orders.log.clear();
        sessionFrame.calls.clear();
        monitor->status = c.status;
        EXPECT_EQ(doc->UpdateLinkStatus(true), c.ok);
        EXPECT_EQ(orders.log.join(u','), c.shown);
        EXPECT_EQ(sessionFrame.calls.contains(QStringLiteral("send 32811")), !c.ok);
    }
}

TEST_F(SessionTest, LeavingAfterParametersChangedOnLine)
{
    struct Case {
        bool silent;
        int answer;
        bool taken;
    };
    for (const Case& c : {Case{false, kBaseIdYes, true}, Case{false, kBaseIdNo, false}, Case{true, 0, false}}) {
        SCOPED_TRACE(c.silent * 10 + c.answer);
        ui.boxes.clear();
        ui.answers = {c.answer};
        auto doc = InMode(kDocModeSimulation);
        FakeSessionGraph& graph = SessionGraph(*doc);
        graph.paramsChanged = true;
        if (c.silent)
            ui.AppPushSilentMode(1);
        EXPECT_TRUE(doc->SetMode(kDocModeEdition));
        if (c.silent)
            ui.AppPopSilentMode();
        EXPECT_EQ(BoxNumbers(ui), c.silent ? std::vector<int>{} : std::vector<int>{38096});
        EXPECT_EQ(graph.calls.contains(QStringLiteral("TakeOnlineValuesAsInitial")), c.taken);
        EXPECT_EQ(graph.tookInsideStep, c.taken);
        EXPECT_EQ(graph.undo->names, c.taken ? std::vector<std::uint32_t>{39021} : std::vector<std::uint32_t>{});
        EXPECT_EQ(doc->IsChangedSinceCompile(), c.taken);
        EXPECT_TRUE(graph.calls.contains(QStringLiteral("ForgetOnlineValues")));
        EXPECT_TRUE(views.calls.contains(QStringLiteral("ResetAfterSession")));
    }
    // Debugging asks only once the monitoring's values were taken: a session
    // whose reads all failed leaves the blocks' on-line values of before it,
    // which say nothing of this session.
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "debugging, values taken" : "debugging, no value read");
        ui.boxes.clear();
        ui.answers = {kBaseIdNo};
        auto doc = InMode(kDocModeDebug);
        SessionGraph(*doc).paramsChanged = true;
        if (taken) {
            monitor->status.dataValid = true;
            monitor->newData = 1;
            doc->ProcessMonitorData();
            ASSERT_TRUE(orders.log.contains(QStringLiteral("ReadDataParam 1"))) << orders.log.join(u',').toStdString();
        }
        EXPECT_TRUE(doc->SetMode(kDocModeEdition));
        EXPECT_EQ(BoxNumbers(ui), taken ? std::vector<int>{38096} : std::vector<int>{});
    }
}

TEST_F(SessionTest, ModifyParamKeepsTheCommandLayersValues)
{
    auto doc = NewSessionDocument();
    FakeSessionGraph& graph = SessionGraph(*doc);
    graph.paramTarget.params = 2;
    graph.paramTarget.psOutputs = 1;
    auto record = std::make_unique<ParamBlock>();
    std::memset(record.get(), 0, sizeof(ParamBlock));
    for (int i = 0; i < kParamBlockEntries; ++i)
        record->Entries[i].Val = -i;
    doc->ModifyParam(0x0305, 12, *record);
    doc->ModifyParam(0x0300, 0xFB03, *record);
    EXPECT_EQ(graph.paramLookups, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0x0305, 0xFFFF},
                                                                                       {0x0300, 0xFF00}}));
    const ParamBlock& applied = *graph.paramTarget.applied;
    EXPECT_EQ(applied.Entries[0].Val, 0);
    EXPECT_EQ(applied.Entries[1].Val, -1);
    EXPECT_EQ(applied.Entries[2].Val, 102);
    EXPECT_EQ(applied.Entries[2048].Val, -2048);
    EXPECT_EQ(applied.Entries[2049].Val, 100 + 2049);
}

TEST_F(SessionTest, ReleaseAllForcedAndCommandStates)
{
    auto doc = InMode(kDocModeDebug);
    monitor->status.forcingList = true;
    ui.answers = {kBaseIdYes};
    doc->OnReleaseAllForced();
    EXPECT_EQ(BoxNumbers(ui), std::vector<int>{38022});
    EXPECT_TRUE(monitor->calls.contains(QStringLiteral("ReleaseAllForced")));
    EXPECT_TRUE(views.calls.contains(QStringLiteral("RedrawWithClones")));

    monitor->status.targetState = kDocTargetRunning;
    EXPECT_TRUE(doc->OnUpdateRunWithoutReset().checked);
    EXPECT_FALSE(doc->OnUpdateStop().checked);
    EXPECT_TRUE(doc->OnUpdateRunWithReset().enabled);
    auto simulation = InMode(kDocModeSimulation);
    EXPECT_FALSE(simulation->OnUpdateRunWithoutReset().enabled);
    EXPECT_FALSE(simulation->OnUpdateStop().enabled);
}

TEST_F(SessionTest, DebuggingStartsAfterAnIdenticalComparison)
{
    auto doc = NewSessionDocument();
    EXPECT_TRUE(doc->SetMode(kDocModeDebug));
    EXPECT_TRUE(sessionFrame.calls.contains(QStringLiteral("prepare 14")));
    EXPECT_TRUE(orders.log.contains(QStringLiteral("StartReadAndCompareAsync 1 board 0")));
    EXPECT_TRUE(orders.log.contains(QStringLiteral("StartMonitoringAsync 1")));
    EXPECT_TRUE(monitor->calls.contains(QStringLiteral("Start 1 1 0")));
    EXPECT_EQ(monitor->destination, kDocDestMonitor);
    EXPECT_TRUE(ui.boxes.empty());  // no message when identical

    // A program that differs refuses the debugging session.
    orders.compareStatus = 42;
    auto other = NewSessionDocument();
    EXPECT_FALSE(other->SetMode(kDocModeDebug));
    EXPECT_EQ(other->GetMode(), kDocModeEdition);
}

}  // namespace

namespace {

TEST_F(SessionTest, FrontPanelRefresh)
{
    struct Case {
        bool link;
        std::vector<std::uint8_t> block;
        bool previous;
        bool result;
        bool shown;
        bool reported;
    };
    // The change indicator is the screen image's byte 152.
    std::vector<std::uint8_t> changed(156, 4), refreshOnly(156, 0);
    changed[152] = 1;
    refreshOnly[152] = 4;
    const Case cases[] = {
        {true, changed, false, true, true, false},
        {true, refreshOnly, true, true, false, false},  // a refresh-only block is skipped
        {false, {}, true, false, false, true},    // the link just went down
        {false, {}, false, false, false, false},  // it was already down
    };
    auto doc = InMode(kDocModeDebug);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link * 10 + c.previous);
        views.calls.clear();
        orders.log.clear();
        sessionFrame.calls.clear();
        monitor->status.linkUp = c.link;
        monitor->status.monitoringCode = 9;
        monitor->statusBlock = c.block;
        EXPECT_EQ(doc->RefreshFrontPanel(c.previous), c.result);
        EXPECT_EQ(views.calls.contains(QStringLiteral("FrontFace")), c.shown);
        EXPECT_EQ(orders.log.contains(QStringLiteral("ShowError 9")), c.reported);
        EXPECT_EQ(sessionFrame.calls.contains(QStringLiteral("send 32811")), c.reported);
    }
}

// A debugging that the loss of its controller ends leaves no value marked
// forced: the next session reads them again, and the pins take forcing.
TEST_F(SessionTest, ALostLinkLeavesNoValueMarkedForced)
{
    auto doc = InMode(kDocModeDebug);
    BlockInstance& instance = SessionGraph(*doc).AddInstance(5, 42, {1, 2, 3, 4});
    monitor->status.linkUp = false;
    monitor->status.forcingList = true;
    EXPECT_TRUE(doc->SetMode(kDocModeEdition));
    std::vector<std::int32_t> states;
    for (int i = 0; i < instance.Nb_s; ++i)
        states.push_back(instance.S_FCT[i].Cnx->Etat);
    EXPECT_EQ(states, (std::vector<std::int32_t>{3, 3, 3, 4}));
    EXPECT_FALSE(monitor->calls.contains(QStringLiteral("ReleaseAllForced"))) << "nothing reaches the controller";
}

// A session that the loss of its controller ends reports the loss once: the
// front face, refreshed while the stop's failure is shown, neither reports it
// again nor asks for another stop of the session being stopped.
TEST_F(SessionTest, TheFrontFaceKeepsStillWhileTheSessionEnds)
{
    auto doc = InMode(kDocModeDebug);
    monitor->status.linkUp = false;
    monitor->status.monitoringCode = 9;
    orders.failing.insert(QStringLiteral("StopMonitoring"));
    orders.onStopMonitoring = [&] { doc->RefreshFrontPanel(true); };
    sessionFrame.calls.clear();
    EXPECT_TRUE(doc->SetMode(kDocModeEdition));
    EXPECT_EQ(doc->GetMode(), kDocModeEdition);
    EXPECT_TRUE(orders.log.filter(QStringLiteral("Show")).isEmpty()) << orders.log.join(u',').toStdString();
    EXPECT_FALSE(sessionFrame.calls.contains(QStringLiteral("post 32811")));
    EXPECT_FALSE(sessionFrame.calls.contains(QStringLiteral("send 32811")));
}

// A controller that the monitoring lost ends its session before the box that
// tells why: the stop waits on the link that failed, and made under the box
// its wait stood over the box and held it off. Whichever timer notices the
// loss first, the view's or the front face's, the same box, in the loader's
// words, comes last, the document already in edition, and the stop's own
// failure shows no box.
TEST_F(SessionTest, ALostControllerEndsTheSessionBeforeTheBoxThatTellsWhy)
{
    struct Case {
        const char* timer;
        std::function<bool(CIhmProjetDoc&)> tick;
    };
    const Case cases[] = {
        {"view", [](CIhmProjetDoc& doc) { return doc.UpdateLinkStatus(true); }},
        {"front face", [](CIhmProjetDoc& doc) { return doc.RefreshFrontPanel(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        orders = FakeOrders{};
        auto doc = InMode(kDocModeDebug);
        monitor->status.linkUp = false;
        monitor->status.monitoringCode = 10;
        orders.failing.insert(QStringLiteral("StopMonitoring"));
        sessionFrame.onSend = [&](std::uint32_t command) {
            if (command == 32811)
                doc->SetMode(kDocModeEdition);
        };
        EXPECT_FALSE(c.tick(*doc));
        sessionFrame.onSend = nullptr;
        const int stopped =
            static_cast<int>(orders.log.indexOf(QStringLiteral("StopMonitoring %1").arg(kDocDestController)));
        const int told = static_cast<int>(orders.log.indexOf(QStringLiteral("ShowError 10")));
        ASSERT_GE(stopped, 0) << orders.log.join(u',').toStdString();
        ASSERT_GE(told, 0) << orders.log.join(u',').toStdString();
        EXPECT_LT(stopped, told) << "the session ended before the box: " << orders.log.join(u',').toStdString();
        EXPECT_EQ(doc->GetMode(), kDocModeEdition);
        EXPECT_EQ(orders.log.filter(QStringLiteral("Show")).size(), 1) << orders.log.join(u',').toStdString();
    }
}

// A change of mode waits on the controller with the window's events served;
// a second change asked meanwhile is refused, and the first goes on alone.
TEST_F(SessionTest, ASecondModeChangeWhileOneIsOnItsWayIsRefused)
{
    struct Case {
        int from, to, second;
    };
    const Case cases[] = {
        {kDocModeEdition, kDocModeDebug, kDocModeSimulation},
        {kDocModeDebug, kDocModeEdition, kDocModeSimulation},
        {kDocModeDebug, kDocModeEdition, kDocModeDebug},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2, then %3").arg(c.from).arg(c.to).arg(c.second).toStdString());
        orders = FakeOrders{};
        auto doc = InMode(c.from);
        std::optional<bool> second;
        auto askAgain = [&] {
            if (!second)
                second = doc->SetMode(c.second);
        };
        // Where each change waits on the controller.
        orders.onStartMonitoring = askAgain;
        orders.onStopMonitoring = askAgain;
        EXPECT_TRUE(doc->SetMode(c.to));
        ASSERT_TRUE(second.has_value()) << "the second change was asked on the way";
        EXPECT_FALSE(*second);
        EXPECT_EQ(doc->GetMode(), c.to);
        const QStringList starts =
            orders.log.filter(QRegularExpression(QStringLiteral("^(StartMonitoring|WriteProgramme)")));
        EXPECT_EQ(starts.size(), c.to == kDocModeEdition ? 0 : 1) << orders.log.join(u',').toStdString();
        EXPECT_EQ(orders.log.filter(QRegularExpression(QStringLiteral("^StopMonitoring"))).size(),
                  c.from == kDocModeEdition ? 0 : 1)
            << orders.log.join(u',').toStdString();
    }
}

// The commands that change the program wait for edition mode: in a session
// they are disabled and do nothing; the panel toggles stay available.
TEST_F(SessionTest, ProgramCommandsAreDisabledOutsideEdition)
{
    const std::uint32_t editionOnly[] = {kDocCmdProperties,     kDocCmdPropertiesGeneral, kDocCmdPropertiesConfig,
                                         kDocCmdPropertiesDate, kDocCmdCommunicationTarget, kDocCmdModuleChoice,
                                         kDocCmdModuleChoiceLast, kDocCmdRenumberBlocks,  kDocCmdRenumberLinks,
                                         kDocCmdUndo,           kDocCmdRedo};
    for (int mode : {kDocModeDebug, kDocModeSimulation, kDocModeEdition}) {
        SCOPED_TRACE(mode);
        auto doc = InMode(mode);
        auto* undo = static_cast<FakeUndo*>(doc->GetUndo());
        undo->names.clear();
        for (std::uint32_t id : editionOnly) {
            const bool undoItem = id == kDocCmdUndo || id == kDocCmdRedo;
            EXPECT_EQ(doc->IsDocCommandEnabled(id), mode == kDocModeEdition && !undoItem) << id;
        }
        for (std::uint32_t id : {kDocCmdTimeProgJumpBar, kDocCmdAnalogInputs, kDocCmdSummaryTable})
            EXPECT_EQ(doc->IsDocCommandEnabled(id), true) << id;

        // A disabled command is taken and does nothing: no step, no renumbering.
        const std::uint16_t cycle = doc->GetCycleFactor();
        EXPECT_TRUE(doc->OnDocCommand(kDocCmdRenumberBlocks));
        EXPECT_TRUE(doc->OnDocCommand(kDocCmdProperties));
        EXPECT_EQ(undo->names.empty(), mode != kDocModeEdition);
        EXPECT_EQ(doc->GetCycleFactor(), cycle);
        EXPECT_EQ(doc->GetMode(), mode);
        if (mode != kDocModeEdition) {
            EXPECT_TRUE(doc->SetMode(kDocModeEdition));
        }
    }
}

// The failure a session shows from its timer opens a box; while it is open
// the monitor thread goes on failing, and its failures stay as silent as the
// session made them: one box, not one per failed exchange. So for the loader's
// box and for the monitoring's.
TEST(SessionErrorBoxTest, TheTimersBoxLeavesTheMonitorThreadsFailuresSilent)
{
    struct WorkerFailingMeanwhile : k52::platform::MessageHost {
        explicit WorkerFailingMeanwhile(CDllBase& bridge, std::function<void()> fail)
            : failing(bridge), failOnWorker(std::move(fail))
        {
        }
        bool HasMainWindow() const override { return true; }
        int ShowMessageBox(const QString&, unsigned) override
        {
            if (++boxes == 1)
                std::thread(failOnWorker).join();
            return 1;
        }
        CDllBase& failing;
        std::function<void()> failOnWorker;
        int boxes = 0;
    };
    CDllK52DC46 loader;
    CDllDC43 monitoring;
    CDocLoaderOrders orders{{[&] { return &loader; }, &monitoring, {}, {}}};
    const struct {
        const char* name;
        CDllBase& bridge;
        std::function<void()> failOnWorker;
        std::function<void()> showOnTimer;
    } cases[] = {
        {"loader", loader, [&] { loader.ReportError(10); }, [&] { orders.ShowError(10); }},
        {"monitoring", monitoring, [&] { monitoring.ReportError(1); }, [&] { orders.ShowMonitoringError(1, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.bridge.SetErrorDisplay(0);
        WorkerFailingMeanwhile host(c.bridge, c.failOnWorker);
        k52::platform::SetMessageHost(&host);
        c.showOnTimer();
        k52::platform::SetMessageHost(nullptr);
        EXPECT_EQ(host.boxes, 1);
        EXPECT_EQ(c.bridge.GetErrorDisplay(), 0);
    }
}

}  // namespace
