// Selection frames and the frame operations of the selection lists.
#include "GfxTestSupport.h"

#include "gfx/GfxGestSelection.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxSelection.h"
#include "gfx/IhmDragRect.h"
#include "gfx/IhmMasque.h"

#include <gtest/gtest.h>

namespace {

// The fields are the style, the choice of diagonal for a line's two end handles, and whether the
// frame has handles.
constexpr GfxDrawAttributes kWithHandles{1, 0, 1};
constexpr GfxDrawAttributes kWithoutHandles{1, 0, 0};

// The caller owns the frame but not the graphic. Attaching also fits the frame's rectangle to the
// graphic, so tests can read it straight away.
std::unique_ptr<CGfxSelection> FrameAround(CGfxObjet& graphic, const GfxDrawAttributes& attributes)
{
    std::unique_ptr<CGfxSelection> frame(NewGfxSelection(&attributes, 0));
    frame->AttachTo(&graphic);
    return frame;
}

}  // namespace

TEST(GfxSelection, FittingKeepsAMarginByHandlesAndTheTopLeftIsAlwaysSixInside)
{
    struct Case {
        GfxDrawAttributes attributes;
        BaseRect expected;
    };
    // The margin is 6 with handles (10 - 6 = 4, 40 + 6 = 46) and 3 without (10 - 3 = 7). Style 4
    // has none even though its handle field is set.
    const Case cases[] = {
        {kWithHandles, {4, 4, 46, 36}},
        {kWithoutHandles, {7, 7, 43, 33}},
        {{4, 0, 1}, {10, 10, 40, 30}},  // style 4: no margin
    };
    for (const Case& c : cases) {
        TestGraphic graphic(BaseKind::kGfxFonction, {10, 10, 40, 30});
        auto frame = FrameAround(graphic, c.attributes);
        EXPECT_EQ(frame->Rect(), c.expected);
        EXPECT_EQ(frame->GetFollower(), &graphic);
        // The 6 is added whatever the margin is. It therefore gives the graphic's own corner only
        // for a frame with a margin of 6; without handles it gives 7 + 6 = 13 for a graphic at 10.
        EXPECT_EQ(frame->GetTopLeft(), (BasePoint{c.expected.left + 6, c.expected.top + 6}));
    }

    // GetTopLeft then MoveTo of the same point leaves a framed graphic in
    // place when the frame has handles; without handles it moves by 3.
    TestGraphic a(BaseKind::kGfxFonction, {10, 10, 40, 30});
    auto withHandles = FrameAround(a, kWithHandles);
    withHandles->MoveTo(withHandles->GetTopLeft());
    EXPECT_EQ(a.Rect(), (BaseRect{10, 10, 40, 30}));
    TestGraphic b(BaseKind::kGfxFonction, {10, 10, 40, 30});
    auto withoutHandles = FrameAround(b, kWithoutHandles);
    withoutHandles->MoveTo(withoutHandles->GetTopLeft());
    EXPECT_EQ(b.Rect(), (BaseRect{13, 13, 43, 33}));
}

TEST(GfxSelection, HandlesAreTestedInTheirOrder)
{
    struct Case {
        GfxDrawAttributes attributes;
        BasePoint point;
        int code;
    };
    // A handle is a 6 by 6 square set 3 inside the frame, its far sides excluded: the top-left one
    // covers 3 to 8, so (4, 4) hits while (2, 2) and (9, 9) miss. Middle handles start 3 before
    // the centre (30, 20), at 27 or 17. Codes read 4, 3, 5 along the top, 1 and 2 on the left and
    // right, and 7, 6, 8 along the bottom; 0 means no handle.
    const Case cases[] = {
        {kWithHandles, {4, 4}, 4},    {kWithHandles, {52, 32}, 8}, {kWithHandles, {30, 4}, 3},
        {kWithHandles, {51, 3}, 5},   {kWithHandles, {3, 31}, 7},  {kWithHandles, {51, 17}, 2},
        {kWithHandles, {27, 36}, 6},  {kWithHandles, {8, 22}, 1},  {kWithHandles, {2, 2}, 0},
        {kWithHandles, {9, 9}, 0},    {kWithHandles, {20, 20}, 0}, {kWithoutHandles, {4, 4}, 0},
        {kWithoutHandles, {52, 32}, 0},
        // Lines: two end handles chosen by the diagonal.
        {{3, 1, 1}, {4, 4}, 4},       {{3, 1, 1}, {52, 32}, 8},    {{3, 1, 1}, {51, 3}, 0},
        {{3, 0, 1}, {51, 3}, 5},      {{3, 0, 1}, {3, 31}, 7},     {{3, 0, 1}, {4, 4}, 0},
        {{3, 0, 1}, {30, 4}, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CGfxSelection> frame(NewGfxSelection(&c.attributes, 0));
        // Hit testing needs only the frame's rectangle and attributes, so no graphic is attached.
        frame->SetRect({0, 0, 60, 40});
        EXPECT_EQ(frame->HitTestHandle(c.point), c.code) << c.point.x << "," << c.point.y;
    }
}

TEST(GfxSelection, AFramedTerminalKeepsToItsSheetEdge)
{
    struct Case {
        uint32_t maskKind;
        BasePoint target;
        BasePoint frameTopLeft;
    };
    // The horizontal target is ignored. An input's right edge goes on the sheet's left edge (100 -
    // 55 = 45) and an output's left edge on the sheet's right edge, 1000. The terminal's top
    // follows the target but is held between 50 and 800: 900 becomes 800, 10 becomes 50 and 200
    // stays. The last 6 is the frame's margin.
    const Case cases[] = {
        {gfxmask::kInputTerminal, {300, 900}, {100 - 55 - 6, 800 - 6}},
        {gfxmask::kInputTerminal, {300, 200}, {100 - 55 - 6, 200 - 6}},
        {gfxmask::kOutputTerminal, {300, 10}, {1000 - 6, 50 - 6}},
    };
    for (const Case& c : cases) {
        GfxSheet sheet;
        sheet.view.grille.SetRect({100, 50, 1000, 800});
        TestGraphic terminal(gfxkind::kPlotES, {100, 100, 155, 143});
        terminal.maskKind = c.maskKind;
        // Being in the sheet's list is what gives the terminal an edge to keep to; the loose
        // terminal at the end of this test has none.
        sheet.list.Add(&terminal);
        auto frame = FrameAround(terminal, kWithHandles);
        frame->MoveTo(c.target);
        EXPECT_EQ((BasePoint{frame->Rect().left, frame->Rect().top}), c.frameTopLeft);
        EXPECT_EQ((BasePoint{terminal.Rect().left, terminal.Rect().top}),
                  (BasePoint{c.frameTopLeft.x + 6, c.frameTopLeft.y + 6}));
        sheet.list.Remove(&terminal);
    }

    // A frame that also goes around the terminal's label, beside it, still
    // puts the terminal itself on the edge; the label keeps beside it.
    for (const Case& c : cases) {
        GfxSheet sheet;
        sheet.view.grille.SetRect({100, 50, 1000, 800});
        TestGraphic terminal(gfxkind::kPlotES, {100, 100, 155, 143});
        terminal.maskKind = c.maskKind;
        const bool input = c.maskKind == gfxmask::kInputTerminal;
        TestGraphic label(gfxkind::kNote, input ? BaseRect{60, 100, 90, 115} : BaseRect{165, 100, 195, 115});
        // The label is linked before the frame is attached, so that a frame of depth 1 takes it in
        // when it is fitted.
        terminal.AddSubscriber(&label);
        sheet.list.Add(&terminal);
        std::unique_ptr<CGfxSelection> frame(NewGfxSelection(&kWithHandles, 1));
        frame->AttachTo(&terminal);
        frame->MoveTo(c.target);
        const BasePoint edge{c.frameTopLeft.x + 6, c.frameTopLeft.y + 6};
        // The frame's corner no longer lies 6 from the terminal for an input, because the label
        // sticks out on the left. The terminal's own position is checked instead.
        EXPECT_EQ((BasePoint{terminal.Rect().left, terminal.Rect().top}), edge);
        // The offsets are those of the start, 60 - 100 = -40 and 165 - 100 = 65, so the label
        // moved by exactly as much as the terminal.
        EXPECT_EQ(label.Rect().left - terminal.Rect().left, input ? -40 : 65);
        sheet.list.Remove(&terminal);
        UnsubscribeAbonne(&terminal, &label);
    }

    // Outside a view list there is no edge to keep to: nothing moves.
    TestGraphic loose(gfxkind::kPlotES, {100, 100, 155, 143});
    loose.maskKind = gfxmask::kInputTerminal;
    auto frame = FrameAround(loose, kWithHandles);
    frame->MoveTo({300, 300});
    EXPECT_EQ(frame->Rect(), (BaseRect{94, 94, 161, 149}));
    EXPECT_EQ(loose.Rect(), (BaseRect{100, 100, 155, 143}));
}

TEST(GfxSelection, LosingTheLastFollowerAsksForAPurgeOnce)
{
    RecordingAppHost host;
    CGfxGestSelection selection;
    auto* kept = new TestGraphic(BaseKind::kGfxFonction, {0, 0, 10, 10});
    auto* lost = new TestGraphic(BaseKind::kGfxFonction, {20, 0, 30, 10});
    CGfxSelection* keptFrame = NewGfxSelection(&kWithHandles, 0);
    CGfxSelection* lostFrame = NewGfxSelection(&kWithHandles, 0);
    keptFrame->AttachTo(kept);
    lostFrame->AttachTo(lost);
    selection.Add(keptFrame);
    selection.Add(lostFrame);
    EXPECT_EQ(lostFrame->GetSelectionList(), &selection);
    EXPECT_EQ(host.refreshes, 0);

    // Deleting the graphic takes away the frame's only follower. The frame does not leave the list
    // at once: the host is asked for a refresh, and PurgeOrphanFrames then removes it.
    delete lost;
    EXPECT_EQ(host.refreshes, 1);
    selection.PurgeOrphanFrames();
    ASSERT_EQ(selection.GetCount(), 1);
    EXPECT_EQ(*selection.Elements().begin(), keptFrame);
    // The frames go before the graphic that is still framed, so deleting the graphic leaves no
    // frame without a follower.
    selection.DeleteAll();
    delete kept;
}

TEST(GfxSelection, StoredFormAndCopy)
{
    CGfxSelection frame;
    frame.SetDrawAttributes({3, 1, 1});
    frame.SetPinned(true);
    frame.SetRect({1, 2, 3, 4});
    const std::vector<uint8_t> bytes = StoredBytes(frame);
    CGfxObjet plain;
    const size_t base = StoredBytes(plain).size();
    ASSERT_EQ(bytes.size(), base + 5);
    // A frame adds five bytes to the base form: the style in two bytes, low byte first, then one
    // byte each for the other two attributes and the pinned flag. The depth is not among them,
    // which matters when a frame read back is fitted again.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 5, bytes.end()), (std::vector<uint8_t>{3, 0, 1, 1, 1}));

    CGfxSelection read;
    StoredReader reader(bytes, 71, 8);
    read.Serialize(reader.stream);
    GfxDrawAttributes attributes;
    read.GetDrawAttributes(attributes);
    EXPECT_EQ(attributes, (GfxDrawAttributes{3, 1, 1}));
    EXPECT_TRUE(read.IsPinned());
    EXPECT_EQ(read.Rect(), (BaseRect{1, 2, 3, 4}));

    CGfxSelection copied;
    copied.CopyFrom(frame);
    EXPECT_EQ(copied.Rect(), frame.Rect());
    EXPECT_TRUE(copied.IsPinned());
    EXPECT_EQ(copied.GetMaskKind(), 0u);
}

TEST(GfxSelection, HandlesAreWhiteSquaresFramedBlackOrBlueWhenHighlighted)
{
    FakeDiagramView view;
    for (const bool highlighted : {false, true}) {
        CGfxSelection frame;
        frame.SetDrawAttributes(kWithHandles);
        frame.SetRect({20, 20, 120, 80});
        frame.SetHighlighted(highlighted);
        GfxCanvas canvas;
        frame.Draw(canvas.surface, &view);
        const QImage image = canvas.Finish();
        // Only the outline colour depends on highlighting; the inside of a handle stays white.
        const QRgb edge = highlighted ? qRgb(0, 0, 255) : qRgb(0, 0, 0);
        // Top-left handle: the square (23, 23)-(29, 29), its outline 3 wide.
        EXPECT_EQ(image.pixel(23, 23), edge);
        EXPECT_EQ(image.pixel(26, 26), qRgb(255, 255, 255));
        // Right-middle handle and nothing between handles.
        EXPECT_EQ(image.pixel(111, 47), edge);
        EXPECT_EQ(image.pixel(50, 23), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(70, 50), qRgb(255, 255, 255));
    }
}

TEST(GfxSelection, AFrameBoundingRectangleReachesOneLevelBelowItsFollowers)
{
    TestGraphic block(BaseKind::kGfxFonction, {10, 10, 40, 30});
    TestGraphic label(BaseKind::kGfxNumBlock, {10, 30, 20, 40});
    TestGraphic below(BaseKind::kGfxNumBlock, {0, 60, 5, 70});
    // Makes a chain: the frame follows the block, the label hangs on the block, and the last
    // graphic hangs on the label.
    block.AddSubscriber(&label);
    label.AddSubscriber(&below);
    auto frame = FrameAround(block, kWithHandles);

    BaseRect rect{};
    CIhmRect drag;
    // The result joins the frame's own rectangle, {4, 4, 46, 36}, with the label's, which pushes
    // the bottom to 40. The zeros rect starts with do not count, or left and top would be 0. In
    // the drag rectangles the block is the main one and the label the single sub-rectangle.
    frame->FrameBoundingRect(rect, &drag, CGfxSelection::kFollowersAndNext);
    EXPECT_EQ(rect, (BaseRect{4, 4, 46, 40}));  // the label, not what follows it
    EXPECT_EQ(drag.GetMainRect(), block.Rect());
    EXPECT_EQ(drag.GetSubCount(), 1);

    rect = {};
    // With the depth unlimited the last graphic counts too, taking left to 0 and bottom to 70.
    frame->FrameBoundingRect(rect, nullptr, 0xFFFF);
    EXPECT_EQ(rect, (BaseRect{0, 4, 46, 70}));

    BaseRect followers{};
    // Measures the graphics without the frame's margin, so top is the block's 10 and right its 40,
    // not 4 and 46.
    frame->GetFollowersRect(followers, 0xFFFF);
    EXPECT_EQ(followers, (BaseRect{0, 10, 40, 70}));
    // Only the block, the direct follower, gives its kind; the graphics hanging on it add nothing.
    EXPECT_EQ(frame->GetFollowersMaskKinds(), BaseKind::kGfxFonction);
}

// Fitting a frame again measures what it frames as attaching it did: a
// block with its number label, a group by its members alone, and a frame
// read back from its stored form by what it frames.
TEST(GfxSelection, RefittingMeasuresAsAttachingDid)
{
    TestGraphic block(BaseKind::kGfxFonction, {10, 10, 40, 30});
    TestGraphic label(BaseKind::kGfxNumBlock, {10, 30, 20, 40});
    block.AddSubscriber(&label);

    // Block and label together cover {10, 10, 40, 40}, and the margin of a frame without handles
    // adds 3 on each side.
    std::unique_ptr<CGfxSelection> single(NewFrameAround(block));
    const BaseRect attached = single->Rect();
    EXPECT_EQ(attached, (BaseRect{7, 7, 43, 43})) << "the label is framed with the block";
    single->Refit();
    EXPECT_EQ(single->Rect(), attached);

    CBaseGestObjet members;
    members.Add(&block);
    CGfxSelection group;
    // This depth would reach the label when a single graphic is framed. A group must leave it out
    // all the same, both on attaching and on refitting.
    group.SetDepth(CGfxSelection::kFollowersAndNext);
    group.AttachToList(members);
    // The block is on the stack and only lent to the list, which must let go of it before being
    // destroyed.
    members.RemoveAll();
    const BaseRect grouped = group.Rect();
    EXPECT_EQ(grouped, (BaseRect{7, 7, 43, 33})) << "a group frames its members alone";
    group.Refit();
    EXPECT_EQ(group.Rect(), grouped);

    // Since the stored form holds no depth, the pinned flag decides how a frame read back is
    // measured: pinned, it takes the members alone as a group does; not pinned, it takes in the
    // label as well.
    for (const bool pinned : {false, true}) {
        CGfxSelection stored;
        stored.SetPinned(pinned);
        const std::vector<uint8_t> bytes = StoredBytes(stored);
        CGfxSelection read;
        StoredReader reader(bytes, 71, 8);
        read.Serialize(reader.stream);
        // The block is linked directly rather than through AttachTo, so the rectangle checked is
        // the one Refit works out.
        read.AddSubscriber(&block);
        read.Refit();
        EXPECT_EQ(read.Rect(), pinned ? grouped : attached) << "pinned " << pinned;
        // The block is used again in the next round, so its link to this frame is cut before the
        // frame is destroyed.
        UnsubscribeAllAbonnes(&read);
    }
}

TEST(GfxGestSelection, FramesMoveOnGridNodesAndHandlesAreFoundFromTheTail)
{
    CIhmGrille grid;
    grid.SetZone(std::make_unique<CIhmZone>());
    grid.SetRect({0, 0, 2000, 2000});
    CGfxGestSelection selection;
    TestGraphic a(BaseKind::kGfxFonction, {100, 100, 150, 150});
    TestGraphic b(BaseKind::kGfxFonction, {110, 120, 160, 170});
    CGfxSelection* frameA = NewGfxSelection(&kWithHandles, 0);
    CGfxSelection* frameB = NewGfxSelection(&kWithHandles, 0);
    frameA->AttachTo(&a);
    frameB->AttachTo(&b);
    selection.Add(frameA);
    selection.Add(frameB);

    // Both frames overlap at b's top-left handle: the tail answers first.
    int code = -1;
    // b's frame starts at (104, 114), so its top-left handle covers 107 to 112 across and 117 to
    // 122 down.
    EXPECT_EQ(selection.FindHandleAt({108, 117}, code), frameB);
    EXPECT_EQ(code, 4);
    // A miss must also set the code back to 0, since it still holds 4 from the hit before.
    EXPECT_EQ(selection.FindHandleAt({130, 135}, code), nullptr);
    EXPECT_EQ(code, 0);

    selection.SetAnchor({0, 0});
    // The graphics start 10 apart across and 20 down, and neither is a multiple of 11. Both can
    // end on nodes only if each frame is snapped by itself, so the gap between them may change in
    // a move.
    selection.MoveFramesTo({25, 40}, &grid);
    for (const CGfxSelection* frame : {frameA, frameB}) {
        const BasePoint topLeft = frame->GetTopLeft();
        EXPECT_EQ(topLeft.x % 11, 0);
        EXPECT_EQ(topLeft.y % 11, 0);
    }
    // With handles the margin and the fixed 6 cancel out, so the graphic itself is on the node,
    // not just its frame.
    EXPECT_EQ(a.Rect().left, frameA->GetTopLeft().x);
    // The graphics were declared after the selection and are destroyed before it, so the frames
    // must be gone by then.
    selection.DeleteAll();
}

TEST(GfxGestSelection, PastingOutsideTheVisibleAreaRestartsOnceAtItsTopLeft)
{
    CIhmGrille grid;
    // A zone of 1 keeps the expected points exact; 212 and 312 are not on the 11-unit nodes of the
    // default zone used in the test above.
    grid.SetZone(std::make_unique<CIhmZone>(1));
    grid.SetRect({0, 0, 1000, 1000});
    CGfxGestSelection selection;
    TestGraphic block(BaseKind::kGfxFonction, {40, 40, 140, 100});
    CGfxSelection* frame = NewGfxSelection(&kWithHandles, 0);
    frame->AttachTo(&block);
    selection.Add(frame);

    struct Case {
        BasePoint start;
        BaseRect visible;
        BasePoint placed;
    };
    // The block is 100 by 60. In the third row 950 + 12 = 962 would put its right edge at 1062,
    // past 1000, so placing restarts from the visible corner. In the fourth, a block at 212 would
    // reach 312, past the area's 260, so the sheet's own corner plus 12 is used.
    const Case cases[] = {
        {{5000, 5000}, {200, 300, 600, 700}, {212, 312}},  // outside: area top-left + 12
        {{200, 300}, {200, 300, 600, 700}, {212, 312}},    // inside: one step of 12
        {{950, 950}, {0, 0, 1000, 1000}, {12, 12}},        // off the sheet after a step
        {{5000, 5000}, {200, 300, 260, 320}, {12, 12}},    // area too small: the sheet
    };
    for (const Case& c : cases) {
        // Each round starts where the last one left the block, so the width is taken again to show
        // that placing moves it without resizing.
        BaseRect before{};
        selection.CollectDragRects(before, nullptr, 0xFFFF);
        BasePoint point = c.start;
        // The point is both input and output: it comes back as the place really used, ready to be
        // the start of the next paste.
        selection.PlaceOnSheet(point, &grid, c.visible);
        EXPECT_EQ(point, c.placed);
        BaseRect after{};
        selection.CollectDragRects(after, nullptr, 0xFFFF);
        // The collected rectangle is that of the graphics, without the frame's margin of 6, so it
        // is the block's corner that lands on the point.
        EXPECT_EQ((BasePoint{after.left, after.top}), c.placed);
        EXPECT_EQ(after.right - after.left, before.right - before.left);
    }
    BasePoint untouched{7, 7};
    // Without a grid there is no sheet to place on, and the point must come back unchanged.
    selection.PlaceOnSheet(untouched, nullptr, {0, 0, 100, 100});
    EXPECT_EQ(untouched, (BasePoint{7, 7}));
    selection.DeleteAll();
}
