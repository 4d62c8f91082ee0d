// Where the main window opens: the rectangle of the last run, brought onto
// the screen's available area when little of it is there, or most of that
// area on a first run.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "TestApplication.h"
#include "app/QtShellServices.h"

namespace {

// Table of saved rectangle, available area and expected opening rectangle. A first run takes nine
// tenths of each side, rounded down, and centres it: under the panel 972 gives 874, and the top is
// 28 + (972 - 874) / 2 = 77.
TEST(MainWindowPlacement, SavedRectangleKeptOnTheAvailableArea)
{
    struct Case {
        const char* name;
        QRect saved;
        QRect available;
        QRect opened;
    };
    const QRect screen(0, 0, 1600, 1000);
    const QRect underPanel(0, 28, 1600, 972);
    const QRect rightScreen(1600, 0, 1280, 1024);
    // A saved rectangle stays when half of it is visible: from 1200, 400 of its 800 columns lie
    // before 1600. From 1500 only 100 do, so its left edge becomes 1600 - 800 = 800. Moves go just
    // far enough to bring the whole window in.
    const Case cases[] = {
        {"first run: most of the area, centred", {}, screen, {80, 50, 1440, 900}},
        {"first run under a panel", {}, underPanel, {80, 77, 1440, 874}},
        {"first run on the right screen", {}, rightScreen, {1664, 51, 1152, 921}},
        {"saved inside: as saved", {100, 60, 800, 600}, screen, {100, 60, 800, 600}},
        {"saved on the right screen", {1700, 100, 900, 700}, rightScreen, {1700, 100, 900, 700}},
        {"half over the right edge: as saved", {1200, 100, 800, 600}, screen, {1200, 100, 800, 600}},
        {"mostly over the right edge: moved in", {1500, 100, 800, 600}, screen, {800, 100, 800, 600}},
        {"mostly above the panel: moved down", {100, -500, 800, 600}, underPanel, {100, 28, 800, 600}},
        {"mostly left of the area: moved in", {-700, 100, 800, 600}, screen, {0, 100, 800, 600}},
        {"larger than the area: its size", {0, 0, 2000, 1200}, screen, screen},
        {"on a screen gone since: brought back", {3000, 1500, 800, 600}, screen, {800, 400, 800, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindowRect(c.saved, c.available), c.opened) << c.name;
}

// On the real screen: the window is placed and shown as the record says.
TEST(MainWindowPlacement, AppliedToTheWindowOnTheScreen)
{
    // The application object must exist before the primary screen can be asked for.
    TestApplication();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(available.isValid());

    QMainWindow firstRun;
    WindowPlacement none;
    // Equal edges make an empty rectangle, which stands for a first run.
    none.right = none.left;
    none.bottom = none.top;
    ApplyMainWindowPlacement(firstRun, none);
    EXPECT_TRUE(firstRun.isVisible());
    EXPECT_EQ(firstRun.geometry(), MainWindowRect({}, available));
    EXPECT_GT(firstRun.width(), available.width() * 8 / 10);
    EXPECT_GT(firstRun.height(), available.height() * 8 / 10);

    QMainWindow saved;
    WindowPlacement placement;
    placement.left = available.left() + 10;
    placement.top = available.top() + 20;
    placement.right = placement.left + available.width() / 2;
    placement.bottom = placement.top + available.height() / 2;
    ApplyMainWindowPlacement(saved, placement);
    // The record's right and bottom lie one past the window, while a QRect built from two points
    // includes both, hence the - 1: left 10 and right 810 cover columns 10 to 809, a width of 800.
    EXPECT_EQ(saved.geometry(), QRect(QPoint(placement.left, placement.top),
                                      QPoint(placement.right - 1, placement.bottom - 1)));
    const WindowPlacement read = ReadWindowPlacement(saved, {});
    EXPECT_EQ(QRect(QPoint(read.left, read.top), QPoint(read.right - 1, read.bottom - 1)), saved.geometry())
        << "read back as it was applied";

    QMainWindow maximised;
    // The corners are those applied to the window before, so its geometry is also the normal
    // rectangle expected under the maximised state.
    placement.showCommand = 3;
    ApplyMainWindowPlacement(maximised, placement);
    EXPECT_TRUE(maximised.isMaximized());
    EXPECT_EQ(maximised.normalGeometry(), saved.geometry()) << "the normal place kept for the next run";
}

}  // namespace
