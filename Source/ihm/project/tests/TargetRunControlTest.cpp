// The target's start and stop and the working modes on a project of the
// workshop's window, with loader orders that record what they are asked.
#include <gtest/gtest.h>

#include "WorkshopFixture.h"

#include "doc/DocTargetHosts.h"
#include "frame/IhmMainFrame.h"
#include "instru/InstruSession.h"
#include "platform/ui/ControlBar.h"
#include "project/SimulationSettings.h"
#include "project/TargetRunControl.h"
#include "project/WorkingMode.h"

namespace {

// Plays the loader's part for the control under test: each order appends one line to `log`, and
// its result comes from what the test set beforehand. Comparing `log` as a whole therefore checks
// the orders, their arguments and their sequence at once, and an extra or missing order shows too.
class RecordedOrders : public ITargetRunOrders {
public:
    // Logs before it returns `startWorks`, so a refused start still leaves its line. "start 25 5"
    // is kind 25 to destination 5; the last parameter is left unwritten.
    bool Start(int kind, int destination, int&) override
    {
        log << QStringLiteral("start %1 %2").arg(kind).arg(destination);
        return startWorks;
    }
    bool ReadState(int destination, int& state) override
    {
        log << QStringLiteral("state %1").arg(destination);
        // Takes the scripted states one per read, and answers running once they are used up. With
        // {stopped, running} the first read gives stopped, the second running, and so does a
        // third.
        state = states.empty() ? kDocTargetRunning : states.front();
        // `erase` on the end of an empty vector is undefined, hence the second test for empty.
        if (!states.empty())
            states.erase(states.begin());
        return true;
    }
    bool Stop(int destination, int&) override
    {
        log << QStringLiteral("stop %1").arg(destination);
        return true;
    }
    QStringList log;
    std::vector<int> states;
    bool startWorks = true;
};

// The texts by number, with the self-closing notices and silent mode as the
// test sets them.
class NoticeTexts : public CShellUserInteraction {
public:
    // Records the notice instead of showing it, so a test can compare text number and duration as
    // one pair.
    void ShowSplashMessage(uint32_t number, int milliseconds) override { notices.push_back({number, milliseconds}); }
    int AppIsSilentMode() override { return silent ? 1 : 0; }
    std::vector<std::pair<uint32_t, int>> notices;
    bool silent = false;
};

struct RunControlTest : WorkshopFixture {
    RunControlTest()
    {
        // The installed pointer refers to a member of this fixture, so the destructor has to put
        // `shellTexts` back before `texts` is destroyed. Installing it ahead of `NewProject` makes
        // the project's creation use these texts too.
        SetBaseUserInteraction(&texts);
        project = NewProject();
        pauses = 0;
        // Replaces the wait between orders: the requested delay must be 500 ms, but no time
        // passes.
        control = std::make_unique<CTargetRunControl>(Frame(), orders, [this](std::chrono::milliseconds delay) {
            EXPECT_EQ(delay.count(), 500);
            ++pauses;
        });
    }
    ~RunControlTest() override { SetBaseUserInteraction(&shellTexts); }

    NoticeTexts texts;
    RecordedOrders orders;
    CIhmFrameProjetDoc* project = nullptr;
    std::unique_ptr<CTargetRunControl> control;
    int pauses = 0;
};

// Each case scripts the states read and the answers to the question, then compares orders,
// questions and notices. In the first case a stopped read and a yes lead to a second start, whose
// read gives running and ends the loop with notice 38036.
TEST_F(RunControlTest, StartAsksAgainWhileTheTargetStaysStopped)
{
    ASSERT_TRUE(project);
    struct Case {
        bool silent;
        bool notify;
        std::vector<int> states;
        std::vector<int> answers;
        QStringList log;
        int questions;
        std::vector<std::pair<uint32_t, int>> notices;
    };
    const Case cases[] = {
        // Stopped, yes: started again; then running, with the notice.
        {false, true, {kDocTargetStopped, kDocTargetRunning}, {kBaseIdYes},
         {"start 25 5", "state 5", "start 25 5", "state 5"}, 1, {{38036, 1000}}},
        // Stopped, no: the command ends.
        {false, true, {kDocTargetStopped}, {kBaseIdNo}, {"start 25 5", "state 5"}, 1, {}},
        // Silent: one order, a one-second notice, never a retry.
        {true, true, {kDocTargetStopped}, {}, {"start 25 5", "state 5"}, 0, {{37544, 1000}}},
        // Running without notice: nothing shown.
        {false, false, {kDocTargetRunning}, {}, {"start 25 5", "state 5"}, 0, {}},
    };
    for (const Case& c : cases) {
        // The number that names a failing case: four orders without silent mode give 40, two
        // orders in silent mode give 21.
        SCOPED_TRACE(c.log.size() * 10 + c.silent);
        texts.silent = c.silent;
        texts.notices.clear();
        orders.log.clear();
        orders.states = c.states;
        // The host's list of shown questions grows over the cases, so each case counts only what
        // it added.
        const std::size_t shownBefore = host.shown().size();
        for (int answer : c.answers)
            host.Answer(answer);
        // The result is 1 even where the target was last read as stopped: it tells that the start
        // order was accepted, not that the target runs.
        EXPECT_EQ(control->StartTarget(kStartWithReset, c.notify), 1);
        EXPECT_EQ(orders.log, c.log);
        EXPECT_EQ(static_cast<int>(host.shown().size() - shownBefore), c.questions);
        EXPECT_EQ(texts.notices, c.notices);
    }
    // An answer left over would mean that an expected question was never asked.
    EXPECT_EQ(host.unused(), 0u);

    // A failed start reads nothing.
    orders.log.clear();
    orders.startWorks = false;
    EXPECT_EQ(control->StartTarget(kStartWithoutReset, true), 0);
    EXPECT_EQ(orders.log, QStringList{"start 27 5"});
}

TEST_F(RunControlTest, StartIsTracedWithItsResetAndResult)
{
    ASSERT_TRUE(project);
    QTemporaryDir traces;
    CInstruSession session;
    ASSERT_EQ(session.StartRecording(traces.path() + u'/'), 0);
    CInstruSession::Install(&session);
    // No states are scripted, so the read gives running at once and each start is a single order.
    control->StartTarget(kStartAfterPowerCut, false);
    control->StartTarget(kStartWithoutReset, false);
    CInstruSession::Install(nullptr);
    // The path is taken while the session still records, and the file is read only after recording
    // has stopped.
    const QString path = session.GetFilePath();
    session.StopRecording();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray trace = file.readAll();
    EXPECT_EQ(trace.count("MARCHE_CIBLE"), 2) << trace.constData();
    // One start traces a reset and the other none; the counts do not tell which start wrote which
    // value.
    EXPECT_EQ(trace.count("<RAZ>1</RAZ>"), 1);
    EXPECT_EQ(trace.count("<RAZ>0</RAZ>"), 1);
    EXPECT_EQ(trace.count("<CMPT_RDU>"), 2);
}

TEST_F(RunControlTest, StopNotifiesOutsideSimulation)
{
    ASSERT_TRUE(project);
    EXPECT_EQ(control->StopTarget(true), 1);
    // The stop goes to destination 1, whereas the starts above go to destination 5.
    EXPECT_EQ(orders.log, QStringList{"stop 1"});
    EXPECT_EQ(texts.notices, (std::vector<std::pair<uint32_t, int>>{{38037, 1500}}));
}

TEST_F(RunControlTest, SimulationCommandsWithoutADocument)
{
    ASSERT_TRUE(project);
    // Without simulation the pause and power cut do nothing, and only the
    // summary table is available.
    EXPECT_TRUE(control->OnSimulationCommand(kCmdSimuPause));
    // The command counts as handled, hence the true result above, although no order went out. With
    // no document left, further down, the same command returns false.
    EXPECT_TRUE(orders.log.isEmpty());
    for (const unsigned command : {kCmdSimuPause, kCmdSimuPowerCut, kCmdSimuTimeProgJump, kCmdSimuAnalogInputs}) {
        k52::ui::CommandState state;
        // Set to true beforehand, so that a false afterwards can only come from the update call.
        state.enabled = true;
        control->UpdateSimulationCommand(command, state);
        EXPECT_FALSE(state.enabled) << command;
    }
    k52::ui::CommandState summary;
    control->UpdateSimulationCommand(kCmdSimuSummaryTable, summary);
    EXPECT_TRUE(summary.enabled);

    // Queued before the close command, so that a question about the new project finds its answer
    // waiting.
    host.Answer(k52::platform::kAnswerNo);
    Run(CIhmFrameProjetDoc::kCmdFileClose);
    // Lets pending events run before the check that the project is gone; `project` is not used
    // from here on.
    QCoreApplication::processEvents();
    ASSERT_EQ(Only(), nullptr);
    EXPECT_FALSE(control->OnSimulationCommand(kCmdSimuPause));
    k52::ui::CommandState none;
    none.enabled = true;
    control->UpdateSimulationCommand(kCmdSimuSummaryTable, none);
    EXPECT_FALSE(none.enabled);
}

TEST_F(RunControlTest, ModeCommandsOnAnImportedDocumentAndTheirStates)
{
    ASSERT_TRUE(project);
    project->SetImportDocument(true);
    // An imported document refuses the switch with a message and stays in edition mode, and its
    // three mode commands are disabled until the import flag is cleared.
    EXPECT_EQ(SetWorkingMode(Frame(), kCmdModeSimulation), 0);
    ASSERT_FALSE(host.shown().empty());
    EXPECT_EQ(project->GetMode(), kDocModeEdition);
    for (const unsigned command : {kCmdModeEdition, kCmdModeSimulation, kCmdModeDebugging})
        EXPECT_FALSE(State(command).enabled) << command;
    project->SetImportDocument(false);
    EXPECT_TRUE(State(kCmdModeEdition).checked);
    EXPECT_TRUE(State(kCmdModeSimulation).enabled);

    // The simulation bar's settings are read before the switch, even when it
    // then fails (no loader orders here).
    const DocTargetServices target = GetDocTargetServices();
    // Empty services make the switch below fail. They are shared beyond this test, so the saved
    // ones are put back right after it.
    SetDocTargetServices({});
    const bool faceShown = Frame().Bar(BarKind::FrontFace)->isVisibleTo(&Frame());
    QTemporaryDir traces;
    CInstruSession session;
    ASSERT_EQ(session.StartRecording(traces.path() + u'/'), 0);
    // Installed only after the refused switch above, so the trace covers just the two mode
    // commands that follow.
    CInstruSession::Install(&session);
    int reads = 0;
    SetSimulationSettingsReader([&reads](SimulationBarSettings& settings) {
        ++reads;
        settings.period = 300;
        return true;
    });
    // A known state to start from: without it, finding the unknown state afterwards would not
    // prove that the switch reset it.
    Frame().SetTargetRunState(kDocTargetRunning);
    EXPECT_EQ(SetWorkingMode(Frame(), kCmdModeSimulation), 0);
    // The reader holds a reference to the local `reads`, so it must be removed before this test
    // returns.
    SetSimulationSettingsReader(nullptr);
    SetDocTargetServices(target);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(Frame().GetLastRunState(), CIhmMainFrame::kRunStateUnknown) << "a real change forgets it";
    EXPECT_EQ(project->GetMode(), kDocModeEdition);
    EXPECT_EQ(Frame().Bar(BarKind::FrontFace)->isVisibleTo(&Frame()), faceShown) << "a failed switch keeps the bars";
    // Asking for the mode the project is already in succeeds, and it writes the stop entry looked
    // for in the trace.
    EXPECT_EQ(SetWorkingMode(Frame(), kCmdModeEdition), 1);
    CInstruSession::Install(nullptr);
    const QString path = session.GetFilePath();
    session.StopRecording();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray trace = file.readAll();
    // The unit of each command was closed: both are in the file, in order.
    const auto start = trace.indexOf("START_PROG"), stop = trace.indexOf("STOP_PROG");
    // `indexOf` gives -1 for a missing entry, so this check is needed before the comparison of
    // positions means anything.
    EXPECT_GE(start, 0);
    EXPECT_GT(stop, start);
    EXPECT_EQ(trace.count("<DEST_CHARGEUR>3</DEST_CHARGEUR>"), 1) << trace.constData();
}

}  // namespace
