// Blocks pasted several times step down and to the right, each over the one
// pasted before it. A click where they overlap takes the block the person
// sees there, the one drawn on top, and Ctrl+M makes the macro of that
// block.
#include "MacroWorkshop.h"

#include "fct/FctBlocksOf.h"
#include "views/IhmEditFrame.h"
#include "gfx/GfxGestSelection.h"

#include <QCoreApplication>
#include <QTest>

#include <optional>
#include <vector>

namespace stacked_blocks_click_test {

struct StackedBlocksClickTest : MacroWorkshop {
    // The workshop's own host: a new macro shows in the document's macro frame.
    StackedBlocksClickTest() { SetDocCommandHost(previousHost); }

    // The window shown and active, the program's sheet in front: its
    // shortcuts reach their commands.
    bool ShowProgram()
    {
        Frame().resize(1000, 800);
        Frame().show();
        Frame().activateWindow();
        if (!QTest::qWaitForWindowActive(&Frame()))
            return false;
        Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
        view->setFocus();
        return true;
    }
    QPoint Client(BasePoint doc) const
    {
        const BasePoint c = view->DocToClientPoint(doc, 1);
        return {c.x, c.y};
    }
    void ClickAt(BasePoint doc) { QTest::mouseClick(view->Viewport(), Qt::LeftButton, {}, Client(doc)); }
    void Press(Qt::Key key)
    {
        QTest::keyClick(view, key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    std::vector<CGfxObjet*> BlockGraphics()
    {
        std::vector<CGfxObjet*> blocks;
        for (CBaseObjet* element : view->Objects().Elements())
            if (element->GetKind() == BaseKind::kGfxFonction)
                blocks.push_back(AsGfx(element));
        return blocks;
    }
    std::vector<CGfxObjet*> Selected()
    {
        CBaseGestObjet followers;
        view->Selection().CollectSubscribers(followers, 1, 0);
        std::vector<CGfxObjet*> graphics;
        for (CBaseObjet* element : followers.Elements())
            graphics.push_back(AsGfx(element));
        return graphics;
    }
    // The graphics of the sheet whose hit test takes the point, in list order.
    std::vector<CGfxObjet*> GraphicsAt(BasePoint point)
    {
        std::vector<CGfxObjet*> hit;
        for (CBaseObjet* element : view->Objects().Elements())
            if (CGfxObjet* graphic = AsGfx(element); graphic && graphic->HitTest(point))
                hit.push_back(graphic);
        return hit;
    }
    // A point where `wanted` and nothing else lie, scanning the overlap of
    // the two blocks' rectangles.
    std::optional<BasePoint> PointWhereOnly(const CGfxObjet& lower, const CGfxObjet& upper,
                                            const std::vector<CGfxObjet*>& wanted)
    {
        const BaseRect a = lower.Rect();
        const BaseRect b = upper.Rect();
        for (int y = std::max(a.top, b.top); y < std::min(a.bottom, b.bottom); ++y)
            for (int x = std::max(a.left, b.left); x < std::min(a.right, b.right); ++x)
                if (GraphicsAt({x, y}) == wanted)
                    return BasePoint{x, y};
        return std::nullopt;
    }
};

// The tester's gesture: one block copied, pasted three times, and the last
// pasted block clicked where it lies over the one pasted before it, once on
// the two bodies and once over the output pin of the lower block, which the
// upper block hides. The click selects the upper block, and Ctrl+M makes the
// macro of that block alone.
TEST_F(StackedBlocksClickTest, AClickOnAPastedStackTakesTheBlockOnTopAndCtrlMMakesItsMacro)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ShowProgram());
    CGfxObjet* original = Place(kNot, 300, 200);
    QCoreApplication::processEvents();
    ClickAt({original->Rect().left + 4, original->Rect().top + 4});
    ASSERT_EQ(Selected(), std::vector<CGfxObjet*>{original});
    Press(Qt::Key_C);
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_V);
    std::vector<CGfxObjet*> blocks = BlockGraphics();
    ASSERT_EQ(blocks.size(), 4u) << "the block and its three copies";
    CGfxObjet* upper = blocks.back();
    CGfxObjet* lower = blocks[blocks.size() - 2];
    ASSERT_EQ(Selected(), std::vector<CGfxObjet*>{upper}) << "the last paste is selected";
    const BaseRect u = upper->Rect();
    const BaseRect l = lower->Rect();
    ASSERT_GT(u.left, l.left) << "pastes step to the right";
    ASSERT_GT(u.top, l.top) << "and down";
    ASSERT_LT(u.left, l.right);
    ASSERT_LT(u.top, l.bottom);

    // Where the two bodies overlap, and where the lower block's output pin
    // lies under the upper body: the upper block is drawn over both.
    const CGfxConnexion* hiddenPin = PinOf(lower, 0, 0);
    ASSERT_NE(hiddenPin, nullptr);
    const std::optional<BasePoint> onBodies = PointWhereOnly(*lower, *upper, {lower, upper});
    std::optional<BasePoint> onHiddenPin;
    const BaseRect p = hiddenPin->Rect();
    for (int y = p.top; y < p.bottom && !onHiddenPin; ++y)
        for (int x = p.left; x < p.right && !onHiddenPin; ++x)
            if (std::vector<CGfxObjet*> hit = GraphicsAt({x, y});
                hit.size() >= 2 && hit.back() == upper && hit[hit.size() - 2] == hiddenPin)
                onHiddenPin = BasePoint{x, y};
    ASSERT_TRUE(onBodies.has_value());
    ASSERT_TRUE(onHiddenPin.has_value());
    const struct {
        const char* where;
        std::optional<BasePoint> point;
    } clicks[] = {{"on the two bodies", onBodies}, {"over the lower block's output pin", onHiddenPin}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.where);
        ClickAt({original->Rect().left + 4, original->Rect().top + 4});
        ASSERT_EQ(Selected(), std::vector<CGfxObjet*>{original});
        ClickAt(*click.point);
        EXPECT_EQ(Selected(), std::vector<CGfxObjet*>{upper});
        EXPECT_EQ(view->GetEditState(), 0) << "no link drawn from a hidden pin";
    }

    // Ctrl+M takes the block clicked: the macro holds the upper block's
    // block, and the lower block stays on the sheet as it was.
    ClickAt(*onBodies);
    ASSERT_EQ(Selected(), std::vector<CGfxObjet*>{upper});
    const std::uint16_t upperNumber = static_cast<std::uint16_t>(BlockOfGraphic(upper)->GetNumber());
    const std::uint16_t lowerNumber = static_cast<std::uint16_t>(BlockOfGraphic(lower)->GetNumber());
    Press(Qt::Key_M);
    CFctMacroDef* definition = Definition(1);
    ASSERT_NE(definition, nullptr) << "Ctrl+M made no macro";
    const std::vector<CFctBase*> inside = BlocksOf(*definition);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(Program().FindFonction(lowerNumber, 0xFFFF), BlockOfGraphic(lower));
    EXPECT_EQ(Program().FindFonction(upperNumber, 0xFFFF), nullptr) << "the upper block went into the macro";
    EXPECT_TRUE(view->Objects().Find(lower));
    EXPECT_EQ(lower->Rect(), l);
}

}  // namespace stacked_blocks_click_test
