// runScript on the private bus: the answer waits for the run's end while the
// service keeps answering other calls; each end result becomes its Cr.
#include <gtest/gtest.h>

#include "InstruWorkshop.h"
#include "PrivateBus.h"
#include "automation/AutomationServer.h"
#include "automation/InstruComServeur.h"

namespace automation_run_test {

// Only ReadLink answers usefully: 5 for whatever name is asked, which lets a test see that the
// service is still served during a run.
class NoWorkshop : public IAutomationWorkshop {
public:
    LinkAnswer ReadLink(const QString&, std::int32_t& value) override
    {
        value = 5;
        return LinkAnswer::Done;
    }
    LinkAnswer ForceLink(const QString&, int, std::int32_t) override { return LinkAnswer::NoDocument; }
    bool OpenProgram(const QString&) override { return false; }
    CDllK52DC46* LoaderWithoutDocument() override { return nullptr; }
    void CloseWorkshop() override {}
};

// Refuses everything. The sendNotify answer of 1 that comes from it still shows that the service
// handled the call.
class NoDiscovery : public IAutomationDiscovery {
public:
    bool RequestTable(QByteArray&) override { return false; }
    bool SendSearchLabel(const QByteArray&) override { return false; }
    bool SendNotify() override { return false; }
    bool LaunchDiagnostic() override { return false; }
    void GiveUpControllerCall() override {}
};

struct AutomationRun : ::testing::Test {
    AutomationRun()
    {
        // A sleep of the run lands in the gate, so the worker stands at its first wait until the
        // test opens it. No test here depends on real time.
        clock.onSleep = [this](std::chrono::milliseconds) { gate.Sleep(); };
        CInstruExec::Install(&executor);
    }
    ~AutomationRun() override
    {
        // The gate opens first: a worker still held in it could not come to its end, and
        // WaitForEnd would block. The executor is uninstalled last, before it is destroyed with
        // the other members.
        gate.Open();
        executor.Stop();
        executor.WaitForEnd();
        CInstruExec::Install(nullptr);
    }
    QVariantList Answer(QDBusPendingCall pending)
    {
        const QDBusMessage reply = PrivateBus::Finish(pending);
        // An error reply also carries arguments, its message text, so the type is checked before
        // they are compared.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments();
    }
    QString Wait() const { return LogOf(31, 10, QStringLiteral("WAIT"), QStringLiteral("<Tps100Ms>10</Tps100Ms>")); }

    QApplication& app = TestApp();
    PrivateBus bus;
    NoWorkshop workshop;
    NoDiscovery discovery;
    CAutomationServer server{workshop, discovery, [this] { return bus.Server(); }};
    ScenarioFolder scenarios;
    // The gate, the clock and the executor are declared in this order because each uses the one
    // before. Destruction runs the other way, so the executor goes while the clock and gate still
    // exist.
    WorkerGate gate;
    ManualClock clock;
    CInstruExec executor{clock.Clock()};
};

}  // namespace
using namespace automation_run_test;

TEST_F(AutomationRun, TheServiceAnswersDuringARunThenTheRunAnswers)
{
    ASSERT_TRUE(bus.IsUp());
    ASSERT_TRUE(server.RegisterClassObjects());
    const QString scenario = scenarios.Write(QStringLiteral("w.xml"), ScenarioText({Wait(), Wait()}));
    // Begin does not wait for the reply, so the test can go on calling while this run is pending.
    QDBusPendingCall run = bus.Begin(QStringLiteral("runScript"), {scenario});
    // Served while the run stands at its first wait.
    EXPECT_EQ(Answer(bus.Begin(QStringLiteral("getValueCnx"), {QStringLiteral("LEVEL")})), (QVariantList{0, 5, 0}));
    gate.AwaitWorker();
    EXPECT_FALSE(run.isFinished());
    EXPECT_EQ(Answer(bus.Begin(QStringLiteral("runScript"), {scenario})), (QVariantList{1, 4})) << "one run at a time";
    // The refused second call must leave the first run untouched: once let go, it still ends with
    // {0, 0}.
    gate.Open();
    EXPECT_EQ(Answer(run), (QVariantList{0, 0}));
}

TEST_F(AutomationRun, EachEndBecomesItsResult)
{
    ASSERT_TRUE(bus.IsUp());
    ASSERT_TRUE(server.RegisterClassObjects());
    // Opened beforehand, so the waits in these scenarios hold nothing up.
    gate.Open();
    // The answers are the hr, then the Cr. Text that cannot be read as XML gives -1, well-formed
    // XML with another root -3, and a step that cannot be read -2. A command that was read and
    // then fails does not make the run fail.
    const struct {
        const char* what;
        QString text;
        QVariantList answer;
    } kCases[] = {
        {"not a scenario", QStringLiteral("<?xml version=\"1.0\"?><OTHER/>"), {1, -3}},
        {"not well formed", QStringLiteral("<OSTRANE><LOGS>"), {1, -1}},
        // Written in Latin-1: its comment holds the byte 0xE9, which is no UTF-8.
        {"bytes not of its declared encoding",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OSTRANE><LOGS>\n") +
             QStringLiteral("<!-- r\u00E9glage -->\n") + Wait() + QStringLiteral("\n</LOGS></OSTRANE>\n"),
         {1, -1}},
        {"a failing step", ScenarioText({QStringLiteral("<Other/>"), Wait()}), {1, -2}},
        // Its command is read, then fails as it runs: no window opens the file.
        {"a command failing as it runs",
         ScenarioText({LogOf(31, 1, QStringLiteral("OPEN_PK5"), QStringLiteral("<PK5_FILE>missing.pk7</PK5_FILE>")),
                       Wait()}),
         {0, 0}},
        {"clean", ScenarioText({Wait()}), {0, 0}},
    };
    int index = 0;
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.what);
        const QString path = scenarios.Write(QStringLiteral("s%1.xml").arg(index++), test.text);
        EXPECT_EQ(Answer(bus.Begin(QStringLiteral("runScript"), {path})), test.answer);
        // The answer may reach the client before the executor has quite finished, and a run asked
        // for meanwhile would be refused as the second one is in the test above.
        executor.WaitForEnd();
    }
}

TEST_F(AutomationRun, ARunStillGoingWhenTheApplicationEndsAnswersMinusFour)
{
    ASSERT_TRUE(bus.IsUp());
    ASSERT_TRUE(server.RegisterClassObjects());
    QDBusPendingCall run = bus.Begin(QStringLiteral("runScript"),
                                     {scenarios.Write(QStringLiteral("w.xml"), ScenarioText({Wait(), Wait()}))});
    // Served (the run starts) before the application says it is ending.
    EXPECT_EQ(Answer(bus.Begin(QStringLiteral("sendNotify"))), QVariantList{1});
    // The worker must be standing in the gate, so that the run is really under way when it is
    // abandoned.
    gate.AwaitWorker();
    // What the application's aboutToQuit runs.
    server.Serveur().AbandonRuns();
    // The gate is still closed here, so the answer cannot come from the run reaching its end. The
    // fixture's destructor opens it afterwards and lets the worker finish.
    EXPECT_EQ(Answer(run), (QVariantList{1, -4}));
}
