// The routing mask: its cells, its removal rules, the segment walk, the
// probes and its debug drawing.
#include "GfxTestSupport.h"

#include "gfx/IhmMasque.h"

#include <gtest/gtest.h>

namespace ihm_masque_test {

struct MasqueTest : ::testing::Test {
    CIhmMasque mask;
    MasqueTest() { mask.SetZone(std::make_unique<CIhmZone>()); }
    // A rectangle covering exactly one cell.
    static BaseRect Cell(int column, int row) { return {column * 11, row * 11, column * 11 + 1, row * 11 + 1}; }
    void Put(int column, int row, uint32_t kind) { mask.AddRect(Cell(column, row), kind); }
};

}  // namespace
using namespace ihm_masque_test;

TEST_F(MasqueTest, ARectangleCoversItsCornerCellsInclusive)
{
    mask.AddRect({0, 0, 11, 11}, gfxmask::kBlock);
    EXPECT_EQ(mask.Cells().size(), 4u);
    for (auto [c, r] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        EXPECT_EQ(mask.GetCell(c, r), gfxmask::kBlock);
    EXPECT_EQ(CIhmMasque::CellKey(3, 5), 0x00030005u);

    // Notes, kind 0 and empty rectangles change nothing.
    mask.AddRect({100, 100, 150, 150}, gfxmask::kNote);
    mask.AddRect({100, 100, 150, 150}, 0);
    mask.AddRect({100, 100, 100, 150}, gfxmask::kBlock);
    EXPECT_EQ(mask.Cells().size(), 4u);

    BasePoint extent{-1, -1};
    EXPECT_EQ(mask.Query({0, 0, 5, 5}, &extent), gfxmask::kBlock);
    EXPECT_EQ(extent, (BasePoint{11, 11}));
}

TEST_F(MasqueTest, RemovalRulesKeepShapesAndTerminals)
{
    const struct { uint32_t value, removed, left; } rules[] = {
        {0x40000024, 0x40000020, 0x40000004},
        {0x40000024, 0x40000004, 0x40000020},
        {0x40000120, 0x40000020, 0},
        {0x00010000, 0x40000020, 0x00010000},
        {0x40000004, 0x40000004, 0},
        {0x00810000, 0x00010000, 0x00800000},
    };
    for (const auto& rule : rules) {
        mask.Clear();
        Put(2, 2, rule.value);
        mask.RemoveRect(Cell(2, 2), rule.removed);
        EXPECT_EQ(mask.GetCell(2, 2), rule.left) << std::hex << rule.value << " - " << rule.removed;
    }

    // An absent cell is created with 0; Query then reaches it.
    mask.Clear();
    mask.RemoveRect(Cell(4, 6), gfxmask::kBlock);
    EXPECT_TRUE(mask.HasCell(4, 6));
    BasePoint extent;
    EXPECT_EQ(mask.Query({0, 0, 100, 100}, &extent), 0u);
    EXPECT_EQ(extent, (BasePoint{55, 77}));
}

TEST_F(MasqueTest, TheSegmentWalkLeavesOutTheLastTwoCells)
{
    // Column walk from row 0 to row 5 tests rows 0 to 3.
    for (int row = 0; row <= 5; ++row) {
        mask.Clear();
        Put(1, row, gfxmask::kBlock);
        BasePoint out;
        const uint32_t found = mask.FindObstacleOnSegment({11, 0}, {11, 55}, out, 0);
        if (row <= 3) {
            EXPECT_EQ(found, gfxmask::kBlock) << row;
            EXPECT_EQ(out, (BasePoint{11, row * 11})) << row;
        } else {
            EXPECT_EQ(found, 0u) << row;
            EXPECT_EQ(out, (BasePoint{11, 55})) << row;
        }
    }
    // Backwards along a row, and mode 1 passing shapes only.
    mask.Clear();
    Put(6, 2, gfxmask::kShapes);
    Put(4, 2, 0x40000024);
    BasePoint out;
    EXPECT_EQ(mask.FindObstacleOnSegment({77, 22}, {0, 22}, out, 0), gfxmask::kShapes);
    EXPECT_EQ(out, (BasePoint{66, 22}));
    EXPECT_EQ(mask.FindObstacleOnSegment({77, 22}, {0, 22}, out, 1), 0x40000024u);
    EXPECT_EQ(out, (BasePoint{44, 22}));
    // A slanted segment finds nothing and still answers document units.
    EXPECT_EQ(mask.FindObstacleOnSegment({77, 22}, {0, 55}, out, 0), 0u);
    EXPECT_EQ(out, (BasePoint{0, 55}));
}

TEST_F(MasqueTest, ProbesTakeTheGivenSideUnlessTheOtherIsClearlyNearer)
{
    // An obstacle in column 10 of a horizontal segment on row 0; probing up
    // (A) and down (B) along column 10.
    const auto build = [&](int upFree, int downFree) {
        mask.Clear();
        for (int row = -upFree + 1; row < downFree; ++row)
            Put(10, 20 + row, gfxmask::kBlock);
        Put(10, 20 - upFree, gfxmask::kShapes);  // passable: free for the probe
    };
    const struct { int up, down, mode; int direction; int row; } cases[] = {
        {6, 2, 0, CIhmMasque::kDown, 22},  // 6 > 2 + 3: B, reversed
        {6, 3, 0, CIhmMasque::kUp, 14},    // 6 <= 3 + 3: A
        {6, 2, 1, CIhmMasque::kUp, 14},    // mode 1 probes one side only
    };
    for (const auto& c : cases) {
        build(c.up, c.down);
        BasePoint point;
        int direction = CIhmMasque::kUp;
        const uint32_t value = mask.ProbeRoute({0, 220}, {220, 220}, point, direction, c.mode);
        EXPECT_EQ(direction, c.direction) << c.up << "/" << c.down << " mode " << c.mode;
        EXPECT_EQ(point, (BasePoint{110, c.row * 11})) << c.up << "/" << c.down;
        // A free absent cell clears the value; a passable one keeps the last.
        EXPECT_EQ(value, c.direction == CIhmMasque::kDown ? 0u : gfxmask::kBlock);
    }
    mask.Clear();
    BasePoint point;
    int direction = CIhmMasque::kUp;
    EXPECT_EQ(mask.ProbeRoute({0, 220}, {220, 220}, point, direction, 0), 0u);
    EXPECT_EQ(point, (BasePoint{220, 220}));
}

TEST(IhmMasque, WithoutGeometryEverythingAnswersZero)
{
    CIhmMasque mask;
    mask.AddRect({0, 0, 50, 50}, gfxmask::kBlock);
    mask.RemoveRect({0, 0, 50, 50}, gfxmask::kBlock);
    EXPECT_TRUE(mask.Cells().empty());
    BasePoint extent{3, 3}, out{7, 7};
    EXPECT_EQ(mask.Query({0, 0, 50, 50}, &extent), 0u);
    EXPECT_EQ(extent, (BasePoint{}));
    EXPECT_EQ(mask.FindObstacleOnSegment({0, 0}, {0, 100}, out, 0), 0u);
    EXPECT_EQ(out, (BasePoint{7, 7}));
    int direction = 0;
    EXPECT_EQ(mask.ProbeRoute({0, 0}, {0, 100}, out, direction, 0), 0u);
}

TEST(IhmMasque, AHostileRectangleWalksABoundedNumberOfCells)
{
    CIhmMasque mask;
    mask.SetZone(std::make_unique<CIhmZone>());
    const int last = CIhmMasque::kMaxCellsPerSide - 1;
    mask.AddRect({last * 11, last * 11, last * 11 + 1, last * 11 + 1}, gfxmask::kBlock);
    mask.AddRect({(last + 1) * 11, 0, (last + 1) * 11 + 1, 1}, gfxmask::kPin);
    // A rectangle over the whole 16-bit range reaches the last cell of its
    // walk and not the one after it.
    BasePoint extent;
    EXPECT_EQ(mask.Query({0, 0, 0xFFFF, 0xFFFF}, &extent), gfxmask::kBlock);
    EXPECT_EQ(extent, (BasePoint{(last + 1) * 11, (last + 1) * 11}));
}

TEST(IhmMasque, TheDebugDrawingTellsTheBitsByColour)
{
    FakeDiagramView view;
    CIhmMasque mask;
    mask.SetZone(std::make_unique<CIhmZone>());
    mask.AddRect({0, 0, 1, 1}, gfxmask::kInputTerminal | gfxmask::kBoundInputOnTerminal);
    mask.AddRect({33, 0, 34, 1}, gfxmask::kBoundInputOnTerminal);
    mask.AddRect({66, 0, 67, 1}, gfxmask::kShapes);
    mask.AddRect({99, 0, 100, 1}, gfxmask::kBoundInput);
    mask.RemoveRect({132, 0, 133, 1}, gfxmask::kBlock);  // a cell of 0 is not drawn
    GfxCanvas canvas;
    mask.DrawDebug(canvas.surface, nullptr);
    mask.DrawDebug(canvas.surface, &view);
    const QImage image = canvas.Finish();
    EXPECT_EQ(image.pixel(0, 5), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(33, 5), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(66, 5), qRgb(230, 180, 50));
    EXPECT_EQ(image.pixel(99, 5), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(132, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(104, 5), qRgb(255, 255, 255));  // outlines only
}
