// The watchdog the responsiveness tests and journeys put on the window's
// loop: its findings must not depend on how fast the machine runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include <QDialog>

#include "LoopWatchdog.h"
#include "WorkshopFixture.h"

namespace {

using namespace std::chrono_literals;

// The watchdog's time, moved by the test: its clock and the window's
// thread's time on the run queue (the poster's thread reads them too).
struct MovedTime {
    std::atomic<std::int64_t> nowNs{0};
    std::atomic<std::int64_t> queuedNs{0};
    void Pass(std::chrono::nanoseconds held, std::chrono::nanoseconds queued = {})
    {
        nowNs += held.count();
        queuedNs += queued.count();
    }
    LoopWatchdog::Time Time()
    {
        return {[this] { return LoopWatchdog::Clock::time_point(std::chrono::nanoseconds(nowNs.load())); },
                [this] { return LoopWatchdog::Clock::duration(std::chrono::nanoseconds(queuedNs.load())); }};
    }
};

// An operation over before the watchdog's first stamp came in (a fast
// machine) is no fault; a loop held from the start to the end of an
// operation shows, whether or not a stamp came in between, less the time
// the window's thread waited for a processor.
TEST(LoopWatchdog, CountsTheStretchStillOpenWhenTheOperationEnds)
{
    TestApp();
    MovedTime time;
    LoopWatchdog watchdog{[] { return false; }, time.Time()};
    watchdog.Begin();
    watchdog.End();
    EXPECT_EQ(watchdog.Longest(), 0ms);

    watchdog.Begin();
    time.Pass(60ms);  // the loop held, as a blocking call would
    watchdog.End();
    EXPECT_EQ(watchdog.Longest(), 60ms);

    watchdog.Begin();
    time.Pass(LoopWatchdog::kFreeze + 100ms, 150ms);  // a loaded machine
    watchdog.End();
    EXPECT_EQ(watchdog.Longest(), LoopWatchdog::kFreeze - 50ms);
}

// A dialog on screen for less than the watchdog's period, with no turn of
// the loop, is seen as it shows.
TEST(LoopWatchdog, SeesADialogThatShowsBetweenTwoStamps)
{
    TestApp();
    QDialog dialog;
    LoopWatchdog watchdog{[&dialog] { return dialog.isVisible(); }};
    watchdog.Begin();
    watchdog.End();
    EXPECT_FALSE(watchdog.DialogSeen());

    watchdog.Begin();
    dialog.show();
    dialog.hide();
    watchdog.End();
    EXPECT_TRUE(watchdog.DialogSeen());
}

}  // namespace
