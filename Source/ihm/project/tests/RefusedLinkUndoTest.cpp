// A link drawn with the mouse that the pin rules refuse makes no undo step,
// in the program's view and in a macro's view alike: Ctrl+Z right after it
// takes back the link drawn before it.
#include "MacroWorkshop.h"

#include "gfx/GfxGestSelection.h"
#include "views/IhmEditFrame.h"
#include "views/IhmMacroFrame.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>

namespace refused_link_undo_test {

constexpr std::uint32_t kTypesDiffer = 37004;  // "Le type de la sortie doit être le même ..."

struct RefusedLinkUndoTest : MacroWorkshop {
    // The workshop's own host: a new macro shows in the document's macro frame.
    RefusedLinkUndoTest() { SetDocCommandHost(previousHost); }

    bool ShowWindow()
    {
        Frame().resize(1000, 800);
        Frame().show();
        Frame().activateWindow();
        return QTest::qWaitForWindowActive(&Frame());
    }
    static QPoint Client(CIhmBaseView& on, const CGfxObjet* object)
    {
        const BaseRect& r = object->Rect();
        const BasePoint c = on.DocToClientPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 1);
        return {c.x, c.y};
    }
    // Press on one pin, move, release on the other, as the person draws.
    static void DrawLink(CIhmBaseView& on, const CGfxObjet* from, const CGfxObjet* to)
    {
        QTest::mousePress(on.Viewport(), Qt::LeftButton, {}, Client(on, from));
        QTest::mouseMove(on.Viewport(), Client(on, to));
        QTest::mouseRelease(on.Viewport(), Qt::LeftButton, {}, Client(on, to));
        QCoreApplication::processEvents();
    }
    static int Links(CIhmBaseView& on)
    {
        int links = 0;
        for (CBaseObjet* element : on.Objects().Elements())
            links += element->GetKind() == BaseKind::kGfxLien ? 1 : 0;
        return links;
    }
    static CGfxObjet* BlockOfType(CIhmBaseView& on, std::uint16_t type, int skip = 0)
    {
        for (CBaseObjet* element : on.Objects().Elements())
            if (CFctBase* block = element->GetKind() == BaseKind::kGfxFonction ? BlockOfGraphic(element) : nullptr;
                block && block->GetType() == type && skip-- == 0)
                return AsGfx(element);
        return nullptr;
    }
    static CGfxConnexion* FlowOutput(CGfxObjet* step)
    {
        return FindPin(step, 0, [](CGfxConnexion& pin) { return pin.GetPinKind() == kFlowPin; });
    }
    std::uint32_t Steps() { return document->GetUndo()->GetStepCounter(); }

    // On the shown view: a link the rules take, then one they refuse for its
    // pin kinds (a step's flow output to a logic input), then Ctrl+Z. The
    // view is asked again after the undo, which reads the program back.
    void DrawRefuseAndUndo(const std::function<CIhmBaseView*()>& shownView, const QString& stepBefore)
    {
        CIhmBaseView* on = shownView();
        ASSERT_NE(on, nullptr);
        CGfxObjet* first = BlockOfType(*on, kNot, 0);
        CGfxObjet* second = BlockOfType(*on, kNot, 1);
        CGfxObjet* step = BlockOfType(*on, kStep);
        ASSERT_TRUE(first && second && step);
        ASSERT_TRUE(FlowOutput(step) && PinOf(first, 1, 0) && PinOf(second, 1, 0));
        const int linksBefore = Links(*on);
        const std::uint32_t steps = Steps();

        DrawLink(*on, PinOf(first, 0, 0), PinOf(second, 1, 0));
        ASSERT_EQ(Links(*on), linksBefore + 1);
        ASSERT_EQ(Steps(), steps + 1);
        ASSERT_EQ(document->GetUndoName(), QStringLiteral("Liaison"));

        const std::size_t boxes = host.shown().size();
        DrawLink(*on, FlowOutput(step), PinOf(first, 1, 0));
        ASSERT_EQ(host.shown().size(), boxes + 1);
        EXPECT_EQ(host.shown().back().text, LoadResString(kTypesDiffer));
        EXPECT_EQ(Links(*on), linksBefore + 1);
        EXPECT_EQ(Steps(), steps + 1) << "the refused link made a step";

        QTest::keyClick(on, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        on = shownView();
        ASSERT_NE(on, nullptr);
        EXPECT_EQ(Links(*on), linksBefore) << "Ctrl+Z took back the refused link's step, not the link";
        EXPECT_EQ(document->GetUndoName(), stepBefore);
    }
};

TEST_F(RefusedLinkUndoTest, InTheProgramViewARefusedLinkLeavesNoStepAndCtrlZUndoesTheLinkBefore)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ShowWindow());
    Place(kNot, 300, 200);
    Place(kNot, 500, 200);
    Place(kStep, 300, 400);
    Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
    view->setFocus();
    const QString before = document->GetUndoName();
    DrawRefuseAndUndo([this] { return static_cast<CIhmBaseView*>(FindMainEditView(*project)); }, before);
}

TEST_F(RefusedLinkUndoTest, InAMacroViewARefusedLinkLeavesNoStepAndCtrlZUndoesTheLinkBefore)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ShowWindow());
    CGfxObjet* a = Place(kNot, 300, 200);
    CGfxObjet* b = Place(kNot, 500, 200);
    CGfxObjet* step = Place(kStep, 300, 400);
    Select({a, b, step});
    Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
    ASSERT_TRUE(Run(42000));
    CIhmMacroFrame* frame = project->FindMacroFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Frame().MdiArea()->activeSubWindow(), frame);
    const auto shown = [frame] { return static_cast<CIhmBaseView*>(AsMacroView(frame->GetActiveView())); };
    ASSERT_NE(shown(), nullptr);
    shown()->setFocus();
    DrawRefuseAndUndo(shown, document->GetUndoName());
}

}  // namespace refused_link_undo_test
