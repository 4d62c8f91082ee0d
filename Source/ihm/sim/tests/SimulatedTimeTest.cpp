// The simulated clock: its record, spans between dates, the next switching
// time of the time programs, the trimming of the cycles per step on the
// monitor thread, and the display and button strip of the control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QDir>

#include <atomic>
#include <thread>

#include "base/BaseUserInteraction.h"
#include "FlushedFrame.h"
#include "SimTestSupport.h"
#include "controls/IhmQu2Button.h"
#include "doc/IhmProjetDoc.h"
#include "sim/IhmMagnetoControlWnd.h"
#include "sim/IhmMagnetoDisplayWnd.h"
#include "sim/IhmWndMagneto.h"
#include "sim/SimulatedTime.h"

namespace {

// Texts by number: the number itself.
class NumberTexts : public IBaseUserInteraction {
public:
    // A label or tooltip read back in a test is then the very number that was asked for, so
    // expectations need no translated text.
    QString LoadResString(uint32_t number) override { return QString::number(number); }
    int MessageBoxText(const QString&, uint32_t) override { return kBaseIdOk; }
    void ShowDeletedFunctions(const QStringList&, bool) override {}
} numbers;

// Seconds default to zero and the milliseconds stay zero; a test that needs a fraction of a second
// adds it with addMSecs.
QDateTime At(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// A running simulation over [start, end] at `cycles` cycles of `cycleMs`
// per step (per refresh period when one is given).
struct Running {
    int cycles = 10;
    std::int64_t cycleMs = 10;
    // Multiplies the time simulated by a cycle: ten cycles of 10 ms at coefficient 2 count for 200
    // ms.
    std::uint32_t coefficient = 1;
    QDateTime start;
    QDateTime end;
    // Left at zero, the cycle's own length sets the pace, so 130 ms of wall time is worth 13
    // cycles of 10 ms. When given, `cycles` are run per this many milliseconds instead.
    std::int64_t refreshMs = 0;

    void On(CSimulatedTimeState& state) const
    {
        // The state is edited through a callback on its snapshot, which sets all these values in
        // one update.
        state.Update([this](CSimulatedTimeState::Snapshot& s) {
            s.running = true;
            s.cyclesPerStep = cycles;
            s.cyclePeriodMs = cycleMs;
            s.coefficient = coefficient;
            s.periodStart = start;
            s.periodEnd = end;
            s.refreshPeriodMs = refreshMs;
        });
    }
};

TEST(SimulatedClock, DateBytesWrittenAndTheRestPassedThrough)
{
    // Bytes 7 and up get distinct values first, so that a write beyond the date, or a shifted one,
    // would show in the second loop.
    DocMonitorClock record{};
    for (std::size_t i = 7; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>(0xA0 + i);
    WriteClockDate(record, At(2025, 3, 10, 7, 59, 57));
    // Seconds, minutes, hours, a byte that is 0 here, day, month, and the year in two digits: 2025
    // is stored as 25.
    EXPECT_EQ(std::vector<int>(record.begin(), record.begin() + 7), (std::vector<int>{57, 59, 7, 0, 10, 3, 25}));
    for (std::size_t i = 7; i < record.size(); ++i)
        EXPECT_EQ(record[i], 0xA0 + i);
    EXPECT_EQ(ReadClockDate(record), At(2025, 3, 10, 7, 59, 57));
    // Bytes 4 and 5 are the day and the month. A day the month doesn't have must read back as an
    // invalid date, not roll over into March.
    record[4] = 31;
    record[5] = 2;
    EXPECT_FALSE(ReadClockDate(record).isValid()) << "31 February";
    // Dates count as the same while less than half a second apart: 499 ms still matches, 500 ms no
    // longer does.
    EXPECT_TRUE(SameSimulatedDate(At(2025, 1, 1, 0, 0).addMSecs(499), At(2025, 1, 1, 0, 0)));
    EXPECT_FALSE(SameSimulatedDate(At(2025, 1, 1, 0, 0).addMSecs(500), At(2025, 1, 1, 0, 0)));
}

TEST(SimulatedClock, SecondsBetweenWithinAndAcrossYears)
{
    EXPECT_EQ(SecondsBetween(At(2025, 3, 3, 9, 0), At(2025, 3, 10, 9, 0)), 7 * 86400);
    // With a single year boundary the count is exact: one hour before midnight and one after give
    // 7200.
    EXPECT_EQ(SecondsBetween(At(2025, 12, 31, 23, 0), At(2026, 1, 1, 1, 0)), 7200);
    // The sign follows the order of the arguments: a second date that comes earlier gives a
    // negative count.
    EXPECT_EQ(SecondsBetween(At(2025, 1, 1, 0, 0, 1), At(2025, 1, 1, 0, 0, 0)), -1);
    // Across more than one boundary the years between count in whole hours
    // of their span to 23:59:59 (one second short of the last hour, which is
    // dropped), and the first year's seconds stop at 23:59:59.
    const std::int64_t across = SecondsBetween(At(2024, 12, 31, 23, 0), At(2026, 1, 1, 1, 0));
    // 23:00:00 to 23:59:59 gives 3599, the 8760 hours of 2025 count as 8759, and the first hour of
    // 2026 adds 3600: 31539599 in all.
    EXPECT_EQ(across, 3599 + 3600 * 8759 + 3600);
    // Two years between, the first a leap year: 731 days less a second.
    const std::int64_t twoBetween = SecondsBetween(At(2023, 12, 31, 23, 0), At(2026, 1, 1, 1, 0));
    // The years between are taken as one span, so only one hour is dropped for both: 366 + 365
    // days are 17544 hours, counted as 17543.
    EXPECT_EQ(twoBetween, 3599 + 3600 * (731 * 24 - 1) + 3600);
}

TEST(SimulatedClock, NextSwitchingTimes)
{
    using K = TimeEvent::Kind;
    // 3 March 2025 is a Monday, so the weekly cases can tell "later today" from "the same weekday
    // next week".
    const QDateTime monday = At(2025, 3, 3, 9, 0);
    struct Case {
        const char* name;
        QDateTime shown;
        // In the order of the initialisers: kind, two-digit year, month, day, mask of the weeks in
        // the month, mask of the weekdays, hour, minute. Bit 0 of the weekday mask is Monday, and
        // 0x1F selects five weeks. A field that a kind doesn't use is left at 0.
        TimeEvent event;
        QDateTime expected;  // invalid: none
    };
    // A time already passed moves on to the next week, month or year, while a dated event in the
    // past gives none. The yearly 29 February gives none too: it is over for 2025, and 2026 has no
    // such day.
    const Case cases[] = {
        {"weekly, every Monday", monday, {K::Weekly, 0, 0, 0, 0x1F, 0x01, 8, 0}, At(2025, 3, 10, 8, 0)},
        {"weekly, later today", monday, {K::Weekly, 0, 0, 0, 0x1F, 0x01, 10, 30}, At(2025, 3, 3, 10, 30)},
        {"weekly, first week of next month", At(2025, 3, 20, 9, 0), {K::Weekly, 0, 0, 0, 0x01, 0x7F, 8, 0},
         At(2025, 4, 1, 8, 0)},
        {"yearly, later this year", monday, {K::Yearly, 0, 12, 25, 0, 0, 6, 0}, At(2025, 12, 25, 6, 0)},
        {"yearly, passed: next year", monday, {K::Yearly, 0, 1, 5, 0, 0, 6, 0}, At(2026, 1, 5, 6, 0)},
        {"yearly, 29 February in 2025", monday, {K::Yearly, 0, 2, 29, 0, 0, 6, 0}, {}},
        {"monthly, December to January", At(2025, 12, 20, 9, 0), {K::Monthly, 0, 0, 15, 0, 0, 6, 0},
         At(2026, 1, 15, 6, 0)},
        {"monthly, later this month", monday, {K::Monthly, 0, 0, 15, 0, 0, 6, 0}, At(2025, 3, 15, 6, 0)},
        {"dated, ahead", monday, {K::Dated, 27, 6, 1, 0, 0, 12, 0}, At(2027, 6, 1, 12, 0)},
        {"dated, passed", monday, {K::Dated, 24, 6, 1, 0, 0, 12, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QDateTime> next = NextTimeEvent(c.shown, {c.event});
        EXPECT_EQ(next.has_value(), c.expected.isValid());
        // The optional is read only when both sides have a date, so a mismatch is reported by the
        // check above without reading an empty value.
        if (next && c.expected.isValid()) {
            EXPECT_EQ(*next, c.expected);
        }
    }
    // The earliest of several.
    const auto both = NextTimeEvent(monday, {cases[3].event, cases[0].event});
    // The later event, 25 December, is listed first, so returning the first match instead of the
    // earliest would fail here.
    ASSERT_TRUE(both);
    EXPECT_EQ(*both, At(2025, 3, 10, 8, 0));
}

TEST(SimulatedClock, TrimmingTheCyclesToThePeriodsEnd)
{
    struct Case {
        const char* name;
        QDateTime clock;
        int cycles;
        std::int64_t periodMs;
        // 0 when the clock is past the end or the step lands exactly on it, 1 in the other cases.
        int result;
        int cyclesAfter;
        // The cycle counts ordered from the simulator; empty where the step leaves the count
        // alone.
        std::vector<int> sent;
    };
    const QDateTime start = At(2025, 3, 3, 9, 0), end = At(2025, 3, 10, 9, 0);
    // In the second case ten cycles of 300 ms would run 3000 ms with 2000 ms left, so the count
    // drops to 2000 / 300 = 6. In the third not even one cycle of 2000 ms fits into the last
    // second: the count stays at 10 and is still sent. Ten cycles of 100 ms fill the last second
    // exactly, which needs no order.
    const Case cases[] = {
        {"far from the end", start, 10, 10, 1, 10, {}},
        {"2 s left, 10 cycles of 300 ms", end.addSecs(-2), 10, 300, 1, 6, {6}},
        {"less than one cycle left", end.addSecs(-1), 10, 2000, 1, 10, {10}},
        {"an exact fit", end.addSecs(-1), 10, 100, 0, 10, {}},
        {"past the end", end.addSecs(5), 10, 10, 0, 10, {}},
        {"no cycle period", end.addSecs(-1), 10, -1, 1, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSimulatedTimeState state;
        Running{c.cycles, c.periodMs, 1, start, end}.On(state);
        std::vector<int> sent;
        // The third link, the wall clock, is left empty, so the counts depend on the period's end
        // alone.
        SimulatedTimeLinks links{[&] { return c.clock; }, [&](int cycles, std::uint32_t) { sent.push_back(cycles); }, {}};
        EXPECT_EQ(state.MagnetoAdjustTiming(links), c.result);
        EXPECT_EQ(state.Get().cyclesPerStep, c.cyclesAfter);
        EXPECT_EQ(sent, c.sent);
        // Only a clock strictly beyond the end sets the flag. The exact fit returns 0 as well, but
        // its clock is still one second short, so the flag stays clear.
        EXPECT_EQ(state.Get().endReached, c.clock > end);
    }
    CSimulatedTimeState stopped;
    // None of the links is set, so a state that isn't running must give its answer without a clock
    // to read.
    EXPECT_EQ(stopped.MagnetoAdjustTiming({}), 1) << "not running";
}

// Each step runs the wall time since the step before, whatever the monitor's
// cycles take: a cycle of 100 ms sleep and 30 ms of exchanges gets 13 cycles
// of 10 ms, what is left over goes to the next step, and a gap longer than a
// catch-up (a pause) starts afresh with the session's count.
TEST(SimulatedClock, TheStepsKeepToTheWallClock)
{
    struct Case {
        const char* name;
        std::vector<std::int64_t> stepsAtMs;
        std::uint32_t coefficient;
        // An order goes out only when the count changes: three steps of 13 cycles give a single
        // 13, and steps that stay at the initial 10 give none.
        std::vector<int> sent;
        std::int64_t simulatedMs;  // run by the steps after the first
    };
    // At 105 ms the first step runs 10 cycles and keeps 5 ms, the next has 110 ms and runs 11,
    // then 10 and 11 again: 42 cycles, 420 ms. After the 5000 ms gap the step goes back to 10
    // cycles, while a gap of 1900 ms is still caught up with 190. Steps 4 ms apart are worth less
    // than a cycle, yet run at least one.
    const Case cases[] = {
        {"steps every 130 ms", {0, 130, 260, 390}, 1, {13}, 390},
        {"steps every 105 ms", {0, 105, 210, 315, 420}, 1, {11, 10, 11}, 420},
        {"accelerated twice", {0, 100, 200}, 2, {}, 400},
        {"a pause between", {0, 130, 5130, 5260}, 1, {13, 10, 13}, 360},
        {"steps closer than a cycle", {0, 4, 8}, 1, {1}, 20},
        {"a long gap caught up in one step", {0, 1900}, 1, {190}, 1900},
    };
    const QDateTime start = At(2025, 3, 3, 9, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSimulatedTimeState state;
        Running{10, 10, c.coefficient, start, start.addDays(7)}.On(state);
        // The wall clock is moved by hand, so the test neither sleeps nor depends on the machine's
        // speed.
        std::int64_t now = 0;
        // The count in force in the simulator. It begins at the session's 10 and keeps its value
        // through steps that send no order, which is why the simulated time is summed from it and
        // not from `sent`.
        int inSimulator = 10;
        std::vector<int> sent;
        // The simulated date stays at the start, a week before the end, so the trimming at the
        // period's end doesn't alter the counts.
        SimulatedTimeLinks links{[&] { return start; },
                                 [&](int cycles, std::uint32_t) {
                                     sent.push_back(cycles);
                                     inSimulator = cycles;
                                 },
                                 [&] { return now; }};
        std::int64_t simulated = 0;
        for (std::size_t i = 0; i < c.stepsAtMs.size(); ++i) {
            now = c.stepsAtMs[i];
            EXPECT_EQ(state.MagnetoAdjustTiming(links), 1);
            // The first step has no earlier one to measure from, so it only sets the reference.
            if (i > 0)
                simulated += std::int64_t{inSimulator} * 10 * c.coefficient;
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(simulated, c.simulatedMs);
    }
}

// The simulation bar's cycles per step and refresh period set the pace: a
// step at every monitor cycle runs the cycles that the wall time since the
// step before is worth at that rate, so more cycles per step run the program
// faster and fewer slower, whatever the exchanges take.
TEST(SimulatedClock, TheCyclesPerStepSetThePace)
{
    struct Case {
        const char* name;
        int cyclesPerStep;
        std::int64_t refreshMs;
        std::vector<std::int64_t> stepsAtMs;
        std::vector<int> inSimulator;  // the cycles of each step after the first
    };
    // Cycles are wall time times cycles per step over refresh period: 130 * 50 / 100 = 65. At
    // three per 100 ms, 130 ms is worth 3.9: 3 are run and 0.9 is owed, then 4.8 gives 4, then 4.7
    // gives 4. The last case would be worth 331 cycles and stops at 255.
    const Case cases[] = {
        {"ten per 100 ms: real time", 10, 100, {0, 130, 260}, {13, 13}},
        {"fifty per 100 ms: five times", 50, 100, {0, 130, 260}, {65, 65}},
        {"three per 100 ms, the rest owed", 3, 100, {0, 130, 260, 390}, {3, 4, 4}},
        {"ten per 300 ms: a third", 10, 300, {0, 150, 300, 450}, {5, 5, 5}},
        {"more than a step can carry", 255, 100, {0, 130}, {255}},
    };
    const QDateTime start = At(2025, 3, 3, 9, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSimulatedTimeState state;
        Running{c.cyclesPerStep, 10, 1, start, start.addDays(7), c.refreshMs}.On(state);
        std::int64_t now = 0;
        // Starts at the bar's count, so a step that sends no order is recorded with the count
        // still in force.
        int inSimulator = c.cyclesPerStep;
        SimulatedTimeLinks links{[&] { return start; }, [&](int cycles, std::uint32_t) { inSimulator = cycles; },
                                 [&] { return now; }};
        std::vector<int> run;
        for (std::size_t i = 0; i < c.stepsAtMs.size(); ++i) {
            now = c.stepsAtMs[i];
            EXPECT_EQ(state.MagnetoAdjustTiming(links), 1);
            if (i > 0)
                run.push_back(inSimulator);
        }
        EXPECT_EQ(run, c.inSimulator);
    }
}

// A clock window over a document with a stub monitor. The window's links to the outside are
// replaced by members: orders, commands and toggles are recorded, while the document and the time
// programs are supplied by the test.
struct ClockWindowTest : ::testing::Test {
    ClockWindowTest()
    {
        // The document must be made while the maker lives, since the maker's destructor puts the
        // former services back. The stub then belongs to whoever received it, and `monitor` is
        // only a plain pointer to it.
        MonitorMaker<SessionMonitorStub> maker;
        document = std::make_unique<CIhmProjetDoc>();
        monitor = maker.monitor;
        CIhmWndMagneto::Links links;
        // Read at the moment of the call, so a test can take the active document away by clearing
        // `withDocument`.
        links.activeDocument = [this] { return withDocument ? document.get() : nullptr; };
        links.simuCycleCount = [] { return 10; };
        // Keeps the destination and the first five bytes of the record as one row; the bytes are
        // copied here, so the row doesn't depend on the record afterwards.
        links.writeCycles = [this](int destination, const std::uint8_t* record) {
            cycleOrders.push_back({destination, record[0], record[1], record[2], record[3], record[4]});
        };
        links.toggleSimuRunStop = [this] { ++toggles; };
        links.command = [this](unsigned command) { commands.push_back(command); };
        // The 400 ms are there to show that they are dropped when the clock is set.
        links.now = [] { return At(2025, 3, 3, 9, 0).addMSecs(400); };
        links.timePrograms = [this](CIhmProjetDoc&) { return events; };
        window = std::make_unique<CIhmWndMagneto>(std::move(links));
        window->SetSimulatedDocument(document.get());
    }

    // Declared first so that the application object exists before the constructor body makes a
    // widget.
    QApplication& app = SimTestApp();
    SessionMonitorStub* monitor = nullptr;
    std::unique_ptr<CIhmProjetDoc> document;
    // Declared after the document, so it is destroyed before it and doesn't outlive the document
    // it was given.
    std::unique_ptr<CIhmWndMagneto> window;
    std::vector<std::vector<int>> cycleOrders;
    std::vector<TimeEvent> events;
    std::vector<unsigned> commands;
    int toggles = 0;
    bool withDocument = true;
};

TEST_F(ClockWindowTest, StartingSetsTheClockToNowInWholeSeconds)
{
    // Sets the clock to the link's 09:00:00.400 without its fraction, and the period's end seven
    // days later.
    window->ResetPeriod();
    QDateTime clock;
    ASSERT_TRUE(window->GetSimulatedClock(clock));
    EXPECT_EQ(clock, At(2025, 3, 3, 9, 0));
    EXPECT_EQ(window->State().Get().periodEnd, At(2025, 3, 10, 9, 0));
    EXPECT_EQ(window->DoAction(9), 8) << "an unknown action";
    // A document going away is forgotten, and the ticks stop.
    window->DoAction(CIhmWndMagneto::kStartTicks);
    // Only the simulated document's own address makes the window let go; another pointer, null
    // here, leaves the ticks running.
    window->ForgetDocument(nullptr);
    EXPECT_TRUE(window->IsTicking()) << "not the simulated one";
    window->ForgetDocument(document.get());
    EXPECT_FALSE(window->IsTicking());
    window->SetSimulatedDocument(nullptr);
    // Without a simulated document, reading and setting the clock both report failure.
    EXPECT_FALSE(window->GetSimulatedClock(clock));
    EXPECT_FALSE(window->SetSimulatorClock(clock));
}

TEST_F(ClockWindowTest, NextEventJumpsToThreeSecondsBefore)
{
    window->ResetPeriod();
    events = {{TimeEvent::Kind::Weekly, 0, 0, 0, 0x1F, 0x01, 8, 0}};
    // Goes through the button, so the strip's connection to the window is covered too. The event
    // on Monday at 08:00:00 less three seconds must reach both the display and the simulated
    // clock.
    window->Strip()->Button(CIhmMagnetoControlWnd::kNextEventButton)->click();
    EXPECT_EQ(window->Display()->GetDate(), At(2025, 3, 10, 7, 59, 57));
    QDateTime clock;
    window->GetSimulatedClock(clock);
    EXPECT_EQ(clock, At(2025, 3, 10, 7, 59, 57));

    // A candidate less than 3 s ahead does not move the clock.
    events = {{TimeEvent::Kind::Dated, 25, 3, 10, 0, 0, 8, 0}};
    // Three seconds before 08:00:00 is the 07:59:57 already shown, so the date must stay as it is.
    window->NextEvent();
    EXPECT_EQ(window->Display()->GetDate(), At(2025, 3, 10, 7, 59, 57));
    // No time program; no document.
    events.clear();
    window->NextEvent();
    withDocument = false;
    events = {{TimeEvent::Kind::Dated, 27, 3, 10, 0, 0, 8, 0}};
    // This event in 2027 would move the clock if a document were active; the unchanged date shows
    // that the jump stops without one.
    window->NextEvent();
    EXPECT_EQ(window->Display()->GetDate(), At(2025, 3, 10, 7, 59, 57));
}

TEST_F(ClockWindowTest, DisplayAndStripFollowTheActions)
{
    CIhmMagnetoDisplayWnd& display = *window->Display();
    CIhmMagnetoControlWnd& strip = *window->Strip();
    display.SetDateFormat(2);
    display.SetDate(At(2025, 3, 10, 7, 59, 57));
    // The result is the number of characters redrawn: 19 the first time, none for an unchanged
    // date, and one when 57 becomes 58, as only the last digit differs.
    EXPECT_EQ(display.DrawDate(), 19);
    EXPECT_EQ(display.DrawnText(), QStringLiteral("2025/03/10 07:59:57"));
    EXPECT_EQ(display.DrawDate(), 0) << "the same second draws nothing";
    display.SetDate(At(2025, 3, 10, 7, 59, 58));
    EXPECT_EQ(display.DrawDate(), 1);
    SetBaseUserInteraction(&numbers);
    EXPECT_EQ(display.Labels(), (QStringList{"41203", "41204", "41205", "61162", "41207", "41208"}));
    // Format 0 reverses the first three labels, following the date's parts from year first to year
    // last.
    display.SetDateFormat(0);
    EXPECT_EQ(display.Labels().mid(0, 3), (QStringList{"41205", "41204", "41203"}));
    // The texts are a global setting, so they are taken away again before other tests run.
    SetBaseUserInteraction(nullptr);
    display.SetDateFormat(2);

    QAbstractButton* pause = strip.Button(CIhmMagnetoControlWnd::kPauseButton);
    EXPECT_FALSE(pause->isEnabled()) << "until the first run";
    window->DoAction(CIhmWndMagneto::kStartTicks);
    EXPECT_TRUE(window->IsTicking());
    window->DoAction(CIhmWndMagneto::kRun);
    EXPECT_TRUE(pause->isEnabled());
    // The run state as these actions set it: 0 stopped, 1 running, 2 paused, 5 power cut.
    EXPECT_EQ(display.GetRunState(), 1);
    // The count comes from the `simuCycleCount` link, and running directs the orders at the
    // simulator.
    EXPECT_EQ(window->State().Get().cyclesPerStep, 10);
    EXPECT_EQ(window->State().Get().destination, kDocDestSimulator);

    // One click has to pause the display, stop the ticks and pass the toggle on to the session;
    // the second click undoes the first two.
    pause->click();
    EXPECT_EQ(display.GetRunState(), 2);
    EXPECT_FALSE(window->IsTicking());
    EXPECT_EQ(toggles, 1);
    pause->click();
    EXPECT_EQ(display.GetRunState(), 1);
    EXPECT_TRUE(window->IsTicking());

    // The same action starts and ends the power cut. The pause button is locked in between, so a
    // pause can't be laid over a cut.
    window->DoAction(CIhmWndMagneto::kPowerCut);
    EXPECT_EQ(display.GetRunState(), 5);
    EXPECT_FALSE(pause->isEnabled());
    window->DoAction(CIhmWndMagneto::kPowerCut);
    EXPECT_TRUE(pause->isEnabled());

    window->DoAction(CIhmWndMagneto::kStop);
    EXPECT_FALSE(pause->isEnabled()) << "after each stop";
    EXPECT_EQ(display.GetRunState(), 0);
    window->DoAction(CIhmWndMagneto::kStopAll);
    EXPECT_FALSE(window->IsTicking());

    strip.Button(CIhmMagnetoControlWnd::kClockButton)->click();
    // One command in the whole sequence: the clock button sends it, and the pause clicks before it
    // went by the toggle link instead.
    EXPECT_EQ(commands, std::vector<unsigned>{32921});
}

TEST_F(ClockWindowTest, TheCycleOrderIsBigEndian)
{
    // Running first sets the destination that the order is sent to. It sends no order itself,
    // hence the single row expected below.
    window->DoAction(CIhmWndMagneto::kRun);
    window->SendCycleSettings(6, 0x01020304);
    ASSERT_EQ(cycleOrders.size(), 1u);
    // Destination 3, six cycles, then the coefficient with its most significant byte first:
    // 0x01020304 gives 1, 2, 3, 4.
    EXPECT_EQ(cycleOrders[0], (std::vector<int>{3, 6, 1, 2, 3, 4}));
}

// The monitor thread trims while the user-interface thread ticks.
TEST_F(ClockWindowTest, TheMonitorAdjustsWhileTheWindowTicks)
{
    window->ResetPeriod();
    window->DoAction(CIhmWndMagneto::kRun);
    // The trimming does nothing without a valid cycle period, so one is set to make the other
    // thread do real work.
    window->State().Update([](CSimulatedTimeState::Snapshot& s) { s.cyclePeriodMs = 10; });
    std::atomic<bool> stop{false};
    std::thread monitorThread([&] {
        for (int i = 0; i < 2000 && !stop; ++i)
            window->MagnetoAdjustTiming();
    });
    for (int i = 0; i < 200; ++i) {
        window->OnTick();
        // The clock moves at most 199 seconds into a period of seven days, so neither a trimmed
        // count nor a reached end is a valid outcome.
        window->SetSimulatorClock(At(2025, 3, 3, 9, 0).addSecs(i));
    }
    stop = true;
    // The thread uses the window, so it must have ended before the results are read and the
    // fixture is destroyed.
    monitorThread.join();
    EXPECT_EQ(window->GetCyclesPerTick(), 10);
    EXPECT_FALSE(window->State().Get().endReached);
}

// --- the pictures of the display and the strip ------------------------------------------

QImage Piece(const QImage& image, const QRect& area)
{
    // Images compare equal only in the same format; RGB32 also keeps the alpha channel out of the
    // comparison.
    return image.copy(area).convertToFormat(QImage::Format_RGB32);
}

QImage BuiltIn(std::uint32_t number)
{
    return LoadBuiltInPicture(number).convertToFormat(QImage::Format_RGB32);
}

// Forty glyphs of 16 by 20 pixels side by side; the icon strip holds six icons of 12 by 12.
constexpr std::uint32_t kGlyphSheet = 4064;
constexpr std::uint32_t kIconStrip = 4065;

// Each character of the date is its glyph of the sheet at 16 (n + 1), 28,
// and the run state its icon at 4, 6.
TEST(ClockPictures, TheDisplayDrawsTheGlyphSheetAndTheStateIcon)
{
    SimTestApp();
    // Declared before the display, so the pictures are in place when it draws and are withdrawn
    // only after it is gone.
    ProgramPictures pictures(QDir::currentPath() + u'/');
    const QImage sheet = BuiltIn(kGlyphSheet);
    const QImage icons = BuiltIn(kIconStrip);
    ASSERT_EQ(sheet.size(), QSize(40 * 16, 20));
    ASSERT_EQ(icons.size(), QSize(6 * 12, 12));

    CIhmMagnetoDisplayWnd display;
    display.show();
    ASSERT_FALSE(ShownFrame(display).isNull()) << "on the screen before the date";
    display.SetDateFormat(2);
    display.SetDate(At(2025, 3, 10, 7, 59, 57));
    display.TogglePause();
    const QImage drawn = ShownFrame(display);
    const QString text = QStringLiteral("2025/03/10 07:59:57");
    for (qsizetype n = 0; n < text.size(); ++n) {
        const int glyph = CIhmMagnetoDisplayWnd::GlyphIndex(text.at(n));
        // A character without a glyph must stop the test here, as a negative index would cut a
        // piece from outside the sheet.
        ASSERT_GE(glyph, 0);
        // The first character covers x 16 to 31 and the nineteenth begins at x 304.
        EXPECT_EQ(Piece(drawn, {16 * static_cast<int>(n + 1), 28, 16, 20}), Piece(sheet, {16 * glyph, 0, 16, 20}))
            << "character " << n;
    }
    // The run state is the icon's index: paused is 2, cut from x 24, and the power cut is 5, cut
    // from x 60.
    EXPECT_EQ(Piece(drawn, {4, 6, 12, 12}), Piece(icons, {2 * 12, 0, 12, 12})) << "the pause icon";
    display.TogglePowerCut();
    EXPECT_EQ(Piece(ShownFrame(display), {4, 6, 12, 12}), Piece(icons, {5 * 12, 0, 12, 12}))
        << "the power cut's";
}

TEST(ClockPictures, WithoutThemTheCharactersAreWrittenAndNoIconIsDrawn)
{
    SimTestApp();
    // The two numbers are withheld from the picture source, so loading them gives null images.
    ProgramPictures pictures(QDir::currentPath() + u'/', {kGlyphSheet, kIconStrip});
    CIhmMagnetoDisplayWnd display;
    display.show();
    ASSERT_FALSE(ShownFrame(display).isNull()) << "on the screen before the date";
    display.SetDate(At(2025, 3, 10, 7, 59, 57));
    const QImage drawn = ShownFrame(display).convertToFormat(QImage::Format_RGB32);
    const QRgb ground = qRgb(0x00, 0x57, 0xA6);
    const QImage written = Piece(drawn, {16, 28, 16, 20});
    EXPECT_NE(written, Piece(BuiltIn(kGlyphSheet), {16, 0, 16, 20})) << "not the sheet's 1";
    // Counts the pixels that differ from the ground colour. The exact shape depends on the font,
    // so it is enough that something was written.
    int inked = 0;
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x)
            inked += written.pixel(x, y) != ground;
    EXPECT_GT(inked, 0) << "the day's first digit, written";
    // The whole 12 by 12 place of the icon must keep the ground colour, not just a sample of it.
    for (int y = 6; y < 18; ++y)
        for (int x = 4; x < 16; ++x)
            ASSERT_EQ(drawn.pixel(x, y), ground) << x << "," << y;
}

// The strip's three buttons are their pictures (normal, pressed, hover,
// disabled) where the window places them; without them, their captions.
TEST(ClockPictures, TheStripsButtonsAreTheirPictures)
{
    SimTestApp();
    SetBaseUserInteraction(&numbers);
    const struct {
        int id;
        QPoint at;
        std::uint32_t normal, pressed, disabled;
        const char* tooltip;
    } buttons[] = {
        {CIhmMagnetoControlWnd::kClockButton, {19, 15}, 4131, 4132, 4133, "36294"},
        {CIhmMagnetoControlWnd::kPauseButton, {76, 15}, 4070, 4071, 4072, "41210"},
        {CIhmMagnetoControlWnd::kNextEventButton, {133, 15}, 4082, 4083, 4084, "41223"},
    };
    {
        // The block ends this set of pictures before the second is installed, as both use the same
        // global hooks.
        ProgramPictures pictures(QDir::currentPath() + u'/');
        CIhmMagnetoControlWnd strip;
        strip.show();
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.id);
            CIhmQu2Button* button = strip.Button(b.id);
            ASSERT_TRUE(button);
            // The place is fixed, while the size comes from the normal picture.
            EXPECT_EQ(button->geometry(), QRect(b.at, BuiltIn(b.normal).size()));
            EXPECT_TRUE(strip.rect().contains(button->geometry()));
            EXPECT_EQ(button->toolTip(), QLatin1String(b.tooltip));
            EXPECT_EQ(button->PictureOf(CIhmQu2Button::kNormal).convertToFormat(QImage::Format_RGB32), BuiltIn(b.normal));
            EXPECT_EQ(button->PictureOf(CIhmQu2Button::kPressed).convertToFormat(QImage::Format_RGB32), BuiltIn(b.pressed));
            // Hover has no picture of its own here and shows the normal one.
            EXPECT_EQ(button->PictureOf(CIhmQu2Button::kHover).convertToFormat(QImage::Format_RGB32), BuiltIn(b.normal));
            EXPECT_EQ(button->PictureOf(CIhmQu2Button::kDisabled).convertToFormat(QImage::Format_RGB32),
                      BuiltIn(b.disabled));
        }
        // What shows: the pause button disabled until the first run, then
        // pressed while paused (on a bar of its symbol and between them).
        const auto shows = [&](std::uint32_t picture) {
            // Compares two points of the pause button, at 76, 15 in the strip, with the same
            // points of the expected picture.
            const QImage drawn = ShownFrame(strip);
            for (const QPoint inside : {QPoint(15, 16), QPoint(20, 16)})
                if (drawn.pixel(QPoint(76, 15) + inside) != BuiltIn(picture).pixel(inside))
                    return false;
            return true;
        };
        EXPECT_TRUE(shows(4072));
        strip.SetRunning();
        EXPECT_TRUE(shows(4070));
        strip.TogglePause();
        EXPECT_TRUE(shows(4071));
    }
    // The nine pictures are withheld, so the buttons fall back on captions: their size no longer
    // matches the picture's, but position and tooltip must stay the same.
    ProgramPictures without(QDir::currentPath() + u'/', {4131, 4132, 4133, 4070, 4071, 4072, 4082, 4083, 4084});
    CIhmMagnetoControlWnd strip;
    for (const auto& b : buttons) {
        CIhmQu2Button* button = strip.Button(b.id);
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->PictureOf(CIhmQu2Button::kNormal).isNull()) << "a caption over the plain pieces";
        EXPECT_NE(button->size(), BuiltIn(b.normal).size());
        EXPECT_EQ(button->pos(), b.at);
        EXPECT_EQ(button->toolTip(), QLatin1String(b.tooltip));
    }
    SetBaseUserInteraction(nullptr);
}

}  // namespace
