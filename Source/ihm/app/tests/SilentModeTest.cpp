/*
 * Checks that silent mode nests: a push sets the display flag of each bridge, and the matching pop
 * puts back what was there before, with or without bridges attached.
 */
#include <gtest/gtest.h>

#include "app/SilentMode.h"

namespace {

class FakeBridges : public IBridgeDisplayFlags {
public:
    bool GetErrorDisplay(int bridge) const override { return flags.at(bridge); }
    void SetErrorDisplay(int bridge, bool display) override { flags.at(bridge) = display; }
    // On and off are mixed, so a last pop that merely turned every display on would fail the
    // comparison with the start.
    std::array<bool, kBridgeCount> flags{true, false, true, true, false, true, true, false, true};
};

TEST(SilentModeTest, NestedPushesComeBackToTheStart)
{
    FakeBridges bridges;
    const auto initial = bridges.flags;
    CSilentMode silent;
    silent.SetBridges(&bridges);

    silent.PushSilentMode(1);
    EXPECT_EQ(silent.IsSilentMode(), 1);
    for (bool display : bridges.flags)
        EXPECT_FALSE(display);

    silent.PushSilentMode(0);
    EXPECT_EQ(silent.IsSilentMode(), 0);
    for (bool display : bridges.flags)
        EXPECT_TRUE(display);

    // The result is the mode in force after the pop: 1 from the outer push, then 0 once the stack
    // is empty.
    EXPECT_EQ(silent.PopSilentMode(), 1);
    for (bool display : bridges.flags)
        EXPECT_FALSE(display);
    EXPECT_EQ(silent.PopSilentMode(), 0);
    EXPECT_EQ(bridges.flags, initial);
}

TEST(SilentModeTest, PopOnAnEmptyStackChangesNothing)
{
    FakeBridges bridges;
    const auto initial = bridges.flags;
    CSilentMode silent;
    silent.SetBridges(&bridges);
    EXPECT_EQ(silent.PopSilentMode(), 0);
    EXPECT_EQ(bridges.flags, initial);
    EXPECT_EQ(silent.Depth(), 0u);
}

TEST(SilentModeTest, WorksWithoutBridges)
{
    CSilentMode silent;
    silent.PushSilentMode(1);
    EXPECT_EQ(silent.IsSilentMode(), 1);
    EXPECT_EQ(silent.PopSilentMode(), 0);
}

}  // namespace
