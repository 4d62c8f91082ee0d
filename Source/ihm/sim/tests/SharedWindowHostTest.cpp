// The clock's place in the edit frames: one window, lent to the frame shown
// last, never deleted with a frame.
#include <gtest/gtest.h>

#include <QPointer>

#include <memory>

#include "SimTestSupport.h"
#include "sim/SharedWindowHost.h"

namespace {

TEST(SharedWindowHost, TheShownFrameHoldsTheWindowAndAClosedOneGivesItBack)
{
    SimTestApp();
    auto clock = std::make_unique<QWidget>();
    QPointer<QWidget> alive = clock.get();

    auto first = std::make_unique<CSharedWindowHost>(clock.get(), 438, QStringLiteral("simulatedTime"));
    EXPECT_EQ(first->property("k52ChildId").toInt(), 438);
    EXPECT_EQ(first->objectName(), QStringLiteral("simulatedTime"));
    EXPECT_TRUE(first->HoldsGuest());
    first->show();
    EXPECT_TRUE(clock->isVisible());

    // A second frame takes the window; showing the first again takes it back.
    auto second = std::make_unique<CSharedWindowHost>(clock.get(), 438, QStringLiteral("simulatedTime"));
    EXPECT_TRUE(second->HoldsGuest());
    EXPECT_FALSE(first->HoldsGuest());
    first->hide();
    first->show();
    EXPECT_TRUE(first->HoldsGuest());
    EXPECT_FALSE(second->HoldsGuest());

    // Closing a frame that does not hold it leaves it where it is.
    second.reset();
    EXPECT_TRUE(first->HoldsGuest());
    // Closing the one that holds it gives it back, hidden and unparented.
    first.reset();
    ASSERT_TRUE(alive);
    EXPECT_EQ(clock->parentWidget(), nullptr);
    EXPECT_FALSE(clock->isVisible());
}

TEST(SharedWindowHost, AWindowGoneFirstOrNoneAtAllLeavesAnEmptyPlace)
{
    SimTestApp();
    CSharedWindowHost empty(nullptr, 438, QStringLiteral("simulatedTime"));
    EXPECT_EQ(empty.Guest(), nullptr);
    EXPECT_FALSE(empty.HoldsGuest());
    empty.show();

    auto clock = std::make_unique<QWidget>();
    auto host = std::make_unique<CSharedWindowHost>(clock.get(), 438, QStringLiteral("simulatedTime"));
    clock.reset();  // the workshop closes first
    EXPECT_EQ(host->Guest(), nullptr);
    host->show();
    host.reset();
}

}  // namespace
