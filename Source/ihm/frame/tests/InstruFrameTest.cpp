// Scenarios replayed against the real main frame: the scripted user
// operations reach it on the UI thread, in order, silently, with their
// records, while the executor's worker waits for each answer.
#include "FrameTestSupport.h"

#include "app/OstraneApp.h"
#include "app/ShellObjects.h"
#include "frame/InstruFrame.h"
#include "instru/exec/InstruExec.h"
#include "instru/exec/InstruMessages.h"
#include "CarteFilleRecords.h"
#include "LoaderExchangeArea.h"
#include "dll/LoaderHost.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/MessageEntry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// One message as its handler saw it. The contents of the lParam record are copied out during the
// call, so the checks made after the run do not depend on the sender's record still being there.
struct Seen {
    unsigned message;
    bool onUiThread;
    int silent;
    QString text;
    // The destination as one byte for a start, the request bytes for a forcing, and empty for the
    // other messages.
    std::vector<std::uint8_t> bytes;
};

// A null dataIn, the default, leaves the DATA_IN element out. The test is isNull rather than
// isEmpty, so an empty but non-null string would still write an empty element.
QString Log(int code, const char* name, const QString& dataIn = {}) {
    QString log = QStringLiteral("<Log><COMMANDE><BLOC_DC>31</BLOC_DC><Num>%1</Num><Nom>%2</Nom></COMMANDE>")
                      .arg(code)
                      .arg(QLatin1String(name));
    if (!dataIn.isNull())
        log += QStringLiteral("<DATA_IN>%1</DATA_IN>").arg(dataIn);
    return log + QStringLiteral("</Log>");
}

// Joins the steps into one scenario and writes it in Latin-1, the encoding its XML header
// declares. The folder is removed with dir, so dir has to outlive each run that reads the file.
QString WriteScenario(QTemporaryDir& dir, const QString& name, const QStringList& logs) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><OSTRANE><LOGS>") + logs.join(QString()) +
                    QStringLiteral("</LOGS></OSTRANE>"))
                       .toLatin1());
    return path;
}

// Runs the scenario while the UI thread keeps handling the frame's messages.
int RunOnFrame(CInstruExec& executor, const QString& path) {
    executor.SetScenarioFile(path);
    // A run that does not start gives -1, which none of the tests expects, so it cannot pass for a
    // run's own result.
    if (executor.Start(nullptr, 0) != 0)
        return -1;
    QElapsedTimer guard;  // a hang guard only; nothing here depends on time
    guard.start();
    // The worker's messages are answered on this thread, so it must keep handling events until the
    // executor is idle. Calling WaitForEnd straight away would block the thread the worker is
    // waiting for.
    while (executor.GetState() != CInstruExec::Idle && guard.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    executor.WaitForEnd();
    return executor.GetResult();
}

// Adds the shell objects to the frame fixture. They are declared after the folder and the
// environment they are built from, so they are destroyed first.
struct InstruFrameTest : FrameFixture {
    InstruFrameTest() {
        env.programFolder = program.path() + QLatin1Char('/');
        // Answers each profile lookup with the caller's default, so no setting of the machine can
        // change a run.
        env.profileReader = [](const QString&, const QString&, const QString&, const QString& def) { return def; };
        objects = std::make_unique<CShellObjects>(env);
    }
    QTemporaryDir program;
    ShellEnvironment env;
    std::unique_ptr<CShellObjects> objects;

    // Puts a recording handler on each scripted message, both ends of the range included. The
    // handlers keep a reference to seen, so the vector must live as long as messages can still
    // arrive. Each handler answers 0.
    void Record(CIhmMainFrame& frame, std::vector<Seen>& seen) {
        for (unsigned message = kMsgFirstScripted; message <= kMsgLastScripted; ++message) {
            frame.Messages().SetHandler(message, [&seen, message](std::uintptr_t, std::intptr_t lParam) -> long {
                Seen entry{message, QThread::currentThread() == QCoreApplication::instance()->thread(),
                           AppIsSilentMode(), {}, {}};
                // The type behind lParam depends on the message number, so each cast is made only
                // after the number has been checked.
                if (message == kInstruMsgOpenProgram || message == kInstruMsgSaveProgram)
                    entry.text = reinterpret_cast<const InstruPathMessage*>(lParam)->path;
                if (message == kInstruMsgStartProgram)
                    entry.bytes = {static_cast<std::uint8_t>(
                        reinterpret_cast<const InstruDestinationMessage*>(lParam)->destination)};
                if (message == kInstruMsgForceData) {
                    const auto& request = reinterpret_cast<const InstruForceMessage*>(lParam)->request;
                    entry.bytes.assign(request.begin(), request.end());
                }
                if (message == kInstruMsgLoadFirmware) {
                    const auto* paths = reinterpret_cast<const InstruFirmwareMessage*>(lParam);
                    // A null path is noted as 1 and another one as 0, so "1|1|1" means that none
                    // of the three paths was given.
                    entry.text = QStringLiteral("%1|%2|%3")
                                     .arg(paths->base.isNull())
                                     .arg(paths->firstExtension.isNull())
                                     .arg(paths->secondExtension.isNull());
                }
                if (message == kInstruMsgSetCom) {
                    const auto* com = reinterpret_cast<const InstruComMessage*>(lParam);
                    entry.text = com->port + QLatin1Char('|') + (com->ethernetAddress.isNull() ? "null" : "set");
                }
                seen.push_back(entry);
                return 0;
            });
        }
    }
};

// Replays eight steps and expects eight messages in the same order, each handled on the UI thread
// with silent mode at 1. The fields of each step are then compared with the record that came with
// its message.
TEST_F(InstruFrameTest, UserCommandsReachTheFrameInOrderSilentlyWithTheirRecords) {
    auto frame = MakeFrame();
    // Declared before the executor, which is given its address, so that it is destroyed after the
    // executor.
    CIhmInstruFrame instruFrame(*frame);
    std::vector<Seen> seen;
    Record(*frame, seen);
    CInstruExec executor;
    executor.SetFrame(&instruFrame);
    QTemporaryDir dir;
    const QString path = WriteScenario(
        dir, QStringLiteral("user.xml"),
        {Log(1, "OPEN_PK5", QStringLiteral("<PK5_FILE>/tmp/prog.pk5</PK5_FILE>")),
         Log(8, "START_PROG", QStringLiteral("<DEST_CHARGEUR>3</DEST_CHARGEUR>")),
         Log(8, "START_PROG", QStringLiteral("<DEST_CHARGEUR>5</DEST_CHARGEUR>")),
         Log(12, "SET_DATA", QStringLiteral("<Forcage>01 02 03 04 05 06 07 08</Forcage>")),
         Log(12, "SET_DATA", QStringLiteral("<Forcage>...</Forcage>")), Log(0, "CHARGER_FWR"),
         Log(4, "SET_COM", QStringLiteral("<PortComm>ttyUSB0</PortComm>")), Log(9, "STOP_PROG")});
    EXPECT_EQ(RunOnFrame(executor, path), 0);
    // Stops the test on a wrong count, because the checks below index both seen and the eight
    // expected messages by position.
    ASSERT_EQ(seen.size(), 8u);
    const unsigned expected[] = {kInstruMsgOpenProgram, kInstruMsgStartProgram, kInstruMsgStartProgram,
                                 kInstruMsgForceData,   kInstruMsgForceData,    kInstruMsgLoadFirmware,
                                 kInstruMsgSetCom,      kInstruMsgStopProgram};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].message, expected[i]) << i;
        EXPECT_TRUE(seen[i].onUiThread) << i;
        EXPECT_EQ(seen[i].silent, 1) << i;
    }
    EXPECT_EQ(seen[0].text, QStringLiteral("/tmp/prog.pk5"));
    EXPECT_EQ(seen[1].bytes, std::vector<std::uint8_t>{3});
    EXPECT_EQ(seen[2].bytes, std::vector<std::uint8_t>{5});
    EXPECT_EQ(seen[4].bytes, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8})) << "\"...\" takes the run's copy";
    EXPECT_EQ(seen[5].text, QStringLiteral("1|1|1")) << "three null paths";
    EXPECT_EQ(seen[6].text, QStringLiteral("ttyUSB0|null"));

    // A new run has no copy to repeat: the step is dropped.
    seen.clear();
    const QString repeat =
        WriteScenario(dir, QStringLiteral("repeat.xml"), {Log(12, "SET_DATA", QStringLiteral("<Forcage>...</Forcage>"))});
    // The same executor ran the scenario above and kept nothing of its forcing bytes: "..." has
    // nothing to stand for, no message is sent and the result is 3.
    EXPECT_EQ(RunOnFrame(executor, repeat), 3);
    EXPECT_TRUE(seen.empty());
}

// Covers two ways for a step to go without a handler's answer. COMPIL_PROG finds no handler, since
// Record is not called here. STOP_PROG has one, but the step before it has put the message entry
// into closing, so the worker gets its answer without the handler running and stops stays 0.
TEST_F(InstruFrameTest, AnUnhandledOperationFailsItsStepAndClosingReleasesTheWorker) {
    auto frame = MakeFrame();
    CIhmInstruFrame instruFrame(*frame);
    CInstruExec executor;
    executor.SetFrame(&instruFrame);
    QTemporaryDir dir;
    EXPECT_EQ(RunOnFrame(executor, WriteScenario(dir, QStringLiteral("none.xml"), {Log(3, "COMPIL_PROG")})), 0)
        << "no handler: not handled, which leaves the run's result as it was";

    int stops = 0;
    frame->Messages().SetHandler(kInstruMsgCloseProgram, [&](std::uintptr_t, std::intptr_t) -> long {
        frame->Messages().BeginClosing();  // what closing the window does
        return 0;
    });
    frame->Messages().SetHandler(kInstruMsgStopProgram, [&](std::uintptr_t, std::intptr_t) -> long {
        ++stops;
        return 0;
    });
    EXPECT_EQ(RunOnFrame(executor, WriteScenario(dir, QStringLiteral("close.xml"), {Log(2, "CLOSE_PROG"), Log(9, "STOP_PROG")})),
              0);
    EXPECT_EQ(stops, 0) << "answered at once once closing";
}

}  // namespace

namespace {

TEST_F(InstruFrameTest, SessionStepsRunThroughTheFrameAndFailWithoutIt) {
    auto frame = MakeFrame();
    CIhmInstruFrame instruFrame(*frame);
    CInstruExec executor;
    executor.SetFrame(&instruFrame);
    QTemporaryDir dir;
    const QString path = WriteScenario(dir, QStringLiteral("session.xml"), {Log(26, "CLOSE_SESSION_COMM")});
    // The connection services are one global pointer, so the first run sets it to null explicitly
    // rather than count on what an earlier test left.
    SetInstruConnexionServices(nullptr);
    EXPECT_EQ(RunOnFrame(executor, path), 0) << "no connection services: nothing runs, the result stays";
    SetInstruConnexionServices(&instruFrame);
    EXPECT_EQ(RunOnFrame(executor, path), 0);
    // The pointer still leads to the local instruFrame, which is about to be destroyed, so it is
    // cleared before the test ends.
    SetInstruConnexionServices(nullptr);
}

}  // namespace

namespace {

// A document with a board image and a label table of its own. It hands out pointers to its
// members, which stay valid only as long as the document does.
class BoardDocument : public FakeDocument {
public:
    struct Board : ICarteFilleConfig {
        CarteFilleData* FlatImage() override { return &image; }
        void SetFromImage(const CarteFilleData& from) override {
            image = from;
            // Notes the thread of the latest copy, which the test reads once the worker has ended.
            onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        }
        CarteFilleData image{};
        bool onUiThread = false;
    } board;
    struct Labels : ILabelTable {
        std::uint8_t* Image() override { return table.data(); }
        // Reads exactly the table's size from the source, so the caller must supply at least
        // kLabelTableBytes bytes.
        void CopyFrom(const std::uint8_t* from) override { std::copy(from, from + table.size(), table.begin()); }
        std::vector<std::uint8_t> table = std::vector<std::uint8_t>(kLabelTableBytes, 0);
    } labels;
    ICarteFilleConfig* GetBoardImage() override { return &board; }
    ILabelTable* GetLabelImage() override { return &labels; }
};

// A worker hands over a filled image and label table while this thread handles events. The
// document must end up with the same bytes, written on the UI thread although the call came from
// the worker.
TEST_F(InstruFrameTest, AProgramReadOnTheWorkerIsCopiedIntoTheActiveDocumentOnTheUiThread) {
    auto frame = MakeFrame();
    BoardDocument active;
    child.document = &active;
    CIhmInstruFrame instruFrame(*frame);
    auto read = std::make_unique<CarteFilleData>();
    // The fill patterns 0x5A here and 0x21 for the labels differ from the zeros the document
    // starts with, so bytes that were not copied would show in the comparison.
    std::memset(read.get(), 0x5A, sizeof(CarteFilleData));
    std::vector<std::uint8_t> labels(kLabelTableBytes, 0x21);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        instruFrame.StoreReadProgram(*read, labels.data());
        done = true;
    });
    QElapsedTimer guard;  // a hang guard only
    guard.start();
    // The copy has to run on this thread, so events are handled before the join. Joining first
    // would leave no thread to make the copy.
    while (!done && guard.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    EXPECT_TRUE(active.board.onUiThread);
    EXPECT_EQ(std::memcmp(&active.board.image, read.get(), sizeof(CarteFilleData)), 0);
    EXPECT_EQ(active.labels.table, labels);
}

}  // namespace
