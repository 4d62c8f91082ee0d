// The zoom, its conversions and the sheet grid.
#include "GfxTestSupport.h"

#include "base/BaseBuffer.h"
#include "gfx/GfxBitmap.h"

#include <limits>

#include <gtest/gtest.h>

namespace ihm_zoom_grille_test {

// Checks the integer arithmetic of the zoom and scroll conversions, then the sheet grid: snapping,
// edges, stored form and drawing. AtLevel builds a mapping for the conversion tests, while
// GrilleTest prepares a grid with a sheet and a zone. The zone supplies the pitch of 11, so
// snapping and grid lines stop working once it is deleted. Le32 and Append assemble archive
// records by hand, and Read loads them under a chosen format version. The drawing tests set the
// zoom on a FakeDiagramView, paint on a GfxCanvas and compare single pixels.
CIhmZoomMapping AtLevel(int level, BasePoint scroll = {})
{
    CIhmZoomMapping mapping;
    mapping.Zoom().StepToLevel(level);
    mapping.SetScrollPosition(scroll);
    return mapping;
}

}  // namespace
using namespace ihm_zoom_grille_test;

TEST(IhmZoom, LevelsRatiosAndScaling)
{
    CIhmZoom zoom;
    EXPECT_EQ(zoom.GetLevel(), 5);
    EXPECT_EQ(zoom.GetPercent(), 100);
    EXPECT_EQ(zoom.Scale(37), 37);
    const int percents[] = {10, 25, 50, 66, 75, 100, 125, 150, 175, 200};
    for (int level = 0; level <= 9; ++level) {
        zoom.StepToLevel(level);
        EXPECT_EQ(zoom.GetPercent(), percents[level]) << level;
    }
    // Levels end at 0 and 9: a further step in or out leaves both level and percentage as they
    // are.
    zoom.ZoomIn();
    EXPECT_EQ(zoom.GetLevel(), 9);
    EXPECT_EQ(zoom.GetPercent(), 200);
    zoom.StepToLevel(0);
    zoom.ZoomOut();
    EXPECT_EQ(zoom.GetLevel(), 0);
    EXPECT_EQ(zoom.GetPercent(), 10);

    zoom.StepToLevel(2);  // 1/2
    // -3.5 becomes -3, so the division truncates toward zero and does not round down.
    EXPECT_EQ(zoom.Scale(-7), -3);
    zoom.StepToLevel(4);  // 3/4
    // 10 * 4 / 3 is 13.33 and is cut to 13. Scaling and unscaling therefore need not return the
    // starting value.
    EXPECT_EQ(zoom.Unscale(10), 13);
}

TEST(IhmZoomMapping, ConversionsTruncateAtEachStep)
{
    const CIhmZoomMapping doubled = AtLevel(9, {100, 50});
    // The zoom comes first, then the scroll is taken off: 30 * 2 - 100 = -40 and 40 * 2 - 50 = 30.
    // With 0 as the last argument the scroll is left out.
    EXPECT_EQ(doubled.DocToClientPoint({30, 40}, 1), (BasePoint{-40, 30}));
    EXPECT_EQ(doubled.DocToClientPoint({30, 40}, 0), (BasePoint{60, 80}));
    EXPECT_EQ(doubled.DocToClientPointNoScroll({30, 40}), (BasePoint{60, 80}));
    // Position and scroll are unscaled separately, each 1 / 2 = 0, giving 0. Adding them first
    // would give (1 + 1) / 2 = 1, so the order of the steps matters.
    EXPECT_EQ(AtLevel(9, {1, 1}).ClientToDocPoint({1, 1}, 1), (BasePoint{0, 0}));
    // Corner by corner, never normalised.
    EXPECT_EQ(doubled.DocToClientRect({30, 40, 10, 20}, 1), (BaseRect{-40, 30, -80, -10}));
    EXPECT_EQ(doubled.ClientToDocRect({-40, 30, -80, -10}, 1), (BaseRect{30, 40, 10, 20}));
    EXPECT_EQ(doubled.DocToClientSize({3, 4}), (BasePoint{6, 8}));
    EXPECT_EQ(doubled.ClientToDocSize({7, 8}), (BasePoint{3, 4}));
    // Logical coordinates differ from client ones by the scroll alone, without the zoom: 5 - 100 =
    // -95 and 5 - 50 = -45.
    EXPECT_EQ(doubled.LogicalToClientPoint({5, 5}), (BasePoint{-95, -45}));
    EXPECT_EQ(doubled.ClientToLogicalRect({0, 0, 1, 1}), (BaseRect{100, 50, 101, 51}));
    EXPECT_EQ(doubled.LogicalToClientRect({100, 50, 101, 51}), (BaseRect{0, 0, 1, 1}));
    EXPECT_EQ(doubled.ClientToLogicalPoint({0, 0}), (BasePoint{100, 50}));
}

namespace ihm_zoom_grille_test {

// The sheet runs from 121 to 611 across and from 100 to 450 down. Tests may replace the rectangle
// or delete the zone, since each one gets a new fixture.
struct GrilleTest : ::testing::Test {
    CIhmGrille grid;
    GrilleTest()
    {
        grid.SetRect({121, 100, 611, 450});
        grid.SetZone(std::make_unique<CIhmZone>());
    }
};

// Writes each value low byte first, so 611 becomes 63 02 00 00 in hexadecimal. The cast to
// unsigned before the shift gives negative coordinates a well-defined bit pattern.
std::vector<uint8_t> Le32(std::initializer_list<int32_t> values)
{
    std::vector<uint8_t> bytes;
    for (int32_t v : values)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
    return bytes;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// The grid read from a record of that archive version.
std::unique_ptr<CIhmGrille> Read(std::vector<uint8_t> record, uint8_t version, bool& atEnd)
{
    CBaseBuffer in(false, kBaseMediumFile);
    // The version must be set before Serialize, which chooses the record layout by it.
    in.SetFormatVersion(version);
    in.Attach(record.data(), static_cast<uint32_t>(record.size()));
    auto grid = std::make_unique<CIhmGrille>();
    // The stream starts at the very beginning of the record, so the grid reads the two header
    // values itself, unlike the shapes read through StoredReader.
    grid->Serialize(in);
    // Reaching the end shows that the layout for this version used up the whole record; a skipped
    // or missing field would leave bytes over.
    atEnd = in.IsEnd();
    return grid;
}

}  // namespace

TEST_F(GrilleTest, SnapsClampsAndFindsTheSheetEdges)
{
    BasePoint p{16, 17};
    grid.SnapPoint(p);
    // Each coordinate goes to the nearest multiple of 11: 16 is 5 from 11, and 17 is 5 from 22.
    // Multiples count from the document's origin, not from the sheet's corner, and the point may
    // lie outside the sheet.
    EXPECT_EQ(p, (BasePoint{11, 22}));
    EXPECT_EQ(grid.GetStep(), 11);

    // Side 1 forces the left edge and side 2 the right one; side 0 takes the nearer, so x = 300
    // goes to 121 and x = 400 to 611. The answer names the edge taken, 1 or 2. The y coordinate is
    // only limited to 100..450.
    const struct { BasePoint in; int side; BasePoint out; int answer; } clamps[] = {
        {{300, -5}, 0, {121, 100}, 1}, {{300, -5}, 2, {611, 100}, 2}, {{400, 500}, 0, {611, 450}, 2},
        {{600, 200}, 1, {121, 200}, 1}};
    for (const auto& c : clamps) {
        BasePoint point = c.in;
        EXPECT_EQ(grid.ClampToEdge(point, c.side), c.answer) << c.in.x << "," << c.in.y;
        EXPECT_EQ(point, c.out) << c.in.x << "," << c.in.y;
    }

    // Right edge gives 2, bottom edge 6, and both together 8. A point 6 before the right edge or 5
    // below the bottom still counts, while one 10 beyond either does not.
    const struct { BasePoint p; int edge; } edges[] = {
        {{605, 445}, 8}, {{605, 300}, 2}, {{400, 455}, 6}, {{605, 455}, 8}, {{400, 300}, 0}, {{621, 300}, 0},
        {{400, 460}, 0}};
    for (const auto& c : edges)
        EXPECT_EQ(grid.EdgeHit(c.p), c.edge) << c.p.x << "," << c.p.y;

    // A right edge equal to the sheet's 611 still fits, 612 does not. An empty rectangle never
    // exceeds the sheet, even though its zeros lie left of 121.
    const struct { BaseRect r; bool exceeds; } sheets[] = {
        {{500, 200, 611, 300}, false}, {{500, 200, 612, 300}, true}, {{}, false}, {{100, 200, 150, 300}, true}};
    for (const auto& c : sheets)
        EXPECT_EQ(grid.ExceedsSheet(c.r), c.exceeds) << c.r.right;
    EXPECT_TRUE(grid.Contains({121, 100}));
    // The right edge is exclusive here, although a rectangle may end on it.
    EXPECT_FALSE(grid.Contains({611, 100}));

    // Without a zone there is no pitch: the step is 0 and snapping must leave the point unchanged.
    grid.DeleteZone();
    p = {16, 17};
    grid.SnapPoint(p);
    EXPECT_EQ(p, (BasePoint{16, 17}));
    EXPECT_EQ(grid.GetStep(), 0);
}

TEST_F(GrilleTest, TheStoredFormAcrossArchiveVersions)
{
    grid.SetGridVisible(true);
    const std::vector<uint8_t> bytes = StoredBytes(grid);
    std::vector<uint8_t> expected = Le32({0, static_cast<int32_t>(grid.GetId())});
    expected.push_back(1);
    Append(expected, Le32({121, 100, 611, 450}));
    expected.push_back(0);
    expected.insert(expected.end(), {0xFF, 0x00, 0x00});  // empty string
    EXPECT_EQ(bytes, expected);
    bool atEnd = false;
    auto read = Read(bytes, 60, atEnd);
    EXPECT_TRUE(read->IsGridVisible());
    EXPECT_EQ(read->GetRect(), (BaseRect{121, 100, 611, 450}));
    EXPECT_TRUE(atEnd);

    // Version 45: the sheet moves so that its left edge is at 121.
    std::vector<uint8_t> v45 = Le32({7, 7});
    v45.push_back(0);
    // The left edge is 21 short of 121, so both sides move by 21 and the width of 490 is kept: 590
    // becomes 611.
    Append(v45, Le32({100, 100, 590, 450}));
    v45.insert(v45.end(), {0, 0xFF, 0, 0});
    read = Read(v45, 45, atEnd);
    EXPECT_EQ(read->GetRect(), (BaseRect{121, 100, 611, 450}));
    EXPECT_FALSE(read->IsGridVisible());
    EXPECT_TRUE(atEnd);
    // Edges further apart than a coordinate reaches: the moved sheet ends
    // at the last coordinate, with the same left edge.
    const struct { int32_t left, right, movedRight; } wide[] = {
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
        {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()},
        {-100, std::numeric_limits<int32_t>::max() - 200, std::numeric_limits<int32_t>::max()}};
    // In the last row the move is 121 + 100 = 221, which would put the right edge 21 past the
    // largest value, so it stops there. The second row has its edges reversed and stops at the
    // smallest value instead.
    for (const auto& c : wide) {
        std::vector<uint8_t> record = Le32({7, 7});
        record.push_back(0);
        Append(record, Le32({c.left, 0, c.right, 300}));
        record.insert(record.end(), {0, 0xFF, 0, 0});
        read = Read(record, 45, atEnd);
        EXPECT_EQ(read->GetRect(), (BaseRect{121, 0, c.movedRight, 300})) << c.left << ".." << c.right;
    }

    // Version 39 carries extra fields on both sides of the name.
    std::vector<uint8_t> v39 = Le32({7, 7});
    v39.push_back(1);
    // These 4 bytes and the 16 after them precede the real sheet rectangle, and 6 more follow the
    // string. Their values differ from the expected rectangle, so reading the wrong field would
    // show.
    v39.insert(v39.end(), {1, 2, 3, 4});
    Append(v39, Le32({9, 9, 9, 9}));
    Append(v39, Le32({121, 0, 600, 300}));
    v39.insert(v39.end(), {0, 0xFF, 0, 0});
    Append(v39, Le32({5}));
    v39.insert(v39.end(), {6, 6});
    read = Read(v39, 39, atEnd);
    EXPECT_EQ(read->GetRect(), (BaseRect{121, 0, 600, 300}));
    EXPECT_TRUE(read->IsGridVisible());
    EXPECT_TRUE(atEnd);
}

TEST_F(GrilleTest, GridLinesEveryTwoPitchesThickerWithTheZoom)
{
    FakeDiagramView view;
    // With the sheet at the origin, line positions can be read straight off as multiples of the
    // pitch.
    grid.SetRect({0, 0, 100, 100});
    grid.SetGridVisible(true);
    const QRgb line = qRgb(225, 226, 228), white = qRgb(255, 255, 255);
    const auto render = [&](int level, bool withView = true) {
        // The view is shared between calls, so each rendering sets its own level first.
        view.mapping.Zoom().StepToLevel(level);
        GfxCanvas canvas(220, 220);
        grid.Draw(canvas.surface, {0, 0, 100, 100}, withView ? &view : nullptr);
        return canvas.Finish();
    };
    QImage image = render(5);
    // Horizontal lines one pixel above y = 22, 44 ...; vertical ones left of x.
    EXPECT_EQ(image.pixel(50, 21), line);
    EXPECT_EQ(image.pixel(50, 22), white);
    EXPECT_EQ(image.pixel(50, 20), white);
    EXPECT_EQ(image.pixel(21, 50), line);
    EXPECT_EQ(image.pixel(43, 50), line);
    // Row 10 lies just above y = 11, a single pitch, and has no line: the spacing is 22.
    EXPECT_EQ(image.pixel(50, 10), white);
    EXPECT_EQ(image.pixel(10, 50), white);

    image = render(9);  // 2/1: two pixels
    // At double size the spacing is 44 pixels and the line is 2 thick, filling rows 42 and 43 just
    // before it.
    EXPECT_EQ(image.pixel(100, 42), line);
    EXPECT_EQ(image.pixel(100, 43), line);
    EXPECT_EQ(image.pixel(100, 44), white);
    EXPECT_EQ(image.pixel(100, 41), white);

    image = render(0);  // 1/10: still one pixel
    // 22 / 10 is cut to 2, so the line takes row 1. The thickness does not drop below one pixel.
    EXPECT_EQ(image.pixel(2, 1), line);
    EXPECT_EQ(image.pixel(2, 0), white);

    const auto blank = [&](const QImage& i) {
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x)
                if (i.pixel(x, y) != white)
                    return false;
        return true;
    };
    EXPECT_TRUE(blank(render(5, false)));
    grid.SetGridVisible(false);
    EXPECT_TRUE(blank(render(5)));
    // Visibility is switched back on so that the last blank image can be caused only by the
    // missing zone.
    grid.SetGridVisible(true);
    grid.DeleteZone();
    EXPECT_TRUE(blank(render(5)));
}

TEST(IhmGrille, TheBackgroundPictureFollowsTheSheet)
{
    EnsureGfxTestApp();
    FakeDiagramView view;
    CIhmGrille grid;
    grid.SetRect({10, 10, 110, 60});
    EXPECT_EQ(grid.GetBackgroundPicture(), nullptr);
    grid.SetBackColour(0x00FFFF);
    grid.SetZone(std::make_unique<CIhmZone>());
    // The picture exists only once the grid has a zone, and it takes over the rectangle and colour
    // set before. The grid owns it; the pointer is fetched once so that the later checks prove the
    // same object is updated.
    CGfxBitmap* picture = grid.GetBackgroundPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Rect(), (BaseRect{10, 10, 110, 60}));
    EXPECT_FALSE(picture->IsPenVisible());
    EXPECT_EQ(picture->GetFillColour(), 0x00FFFFu);
    grid.SetRect({20, 30, 70, 50});
    EXPECT_EQ(picture->Rect(), (BaseRect{20, 30, 70, 50}));
    grid.SetBackColour(0xFF00FF);
    EXPECT_EQ(picture->GetFillColour(), 0xFF00FFu);

    // Without a picture file the sheet is filled with the background colour.
    for (const bool shown : {true, false}) {
        grid.SetPictureVisible(shown);
        GfxCanvas canvas;
        grid.Draw(canvas.surface, {0, 0, 200, 200}, &view);
        // The pixel is inside the moved sheet, 20 to 70 by 30 to 50. Hiding the picture also
        // removes the plain background fill, so the canvas stays white.
        EXPECT_EQ(canvas.Finish().pixel(40, 40), shown ? qRgb(255, 0, 255) : qRgb(255, 255, 255));
    }
}
