// Shapes and lines, the found marker and the drawing primitives.
#include "GfxTestSupport.h"

#include "gfx/GfxDrawPrimitives.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxObjFound.h"
#include "gfx/GfxShapes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks the rectangle, ellipse and line graphics and the found marker from outside, through
// stored bytes, style events, hit tests and painted pixels. The storing tests take the bytes from
// StoredBytes, cut off the common graphic part with Tail, or feed the bytes, partly altered, back
// through ReadInto. The drawing tests paint through a FakeDiagramView at its default 100% zoom, so
// document coordinates are pixel coordinates too, and read pixels only after Finish has ended the
// painter. Colours hold red in the low byte: 0x0000FF paints as qRgb(255, 0, 0).
std::vector<uint8_t> Tail(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin() + kGraphicPartSize, bytes.end()};
}

// StoredBytes includes the 8-byte header, but a shape's reading starts behind it, so the reader
// skips those bytes first. The version goes in with the reader because the result of Serialize
// depends on it.
template <typename Shape>
void ReadInto(Shape& shape, const std::vector<uint8_t>& bytes, uint8_t version)
{
    StoredReader reader(bytes, version, 8);
    shape.Serialize(reader.stream);
}

int ColumnsPainted(const QImage& image, int row, QRgb colour)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += image.pixel(x, row) == colour;
    return count;
}

}  // namespace

TEST(GfxForme, StoredFormsOfEachShape)
{
    CGfxCarre rectangle;
    rectangle.SetPenWidth(3);
    rectangle.SetHollow(true);
    rectangle.SetPenColour(0x112233);
    rectangle.SetFillColour(0x445566);
    // Twelve bytes follow the graphic part: shape number, pen width, two flags, then pen and fill
    // colour as four bytes each, low byte first, so 0x112233 becomes 33 22 11 00.
    EXPECT_EQ(Tail(StoredBytes(rectangle)),
              (std::vector<uint8_t>{1, 3, 1, 1, 0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0}));
    CGfxEllipse ellipse;
    ellipse.SetPenVisible(false);
    EXPECT_EQ(Tail(StoredBytes(ellipse)), (std::vector<uint8_t>{2, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
    CGfxLigne line;
    line.SetDirection(false);
    // A line adds a thirteenth byte for its direction. It is stored as hollow although nothing set
    // that here, while the untouched ellipse above is not.
    EXPECT_EQ(Tail(StoredBytes(line)), (std::vector<uint8_t>{3, 1, 1, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}));
    CGfxForme plain;
    EXPECT_EQ(plain.GetKind(), gfxkind::kForme);
    EXPECT_EQ(plain.GetMaskKind(), gfxkind::kForme);
    for (CGfxObjet* shape : std::initializer_list<CGfxObjet*>{&rectangle, &ellipse, &line})
        EXPECT_EQ(shape->GetMaskKind(), 0x40000004u);
}

TEST(GfxForme, ReadingMovesOldArchivesAndTakesOnlyByteOneAsTrue)
{
    CGfxLigne source;
    source.SetRect({10, 20, 30, 40});
    source.SetDirection(true);
    const std::vector<uint8_t> bytes = StoredBytes(source);
    struct Case {
        uint8_t version;
        int left;
    };
    // Versions 49 and 50 lie on either side of the change: a version 49 record moves right by 41,
    // from 10 to 51, and later ones stay at 10. The width of 20 survives in both cases.
    for (const Case c : {Case{49, 51}, Case{50, 10}, Case{71, 10}}) {
        CGfxLigne read;
        ReadInto(read, bytes, c.version);
        EXPECT_EQ(read.Rect().left, c.left) << int(c.version);
        EXPECT_EQ(read.Rect().right - read.Rect().left, 20);
        EXPECT_TRUE(read.GetDirection());
    }

    std::vector<uint8_t> twos = bytes;
    // These are the two flag bytes and the final direction byte. Each was 1 in the source, so a
    // false answer below can come only from the 2.
    for (const size_t at : {size_t{kGraphicPartSize + 2}, size_t{kGraphicPartSize + 3}, bytes.size() - 1})
        twos[at] = 2;
    CGfxLigne read;
    ReadInto(read, twos, 71);
    EXPECT_FALSE(read.IsPenVisible());
    EXPECT_FALSE(read.IsHollow());
    EXPECT_FALSE(read.GetDirection());

    // Six bytes less removes the direction, the four fill bytes and the last byte of the pen
    // colour, so the data ends in the middle of a field. Reading must then throw instead of
    // returning a half-read shape.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 6);
    CGfxLigne truncated;
    EXPECT_ANY_THROW(ReadInto(truncated, cut, 71));
}

TEST(GfxForme, StyleEventsChangeOnlyTheirAttribute)
{
    const ShapeStyle style{0x0000FF, 0x00FF00, 4, 0};
    struct Case {
        int event;
        uint32_t size;
        bool line;
        std::function<bool(const CGfxForme&)> check;
    };
    // Each check also looks for defaults that must survive: black pen, white fill, width 1,
    // visible border. The size has to match the 16-byte style record; with 12 or 4 the event
    // leaves the checked attributes alone.
    const Case cases[] = {
        {gfx::kEventShapeStyle, 16, false,
         [](const CGfxForme& s) {
             return s.GetPenColour() == 0xFF && s.GetFillColour() == 0xFF00 && s.GetPenWidth() == 4 && !s.IsPenVisible();
         }},
        {gfx::kEventLineColour, 16, false,
         [](const CGfxForme& s) { return s.GetPenColour() == 0xFF && s.GetFillColour() == 0xFFFFFF; }},
        {gfx::kEventFillColour, 16, false,
         [](const CGfxForme& s) { return s.GetFillColour() == 0xFF00 && s.GetPenColour() == 0; }},
        {gfx::kEventLineWidth, 16, false, [](const CGfxForme& s) { return s.GetPenWidth() == 4; }},
        {gfx::kEventBorder, 16, false, [](const CGfxForme& s) { return !s.IsPenVisible(); }},
        {gfx::kEventBorder, 16, true, [](const CGfxForme& s) { return s.IsPenVisible(); }},  // a line keeps it
        {gfx::kEventLineColour, 12, false, [](const CGfxForme& s) { return s.GetPenColour() == 0; }},  // bad size
        {gfx::kEventShapeStyle, 4, true, [](const CGfxForme& s) { return s.GetPenWidth() == 1; }},
    };
    for (const Case& c : cases) {
        // Both shapes are made anew for each case, so no attribute set by an earlier event can
        // satisfy a later check.
        CGfxCarre rectangle;
        CGfxLigne line;
        // The cast gives both branches the base type, so the reference binds to the chosen object
        // itself and Notify acts on it, not on a copy.
        CGfxForme& shape = c.line ? static_cast<CGfxForme&>(line) : rectangle;
        shape.Notify(nullptr, c.event, &style, c.size);
        EXPECT_TRUE(c.check(shape)) << c.event << " line " << c.line;
    }

    for (const bool visible : {true, false}) {
        CGfxLigne line;
        line.SetPenVisible(visible);
        // 7 is neither of the valid answers, so the test notices if the query leaves the variable
        // unwritten.
        uint32_t answer = 7;
        const BaseResultPointerRecord query{&answer};
        line.Notify(nullptr, gfx::kEventQueryBorder, &query, gfx::kResultSize);
        EXPECT_EQ(answer, visible ? 1u : 0u);
    }
}

TEST(GfxForme, CopiesLeaveTheOptionAndAttributesAnswerTheFrameKind)
{
    CGfxCarre source;
    source.SetRect({1, 2, 3, 4});
    source.SetOption(1);
    source.SetPenWidth(6);
    source.SetHollow(true);
    CGfxCarre copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.Rect(), source.Rect());
    EXPECT_EQ(copy.GetPenWidth(), 6);
    EXPECT_TRUE(copy.IsHollow());
    // The source has option 1, yet the copy still answers 0: CopyFrom carries the rectangle, pen
    // width and hollow flag but not the option.
    EXPECT_EQ(copy.GetOption(), 0);

    GfxDrawAttributes attributes;
    source.GetDrawAttributes(attributes);
    // The first value is the shape number. The other two stay 0 and 1 here despite the width of 6
    // and the hollow flag, just as for the untouched ellipse below.
    EXPECT_EQ(attributes, (GfxDrawAttributes{1, 0, 1}));
    CGfxEllipse ellipse;
    ellipse.GetDrawAttributes(attributes);
    EXPECT_EQ(attributes, (GfxDrawAttributes{2, 0, 1}));
    CGfxLigne line;
    line.SetDrawAttributes({3, 0, 1});
    line.GetDrawAttributes(attributes);
    EXPECT_EQ(attributes, (GfxDrawAttributes{3, 0, 1}));
}

TEST(GfxForme, HitBandsOfLinesAndEllipses)
{
    CGfxLigne steep;
    steep.SetRect({100, 100, 110, 200});  // from (100, 100) to (110, 200)
    // At y = 150 the line passes x = 105, halfway between 100 and 110. The band reaches at least 5
    // to the side but less than 8, and past the end at least 2 but less than 5.
    EXPECT_TRUE(steep.HitTest({105, 150}));
    EXPECT_TRUE(steep.HitTest({100, 150}));   // 5 left of the middle
    EXPECT_FALSE(steep.HitTest({97, 150}));   // 8 left
    EXPECT_TRUE(steep.HitTest({100, 98}));    // beyond the end
    EXPECT_FALSE(steep.HitTest({100, 95}));
    // The right edge at 101 enters the band around the line, though the line itself stays right of
    // 103 between y = 140 and 160. The next rectangle ends at 80, too far off.
    EXPECT_TRUE(steep.IntersectsRect({90, 140, 101, 160}));
    EXPECT_FALSE(steep.IntersectsRect({60, 140, 80, 160}));

    CGfxLigne flat;
    flat.SetRect({0, 0, 100, 0});
    flat.SetDirection(false);
    EXPECT_TRUE(flat.HitTest({50, 6}));
    EXPECT_FALSE(flat.HitTest({50, 8}));
    BaseRect rect;
    flat.GetRect(rect);
    // The line's rectangle has no height. Right and bottom are answered one further, 101 and 1, so
    // the result is not empty and includes the end point.
    EXPECT_EQ(rect, (BaseRect{0, 0, 101, 1}));
    BaseRect bounds{};
    flat.GetBoundingRect(bounds, 0xFFFF);
    EXPECT_EQ(bounds, (BaseRect{0, 0, 101, 1}));

    CGfxEllipse ellipse;
    ellipse.SetRect({0, 0, 100, 100});
    EXPECT_TRUE(ellipse.HitTest({50, 50}));
    // The point is inside the rectangle but about 66 from the centre, beyond the radius of 50.
    EXPECT_FALSE(ellipse.HitTest({3, 3}));
    // The corner nearest the centre, (5, 5), is still about 64 away. The next rectangle contains
    // points such as (4, 50), only 46 away, so it does meet the ellipse.
    EXPECT_FALSE(ellipse.IntersectsRect({0, 0, 5, 5}));
    EXPECT_TRUE(ellipse.IntersectsRect({0, 40, 5, 60}));
}

TEST(GfxForme, DrawingKeepsThinShapesVisibleAndThickOutlinesInside)
{
    FakeDiagramView view;
    {
        CGfxCarre thin;
        thin.SetRect({50, 20, 51, 80});
        GfxCanvas canvas;
        thin.Draw(canvas.surface, &view);
        // The rectangle is one unit wide, yet two black columns appear: the left and right outline
        // do not merge into one.
        EXPECT_EQ(ColumnsPainted(canvas.Finish(), 50, qRgb(0, 0, 0)), 2);
    }
    {
        CGfxCarre thick;
        thick.SetRect({20, 20, 80, 80});
        thick.SetPenWidth(5);
        thick.SetPenColour(0x0000FF);
        GfxCanvas canvas;
        thick.Draw(canvas.surface, &view);
        const QImage image = canvas.Finish();
        // A pen 5 wide does not spread past the rectangle: columns 20 and 79 are red, while 19 and
        // 80 stay white. The right edge is exclusive.
        EXPECT_EQ(image.pixel(19, 50), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(20, 50), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(79, 50), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(80, 50), qRgb(255, 255, 255));
    }
    {
        // Both ends outside the painted area: the line is not drawn even
        // though it crosses it.
        CGfxLigne line;
        line.SetRect({0, 0, 199, 199});
        GfxCanvas canvas;
        canvas.surface.SetPaintRegion(QRegion(80, 80, 40, 40));
        line.Draw(canvas.surface, &view);
        EXPECT_EQ(canvas.Finish().pixel(100, 100), qRgb(255, 255, 255));
        // The same line on a canvas without a paint region does reach (100, 100), so the white
        // pixel above is due to the region and not to a wrong position.
        GfxCanvas whole;
        line.Draw(whole.surface, &view);
        EXPECT_EQ(whole.Finish().pixel(100, 100), qRgb(0, 0, 0));
    }
}

TEST(GfxForme, CreationAndTheFoundMarker)
{
    std::unique_ptr<CGfxCarre> key(CreateGfxCarre({10, 20}, {30, 40}, true, false, 2, 0x10, 0x20, 1));
    // The second argument is a size, not a corner: 10 + 30 = 40 and 20 + 40 = 60. The caller owns
    // the returned object, hence the unique_ptr.
    EXPECT_EQ(key->Rect(), (BaseRect{10, 20, 40, 60}));
    EXPECT_TRUE(key->IsHollow());
    EXPECT_FALSE(key->IsPenVisible());
    EXPECT_EQ(key->GetOption(), 1);
    std::unique_ptr<CGfxLigne> line(CreateGfxLigne({0, 0}, {5, 9}, 3, 0x30, false));
    EXPECT_TRUE(line->IsHollow());
    EXPECT_FALSE(line->GetDirection());
    std::unique_ptr<CGfxEllipse> ellipse(CreateGfxEllipse({1, 1}, {2, 2}, false, true, 1, 0, 0xFF));
    EXPECT_EQ(ellipse->GetShape(), gfx::kShapeEllipse);

    FakeDiagramView view;
    std::unique_ptr<CGfxObjFound> marker(CreateGfxObjFound({20, 20}, {60, 40}, 0x0000FF, 1, 2));
    // Adding a rectangle of kind 0 to the routing mask changes no cell, so a marker does not block
    // links.
    EXPECT_EQ(marker->GetMaskKind(), 0u);
    GfxCanvas canvas;
    marker->Draw(canvas.surface, &view);
    const QImage image = canvas.Finish();
    // The marker covers x 20 to 80 and y 20 to 60, so this pixel is on its left outline and (50,
    // 40) is its centre.
    EXPECT_EQ(image.pixel(20, 40), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50, 40), qRgb(255, 255, 255));  // hollow
    // PlaceAt replaces the whole rectangle; the former size of 60 by 40 is not kept.
    marker->PlaceAt({0, 0, 5, 5});
    EXPECT_EQ(marker->Rect(), (BaseRect{0, 0, 5, 5}));
}
