/*
 * Checks bit rotation inside a given width and integer powers, negative exponents included.
 */
#include <gtest/gtest.h>

#include "shell/BitMath.h"

namespace {

TEST(RotateBitsLeftTest, RotatesWithinTheWidth)
{
    // In 0x80000001 turned by 4, the top bit lands on bit 3 and the lowest on bit 4, giving 0x18.
    struct Case {
        std::uint32_t value;
        unsigned shift, width;
        std::uint32_t expected;
    } cases[] = {
        {0b1001, 1, 4, 0b0011}, {0b1000, 1, 4, 0b0001}, {0x80000001u, 4, 32, 0x00000018u},
        {0xAB, 8, 8, 0xAB},     {0x1, 0, 16, 0x1},      {0xF0, 4, 8, 0x0F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RotateBitsLeft(c.value, c.shift, c.width), c.expected)
            << std::hex << c.value << " shift " << c.shift << " width " << c.width;
}

TEST(PowerOfIntTest, IntegerPowers)
{
    EXPECT_EQ(PowerOfInt(10, 0), 1);
    EXPECT_EQ(PowerOfInt(10, 3), 1000);
    EXPECT_EQ(PowerOfInt(-2, 3), -8);
    // One half truncates to 0.
    EXPECT_EQ(PowerOfInt(2, -1), 0);
    EXPECT_EQ(PowerOfInt(-1, -3), -1);
}

}  // namespace
