/*
 * Checks a progress bar by its stored values and by the pixels it shows. The fixture builds one
 * small bar on screen; the tests set a range and a position, then take a picture through Shot,
 * which forces the repaint. Colours are read at fixed points, so they depend on the size set in
 * the fixture.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "ControlsTestSupport.h"
#include "FlushedFrame.h"
#include "controls/IhmCtrlProgress.h"

namespace {

// As a base class it is built before the fixture's members, so the application exists when the bar
// is constructed.
struct WithApp {
    WithApp() { ControlsTestApp(); }
};

class ProgressControl : public ::testing::Test, private WithApp {
protected:
    ProgressControl()
    {
        bar.resize(202, 22);
        bar.show();
    }
    // The bar as its window last flushed it, once the caller invalidated it
    // as the position alone asks for no paint.
    QImage Shot()
    {
        bar.update();
        return ShownFrame(bar);
    }
    CIhmCtrlProgress bar;
};

TEST_F(ProgressControl, KeepsItsFirstRangeAndClampsThePosition)
{
    // A range of 0 is not taken as the first range, so the 1000 that follows still counts, and the
    // 50 after it is ignored.
    EXPECT_EQ(bar.InitRange(0), 1);
    EXPECT_FALSE(bar.IsRangeSet());
    bar.InitRange(1000);
    bar.InitRange(50);
    EXPECT_EQ(bar.GetMaximum(), 1000u);
    bar.SetPos(5000);
    EXPECT_EQ(bar.GetPos(), 1000u) << "shows 100 %";
}

TEST_F(ProgressControl, WithoutARangeOnlyTheBackgroundIsPainted)
{
    bar.SetPos(10);
    const QImage image = Shot();
    EXPECT_EQ(image.pixelColor(100, 11), CIhmCtrlProgress::kBackgroundColour);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)) << "the sunken frame";
    EXPECT_EQ(image.pixelColor(201, 21), QColor(Qt::white));
}

TEST_F(ProgressControl, AtHalfTheBarFillsTheLeftAndTheLabelIsTwoTone)
{
    bar.InitRange(200);
    bar.SetPos(100);
    const QImage image = Shot();
    EXPECT_EQ(image.pixelColor(5, 11), CIhmCtrlProgress::kBarColour);
    EXPECT_EQ(image.pixelColor(190, 11), CIhmCtrlProgress::kBackgroundColour);
    // Some white text over the bar and some black text beside it.
    bool whiteOnBar = false, blackBeside = false;
    // Position 100 of 200 puts the bar's edge near x = 100, so the columns 100 and 101 are left
    // out of both checks.
    for (int x = 60; x < 140; ++x)
        for (int y = 2; y < 20; ++y) {
            const QColor c = image.pixelColor(x, y);
            whiteOnBar = whiteOnBar || (x < 100 && c.lightness() > 200);
            blackBeside = blackBeside || (x > 101 && c.lightness() < 60);
        }
    EXPECT_TRUE(whiteOnBar);
    EXPECT_TRUE(blackBeside);
}

}  // namespace
