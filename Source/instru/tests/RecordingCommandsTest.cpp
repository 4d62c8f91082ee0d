// Recording commands replayed on a trace session: START_RECORD writes a
// trace, a comment step lands in it as a comment, STOP_RECORD closes it.
#include "ScenarioFixture.h"
#include "TraceFixture.h"

#include "instru/InstruAcqUnit.h"
#include "instru/InstruKeywords.h"
#include "instru/exec/InstruMessages.h"

#include <QFile>

namespace {

class RecordingCommandsTest : public TraceTest {
protected:
    RecordingCommandsTest() { CInstruSession::Install(session.get()); }
    ~RecordingCommandsTest() override { CInstruSession::Install(nullptr); }
};

// The trace path is given with the separators of another system.
TEST_F(RecordingCommandsTest, ARecordedScenarioHoldsItsCommentAndEndsWellFormed) {
    ScenarioFolder folder;
    const QString trace = QDir() + QStringLiteral("/replayed.Log");
    const QString scenario = folder.Write(
        QStringLiteral("record.xml"),
        ScenarioText({LogOf(31, 13, QStringLiteral("START_RECORD"),
                            QStringLiteral("<NomFichier>%1</NomFichier>").arg(QString(trace).replace('/', '\\'))),
                      LogOf(31, 23, QString(), QStringLiteral("<Commentaire>checked by hand</Commentaire>")),
                      LogOf(31, 14, QStringLiteral("STOP_RECORD"))}));
    RecordingFrame frame;
    CInstruExec executor;
    executor.SetFrame(&frame);
    const RunOutcome outcome = RunScenario(executor, scenario);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.count, 3u);
    ASSERT_TRUE(QFile::exists(trace));
    const std::string text = ReadFile(trace.toStdString());
    EXPECT_NE(text.find("<!-- checked by hand -->"), std::string::npos);
    EXPECT_EQ(XmlLint(trace.toStdString()), 0);
    EXPECT_EQ(QFile(trace).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
        << "readable by its owner only";
}

// A recording into a file of the run, the scenario itself or the one that
// called it, is refused: it would write over the steps being read.
TEST_F(RecordingCommandsTest, ARecordingIntoARunningScenarioIsRefused) {
    ScenarioFolder folder;
    const QString caller = folder.Path(QStringLiteral("caller.xml"));
    const QString called = folder.Path(QStringLiteral("called.xml"));
    const auto startInto = [](const QString& path) {
        return LogOf(31, 13, QStringLiteral("START_RECORD"), QStringLiteral("<NomFichier>%1</NomFichier>").arg(path));
    };
    const QString stop = LogOf(31, 14, QStringLiteral("STOP_RECORD"));
    folder.Write(QStringLiteral("called.xml"), ScenarioText({startInto(caller), stop}));
    folder.Write(QStringLiteral("caller.xml"),
                 ScenarioText({startInto(caller), stop,
                               LogOf(31, 16, QStringLiteral("CALL_FILE"),
                                     QStringLiteral("<NomFichier>%1</NomFichier>").arg(called))}));
    const std::string callerBefore = ReadFile(caller.toStdString());
    const std::string calledBefore = ReadFile(called.toStdString());
    RecordingFrame frame;
    CInstruExec executor;
    executor.SetFrame(&frame);
    EXPECT_EQ(RunScenario(executor, caller).result, 3);
    EXPECT_EQ(ReadFile(caller.toStdString()), callerBefore);
    EXPECT_EQ(ReadFile(called.toStdString()), calledBefore);
}

// An opening recorded as the workshop records it, under a name that no 8-bit
// code page holds whole and with the characters that XML escapes: the replay
// asks the window to open that very file. A window that could not open it
// leaves the run's result as it was: the result tells of steps that gave no
// command, not of commands that failed as they ran.
TEST_F(RecordingCommandsTest, ARecordedOpenReplaysTheExactNameAndAFailedOpenLeavesTheResult) {
    const QString program = QDir() + QStringLiteral("/x/\u03A9mega\u20AC & <\u00E9>.pk7");
    ASSERT_TRUE(::QDir(QDir()).mkpath(QStringLiteral("x")));
    {
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString trace = QDir() + QStringLiteral("/open.Log");
    ASSERT_EQ(session->StartRecording(trace), 0) << session->LastError().toStdString();
    CInstruAcqUnit* unit = session->OpenUnit(kTraceUserCommand);
    ASSERT_NE(unit, nullptr);
    unit->TraceStep(kTraceUserCommand, 1);
    unit->WriteText(kTraceDataIn, 0, program, "PK5_FILE");
    session->CloseUnit(unit);
    session->StopRecording();
    EXPECT_NE(ReadFile(trace.toStdString()).find("&#x3A9;mega&#x20AC;"), std::string::npos) << ReadFile(trace.toStdString());

    for (const long answer : {kInstruAnswerDone, kInstruAnswerNotOpened}) {
        SCOPED_TRACE(answer);
        QStringList opened;
        RecordingFrame frame;
        frame.handler = [&](unsigned message, std::intptr_t lParam) -> std::optional<long> {
            if (message != kInstruMsgOpenProgram)
                return kInstruAnswerDone;
            opened << reinterpret_cast<const InstruPathMessage*>(lParam)->path;
            return answer;
        };
        CInstruExec executor;
        executor.SetFrame(&frame);
        const RunOutcome outcome = RunScenario(executor, trace);
        EXPECT_EQ(opened, QStringList{program});
        EXPECT_EQ(outcome.count, 1u);
        EXPECT_EQ(outcome.result, CInstruExec::Clean);
    }
}

// A recording asked into a folder that cannot exist does not start: the
// session keeps the reason, the run's result is not changed by a command that
// failed as it ran, and the folder set before stays the one a later recording
// (the record button's) goes to.
TEST_F(RecordingCommandsTest, ARecordingThatCannotStartKeepsItsReasonAndTheFolder) {
    ScenarioFolder folder;
    const QString blocked = folder.Write(QStringLiteral("blocked"), QStringLiteral("a file, not a folder"));
    const QString kept = session->GetFolder(QDir());
    const QString scenario = folder.Write(
        QStringLiteral("record.xml"),
        ScenarioText({LogOf(31, 13, QStringLiteral("START_RECORD"),
                            QStringLiteral("<NomFichier>%1/sub/x.Log</NomFichier>").arg(blocked))}));
    RecordingFrame frame;
    CInstruExec executor;
    executor.SetFrame(&frame);
    const RunOutcome outcome = RunScenario(executor, scenario);
    EXPECT_EQ(outcome.result, CInstruExec::Clean);
    EXPECT_EQ(outcome.count, 1u);
    EXPECT_EQ(session->GetState(), CInstruSession::Stopped);
    EXPECT_TRUE(session->LastError().contains(blocked)) << session->LastError().toStdString();
    EXPECT_EQ(session->GetFolder(QString()), kept);
    ASSERT_EQ(session->StartRecording(QString()), 0) << session->LastError().toStdString();
    EXPECT_TRUE(session->GetFilePath().startsWith(kept));
    session->StopRecording();
}

// Without a trace session the recording commands do nothing as they run;
// the steps gave their commands, so the run's result stays clean.
TEST(RecordingCommandsWithoutSession, StepsRunWithoutChangingTheResult) {
    CInstruSession::Install(nullptr);
    ScenarioFolder folder;
    RecordingFrame frame;
    CInstruExec executor;
    executor.SetFrame(&frame);
    const RunOutcome outcome =
        RunScenario(executor, folder.Write(QStringLiteral("r.xml"), ScenarioText({LogOf(31, 14, QStringLiteral("STOP_RECORD"))})));
    EXPECT_EQ(outcome.result, CInstruExec::Clean);
    EXPECT_EQ(outcome.count, 1u);
}

}  // namespace
