// The scenario executor over scenario files: results, steps, WAIT, CALL_FILE,
// pause and stop, with a clock that moves only when the worker sleeps.
#include "ScenarioFixture.h"

#include "instru/exec/InstruMessages.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

// The first two arguments of LogOf choose the command: the handwritten Logs further down with
// BLOC_DC 31 and Num 9 lead to the same stop message as kStop, and Num 3 to the same compile
// message as kCompile.
const QString kCompile = LogOf(31, 3, QStringLiteral("COMPIL_PROG"));
const QString kStop = LogOf(31, 9, QStringLiteral("STOP_PROG"));
const QString kClose = LogOf(31, 2, QStringLiteral("CLOSE_PROG"));

// The value counts tenths of a second, so Wait(30) holds back the next command by 3000 ms of the
// manual clock.
QString Wait(int tenths) {
    return LogOf(31, 10, QStringLiteral("WAIT"), QStringLiteral("<Tps100Ms>%1</Tps100Ms>").arg(tenths));
}

// The path goes into the XML text as it is, without escaping, so it must not hold characters such
// as & or <.
QString CallFile(const QString& path) {
    return LogOf(31, 16, QStringLiteral("CALL_FILE"), QStringLiteral("<NomFichier>%1</NomFichier>").arg(path));
}

// Keeps the order of the sends and drops their times, so a test can compare a whole run with one
// list; tests about delays read Sends() directly.
std::vector<unsigned> Messages(const RecordingFrame& frame) {
    std::vector<unsigned> messages;
    for (const RecordedSend& send : frame.Sends())
        messages.push_back(send.message);
    return messages;
}

class ExecutorTest : public ::testing::Test {
protected:
    // The members are built in the order of their declaration, whatever this list says: the clock
    // must come before the frame and the executor that take it. Destruction runs backwards, so the
    // executor is gone before the frame it points to.
    ExecutorTest() : frame(&clock), executor(clock.Clock()) { executor.SetFrame(&frame); }

    ManualClock clock;
    RecordingFrame frame;
    CInstruExec executor;
    ScenarioFolder folder;
};

struct ResultCase {
    const char* what;
    QString text;  // null: the file does not exist
    // In the cases below, 0 is a clean run, 1 a file that cannot be read or parsed, 2 a document
    // without the expected OSTRANE and LOGS, and 3 an empty LOGS or a run in which a step failed.
    int result;
    // Steps that were carried out; a failed one is left out, so an unknown key followed by
    // kCompile gives 1.
    std::uint32_t count;
    std::vector<unsigned> sent;
};

TEST_F(ExecutorTest, ResultsOverScenarioFiles) {
    const QString head = QStringLiteral("<?xml version=\"1.0\"?>\n");
    const std::vector<ResultCase> cases = {
        {"not well formed", head + QStringLiteral("<OSTRANE><LOGS></OSTRANE>"), 1, 0, {}},
        {"missing file", QString(), 1, 0, {}},
        {"root not OSTRANE", head + QStringLiteral("<TRACE><LOGS>") + kCompile + QStringLiteral("</LOGS></TRACE>"), 2, 0, {}},
        {"no LOGS", head + QStringLiteral("<OSTRANE><HEADER/></OSTRANE>"), 2, 0, {}},
        {"empty LOGS", ScenarioText({}), 3, 0, {}},
        {"clean", ScenarioText({kCompile, kStop}), 0, 2, {kInstruMsgCompileProgram, kInstruMsgStopProgram}},
        {"unknown key then a command", ScenarioText({LogOf(46, 17, QStringLiteral("ECRIRE_PARAMS")), kCompile}), 3, 1,
         {kInstruMsgCompileProgram}},
        {"comments are not counted",
         ScenarioText({QStringLiteral("<!-- a -->"), kCompile, QStringLiteral("<!-- b --><!-- c -->"), kStop,
                       QStringLiteral("<!-- d -->")}),
         0, 2, {kInstruMsgCompileProgram, kInstruMsgStopProgram}},
        {"a text node ends its file", ScenarioText({kCompile, QStringLiteral("stray text"), kStop}), 3, 1,
         {kInstruMsgCompileProgram}},
        {"another element fails its step", ScenarioText({QStringLiteral("<Other/>"), kStop}), 3, 1,
         {kInstruMsgStopProgram}},
        {"input to a command without input", ScenarioText({LogOf(31, 3, QStringLiteral("COMPIL_PROG"), QStringLiteral("<X>1</X>")), kStop}),
         3, 1, {kInstruMsgStopProgram}},
        {"nested Log is not replayed",
         ScenarioText({QStringLiteral("<Log><COMMANDE><BLOC_DC>31</BLOC_DC><Num>9</Num></COMMANDE>") + kCompile +
                       QStringLiteral("</Log>")}),
         0, 1, {kInstruMsgStopProgram}},
        {"a later COMMANDE replaces the first",
         ScenarioText({QStringLiteral("<Log><COMMANDE><BLOC_DC>31</BLOC_DC><Num>9</Num></COMMANDE>"
                                      "<COMMANDE><BLOC_DC>31</BLOC_DC><Num>3</Num></COMMANDE></Log>")}),
         0, 1, {kInstruMsgCompileProgram}},
    };
    int index = 0;
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh frame for each case keeps the messages of earlier cases out of the comparison.
        RecordingFrame caseFrame(&clock);
        executor.SetFrame(&caseFrame);
        const QString name = QStringLiteral("case%1.xml").arg(index++);
        // A null text writes nothing but still uses up a number: the second case asks for
        // case1.xml, which was never created. The test is for null, not for empty, so an empty
        // text would still be written as a file.
        const QString path = c.text.isNull() ? folder.Path(name) : folder.Write(name, c.text);
        const RunOutcome outcome = RunScenario(executor, path);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_TRUE(outcome.calledBack);
        EXPECT_EQ(outcome.count, c.count);
        EXPECT_EQ(Messages(caseFrame), c.sent);
        EXPECT_EQ(executor.GetState(), CInstruExec::Idle);
    }
    // The last caseFrame went out of scope with the loop, so the executor must get a living frame
    // back before it runs again.
    executor.SetFrame(&frame);
    EXPECT_EQ(RunScenario(executor, QString()).result, 1) << "an empty name is not readable";
}

TEST_F(ExecutorTest, WaitDelaysTheNextCommandByItsTenths) {
    // Read before the start: as only the worker's sleeps move the clock, the difference to a
    // send's time is the delay the run itself caused.
    const long long reached = clock.ms.load();
    const RunOutcome outcome = RunScenario(executor, folder.Write(QStringLiteral("w.xml"), ScenarioText({Wait(30), kCompile})));
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.count, 2u) << "the WAIT counts";
    ASSERT_EQ(frame.Sends().size(), 1u);
    EXPECT_GE(frame.Sends()[0].at - reached, 3000);
    EXPECT_LE(frame.Sends()[0].at - reached, 3050) << "within one poll after its time";
}

TEST_F(ExecutorTest, WaitZeroDoesNotDelay) {
    const long long reached = clock.ms.load();
    RunScenario(executor, folder.Write(QStringLiteral("w0.xml"), ScenarioText({Wait(0), kCompile})));
    ASSERT_EQ(frame.Sends().size(), 1u);
    // Exact equality holds only if the worker did not sleep even once before this send.
    EXPECT_EQ(frame.Sends()[0].at, reached);
}

TEST_F(ExecutorTest, PauseDuringAWaitDoesNotExtendIt) {
    int sleeps = 0;
    // The test's own thread is held in RunScenario, so the pause has to be set and lifted from
    // inside the run. It lasts from the second sleep to the twelfth, well within the 3000 ms wait.
    clock.onSleep = [&](std::chrono::milliseconds) {
        ++sleeps;
        if (sleeps == 2)
            executor.Pause();
        if (sleeps == 12)
            executor.Resume();
    };
    const long long reached = clock.ms.load();
    const RunOutcome outcome = RunScenario(executor, folder.Write(QStringLiteral("wp.xml"), ScenarioText({Wait(30), kCompile})));
    EXPECT_EQ(outcome.result, 0);
    ASSERT_EQ(frame.Sends().size(), 1u);
    EXPECT_GE(frame.Sends()[0].at - reached, 3000);
    EXPECT_LE(frame.Sends()[0].at - reached, 3100) << "the pause's turns counted in the wait";
}

TEST_F(ExecutorTest, CallFileRunsTheCalledFileInPlace) {
    const QString second = folder.Write(QStringLiteral("second.xml"), ScenarioText({kClose, kStop}));
    QString recorded = second;  // as a recording on another system wrote it
    // The name now has backslashes and another case than the file on disk, so the call succeeds
    // only if the executor finds second.xml in spite of both.
    recorded.replace(QLatin1Char('/'), QLatin1Char('\\')).replace(QStringLiteral("second.xml"), QStringLiteral("SECOND.xml"));
    const QString first = folder.Write(QStringLiteral("first.xml"), ScenarioText({kCompile, CallFile(recorded), kCompile}));
    const RunOutcome outcome = RunScenario(executor, first);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.count, 4u) << "the CALL_FILE is not counted itself";
    // The second compile message shows that the caller goes on with the Log after its CALL_FILE
    // once the called file has ended.
    EXPECT_EQ(Messages(frame), (std::vector<unsigned>{kInstruMsgCompileProgram, kInstruMsgCloseProgram,
                                                      kInstruMsgStopProgram, kInstruMsgCompileProgram}));
}

// The caller has no Log left when the called file begins, so a run that ended with the caller's
// last Log would lose the three commands of tail.xml.
TEST_F(ExecutorTest, CallFileAsLastLogRunsTheCalledFileToItsEnd) {
    const QString second = folder.Write(QStringLiteral("tail.xml"), ScenarioText({kClose, kStop, kCompile}));
    const QString first = folder.Write(QStringLiteral("head.xml"), ScenarioText({kCompile, CallFile(second)}));
    const RunOutcome outcome = RunScenario(executor, first);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(Messages(frame), (std::vector<unsigned>{kInstruMsgCompileProgram, kInstruMsgCloseProgram,
                                                      kInstruMsgStopProgram, kInstruMsgCompileProgram}));
}

TEST_F(ExecutorTest, CallOfARunningFileIsRefusedWhateverItsName) {
    const QString self = folder.Path(QStringLiteral("Self.xml"));
    const QString link = folder.Path(QStringLiteral("link.xml"));
    // The link is made before Self.xml exists, which a symbolic link allows; the file is written
    // below, before the run.
    std::filesystem::create_symlink(self.toStdString(), link.toStdString());
    const QString other = folder.Path(QStringLiteral("other.xml"));
    // This file may run, as it is not yet open, but its call back to Self.xml closes a loop
    // through a second file and must be refused too.
    folder.Write(QStringLiteral("other.xml"), ScenarioText({CallFile(self), kClose}));
    QString respelled = self;
    respelled.replace(QStringLiteral("Self.xml"), QStringLiteral("SELF.XML"));
    folder.Write(QStringLiteral("Self.xml"),
                 ScenarioText({CallFile(self), CallFile(link), CallFile(respelled), CallFile(other), kStop}));
    const RunOutcome outcome = RunScenario(executor, self);
    // A refused call fails its own step without ending the run, hence 3 together with the two
    // messages below.
    EXPECT_EQ(outcome.result, 3);
    // Only other.xml runs: its call back is refused, its CLOSE_PROG runs, then STOP_PROG.
    EXPECT_EQ(Messages(frame), (std::vector<unsigned>{kInstruMsgCloseProgram, kInstruMsgStopProgram}));
}

TEST_F(ExecutorTest, CallChainStopsAtTheBound) {
    // Files 1 to 64 each call the next one and then compile; file 65 only stops. A compile message
    // therefore tells that a file was resumed after its call, and a stop message would tell that
    // file 65 was opened.
    for (int i = 1; i <= 65; ++i) {
        const QString next = folder.Path(QStringLiteral("chain%1.xml").arg(i + 1));
        folder.Write(QStringLiteral("chain%1.xml").arg(i),
                     i < 65 ? ScenarioText({CallFile(next), kCompile}) : ScenarioText({kStop}));
    }
    const RunOutcome outcome = RunScenario(executor, folder.Path(QStringLiteral("chain1.xml")));
    EXPECT_EQ(outcome.result, 3);
    const std::vector<unsigned> sent = Messages(frame);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), kInstruMsgStopProgram), 0) << "the 65th file never opens";
    // The refused call in file 64 does not break the chain: that file goes on to its compile, and
    // then each caller back to file 1 does the same.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), kInstruMsgCompileProgram), 64);
}

TEST_F(ExecutorTest, StopEndsTheRunAndStillCallsBack) {
    frame.handler = [&](unsigned, std::intptr_t) -> std::optional<long> {
        // Stop is called while the worker's send is still unanswered, so it must return without
        // waiting for the run to end, or both would wait for each other.
        executor.Stop();
        return 0L;
    };
    const RunOutcome outcome = RunScenario(executor, folder.Write(QStringLiteral("s.xml"), ScenarioText({kCompile, kStop, kClose})));
    EXPECT_TRUE(outcome.calledBack);
    // The command being sent when the stop came was answered with 0 and still counts.
    EXPECT_EQ(outcome.count, 1u);
    EXPECT_EQ(Messages(frame), (std::vector<unsigned>{kInstruMsgCompileProgram}));
}

// A frame whose sends block until it is told to answer or to release them.
struct BlockingHandler {
    // Atomic because the test's thread polls this flag while the send sets it from the run's side;
    // answer travels the other way.
    std::atomic<bool> entered{false};
    std::atomic<bool> answer{false};
    std::optional<long> operator()(RecordingFrame& frame) {
        entered = true;
        while (!answer && !frame.released)
            std::this_thread::yield();
        // Release wins over an answer when both are set: the empty optional means the send got no
        // reply.
        if (frame.released)
            return std::nullopt;
        return 0L;
    }
};

TEST_F(ExecutorTest, StartDuringARunIsRefusedWithoutTouchingIt) {
    BlockingHandler block;
    frame.handler = [&](unsigned, std::intptr_t) { return block(frame); };
    RunOutcome outcome;
    executor.SetScenarioFile(folder.Write(QStringLiteral("b.xml"), ScenarioText({kCompile, kStop})));
    ASSERT_EQ(executor.Start(nullptr, 0), 0);
    // Once the handler is entered, the run is held in its first send, so the second Start surely
    // meets a run in progress.
    while (!block.entered)
        std::this_thread::yield();
    EXPECT_EQ(executor.Start(nullptr, 0), 4);
    EXPECT_EQ(executor.GetState(), CInstruExec::Running);
    EXPECT_EQ(executor.GetResult(), 0);
    // The flag stays set, so the second command's send passes straight through the handler.
    block.answer = true;
    // No completion was given to Start, so this is how the test learns that the run is over.
    executor.WaitForEnd();
    EXPECT_EQ(executor.GetResult(), 0) << "the refused start left the run's result alone";
    EXPECT_EQ(frame.Sends().size(), 2u);
}

// Runs answered, and next starts the client went for; an answer lingers
// until its client goes for the next start, then a little more, as a
// completion on a loaded machine may.
std::atomic<int> g_answered{0};
// Set to the run's number just before the client starts the next one.
std::atomic<int> g_nextStarts{0};
// Start takes a plain function, which cannot capture, so the completion and the test meet through
// the two global counters. Run 1 raises g_answered to 1, then stays here until g_nextStarts
// reaches 1.
void AnswerAndLinger(std::uint32_t, std::intptr_t) {
    const int run = ++g_answered;
    while (g_nextStarts < run)
        std::this_thread::yield();
    // The extra turns keep this completion busy while the client is already calling Start, which
    // is the overlap the test is after.
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
}

// A client answered starts its next scenario at once, as the automation's
// clients do: the run that answered is not in its way.
TEST_F(ExecutorTest, AStartRightAfterTheAnswerIsAccepted) {
    frame.handler = [](unsigned, std::intptr_t) -> std::optional<long> { return 0L; };
    executor.SetScenarioFile(folder.Write(QStringLiteral("a.xml"), ScenarioText({kCompile})));
    // The counters are global and keep their values if the test is repeated in one process; old
    // values would let the waits pass too early.
    g_answered = 0;
    g_nextStarts = 0;
    for (int run = 1; run <= 50; ++run) {
        ASSERT_EQ(executor.Start(&AnswerAndLinger, 0), 0) << "run " << run;
        while (g_answered < run)
            std::this_thread::yield();
        // Also needed after the last run: without it the fiftieth completion would linger for good
        // and WaitForEnd below would not return.
        g_nextStarts = run;
    }
    executor.WaitForEnd();
    EXPECT_EQ(executor.GetResult(), 0);
}

// Whoever started the run and however it ended, the window hears of its end
// once, with the player already idle.
TEST_F(ExecutorTest, TheFrameHearsOfEachEndOnceWithThePlayerIdle) {
    frame.handler = [](unsigned, std::intptr_t) -> std::optional<long> { return 0L; };
    std::vector<int> statesTold;
    // Takes the state at the moment of the notice; asking after the run would not show whether the
    // player was already idle when the window was told.
    frame.onRunEnded = [&] { statesTold.push_back(executor.GetState()); };
    const RunOutcome clean = RunScenario(executor, folder.Write(QStringLiteral("e.xml"), ScenarioText({kCompile})));
    EXPECT_TRUE(clean.calledBack);
    const RunOutcome missing = RunScenario(executor, folder.Path(QStringLiteral("none.xml")));
    EXPECT_EQ(missing.result, 1);
    executor.SetScenarioFile(folder.Write(QStringLiteral("n.xml"), ScenarioText({kStop})));
    ASSERT_EQ(executor.Start(nullptr, 0), 0) << "a start without a completion of its own";
    executor.WaitForEnd();
    // One entry for each of the three ends: a clean run, a missing file and a run without a
    // completion. A repeated notice would add a fourth.
    EXPECT_EQ(statesTold, (std::vector<int>{CInstruExec::Idle, CInstruExec::Idle, CInstruExec::Idle}));
}

bool g_calledBack = false;
void MarkCalledBack(std::uint32_t, std::intptr_t) { g_calledBack = true; }

// Does not use the fixture, because the executor has to be destroyed inside the test while the
// frame and the folder live on to be checked.
TEST(ExecutorShutdown, DestroyingWhileBlockedInASendNeitherHangsNorCallsBack) {
    ScenarioFolder folder;
    RecordingFrame frame;
    BlockingHandler block;
    frame.handler = [&](unsigned, std::intptr_t) { return block(frame); };
    g_calledBack = false;
    {
        // The inner scope ends with the send still blocked. As block.answer is never set, only a
        // release of the frame during the executor's destruction can let the handler return.
        CInstruExec executor;
        executor.SetFrame(&frame);
        executor.SetScenarioFile(folder.Write(QStringLiteral("d.xml"), ScenarioText({kCompile, kStop})));
        ASSERT_EQ(executor.Start(&MarkCalledBack, 0), 0);
        while (!block.entered)
            std::this_thread::yield();
    }
    EXPECT_TRUE(frame.released);
    EXPECT_FALSE(g_calledBack);
    EXPECT_EQ(frame.runsEnded, 0) << "nor tells the window, which is going";
    // The blocked send was recorded although it got no answer; the STOP_PROG behind it must not
    // follow.
    EXPECT_EQ(frame.Sends().size(), 1u) << "no command after the stop";
}

}  // namespace

namespace {

TEST(ExecutorCompiler, ACompilerStepWithoutItsProgramIsDropped) {
    ScenarioFolder folder;
    RecordingFrame frame;
    CInstruExec executor;
    executor.SetFrame(&frame);
    const QString path = folder.Write(
        QStringLiteral("c.xml"),
        ScenarioText({LogOf(42, 3, QStringLiteral("RUN_ORDONNANCEMENT_MACRO_FBD"),
                            QStringLiteral("<NB_BOUCLE_COMP>10</NB_BOUCLE_COMP>")),
                      LogOf(31, 9, QStringLiteral("STOP_PROG"))}));
    const RunOutcome outcome = RunScenario(executor, path);
    // The compiler step fails and gives 3, but the run goes on: the one step counted is the
    // STOP_PROG after it.
    EXPECT_EQ(outcome.result, 3);
    EXPECT_EQ(outcome.count, 1u) << "the dropped step is not counted";
}

}  // namespace
