// The graphic base: geometry, following, events and its stored form.
#include "GfxTestSupport.h"

#include "FctTestSupport.h"
#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "gfx/GfxEvents.h"
#include "gfx/IhmDragRect.h"

#include <gtest/gtest.h>

#include <QRegion>

namespace {

// Writes left, top, right and bottom as four bytes each, low byte first, so 10 becomes 0A 00 00 00
// and a rectangle takes 16 bytes. The cast to unsigned makes the shift work on the plain bit
// pattern of a negative value.
std::vector<uint8_t> RectBytes(const BaseRect& r)
{
    std::vector<uint8_t> bytes;
    for (int32_t v : {r.left, r.top, r.right, r.bottom})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
    return bytes;
}

// Counts how often a graphic was told an event of this code; TestGraphic keeps the events it
// receives, in events.
int Count(const TestGraphic& graphic, int code)
{
    int n = 0;
    for (const auto& event : graphic.events)
        n += event.code == code;
    return n;
}

}  // namespace

TEST(GfxObjet, ANewGraphicAndItsGeometry)
{
    CGfxObjet graphic;
    EXPECT_EQ(graphic.GetKind(), 0x40000000u);
    EXPECT_EQ(graphic.Rect(), (BaseRect{}));
    EXPECT_TRUE(graphic.IsVisible());
    EXPECT_EQ(graphic.GetText(), nullptr);
    EXPECT_EQ(graphic.GetMaskKind(), 0x40000000u);
    EXPECT_EQ(graphic.GetOwnerList(), nullptr);
    EXPECT_EQ(graphic.GetSubscriptionCount(), 0u);
    // Filled with values other than the defaults, so the comparison shows that GetDrawAttributes
    // overwrites what it is given.
    GfxDrawAttributes attributes{3, 1, 1};
    graphic.GetDrawAttributes(attributes);
    EXPECT_EQ(attributes, GfxDrawAttributes{});
    EXPECT_FALSE(graphic.IntersectsRect({-5, -5, 5, 5}));  // empty meets nothing

    graphic.SetRect({10, 20, 30, 40});
    // The left and top edges belong to the graphic, the right and bottom ones do not: for {10, 20,
    // 30, 40} the last point hit is (29, 39).
    const struct { BasePoint p; bool hit; } hits[] = {
        {{10, 20}, true}, {{29, 39}, true}, {{30, 25}, false}, {{15, 40}, false}, {{9, 25}, false}};
    for (const auto& c : hits)
        EXPECT_EQ(graphic.HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;

    // Touching is not meeting: {0, 0, 10, 20} shares only a corner and fails, while {0, 0, 11, 21}
    // overlaps by one unit each way and passes. The last case has no width and so meets nothing.
    const struct { BaseRect r; bool meets; } intersections[] = {
        {{0, 0, 11, 21}, true},   {{30, 40, 0, 0}, true},  // reversed: normalised
        {{30, 20, 40, 40}, false}, {{0, 0, 10, 20}, false}, {{15, 15, 15, 50}, false}};
    for (const auto& c : intersections)
        EXPECT_EQ(graphic.IntersectsRect(c.r), c.meets) << c.r.left << "," << c.r.top;

    // Nesting holds in either direction, with the given rectangle inside the graphic's or around
    // it; a partial overlap is not enough. A line at x = 50 is treated as reaching from 49 to 51,
    // so {49, 10, 51, 20} fits and {50, 10, 52, 20} sticks out by 1.
    const struct { BaseRect own, given; bool nested; } nests[] = {
        {{10, 20, 30, 40}, {12, 22, 20, 30}, true},
        {{10, 20, 30, 40}, {0, 0, 100, 100}, true},
        {{10, 20, 30, 40}, {100, 100, 0, 0}, true},  // reversed: normalised
        {{10, 20, 30, 40}, {}, true},                 // an empty rectangle adds nothing
        {{10, 20, 30, 40}, {20, 30, 40, 50}, false},
        {{50, 0, 50, 100}, {49, 10, 51, 20}, true},  // a vertical line widened by 1
        {{50, 0, 50, 100}, {50, 10, 52, 20}, false},
        {{0, 50, 100, 50}, {10, 49, 20, 51}, true}};
    for (const auto& c : nests) {
        graphic.SetRect(c.own);
        EXPECT_EQ(graphic.IsNestedWith(c.given), c.nested) << c.given.left << "," << c.given.top;
    }
}

TEST(GfxObjet, TextComesByNumberCutTo80Characters)
{
    FakeUserInteraction texts;
    SetBaseUserInteraction(&texts);
    CGfxObjet graphic;
    graphic.SetTextId(37119);
    const QString full = texts.LoadResString(37119);
    // The cut can only be seen on a text of more than 80 characters, so the test stops here if the
    // resource is shorter.
    ASSERT_GT(full.size(), 80);
    ASSERT_NE(graphic.GetText(), nullptr);
    EXPECT_EQ(*graphic.GetText(), full.left(80));
    graphic.SetTextId(38129);
    EXPECT_EQ(*graphic.GetText(), QStringLiteral("Pas de paramètres"));
    // The pointer is shared by the program and texts is a local, so it must be cleared before the
    // object goes.
    SetBaseUserInteraction(nullptr);
}

TEST(GfxObjet, FollowersMoveWithTheirGraphicButNotWithItsSize)
{
    TestGraphic graphic(BaseKind::kGfxObjet, {0, 0, 10, 10});
    TestGraphic a(BaseKind::kGfxObjet, {100, 100, 110, 110});
    TestGraphic b(BaseKind::kGfxObjet, {200, 200, 220, 220});
    graphic.AddSubscriber(&a);
    // A chain: b follows a, which follows the graphic. A move of the graphic has to reach b
    // through a.
    a.AddSubscriber(&b);
    EXPECT_EQ(a.GetSubscriptionCount(), 1u);

    graphic.Offset({0, 0});
    EXPECT_EQ(Count(a, gfx::kEventMoved), 1);  // a null move is still told

    // Followers move by the same distance, here (5, 7), and not to the same place. Each is moved
    // once: b goes from 200 to 205, not to 210.
    graphic.MoveTo({5, 7});
    EXPECT_EQ(graphic.Rect(), (BaseRect{5, 7, 15, 17}));
    EXPECT_EQ(a.Rect(), (BaseRect{105, 107, 115, 117}));
    EXPECT_EQ(b.Rect(), (BaseRect{205, 207, 225, 227}));

    graphic.SetSize({50, 60});
    EXPECT_EQ(graphic.Rect(), (BaseRect{5, 7, 55, 67}));
    EXPECT_EQ(a.Rect(), (BaseRect{105, 107, 115, 117}));

    // Unlike MoveTo, this sets the corner without telling the followers. The size of 50 by 60 is
    // kept.
    graphic.SetTopLeft({0, 0});
    EXPECT_EQ(graphic.Rect(), (BaseRect{0, 0, 50, 60}));
    EXPECT_EQ(a.Rect(), (BaseRect{105, 107, 115, 117}));  // no event

    // A block's one-byte event 1 says "removed": no move.
    const uint8_t removed = 0;
    NotifyAbonnes(&graphic, gfx::kEventMoved, &removed, sizeof(removed), 1, 0);
    EXPECT_EQ(a.Rect(), (BaseRect{105, 107, 115, 117}));

    // CopyFrom and SetRect change the rectangle alone.
    a.CopyFrom(graphic);
    EXPECT_EQ(a.Rect(), graphic.Rect());
    EXPECT_EQ(b.Rect(), (BaseRect{205, 207, 225, 227}));
}

TEST(GfxObjet, BoundingRectanglesCollectFollowersToTheDepth)
{
    TestGraphic graphic(BaseKind::kGfxObjet, {0, 0, 10, 10});
    TestGraphic a(BaseKind::kGfxObjet, {100, 0, 110, 10});
    TestGraphic hidden(BaseKind::kGfxObjet, {0, 500, 10, 510});
    TestGraphic b(BaseKind::kGfxObjet, {0, 200, 10, 210});
    hidden.SetVisible(false);
    graphic.AddSubscriber(&a);
    graphic.AddSubscriber(&hidden);
    a.AddSubscriber(&b);

    // Depth 0 gives the graphic alone, depth 1 adds a (right edge 110), and all levels add b
    // behind a (bottom edge 210). The hidden follower would push the bottom to 510 as soon as
    // depth 1 if it counted.
    const struct { int depth; BaseRect expected; } cases[] = {
        {0, {0, 0, 10, 10}}, {1, {0, 0, 110, 10}}, {gfx::kAllLevels, {0, 0, 110, 210}}};
    for (const auto& c : cases) {
        BaseRect rect;
        graphic.GetBoundingRect(rect, c.depth);
        EXPECT_EQ(rect, c.expected) << c.depth;
    }

    // Event 2 with a drag record: the first answer is the main rectangle.
    CIhmDragRect drags;
    CIhmRect* record = drags.AddRecord();
    // A kind of its own for b, so the sub record can be told from the main one, which keeps the
    // default kind of a.
    b.maskKind = gfxmask::kShapes;
    BaseRect rect;
    // The payload carries two addresses as plain integers: the rectangle to extend and the record
    // to fill in. Both must stay alive until NotifyAbonnes returns.
    const BaseValuePairRecord payload{reinterpret_cast<uintptr_t>(&rect), reinterpret_cast<uintptr_t>(record)};
    NotifyAbonnes(&graphic, gfx::kEventBoundingRect, &payload, gfx::kPairSize, gfx::kAllLevels, 0);
    // The notification goes to the followers, not to the graphic itself. a and b alone already
    // span {0, 0, 110, 210}, and a, asked first, becomes the main rectangle.
    EXPECT_EQ(rect, (BaseRect{0, 0, 110, 210}));
    EXPECT_EQ(record->GetMainRect(), a.Rect());
    EXPECT_EQ(record->GetMainKind(), 0x40000000u);
    ASSERT_EQ(record->GetSubCount(), 1);  // the hidden follower adds nothing
    EXPECT_EQ(*record->GetSubRect(0), b.Rect());
    EXPECT_EQ(record->GetSubKind(0), gfxmask::kShapes);
    // An index past the last sub rectangle is answered with null and kind 0, so callers may probe
    // without checking the count.
    EXPECT_EQ(record->GetSubRect(1), nullptr);
    EXPECT_EQ(record->GetSubKind(1), 0u);
}

TEST(GfxObjet, ChangesVisibilityAndRegionsReachFollowersInAView)
{
    GfxSheet sheet;
    TestGraphic graphic(BaseKind::kGfxObjet, {0, 0, 10, 10});
    TestGraphic a(BaseKind::kGfxObjet, {20, 0, 30, 10});
    TestGraphic b(BaseKind::kGfxObjet, {40, 0, 50, 10});
    TestGraphic outside(BaseKind::kGfxObjet, {60, 0, 70, 10});
    graphic.AddSubscriber(&a);
    graphic.AddSubscriber(&b);
    graphic.AddSubscriber(&outside);

    // Outside a view nothing is sent, with any depth.
    graphic.NotifyChanged(1, 5);
    EXPECT_EQ(Count(a, gfx::kEventChanged), 0);
    sheet.list.Add(&graphic);
    sheet.list.Add(&a);
    sheet.list.Add(&b);
    // Now in a view, but depth 0 still reaches no follower; the next call with depth 1 reaches a
    // once.
    graphic.NotifyChanged(0, 5);
    EXPECT_EQ(Count(a, gfx::kEventChanged), 0);
    graphic.NotifyChanged(1, 5);
    EXPECT_EQ(Count(a, gfx::kEventChanged), 1);

    // Event 11 hides and invalidates the place.
    sheet.view.invalidated.clear();
    const uint32_t hide = 0;
    NotifyAbonnes(&graphic, gfx::kEventVisibility, &hide, gfx::kValueSize, 1, 0);
    EXPECT_FALSE(a.IsVisible());
    ASSERT_EQ(sheet.view.invalidated.size(), 2u);  // a and b; the outsider has no view
    EXPECT_EQ(sheet.view.invalidated[0].rect, a.Rect());
    const uint32_t show = 1;
    NotifyAbonnes(&graphic, gfx::kEventVisibility, &show, gfx::kValueSize, 1, 0);
    // b is hidden again so that the region below has to leave it out; at this zoom it would add a
    // square at x = 70.
    b.SetVisible(false);

    // At 2/1 with the scroll at (10, 0): each visible follower's client
    // rectangle joins the region.
    while (sheet.view.mapping.Zoom().GetLevel() < 9)
        sheet.view.mapping.Zoom().ZoomIn();
    sheet.view.mapping.SetScrollPosition({10, 0});
    QRegion region;
    graphic.CombineRegion(region, gfx::kRegionOr, 1);
    // Client x is twice the sheet x minus the scroll of 10: the graphic at 0 to 10 becomes -10 to
    // 10, and a at 20 to 30 becomes 30 to 50. The follower without a view adds nothing.
    EXPECT_EQ(region, QRegion(-10, 0, 20, 20) | QRegion(30, 0, 20, 20));
    // Depth 0 takes out the graphic's own rectangle and leaves that of a. The copy that follows
    // discards the region's former content instead of joining it.
    graphic.CombineRegion(region, gfx::kRegionDiff, 0);
    EXPECT_EQ(region, QRegion(30, 0, 20, 20));
    graphic.CombineRegion(region, gfx::kRegionCopy, 0);
    EXPECT_EQ(region, QRegion(-10, 0, 20, 20));
}

TEST(GfxObjet, TheStoredFormKeepsTheSecondRectangleAndTheVisibleByte)
{
    TestGraphic graphic(BaseKind::kGfxObjet, {10, 20, 30, 40});
    graphic.SetVisible(false);
    const std::vector<uint8_t> bytes = StoredBytes(graphic);
    // The record is built by hand: the kind 0x40000000 low byte first, the id, the same rectangle
    // twice and the visible byte, 4 + 4 + 16 + 16 + 1 = 41 bytes in all.
    std::vector<uint8_t> expected = {0x00, 0x00, 0x00, 0x40};
    const uint32_t id = graphic.GetId();
    for (int shift = 0; shift < 32; shift += 8)
        expected.push_back(static_cast<uint8_t>(id >> shift));
    const std::vector<uint8_t> rect = RectBytes({10, 20, 30, 40});
    expected.insert(expected.end(), rect.begin(), rect.end());
    expected.insert(expected.end(), rect.begin(), rect.end());
    expected.push_back(0);
    EXPECT_EQ(bytes, expected);

    // Records of version 39 have two more bytes before the visible byte, those of version 60 have
    // none. If the reader did not skip them, 0xAA would be taken for the visible byte.
    const struct { uint8_t version; std::vector<uint8_t> padding; } cases[] = {{60, {}}, {39, {0xAA, 0xBB}}};
    for (const auto& c : cases) {
        // The first rectangle differs from the second, so the result shows that it is the second
        // one that counts. These records start after the kind and the id, hence the offset 0
        // below.
        std::vector<uint8_t> record = RectBytes({1, 2, 3, 4});
        record.insert(record.end(), rect.begin(), rect.end());
        record.insert(record.end(), c.padding.begin(), c.padding.end());
        record.push_back(0);
        StoredReader reader(record, c.version, 0);
        TestGraphic read;
        read.Serialize(reader.stream);
        EXPECT_EQ(read.Rect(), (BaseRect{10, 20, 30, 40})) << int(c.version);
        EXPECT_FALSE(read.IsVisible());
        EXPECT_TRUE(reader.stream.IsEnd());
    }

    // A record cut short throws before anything is taken.
    StoredReader shortRecord(RectBytes({1, 2, 3, 4}), 60, 0);
    TestGraphic read;
    EXPECT_THROW(read.Serialize(shortRecord.stream), CBaseException);
    EXPECT_EQ(read.Rect(), (BaseRect{}));
}

TEST(GfxObjet, DestructionLeavesTheListAndEverySubscription)
{
    GfxSheet sheet;
    auto* graphic = new TestGraphic(BaseKind::kGfxObjet, {0, 0, 10, 10});
    TestGraphic follower;
    TestGraphic publisher;
    sheet.list.Add(graphic);
    graphic->AddSubscriber(&follower);
    // The graphic is now both publisher and subscriber. Its destructor has to undo both sides, or
    // the follower would keep counting it and the publisher would keep a pointer to a deleted
    // object.
    publisher.AddSubscriber(graphic);
    // Taken before the deletion, as the graphic cannot be asked for it afterwards.
    const uint32_t id = graphic->GetId();
    EXPECT_EQ(follower.GetSubscriptionCount(), 1u);
    delete graphic;
    EXPECT_EQ(sheet.list.GetCount(), 0);
    EXPECT_EQ(follower.GetSubscriptionCount(), 0u);
    EXPECT_EQ(GetFirstAbonne(&publisher), nullptr);
    EXPECT_EQ(CBaseObjet::FindById(id), nullptr);
}
