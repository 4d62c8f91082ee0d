// The grid geometry: snapping, cells and moves by whole cells.
#include "controls/IhmZone.h"

#include <gtest/gtest.h>

TEST(IhmZone, SnapsCoordinatesAndPointsToTheNearestNode)
{
    const CIhmZone zone;
    EXPECT_EQ(zone.GetPitch(), 11);
    // Half the pitch of 11 is 5.5, so 5 falls back to 0 and 6 goes on to 11.
    const struct { int in, out; } coords[] = {{0, 0}, {5, 0}, {6, 11}, {16, 11}, {17, 22}, {27, 22}};
    for (const auto& c : coords)
        EXPECT_EQ(zone.SnapCoord(c.in), c.out) << c.in;
    EXPECT_EQ(zone.SnapPoint({-6, 6}), (BasePoint{0, 11}));
    EXPECT_EQ(zone.SnapPoint({16, 17}), (BasePoint{11, 22}));
    // A pitch of 0 gives the origin instead of a division by zero.
    EXPECT_EQ(CIhmZone(0).SnapPoint({16, 17}), (BasePoint{0, 0}));
}

TEST(IhmZone, CellsComeFromTheLow16BitsUnsigned)
{
    const CIhmZone zone;
    EXPECT_EQ(zone.PixelToCell({21, 22}), (BasePoint{1, 2}));
    // The low 16 bits of -1 are 0xFFFF, read as 65535; those of 0x10000 + 11 are 11, hence cell 1.
    EXPECT_EQ(zone.PixelToCell({-1, 0x10000 + 11}), (BasePoint{0xFFFF / 11, 1}));
    BasePoint topLeft, bottomRight;
    zone.RectToCells({0, 0, 11, 11}, topLeft, bottomRight);
    EXPECT_EQ(topLeft, (BasePoint{0, 0}));
    EXPECT_EQ(bottomRight, (BasePoint{1, 1}));
    EXPECT_EQ(CIhmZone(0).PixelToCell({21, 22}), (BasePoint{0, 0}));
}

TEST(IhmZone, MovesRectanglesByWholeCells)
{
    const CIhmZone zone;
    EXPECT_EQ(zone.OffsetRectByCells({25, 25, 60, 40}, 1, 0, true, false), (BaseRect{33, 25, 66, 40}));
    EXPECT_EQ(zone.OffsetRectByCells({25, 25, 60, 40}, 0, -1, false, true), (BaseRect{25, 11, 60, 22}));
}
