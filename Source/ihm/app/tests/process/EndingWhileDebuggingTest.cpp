// The workshop ended while it debugs a program in a controller: `k52emu`, a
// program of its own on a pseudo-terminal, stands for a controller on the
// serial link that the user's link settings name. The workshop writes the
// program to it and monitors it through its own automation interface; told
// to end by the desktop's session (SIGTERM) while the monitor thread reads
// the controller, it stops that thread first and ends with status 0.
#include <signal.h>

#include <algorithm>

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QPair>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "EmulatorOnTerminal.h"
#include "PrivateBus.h"
#include "WorkshopProcess.h"

namespace {

// Two inputs, an AND gate, an on-delay timer and an output, saved by the
// workshop for the VX 12, the catalogue's first controller.
const QString kProgram = QStringLiteral(K52_ENDING_PROGRAM);
const QString kController = QStringLiteral("1");
// The serial port that the settings map to the emulator's terminal.
const QString kPort = QStringLiteral("COM9");
constexpr int kControllerDestination = 5;
// Refreshes of the monitoring that show it going on: the same zone read
// again, period after period.
constexpr int kRefreshes = 3;
// The controller's mailbox, where the workshop posts its orders on a serial
// link, and the orders that end the monitoring and the connection.
constexpr quint32 kMailbox = 0x7000;
constexpr char kMonitoringEnd = 0x0A;
constexpr char kConnectionEnd = 0x15;
constexpr int kBoundMs = 120000;
// Between two looks at the emulator's log.
constexpr int kPollMs = 50;

const QVariantList kDone{0, 0};

// The program's copy in the workshop's home: the write saves it first.
const QString kProgramCopy = QStringLiteral("Essai.pk7");

// The workshop's home: its link settings file, in its private settings
// folder, maps the serial port to the emulator's terminal; the program.
HomeFiles Home(const QString& device)
{
    QFile program(kProgram);
    return {{QStringLiteral("config/K52Comm.ini"), "[SerialPorts]\n" + kPort.toLatin1() + '=' + device.toUtf8() + '\n'},
            {kProgramCopy, program.open(QIODevice::ReadOnly) ? program.readAll() : QByteArray()}};
}

QString SetPortLog()
{
    return ScenarioLog(31, 4, QStringLiteral("SET_COM"), QStringLiteral("<PortComm>%1</PortComm>").arg(kPort));
}

QString WriteProgramLog()
{
    return ScenarioLog(31, 5, QStringLiteral("CHARGER_PROG"));
}

// The most times one zone was read among the requests from `first` on.
int RefreshesSince(const QList<LoggedRequest>& requests, qsizetype first)
{
    QHash<QPair<quint32, int>, int> reads;
    int most = 0;
    for (qsizetype i = first; i < requests.size(); ++i)
        if (requests[i].kind == "read")
            most = std::max(most, ++reads[{requests[i].address, requests[i].count}]);
    return most;
}

// Waits until the monitoring has read the controller `kRefreshes` times
// from the request `first` on.
bool MonitoringRefreshes(const QString& log, qsizetype first)
{
    const QDeadlineTimer deadline(kBoundMs);
    while (!deadline.hasExpired()) {
        if (RefreshesSince(ReadRequestLog(log), first) >= kRefreshes)
            return true;
        QThread::msleep(kPollMs);
    }
    return false;
}

// The orders the workshop posted in the controller's mailbox, in order.
QList<char> MailboxOrders(const QString& log)
{
    QList<char> orders;
    for (const LoggedRequest& request : ReadRequestLog(log))
        if (request.kind == "write" && request.address == kMailbox && !request.payload.isEmpty())
            orders.append(request.payload.front());
    return orders;
}

// The workshop started on its own with the program opened, written to the
// controller on the emulator's terminal and monitored there.
::testing::AssertionResult Debugging(WorkshopProcess& workshop, const QString& log)
{
    if (!workshop.Serving())
        return ::testing::AssertionFailure() << "it never served its automation methods: " << workshop.HowItEnded().toStdString();
    const QString program = workshop.Home() + u'/' + kProgramCopy;
    if (const QVariantList opened = workshop.Call(QStringLiteral("openProgram"), {program}); opened != kDone)
        return ::testing::AssertionFailure() << "openProgram answered " << AnswerText(opened).toStdString();
    if (const QVariantList written = workshop.RunScenario({SetPortLog(), WriteProgramLog()}); written != kDone)
        return ::testing::AssertionFailure() << "the write's scenario answered " << AnswerText(written).toStdString();
    const QList<LoggedRequest> written = ReadRequestLog(log);
    if (std::none_of(written.begin(), written.end(), [](const LoggedRequest& request) { return request.kind == "write"; }))
        return ::testing::AssertionFailure() << "the program was not written to the controller";
    if (const QVariantList started = workshop.RunScenario({StartProgramLog(kControllerDestination)}); started != kDone)
        return ::testing::AssertionFailure() << "the debugging's scenario answered " << AnswerText(started).toStdString();
    if (!MonitoringRefreshes(log, ReadRequestLog(log).size()))
        return ::testing::AssertionFailure() << "the monitoring does not read the controller period after period";
    return ::testing::AssertionSuccess();
}

// The emulator's arguments: the program's controller on a terminal, its
// requests logged at `log`.
QStringList EmulatorArguments(const QString& log)
{
    return EmulatorOnTerminal::Logged({QStringLiteral("--pty"), QStringLiteral("--controller"), kController,
                                       QStringLiteral("--seconds"), QStringLiteral("3600")},
                                      log);
}

struct EndingWhileDebugging : ::testing::Test {
    EndingWhileDebugging() { ProcessTestApplication(); }
    PrivateBus bus;
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("requests.jsonl"));
    EmulatorOnTerminal emulator{EmulatorArguments(log)};
};

// Each run starts the program and the emulator anew: a fault of the end
// shows in some runs only.
struct EndingWhileDebuggingRun : EndingWhileDebugging, ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(EndingWhileDebuggingRun, TheSessionsEndWhileDebuggingEndsTheProgramWithStatusZero)
{
    ASSERT_TRUE(bus.IsUp());
    ASSERT_TRUE(folder.isValid());
    const QString device = emulator.Device();
    ASSERT_FALSE(device.isEmpty()) << emulator.Said().toStdString();

    WorkshopProcess workshop(bus.Address(), Home(device));
    ASSERT_TRUE(Debugging(workshop, log)) << emulator.Said().toStdString();
    workshop.Signal(SIGTERM);
    ASSERT_TRUE(workshop.Ended()) << workshop.HowItEnded().toStdString();
    EXPECT_TRUE(workshop.EndedWithStatusZero()) << workshop.HowItEnded().toStdString();
    // The controller saw the monitoring end, then the connection: its last
    // orders. It outlives the session that monitored it.
    const QList<char> orders = MailboxOrders(log);
    EXPECT_EQ(orders.mid(orders.size() - 2), (QList<char>{kMonitoringEnd, kConnectionEnd}))
        << QByteArray(orders.data(), orders.size()).toHex(' ').toStdString();
    EXPECT_TRUE(emulator.Running()) << emulator.Said().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Twenty, EndingWhileDebuggingRun, ::testing::Range(0, 20));

// The controller switched off or unplugged while the workshop monitors it,
// then the session ends: the program still ends with status 0.
TEST_F(EndingWhileDebugging, TheSessionsEndAfterTheControllerWentAwayEndsTheProgramWithStatusZero)
{
    ASSERT_TRUE(bus.IsUp());
    ASSERT_TRUE(folder.isValid());
    const QString device = emulator.Device();
    ASSERT_FALSE(device.isEmpty()) << emulator.Said().toStdString();
    WorkshopProcess workshop(bus.Address(), Home(device));
    ASSERT_TRUE(Debugging(workshop, log)) << emulator.Said().toStdString();
    emulator.Stop();
    workshop.Signal(SIGTERM);
    ASSERT_TRUE(workshop.Ended()) << workshop.HowItEnded().toStdString();
    EXPECT_TRUE(workshop.EndedWithStatusZero()) << workshop.HowItEnded().toStdString();
}
