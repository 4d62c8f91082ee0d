// The workshop ended while a program runs in it, as a program of its own:
// told to end by the desktop's session (SIGTERM at logout), or its main
// window closed, while it simulates a program. Every time the
// simulator and the monitor thread stop first and the program ends with
// status 0. The program is brought into simulation through its own
// automation interface, on a private session bus.
#include <signal.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <utility>

#include "PrivateBus.h"
#include "WorkshopProcess.h"

namespace {

// Two inputs, an AND gate, an on-delay timer and an output, saved by the
// workshop.
const QString kProgram = QStringLiteral(K52_ENDING_PROGRAM);
constexpr int kSimulatorDestination = 3;
// The simulated clock's seconds field.
constexpr int kClockSeconds = 0;
constexpr int kClockYear = 6;
constexpr int kBoundMs = 120000;
// Between two readings of the clock.
constexpr int kPollMs = 50;

QCoreApplication& App()
{
    return ProcessTestApplication();
}

const QVariantList kDone{0, 0};

// The seconds field of a getTime answer; -1 when the clock was not read.
int ClockSeconds(const QVariantList& answer)
{
    if (answer.size() != 3 || answer[0].toInt() != 0)
        return -1;
    const QList<int> clock = qdbus_cast<QList<int>>(answer[1]);
    return clock.size() > kClockSeconds ? clock[kClockSeconds] : -1;
}

QVariantList ReadClock(WorkshopProcess& workshop, int destination)
{
    return workshop.Call(QStringLiteral("getTime"), {destination});
}

// The simulator was given its clock: its date is set.
bool ClockSet(WorkshopProcess& workshop)
{
    const QVariantList answer = ReadClock(workshop, kSimulatorDestination);
    const QList<int> clock = answer.size() == 3 ? qdbus_cast<QList<int>>(answer[1]) : QList<int>{};
    return clock.size() > kClockYear && clock[kClockYear] != 0;
}

// The target's clock moves: the simulator (or the controller) runs and the
// workshop reads it. The bound only ends a frozen program's wait.
::testing::AssertionResult ClockRuns(WorkshopProcess& workshop, int destination)
{
    const QVariantList first = ReadClock(workshop, destination);
    QVariantList last = first;
    const QDeadlineTimer deadline(kBoundMs);
    while (!deadline.hasExpired()) {
        last = ReadClock(workshop, destination);
        if (ClockSeconds(first) >= 0 && ClockSeconds(last) >= 0 && ClockSeconds(last) != ClockSeconds(first))
            return ::testing::AssertionSuccess();
        QThread::msleep(kPollMs);
    }
    return ::testing::AssertionFailure() << "the simulated clock does not run: getTime answered "
                                         << AnswerText(first).toStdString() << " at first, "
                                         << AnswerText(last).toStdString() << " " << kBoundMs / 1000 << " s later";
}

// The workshop started on its own, the program opened and simulated. A
// failure tells how the workshop stands and what it wrote on its errors.
::testing::AssertionResult Simulating(WorkshopProcess& workshop)
{
    if (!workshop.Serving())
        return ::testing::AssertionFailure() << "it never served its automation methods: " << workshop.HowItEnded().toStdString();
    ::testing::AssertionResult simulating = ::testing::AssertionSuccess();
    if (const QVariantList opened = workshop.Call(QStringLiteral("openProgram"), {kProgram}); opened != kDone)
        simulating = ::testing::AssertionFailure() << "openProgram answered " << AnswerText(opened).toStdString();
    else if (const QVariantList started = workshop.RunScenario({StartProgramLog(kSimulatorDestination)});
             started != kDone)
        simulating = ::testing::AssertionFailure() << "the simulation's scenario answered " << AnswerText(started).toStdString();
    else
        simulating = ClockRuns(workshop, kSimulatorDestination);
    if (!simulating)
        simulating << "; the workshop: " << workshop.HowItEnded().toStdString();
    return simulating;
}

// The settings as another home's run writes them: the user folder they name
// lies in each run's own home.
QByteArray MovedHome(QByteArray settings, const QString& from, const QString& to)
{
    return settings.replace(StoredText(from), StoredText(to));
}

struct EndingWorkshop : ::testing::Test {
    EndingWorkshop() { App(); }
    PrivateBus bus;
};

// Each run starts the program anew: a fault of the end shows in some runs
// only, as it did at a desktop's logout.
struct EndingRun : EndingWorkshop, ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(EndingRun, TheSessionsEndWhileSimulatingEndsTheProgramWithStatusZero)
{
    ASSERT_TRUE(bus.IsUp());
    WorkshopProcess workshop(bus.Address());
    ASSERT_TRUE(Simulating(workshop));
    workshop.Signal(SIGTERM);
    ASSERT_TRUE(workshop.Ended()) << workshop.HowItEnded().toStdString();
    EXPECT_TRUE(workshop.EndedWithStatusZero()) << workshop.HowItEnded().toStdString();
}

// Told to end while the simulation is still starting: the simulator has
// its clock, the workshop waits for the first data (and serves its events
// meanwhile, this method's calls among them). The start finishes before the
// windows and the document go.
TEST_P(EndingRun, TheSessionsEndWhileTheSimulationStartsEndsTheProgramWithStatusZero)
{
    ASSERT_TRUE(bus.IsUp());
    WorkshopProcess workshop(bus.Address());
    ASSERT_TRUE(workshop.Serving()) << workshop.HowItEnded().toStdString();
    ASSERT_EQ(workshop.Call(QStringLiteral("openProgram"), {kProgram}), kDone);
    QDBusPendingCall starting = workshop.BeginScenario({StartProgramLog(kSimulatorDestination)});
    // A run where the start ended before its clock was seen still ends the
    // program in simulation. The bound only ends a frozen program's wait.
    const QDeadlineTimer deadline(kBoundMs);
    bool startSeen = false;
    while (!startSeen && !deadline.hasExpired())
        startSeen = starting.isFinished() || ClockSet(workshop);
    ASSERT_TRUE(startSeen) << "the simulation neither ended its start nor set its clock; the workshop: "
                           << workshop.HowItEnded().toStdString();
    workshop.Signal(SIGTERM);
    starting.waitForFinished();
    ASSERT_TRUE(workshop.Ended()) << "the scenario answered " << AnswerText(starting.reply().arguments()).toStdString()
                                  << "; the workshop: " << workshop.HowItEnded().toStdString();
    EXPECT_TRUE(workshop.EndedWithStatusZero()) << workshop.HowItEnded().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Twenty, EndingRun, ::testing::Range(0, 20));

// A second signal while the first is being served, as a session that
// insists sends it, changes nothing.
TEST_F(EndingWorkshop, ASecondSignalWhileEndingChangesNothing)
{
    ASSERT_TRUE(bus.IsUp());
    WorkshopProcess workshop(bus.Address());
    ASSERT_TRUE(Simulating(workshop));
    workshop.Signal(SIGTERM);
    workshop.Signal(SIGINT);
    workshop.Signal(SIGHUP);
    ASSERT_TRUE(workshop.Ended()) << workshop.HowItEnded().toStdString();
    EXPECT_TRUE(workshop.EndedWithStatusZero()) << workshop.HowItEnded().toStdString();
}

// The main window closed while simulating (what its close button and the
// automation's closeSoftware both do): the program leaves the simulation
// and ends with status 0.
TEST_F(EndingWorkshop, ClosingTheMainWindowWhileSimulatingEndsTheProgramWithStatusZero)
{
    ASSERT_TRUE(bus.IsUp());
    WorkshopProcess workshop(bus.Address());
    ASSERT_TRUE(Simulating(workshop));
    EXPECT_EQ(workshop.Call(QStringLiteral("closeSoftware")), QVariantList{0});
    ASSERT_TRUE(workshop.Ended()) << workshop.HowItEnded().toStdString();
    EXPECT_TRUE(workshop.EndedWithStatusZero()) << workshop.HowItEnded().toStdString();
}

// A session's end writes the settings file, with the user tabs of the
// function bar at its end, and the next start in the same home reads it
// back (the file it writes then is the same).
TEST_F(EndingWorkshop, TheSettingsFileIsWrittenAtTheEndAndReadAtTheNextStart)
{
    ASSERT_TRUE(bus.IsUp());
    std::pair<QString, QByteArray> first;
    QString firstHome;
    {
        WorkshopProcess workshop(bus.Address());
        ASSERT_TRUE(workshop.Serving()) << workshop.HowItEnded().toStdString();
        workshop.Signal(SIGTERM);
        ASSERT_TRUE(workshop.Ended()) << workshop.HowItEnded().toStdString();
        EXPECT_TRUE(workshop.EndedWithStatusZero()) << workshop.HowItEnded().toStdString();
        first = SettingsOf(workshop.Home());
        firstHome = workshop.Home();
    }
    ASSERT_FALSE(first.second.isEmpty()) << "no settings file written at the end";
    const QByteArray tab = QByteArrayLiteral("T\0A\0B\0 \0" "6\0");
    EXPECT_TRUE(first.second.contains(tab) || first.second.contains("TAB 6")) << "the user tabs follow the settings";

    WorkshopProcess again(bus.Address(), {{first.first, first.second}});
    ASSERT_TRUE(again.Serving()) << again.HowItEnded().toStdString();
    again.Signal(SIGTERM);
    ASSERT_TRUE(again.Ended()) << again.HowItEnded().toStdString();
    EXPECT_TRUE(SettingsOf(again.Home()).second == MovedHome(first.second, firstHome, again.Home()))
        << "the settings read back are written as they were";
}

// The session's end closes every window, the simulation's floating bars
// among them; that is not the person hiding the simulation bar, whose
// wish the settings keep for the next simulation.
TEST_F(EndingWorkshop, TheSessionsEndWhileSimulatingWritesTheSettingsAsTheyWere)
{
    ASSERT_TRUE(bus.IsUp());
    std::pair<QString, QByteArray> settings;
    QString firstHome;
    {
        // Its home goes with it: the next run keeps a user folder that still stands.
        WorkshopProcess first(bus.Address());
        ASSERT_TRUE(first.Serving()) << first.HowItEnded().toStdString();
        first.Signal(SIGTERM);
        ASSERT_TRUE(first.Ended()) << first.HowItEnded().toStdString();
        settings = SettingsOf(first.Home());
        firstHome = first.Home();
    }
    ASSERT_FALSE(settings.second.isEmpty()) << "no settings file written at the end";

    WorkshopProcess simulating(bus.Address(), {{settings.first, settings.second}});
    ASSERT_TRUE(Simulating(simulating));
    simulating.Signal(SIGTERM);
    ASSERT_TRUE(simulating.Ended()) << simulating.HowItEnded().toStdString();
    EXPECT_TRUE(simulating.EndedWithStatusZero()) << simulating.HowItEnded().toStdString();
    EXPECT_TRUE(SettingsOf(simulating.Home()).second == MovedHome(settings.second, firstHome, simulating.Home()))
        << "ending while simulating changed the settings";
}
