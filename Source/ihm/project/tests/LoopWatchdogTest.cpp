// The watchdog the responsiveness tests and journeys put on the window's
// loop: its findings must not depend on how fast the machine runs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QDialog>

#include "LoopWatchdog.h"
#include "WorkshopFixture.h"

namespace {

using namespace std::chrono_literals;

// An operation over before the watchdog's first stamp came in (a fast
// machine) is no fault; a loop held from the start to the end of an
// operation shows, whether or not a stamp came in between.
TEST(LoopWatchdog, CountsTheStretchStillOpenWhenTheOperationEnds)
{
    TestApp();
    LoopWatchdog watchdog{[] { return false; }};
    watchdog.Begin();
    watchdog.End();
    EXPECT_LT(watchdog.Longest(), LoopWatchdog::kFreeze);

    watchdog.Begin();
    std::this_thread::sleep_for(60ms);  // the loop held, as a blocking call would
    watchdog.End();
    EXPECT_GE(watchdog.Longest(), 60ms);
    EXPECT_LT(watchdog.Longest(), LoopWatchdog::kFreeze);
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
