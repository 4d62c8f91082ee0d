// The slot arithmetic of the registries, on a small capacity: freed slots are
// reused first, and only freeing the last counted slot shrinks the count, by
// exactly one.
#include <gtest/gtest.h>

#include "../src/SlotRegistry.h"

namespace {

struct TestSlot {
    int value = 0;
    bool used() const { return value != 0; }
};

using Registry = modlog::SlotRegistry<TestSlot, 4>;

void Add(Registry& registry, int value)
{
    TestSlot* slot = registry.NextFree();
    ASSERT_NE(slot, nullptr);
    registry.Occupy(slot, TestSlot{value});
}

TestSlot* Find(Registry& registry, int value)
{
    return registry.Find([value](const TestSlot& slot) { return slot.value == value; });
}

TEST(SlotRegistryTest, CountFollowsTheLastSlotInUse)
{
    Registry registry;
    Add(registry, 200);
    Add(registry, 201);
    EXPECT_EQ(registry.count(), 2);
    registry.Release(Find(registry, 200));
    EXPECT_EQ(registry.count(), 2);
    Add(registry, 202); // takes the freed first slot
    EXPECT_EQ(registry.count(), 2);
    registry.Release(Find(registry, 201)); // the last slot
    EXPECT_EQ(registry.count(), 1);
    EXPECT_NE(Find(registry, 202), nullptr);
    EXPECT_EQ(Find(registry, 201), nullptr);
}

TEST(SlotRegistryTest, FreeSlotsBeforeTheLastAreNotTrimmed)
{
    Registry registry;
    for (int value : {1, 2, 3})
        Add(registry, value);
    registry.Release(Find(registry, 2));
    registry.Release(Find(registry, 3));
    EXPECT_EQ(registry.count(), 2); // slot 2 is free but still counted
    // Slot 1 is not the last counted slot: nothing shrinks.
    registry.Release(Find(registry, 1));
    EXPECT_EQ(registry.count(), 2);
    Add(registry, 4);
    EXPECT_EQ(registry.count(), 2);
    EXPECT_NE(Find(registry, 4), nullptr);
}

TEST(SlotRegistryTest, FullWhenEverySlotIsUsed)
{
    Registry registry;
    for (int value : {1, 2, 3, 4})
        Add(registry, value);
    EXPECT_EQ(registry.NextFree(), nullptr);
    registry.Release(Find(registry, 2));
    TestSlot* slot = registry.NextFree();
    ASSERT_NE(slot, nullptr);
    registry.Occupy(slot, TestSlot{5});
    EXPECT_EQ(registry.count(), 4);
    EXPECT_EQ(registry.NextFree(), nullptr);
    registry.Clear();
    EXPECT_TRUE(registry.empty());
}

} // namespace
