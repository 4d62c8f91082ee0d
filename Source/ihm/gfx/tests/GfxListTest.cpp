// The graphic lists: the view list's mask and invalidation, orders, drawing,
// the selection list's stored form, and the mask kept equal to a rebuild.
#include "GfxTestSupport.h"

#include "FctTestSupport.h"
#include "base/BaseBuffer.h"
#include "base/BaseLoader.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxLoader.h"
#include "gfx/IhmDragRect.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Every cell of the two masks equal, an absent cell counting as 0.
::testing::AssertionResult SameCells(const CIhmMasque& a, const CIhmMasque& b)
{
    // Walks the cells of both masks, because one pass over a's cells would miss a cell that only b
    // holds.
    for (const auto* pair : {&a, &b}) {
        const CIhmMasque& other = pair == &a ? b : a;
        // The key packs the column in its high 16 bits and the row in its low 16, so 0x00040001 is
        // column 4, row 1. GetCell answers 0 for an absent cell, which is why a stored 0 on one
        // side does not count as a difference.
        for (const auto& [key, value] : pair->Cells()) {
            const int column = static_cast<int>(key >> 16), row = static_cast<int>(key & 0xFFFF);
            if (other.GetCell(column, row) != value)
                return ::testing::AssertionFailure() << "cell " << column << "," << row << ": " << std::hex
                                                     << a.GetCell(column, row) << " vs " << b.GetCell(column, row);
        }
    }
    return ::testing::AssertionSuccess();
}

// What a rebuild of the list's mask holds.
::testing::AssertionResult EqualsRebuild(CGfxGestVue& list)
{
    // Built from nothing but the current rectangles and mask kinds, so it owes nothing to the
    // edits that led to them. Any bit the list's own mask lost or kept too long shows up as a
    // difference.
    CIhmMasque rebuilt;
    rebuilt.SetZone(std::make_unique<CIhmZone>());
    for (CBaseObjet* element : list.Elements())
        if (CGfxObjet* graphic = AsGfx(element))
            rebuilt.AddRect(graphic->Rect(), graphic->GetMaskKind());
    return SameCells(list.GetMasque(), rebuilt);
}

// Copies the members as plain pointers, so one comparison checks the count, the identity and the
// order together.
std::vector<CBaseObjet*> Order(const CBaseGestObjet& list)
{
    return {list.Elements().begin(), list.Elements().end()};
}

}  // namespace

TEST(GfxGestVue, AddAndRemoveKeepTheMaskAndInvalidate)
{
    GfxSheet sheet;
    TestGraphic block(gfxmask::kBlock, {0, 0, 11, 11});
    EXPECT_TRUE(sheet.list.Add(&block));
    EXPECT_EQ(block.GetOwnerList(), &sheet.list);
    EXPECT_EQ(block.GetGestVue(), &sheet.list);
    // An ASSERT, as the next line reads element 0.
    ASSERT_EQ(sheet.view.invalidated.size(), 1u);
    EXPECT_EQ(sheet.view.invalidated[0].rect, block.Rect());

    // A second Add ORs the mask in again and answers null.
    sheet.list.GetMasque().Clear();
    EXPECT_FALSE(sheet.list.Add(&block));
    EXPECT_EQ(sheet.list.GetCount(), 1);
    // The far edge counts too: cells are 11 units wide and 11 / 11 = 1, so a rectangle from 0 to
    // 11 marks cell (1, 1) as well as cell (0, 0).
    EXPECT_EQ(sheet.list.GetMasque().GetCell(1, 1), gfxmask::kBlock);

    // A non-graphic is refused by Remove.
    RecordingSubscriber other(0x20000004);
    // The qualified call goes past the view list's own Add. The same detour takes the object out
    // again below, since the view list's Remove refuses it.
    sheet.list.CBaseGestObjet::Add(&other);
    EXPECT_FALSE(sheet.list.Remove(&other));
    EXPECT_EQ(sheet.list.GetCount(), 2);
    sheet.list.CBaseGestObjet::Remove(&other);

    // A frame leaves the mask alone.
    TestGraphic frame(BaseKind::kGfxSelection, {0, 0, 11, 11});
    sheet.list.Add(&frame);
    // Adding a frame does OR its kind into the cells it covers. It is the removal that leaves the
    // mask as it was, so both bits are still there afterwards.
    EXPECT_EQ(sheet.list.GetMasque().GetCell(0, 0), gfxmask::kBlock | BaseKind::kGfxSelection);
    sheet.list.Remove(&frame);
    EXPECT_EQ(sheet.list.GetMasque().GetCell(0, 0), gfxmask::kBlock | BaseKind::kGfxSelection);
    EXPECT_EQ(frame.GetOwnerList(), nullptr);

    // Remove invalidates only with a live window.
    sheet.view.invalidated.clear();
    // Without a live window the removal still has to update the mask; only the invalidation is
    // left out.
    sheet.view.liveWindow = false;
    sheet.list.Remove(&block);
    EXPECT_TRUE(sheet.view.invalidated.empty());
    // The cell falls to 0, including the selection bit the frame left behind, because no member of
    // the list covers it now.
    EXPECT_EQ(sheet.list.GetMasque().GetCell(0, 0), 0u);

    // InvalidateObject waits for the initial update.
    sheet.view.liveWindow = true;
    // Before the initial update even an Add records no invalidation. Once the flag is set, the
    // same graphic gives exactly one.
    sheet.view.initialUpdateDone = false;
    sheet.list.Add(&block);
    EXPECT_TRUE(sheet.view.invalidated.empty());
    sheet.view.initialUpdateDone = true;
    sheet.list.InvalidateObject(&block);
    EXPECT_EQ(sheet.view.invalidated.size(), 1u);
}

TEST(GfxGestVue, ViewsWithoutAMaskAndTheOverlapMap)
{
    GfxSheet sheet;
    TestGraphic a(gfxmask::kBlock, {0, 0, 11, 11});
    TestGraphic b(gfxmask::kShapes, {5, 5, 30, 30});
    sheet.list.Add(&a);
    sheet.list.Add(&b);
    // Both graphics meet the rectangle from 0 to 20, a completely and b from 5 onwards, so two
    // entries are registered.
    sheet.list.RegisterOverlaps({0, 0, 20, 20});
    EXPECT_EQ(sheet.list.GetOverlapCount(), 2u);

    // With this view kind the mask calls turn into no-ops: the rebuild returns before it empties
    // the overlap map, adding a rectangle stores no cell and a query answers 0.
    sheet.view.kind = BaseKind::kPreviewView;
    sheet.list.GetMasque().Clear();
    sheet.list.RebuildMasque();
    EXPECT_EQ(sheet.list.GetOverlapCount(), 2u);  // not even emptied
    EXPECT_TRUE(sheet.list.GetMasque().Cells().empty());
    sheet.list.AddRectToMasque({0, 0, 11, 11}, gfxmask::kBlock);
    EXPECT_EQ(sheet.list.QueryMasque({0, 0, 11, 11}), 0u);
    EXPECT_TRUE(sheet.list.GetMasque().Cells().empty());

    // The host records the wait display. A rebuild in an edit view must show it once and also end
    // it, hence one showing and a depth back at 0.
    FakeHost host;
    SetFctHost(&host);
    sheet.view.kind = BaseKind::kEditView;
    sheet.list.RebuildMasque();
    EXPECT_EQ(host.waitShown, 1);
    EXPECT_EQ(host.waitDepth, 0);
    EXPECT_EQ(sheet.list.GetOverlapCount(), 0u);
    EXPECT_TRUE(EqualsRebuild(sheet.list));
    // The host is a local of this test, so the global pointer to it is cleared before it goes out
    // of scope.
    SetFctHost(nullptr);

    // The rebuild emptied the overlap map, so it is filled again before the removal is tried.
    // Removing a graphic must take out its own entry and leave the other one.
    sheet.list.RegisterOverlaps({0, 0, 20, 20});
    sheet.list.Remove(&a);
    EXPECT_FALSE(sheet.list.IsInOverlapMap(a.GetId()));
    EXPECT_TRUE(sheet.list.IsInOverlapMap(b.GetId()));
}

TEST(GfxGestVue, DragRectanglesEnterAndLeaveTheMask)
{
    GfxSheet sheet;
    TestGraphic frame(BaseKind::kGfxSelection);
    TestGraphic pin(gfxmask::kBoundInputOnTerminal, {0, 0, 5, 5});
    TestGraphic label(gfxmask::kTerminalComment, {22, 0, 30, 5});
    frame.AddSubscriber(&pin);
    frame.AddSubscriber(&label);
    CIhmDragRect drags;
    CIhmRect* record = drags.AddRecord();
    BaseRect rect;
    // The pair hands the subscribers the addresses of rect and record as integers. Both variables
    // therefore have to stay alive, and in place, for the whole notification.
    const BaseValuePairRecord payload{reinterpret_cast<uintptr_t>(&rect), reinterpret_cast<uintptr_t>(record)};
    NotifyAbonnes(&frame, 2, &payload, sizeof(payload), 1, 0);
    ASSERT_EQ(record->GetSubCount(), 1);

    // Pin and label share no cell: the pin spans 0 to 5 in column 0, and the label starts in
    // column 2, as 22 / 11 = 2. That lets the removal below be checked for each kind on its own.
    sheet.list.AddDragRectsToMasque(drags);
    EXPECT_EQ(sheet.list.GetMasque().GetCell(0, 0), gfxmask::kBoundInputOnTerminal);
    EXPECT_EQ(sheet.list.GetMasque().GetCell(2, 0), gfxmask::kTerminalComment);
    // Removal depends on the kind. The bit of a bound input on a terminal stays in the mask, while
    // that of a terminal comment is cleared.
    sheet.list.RemoveDragRectsFromMasque(drags);
    EXPECT_EQ(sheet.list.GetMasque().GetCell(0, 0), gfxmask::kBoundInputOnTerminal);  // kept
    EXPECT_EQ(sheet.list.GetMasque().GetCell(2, 0), 0u);
}

TEST(GfxGestObjet, OrdersOfTheListsAndTheirDrawing)
{
    GfxSheet sheet;
    TestGraphic block(gfxmask::kBlock, {0, 0, 40, 40});
    TestPin input1(1, {50, 0, 55, 5});
    TestGraphic link(0x40004000, {0, 0, 100, 5});
    TestPin output(0, {60, 0, 65, 5});
    TestPin input2(1, {70, 0, 75, 5});
    for (CGfxObjet* g : std::initializer_list<CGfxObjet*>{&block, &input1, &link, &output, &input2})
        sheet.list.Add(g);
    // The front is the end of the list. The two input pins go there in their old relative order,
    // and the output pin keeps its place among the rest.
    sheet.list.BringInputPinsToFront();
    EXPECT_EQ(Order(sheet.list), (std::vector<CBaseObjet*>{&block, &link, &output, &input1, &input2}));

    // The flag picks the end: true moves the graphic to the tail, false to the head.
    sheet.list.MoveToEnd(&block, true);
    EXPECT_EQ(Order(sheet.list).back(), &block);
    sheet.list.MoveToEnd(&block, false);
    EXPECT_EQ(Order(sheet.list).front(), &block);
    TestGraphic stranger;
    // A graphic that is not a member must not be slipped in by the move, so the count stays at 5.
    sheet.list.MoveToEnd(&stranger, true);
    EXPECT_EQ(sheet.list.GetCount(), 5);

    // Pins are drawn outside the clip; other graphics are not.
    TestPin farPin(1, {150, 150, 155, 155});
    TestGraphic farBlock(gfxmask::kBlock, {150, 150, 160, 160});
    sheet.list.Add(&farPin);
    sheet.list.Add(&farBlock);
    GfxCanvas canvas;
    // The paint region ends at 120 and both far graphics start at 150, so only the rule for pins
    // can get one of them drawn.
    canvas.surface.SetPaintRegion(QRegion(0, 0, 120, 120));
    // Without a view nothing is drawn at all, so the single draw counted for the block below comes
    // from the second call.
    sheet.list.DrawAll(canvas.surface, nullptr);
    EXPECT_EQ(block.draws, 0);
    sheet.list.DrawAll(canvas.surface, &sheet.view);
    canvas.Finish();
    EXPECT_EQ(block.draws, 1);
    EXPECT_EQ(farPin.draws, 1);
    EXPECT_EQ(farBlock.draws, 0);

    // Searches.
    EXPECT_EQ(sheet.list.FindObjectAt({1, 1}), &block);
    // Block and link both contain (1, 1). The plain search answers the block, which stands nearer
    // the head, and the search by kind passes over it.
    EXPECT_EQ(sheet.list.FindObjectAtOfKind({1, 1}, 0x40004000), &link);
    CBasePos position = sheet.list.GetHeadPosition();
    std::vector<CGfxObjet*> met;
    // Each call moves position on, so the loop resumes behind the last hit and ends on null. The
    // block stops at 40 and input2 starts at 70, so both miss the span from 45 to 68. The hits
    // come in list order, not from left to right: output at 60 is met before input1 at 50.
    while (CGfxObjet* g = sheet.list.FindNextIntersecting(position, {45, 0, 68, 3}))
        met.push_back(g);
    EXPECT_EQ(met, (std::vector<CGfxObjet*>{&link, &output, &input1}));
}

TEST(GfxGestSelection, FramesDrawHighlightedAndFollowersKindIsStored)
{
    GfxSheet sheet;
    CGfxGestSelection selection;
    TestGraphic first(BaseKind::kGfxSelection, {0, 0, 10, 10});
    TestGraphic second(BaseKind::kGfxSelection, {20, 0, 30, 10});
    TestGraphic block(BaseKind::kGfxFonction, {20, 0, 30, 10});
    first.SetVisible(false);
    selection.Add(&first);
    GfxCanvas canvas;
    selection.DrawAll(canvas.surface, &sheet.view);
    EXPECT_EQ(first.draws, 0);  // one hidden frame: not drawn
    // With a second frame in the list the hidden one is drawn after all. It is the first member
    // and the only one drawn highlighted.
    selection.Add(&second);
    selection.DrawAll(canvas.surface, &sheet.view);
    canvas.Finish();
    EXPECT_EQ(first.draws, 1);
    EXPECT_EQ(first.highlightedDraws, 1);
    EXPECT_EQ(second.draws, 1);
    EXPECT_EQ(second.highlightedDraws, 0);

    EXPECT_EQ(selection.GetFirstFollowerKind(), 0u);
    // The first frame has no subscriber, so the kind has to come from the second one: the search
    // goes on past frames without followers.
    second.AddSubscriber(&block);
    EXPECT_EQ(selection.GetFirstFollowerKind(), BaseKind::kGfxFonction);
    selection.RemoveAll();  // the frames go before the list
}

TEST(GfxGestSelection, PinnedFramesOutliveTheSelectionAndOrphansAreDropped)
{
    TestGraphic block(BaseKind::kGfxFonction, {0, 0, 10, 10});
    // Pinned and plain frames differ only in this flag and both have a subscriber. The orphan has
    // none, and that is what gets it deleted.
    auto* pinned = new TestGraphic(BaseKind::kGfxSelection);
    pinned->pinned = true;
    auto* plain = new TestGraphic(BaseKind::kGfxSelection);
    auto* orphan = new TestGraphic(BaseKind::kGfxSelection);
    pinned->AddSubscriber(&block);
    plain->AddSubscriber(&block);
    CGfxGestSelection source, selection, permanent;
    permanent.SetPermanent(true);
    for (CGfxObjet* frame : std::initializer_list<CGfxObjet*>{pinned, orphan, plain})
        source.Add(frame);

    // The id is taken while the frame still exists. Afterwards the lookup by id is the only way to
    // ask about it, as the pointer is dead.
    const uint32_t orphanId = orphan->GetId();
    permanent.AppendList(source);
    EXPECT_EQ(Order(permanent), (std::vector<CBaseObjet*>{pinned}));
    EXPECT_EQ(CBaseObjet::FindById(orphanId), nullptr);  // deleted, and out of the source
    EXPECT_EQ(Order(source), (std::vector<CBaseObjet*>{pinned, plain}));
    // An ordinary selection takes every frame that has a subscriber, pinned or not. The permanent
    // list above took the pinned one alone.
    selection.AppendList(source);
    EXPECT_EQ(Order(selection), (std::vector<CBaseObjet*>{pinned, plain}));
    // RemoveAll lets go of the frames without deleting them, so source holds no pointer to the
    // plain frame that is deleted next.
    source.RemoveAll();

    const uint32_t plainId = plain->GetId();
    selection.DeleteAll();
    EXPECT_EQ(selection.GetCount(), 0);
    EXPECT_EQ(CBaseObjet::FindById(plainId), nullptr);
    EXPECT_EQ(CBaseObjet::FindById(pinned->GetId()), pinned);  // kept by the permanent list

    auto* leaving = new TestGraphic(BaseKind::kGfxSelection);
    leaving->AddSubscriber(&block);
    permanent.Add(leaving);
    const uint32_t leavingId = leaving->GetId();
    // The frame loses its only subscriber while it is already a member, so it turns into an orphan
    // inside the list. The purge has to find and delete it, and leave the pinned frame that still
    // has its follower.
    UnsubscribeAbonne(leaving, &block);
    permanent.PurgeOrphanFrames();
    EXPECT_EQ(CBaseObjet::FindById(leavingId), nullptr);
    EXPECT_EQ(Order(permanent), (std::vector<CBaseObjet*>{pinned}));
    permanent.DeleteAll();
    EXPECT_EQ(permanent.GetCount(), 0);
}

TEST(GfxGestSelection, TheStoredFormAndItsRoundTrip)
{
    CGfxGestSelection selection;
    TestGraphic frame(BaseKind::kGfxSelection, {0, 0, 10, 10});
    TestGraphic block(BaseKind::kGfxFonction, {0, 0, 10, 10});
    frame.AddSubscriber(&block);
    selection.Add(&frame);
    selection.SetAnchor({5, 7});
    selection.SetPermanent(true);

    const std::vector<uint8_t> bytes = StoredBytes(selection);
    // Numbers are stored low byte first: 5 becomes 05 00 00 00.
    const auto u32 = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    std::vector<uint8_t> expected = u32(BaseKind::kGfxGestSelection);
    // In order: kind, id, two bytes, the anchor's x and y, the kind of the frame's follower and
    // one last byte. That makes 4 + 4 + 2 + 4 + 4 + 4 + 1 = 23 bytes.
    for (const auto& part : {u32(selection.GetId()), std::vector<uint8_t>{1, 0}, u32(5), u32(7),
                             u32(BaseKind::kGfxFonction), std::vector<uint8_t>{1}})
        expected.insert(expected.end(), part.begin(), part.end());
    // Guards the iterator arithmetic below, which would run past the end of a shorter record.
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + expected.size()), expected);
    // The member-list record follows: its kind, id, owner, count and the frame.
    std::vector<uint8_t> tail(bytes.begin() + expected.size(), bytes.end());
    // 18 bytes for one member. Each further frame would add another 4-byte id at the end.
    ASSERT_EQ(tail.size(), 4u + 4 + 4 + 2 + 4);
    EXPECT_EQ(std::vector<uint8_t>(tail.begin(), tail.begin() + 4), u32(BaseKind::kSerialiseList));
    EXPECT_EQ(std::vector<uint8_t>(tail.end() - 4, tail.end()), u32(frame.GetId()));

    // One version from either side of format 40. Records older than that carry two more bytes at
    // the end, which the reader has to consume.
    for (const uint8_t version : {60, 39}) {
        // Starts behind the kind and the id and stops before the member list, so 15 bytes are
        // left, or 17 for version 39. With no member list in the data, the selection read back has
        // a count of 0.
        std::vector<uint8_t> record(bytes.begin() + 8, bytes.begin() + expected.size());
        if (version < 40)
            record.insert(record.end(), {0xAA, 0xBB});
        CBaseBuffer in(false, kBaseMediumFile);
        in.SetFormatVersion(version);
        in.Attach(record.data(), static_cast<uint32_t>(record.size()));
        CGfxGestSelection read;
        read.Serialize(in);
        EXPECT_EQ(read.GetAnchor(), (BasePoint{5, 7}));
        EXPECT_EQ(read.GetContentKind(), BaseKind::kGfxFonction);
        EXPECT_TRUE(read.IsPermanent());
        EXPECT_EQ(read.GetCount(), 0);
        // Being at the end shows that the two additional bytes of the old form were consumed, and
        // that nothing was skipped in the newer one.
        EXPECT_TRUE(in.IsEnd());
    }
    selection.RemoveAll();
}

TEST(GfxGestSelection, WriteWithFollowersWritesTheListFramesThenFollowers)
{
    CGfxGestSelection selection;
    TestGraphic frame(BaseKind::kGfxSelection, {0, 0, 10, 10});
    TestGraphic block(BaseKind::kGfxFonction, {0, 0, 10, 10});
    frame.AddSubscriber(&block);
    selection.Add(&frame);

    // A buffer opened for reading is refused with 0, so a caller has to check the answer.
    CBaseBuffer reading(false, kBaseMediumFile);
    EXPECT_EQ(selection.WriteWithFollowers(reading), 0);

    std::vector<uint8_t> bytes(512);
    CBaseBuffer out(true, kBaseMediumTransfer);
    out.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(selection.WriteWithFollowers(out), 1);
    // The records in order: the list (with its member list) from the start,
    // then the frame with its subscriber list, then the follower.
    EXPECT_EQ(bytes[3], 0x80);
    EXPECT_EQ(bytes[0], 0x02);
    const uint32_t framePosition = out.GetObjectPosition(frame.GetId());
    // The first 8 bytes are the list's kind and id, so the frame's record can only start behind
    // them. Together with the next check this fixes the order of the three records.
    EXPECT_GT(framePosition, 8u);
    EXPECT_GT(out.GetObjectPosition(block.GetId()), framePosition);
    selection.RemoveAll();
}

TEST(GfxLoader, TheObjectLoaderBuildsTheThreeListKinds)
{
    RegisterGfxListCreators();
    CGfxGestObjet plain;
    CGfxGestSelection selection;
    CGfxGestVue view;
    std::vector<uint8_t> bytes(256);
    CBaseBuffer out(true, kBaseMediumFile);
    out.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    plain.Serialize(out);
    selection.Serialize(out);
    view.Serialize(out);
    // Cuts the buffer down to what was written, so the loader does not run on into the zeros
    // behind the last record.
    bytes.resize(out.GetPosition());

    CBaseBuffer in(false, kBaseMediumFile);
    in.SetFormatVersion(60);
    in.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_EQ(LoadObjects(in, 0, nullptr), 1);
    std::vector<uint32_t> kinds;
    // The loaded objects are looked up under the ids that were stored, which are those of the
    // three originals.
    for (const uint32_t id : {plain.GetId(), selection.GetId(), view.GetId()}) {
        CBaseObjet* object = FindLoadedObject(id);
        ASSERT_NE(object, nullptr);
        EXPECT_NE(dynamic_cast<CGfxGestObjet*>(object), nullptr);
        kinds.push_back(object->GetKind());
    }
    // The kinds were copied out in the loop, so nothing below touches a loaded object after the
    // cleanup.
    CleanupLoadedObjects();
    ResetLoadContextForTests();
    // A stored view list comes back as a plain graphic list.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{BaseKind::kGfxGestObjet, BaseKind::kGfxGestSelection,
                                            BaseKind::kGfxGestObjet}));
}

// --- The mask stays equal to a rebuild -----------------------------------

TEST(GfxGestVue, RemovingABlockKeepsTheBitsOfItsNeighbours)
{
    GfxSheet sheet;
    TestGraphic block(gfxmask::kBlock, {0, 0, 40, 40});   // cells 0-3
    TestPin pin(1, {44, 11, 49, 16});                      // cell (4, 1)
    TestGraphic neighbour(gfxmask::kBlock, {50, 0, 90, 40});
    sheet.list.Add(&block);
    sheet.list.Add(&pin);
    sheet.list.Add(&neighbour);
    // The block's right edge reaches the pin's cell.
    block.SetSize({45, 40});
    EXPECT_EQ(sheet.list.GetMasque().GetCell(4, 1), gfxmask::kBlock | gfxmask::kPin);

    // Simply clearing the block's bit from the cells it leaves would wipe the neighbour's as well.
    // The cell has to keep whatever the remaining graphics put there.
    block.Offset({0, 200});
    EXPECT_EQ(sheet.list.GetMasque().GetCell(4, 1), gfxmask::kPin | gfxmask::kBlock);  // the neighbour's too
    EXPECT_TRUE(EqualsRebuild(sheet.list));
    // Moved back so that Remove is tried on the same shared cell as the move was. Cell (0, 0)
    // belongs to the block alone and has to become 0.
    block.Offset({0, -200});
    sheet.list.Remove(&block);
    EXPECT_EQ(sheet.list.GetMasque().GetCell(4, 1), gfxmask::kPin | gfxmask::kBlock);
    EXPECT_EQ(sheet.list.GetMasque().GetCell(0, 0), 0u);
    EXPECT_TRUE(EqualsRebuild(sheet.list));

    // A shape over a terminal, both removed, leaves the cell free.
    TestGraphic terminal(0x40000040, {200, 200, 255, 211});
    terminal.maskKind = gfxmask::kInputTerminal;
    TestGraphic shape(0x40001000, {200, 200, 230, 230});
    shape.maskKind = gfxmask::kShapes;
    sheet.list.Add(&terminal);
    sheet.list.Add(&shape);
    sheet.list.Remove(&shape);
    EXPECT_EQ(sheet.list.GetMasque().GetCell(18, 18), gfxmask::kInputTerminal);
    sheet.list.Remove(&terminal);
    EXPECT_EQ(sheet.list.GetMasque().GetCell(18, 18), 0u);
    EXPECT_TRUE(EqualsRebuild(sheet.list));
}

TEST(GfxGestVue, ARandomEditSequenceEndsWithTheMaskOfARebuild)
{
    // The 0 stands for a graphic that sets no bit at all.
    const uint32_t kinds[] = {gfxmask::kShapes, gfxmask::kNote, gfxmask::kBlock, gfxmask::kPin,
                              gfxmask::kInputTerminal, gfxmask::kOutputTerminal, gfxmask::kTerminalComment,
                              gfxmask::kBoundInputOnTerminal, gfxmask::kBoundOutputOnTerminal,
                              gfxmask::kBoundInput, gfxmask::kBoundOutput, 0, 0x40000002};
    // The fixed seed and the left-to-right evaluation of braced lists give the same sequence on
    // each run, so a failing step can be reproduced.
    std::mt19937 random(52);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    GfxSheet sheet;
    // Declared after the sheet and so destroyed before it: graphics still in the list at the end
    // can leave it while it exists.
    std::vector<std::unique_ptr<TestGraphic>> graphics;
    for (int step = 0; step < 600; ++step) {
        // With no graphic there is no target, so the only possible action is to add one.
        const int action = graphics.empty() ? 0 : pick(6);
        TestGraphic* target = graphics.empty() ? nullptr : graphics[static_cast<size_t>(pick(int(graphics.size())))].get();
        switch (action) {
        case 0: {
            const int x = pick(300), y = pick(300);
            // The width and height can be 0, so empty rectangles are tried too.
            auto graphic = std::make_unique<TestGraphic>(0x40000000, BaseRect{x, y, x + pick(60), y + pick(60)});
            graphic->maskKind = kinds[pick(static_cast<int>(std::size(kinds)))];
            sheet.list.Add(graphic.get());
            graphics.push_back(std::move(graphic));
            break;
        }
        case 1:
            // Each offset lies between -20 and 20, so a graphic near the origin can end up at
            // negative coordinates.
            target->Offset({pick(41) - 20, pick(41) - 20});
            break;
        case 2:
            target->SetSize({pick(60), pick(60)});
            break;
        case 3:
            target->SetVisible(!target->IsVisible());
            break;
        case 4:
            target->MoveTo({pick(300), pick(300)});
            break;
        case 5: {
            const auto found = std::find_if(graphics.begin(), graphics.end(), [&](auto& g) { return g.get() == target; });
            // Half of the deletions remove the graphic from the list first; the others rely on its
            // destruction to do that.
            if (pick(2))
                sheet.list.Remove(target);
            graphics.erase(found);  // deleting leaves the list too
            break;
        }
        }
        // Checked after each step and not just at the end, so the message names the first edit
        // that breaks the mask.
        ASSERT_TRUE(EqualsRebuild(sheet.list)) << "step " << step << " action " << action;
    }
}

TEST(GfxGestObjet, MeasuresMovesAndFollowerSearches)
{
    class OutputBlock : public TestGraphic {
    public:
        using TestGraphic::TestGraphic;
        bool HasPhysicalOutputBlock() const override { return true; }
    };
    GfxSheet sheet;
    TestGraphic a(BaseKind::kGfxFonction, {0, 0, 10, 10});
    OutputBlock driving(BaseKind::kGfxFonction, {100, 0, 110, 10});
    TestGraphic terminal(0x40000040, {0, 100, 55, 111});
    TestGraphic label(BaseKind::kGfxComment, {0, 20, 30, 30});
    for (CGfxObjet* g : std::initializer_list<CGfxObjet*>{&a, &driving, &terminal, &label})
        sheet.list.Add(g);
    a.AddSubscriber(&label);

    BaseRect all;
    sheet.list.GetBoundingRect(all, 0);
    // The right edge, 110, comes from the driving block and the bottom, 111, from the terminal.
    EXPECT_EQ(all, (BaseRect{0, 0, 110, 111}));
    BaseRect blocks;
    sheet.list.GetBoundingRectOfKind(blocks, BaseKind::kGfxFonction, 0, false);
    EXPECT_EQ(blocks, (BaseRect{0, 0, 110, 10}));
    BaseRect laidOut;
    // The union of a, which ends at 10, and its follower, which reaches 30 both ways. Counting the
    // driving block would have pushed the right edge to 110.
    sheet.list.GetBoundingRectOfKind(laidOut, BaseKind::kGfxFonction, 1, true);
    EXPECT_EQ(laidOut, (BaseRect{0, 0, 30, 30}));  // the follower too, the driving block left out

    EXPECT_EQ(sheet.list.FindObjectWatchedBy(&label), &a);
    EXPECT_EQ(sheet.list.FindObjectWatchedBy(&terminal), nullptr);
    CGfxGestObjet followers;
    sheet.list.CollectSubscribers(followers, 1, 0);
    EXPECT_EQ(Order(followers), (std::vector<CBaseObjet*>{&label}));
    CGfxGestObjet hits;
    sheet.list.CollectAtOfKind(hits, {5, 5}, BaseKind::kGfxFonction);
    EXPECT_EQ(Order(hits), (std::vector<CBaseObjet*>{&a}));

    // Offsets keep the mask; the follower moves with its graphic.
    sheet.list.OffsetAll({11, 0});
    EXPECT_EQ(a.Rect(), (BaseRect{11, 0, 21, 10}));
    EXPECT_EQ(label.Rect(), (BaseRect{22, 20, 52, 30}));  // moved by the list and by a
    EXPECT_TRUE(EqualsRebuild(sheet.list));

    // RemoveList takes each element through the view list's Remove.
    CGfxGestObjet leaving;
    leaving.Add(&a);
    leaving.Add(&terminal);
    sheet.list.RemoveList(leaving);
    EXPECT_EQ(Order(sheet.list), (std::vector<CBaseObjet*>{&driving, &label}));
    EXPECT_EQ(a.GetOwnerList(), nullptr);
    EXPECT_TRUE(EqualsRebuild(sheet.list));

    auto* watched = new TestGraphic(BaseKind::kGfxSelection);
    watched->AddSubscriber(&terminal);
    sheet.list.Add(watched);
    const uint32_t id = watched->GetId();
    // The terminal has left the sheet's list but still subscribes to the frame, and that is enough
    // to find and delete the frame. The id was saved because the pointer is dead afterwards.
    sheet.list.DeleteObjectWatchedBy(&terminal);
    EXPECT_EQ(CBaseObjet::FindById(id), nullptr);
    EXPECT_EQ(sheet.list.GetCount(), 2);
}
