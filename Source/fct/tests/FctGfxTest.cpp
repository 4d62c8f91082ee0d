// Block graphics: creation, connection points around the block, numbering.
#include "FctTestSupport.h"

#include "FctGfxTestSupport.h"

#include <memory>
#include <vector>

namespace fct_gfx_test {

class FctGfxTest : public FctTest {
protected:
    void SetUp() override
    {
        FctTest::SetUp();
        SetFctGfxFactory(&factory);
        models.Provide(240, TestModel("LAY").Input("I1L_A").Input("I2L_B").Input("I1U_C").Output("O1R_S").Output(
            "O1D_T"));
        block.SetFamily(kFamilyStandard);
        ASSERT_EQ(block.LoadModel(), 1);
        ASSERT_TRUE(block.TryCreateInstance());
    }
    void TearDown() override
    {
        for (auto& object : factory.objects)
            UnsubscribeAllAbonnes(object.get());
        UnsubscribeAllAbonnes(&block);
        FctTest::TearDown();
    }

    TestConnexion* Point(CBaseAbonne* graphic, int group, int index)
    {
        for (auto& object : factory.objects) {
            auto* point = dynamic_cast<TestConnexion*>(object.get());
            if (point && point->group == group && point->index == index && IsAbonne(graphic, point))
                return point;
        }
        return nullptr;
    }

    TestGfxFactory factory;
    TestBlock<240> block;
};

}  // namespace
using namespace fct_gfx_test;

TEST_F(FctGfxTest, ConnexionsArePlacedAroundTheGraphicAndNumberedBySide)
{
    auto* graphic = dynamic_cast<TestGfx*>(factory.CreateGfxFonction(&block));
    // A leftover point of an input that the block does not have, and one to reuse.
    auto* stale = new TestConnexion(kPinGroupInput, 4);
    factory.Keep(stale);
    SubscribeAbonne(graphic, stale);
    auto* reused = new TestConnexion(kPinGroupInput, 0);
    factory.Keep(reused);
    SubscribeAbonne(graphic, reused);

    block.LayoutConnexions(graphic);

    struct Expected {
        int group, index, x, y;
        bool vertical;
    } expected[] = {
        {kPinGroupInput, 0, 191, 118, false},    // I1L: -(8) - 1, 60 x 1 / 3 - 2
        {kPinGroupInput, 1, 191, 138, false},    // I2L: 60 x 2 / 3 - 2
        {kPinGroupInput, 2, 248, 91, true},      // I1U: 100 x 1 / 2 - 2, -(8) - 1
        {kPinGroupOutput, 0, 300, 128, false},   // O1R: 100, 60 / 2 - 2
        {kPinGroupOutput, 1, 248, 159, true},    // O1D: 100 / 2 - 2, 60 - 1
    };
    for (const Expected& e : expected) {
        TestConnexion* point = Point(graphic, e.group, e.index);
        ASSERT_NE(point, nullptr) << e.group << "/" << e.index;
        EXPECT_EQ(point->rect.left, e.x) << e.group << "/" << e.index;
        EXPECT_EQ(point->rect.top, e.y) << e.group << "/" << e.index;
        EXPECT_EQ(point->vertical, e.vertical);
        EXPECT_TRUE(point->visible);
        EXPECT_TRUE(IsAbonne(&block, point));
    }
    EXPECT_EQ(Point(graphic, kPinGroupInput, 0), reused);
    EXPECT_EQ(factory.deleted, 1);
    EXPECT_EQ(Point(graphic, kPinGroupInput, 4), nullptr);

    // Laying out again moves the same points.
    const std::size_t made = factory.objects.size();
    block.LayoutConnexions(graphic);
    EXPECT_EQ(factory.objects.size(), made);

    block.NumberConnexions(graphic);
    EXPECT_EQ(Point(graphic, kPinGroupInput, 0)->sequence, 1);
    EXPECT_EQ(Point(graphic, kPinGroupInput, 1)->sequence, 2);
    EXPECT_EQ(Point(graphic, kPinGroupInput, 2)->sequence, 3);
    EXPECT_EQ(Point(graphic, kPinGroupOutput, 0)->sequence, 1);
    EXPECT_EQ(Point(graphic, kPinGroupOutput, 1)->sequence, 2);
}

TEST_F(FctGfxTest, CreatedGraphicCarriesPinsNumberLabelAndHiddenComment)
{
    SetShowBlockNumbers(false);
    CBaseAbonne* graphic = block.CreateGfxFonction();
    ASSERT_NE(graphic, nullptr);
    EXPECT_TRUE(IsAbonne(&block, graphic));
    EXPECT_EQ(CountAbonnes(graphic, kKindGfxConnexion), 5);
    for (std::uint32_t kind : {kKindGfxNumBlock, kKindGfxComment}) {
        EXPECT_EQ(CountAbonnes(graphic, kind), 1);
        EXPECT_EQ(CountAbonnes(&block, kind), 1);
    }
    for (auto& object : factory.objects) {
        if (object->GetKind() == kKindGfxComment) {
            auto* comment = dynamic_cast<TestGfx*>(object.get());
            EXPECT_EQ(comment->rect, (k52::platform::SurfaceRect{0, 0, 0, 0}));
            EXPECT_FALSE(comment->visible);
        }
        if (object->GetKind() == kKindGfxNumBlock) {
            EXPECT_FALSE(dynamic_cast<TestGfx*>(object.get())->visible);
        }
    }

    // Relayout gives the graphic the block's size.
    block.RelayoutAllConnexions();
    EXPECT_EQ(dynamic_cast<TestGfx*>(graphic)->rect.Width(), 43);
    EXPECT_EQ(dynamic_cast<TestGfx*>(graphic)->rect.Height(), 43);
    EXPECT_EQ(factory.addedToView, 1);
}
