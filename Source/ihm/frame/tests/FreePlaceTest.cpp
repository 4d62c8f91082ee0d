// Where a floating window opens: on the screen, clear of what must stay in
// sight, near where it was asked for.
#include <gtest/gtest.h>

#include "frame/FreePlace.h"

namespace {

const QRect kScreen(0, 0, 1600, 1000);

struct PlaceCase {
    const char* name;
    QSize size;
    std::vector<QRect> keepClear;
    QPoint wanted;
    QPoint expected;
};

class FreePlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(FreePlaceTest, OpensOnTheScreenClearOfWhatMustStayInSight)
{
    const PlaceCase& c = GetParam();
    const QPoint place = FreePlace(c.size, kScreen, c.keepClear, c.wanted);
    EXPECT_EQ(place, c.expected) << c.name << ": got " << place.x() << "," << place.y();
}

// Terminals in two columns as a diagram shows them; the menu bar on top.
const std::vector<QRect> kDiagram{{80, 100, 40, 600}, {700, 100, 40, 600}, {0, 0, 1600, 30}};

INSTANTIATE_TEST_SUITE_P(
    Places, FreePlaceTest,
    ::testing::Values(
        PlaceCase{"nothing in the way: where asked", {300, 200}, {}, {100, 150}, {100, 150}},
        PlaceCase{"asked partly off the screen: pulled onto it", {300, 200}, {}, {1500, -40}, {1300, 0}},
        PlaceCase{"over the input terminals: just beside them", {300, 200}, kDiagram, {100, 150}, {124, 150}},
        PlaceCase{"over the menu bar: just below it", {300, 200}, kDiagram, {200, 10}, {200, 34}},
        PlaceCase{"too wide between the columns: beyond the outputs", {600, 200}, kDiagram, {300, 150}, {744, 150}},
        PlaceCase{"larger than the screen: its corner on the screen", {1700, 1200}, {}, {50, 50}, {0, 0}},
        PlaceCase{"no free place: the one that covers least",
                  {1600, 950}, {{0, 0, 1600, 30}, {700, 960, 40, 40}}, {0, 0}, {0, 34}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return "Case" + std::to_string(info.index); });

// A window asked for beside another keeps clear of it too.
TEST(FreePlace, TwoWindowsDoNotOpenOverEachOther)
{
    const QRect first(QPoint(800, 100), QSize(300, 200));
    const QPoint second = FreePlace({300, 200}, kScreen, {first}, {850, 150});
    EXPECT_FALSE(QRect(second, QSize(300, 200)).intersects(first));
}

}  // namespace

namespace {

// The sheet is left in sight while there is room beside it; on a screen
// with no such room the window goes over the sheet, still clear of the
// terminals.
TEST(FreePlace, TheSheetIsLeftInSightWhileTheScreenHasRoom)
{
    const KeepClear diagram{{{80, 100, 40, 600}, {700, 100, 40, 600}}, {{80, 100, 660, 600}}};
    const QPoint roomy = FreePlace({300, 200}, kScreen, diagram, {300, 150});
    EXPECT_FALSE(QRect(roomy, QSize(300, 200)).intersects(diagram.rather.front())) << roomy.x() << "," << roomy.y();

    const QRect small(0, 0, 800, 700);
    const QPoint tight = FreePlace({350, 650}, small, diagram, {300, 30});
    const QRect placed(tight, QSize(350, 650));
    EXPECT_TRUE(small.contains(placed));
    for (const QRect& terminals : diagram.always)
        EXPECT_FALSE(placed.intersects(terminals)) << tight.x() << "," << tight.y();
}

}  // namespace
