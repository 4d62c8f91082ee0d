// The selection frame of a macro block on the program's sheet follows the
// block's size when pins are drawn or removed in the macro's view.
#include "MacroWorkshop.h"

#include "gfx/GfxSelection.h"

#include <QMdiSubWindow>

#include <memory>

namespace {

// Builds a macro from three blocks, then draws and deletes pin links in the macro's own view while
// the macro's block stays selected on the program's sheet. After each change, the rectangle of the
// live selection frame is compared with that of a frame newly built around the same graphic. The
// first pin is drawn before the frame is measured, so the one-pin size is the baseline that the
// shrunk block must return to.
struct MacroBlockFrameTest : MacroWorkshop {
    // The macro's block graphic on the program's sheet.
    CGfxFonction* ProgramGraphic(CFctMacro& macro)
    {
        CBaseGestObjet graphics;
        // The macro's block graphics are found among its subscribers; one that is not in the
        // program view's object list is passed over.
        CollectAbonnes(&macro, graphics, 1, BaseKind::kGfxFonction);
        for (CBaseObjet* element : graphics.Elements())
            if (view->Objects().Find(element))
                return dynamic_cast<CGfxFonction*>(element);
        return nullptr;
    }
    // The frame that selecting the graphic anew would draw.
    static BaseRect FreshFrame(CGfxFonction& graphic)
    {
        std::unique_ptr<CGfxSelection> frame(NewFrameAround(graphic));
        const BaseRect rect = frame->Rect();
        // The temporary frame is unsubscribed before the unique_ptr deletes it, so no subscription
        // outlives it.
        UnsubscribeAllAbonnes(frame.get());
        return rect;
    }
    static CGfxMacroConnexion* FreeInputPoint(CIhmMacroView& macroView)
    {
        for (CGfxMacroConnexion* point : macroView.ConnexionPoints())
            if (!point->IsConnected() && (point->IsInput() ? 1 : 0) == macroview::kSideInputs && point->GetPinKind() == 2)
                return point;
        return nullptr;
    }
};

TEST_F(MacroBlockFrameTest, TheFrameOfTheSelectedMacroBlockFollowsItsPins)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    view->ClearSelection(false, nullptr);
    for (int i = 0; i < 3; ++i)
        view->AddSelectionMark(Place(kAnd, 300, 100 + i * 80));
    ASSERT_TRUE(CreateMacroFromSelection(*view, true, 0));
    ASSERT_FALSE(viewHost->views.empty());
    CIhmMacroView& macroView = *viewHost->views.back();
    Frame().show();
    Frame().MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(macroView.parentWidget()));
    CFctMacro* macro = macroView.GetShownMacro();
    ASSERT_NE(macro, nullptr);
    std::vector<CGfxConnexion*> inputs;
    for (CBaseObjet* element : macroView.Objects().Elements())
        if (CGfxConnexion* pin = element->GetKind() == BaseKind::kGfxConnexion ? AsConnexion(element) : nullptr;
            pin && pin->IsInput() && !pin->GetFirstLink())
            inputs.push_back(pin);
    ASSERT_GE(inputs.size(), 10u);
    const auto drawPin = [&](CGfxConnexion* input) {
        // The start must be set before the link is completed. The free point is looked up on each
        // call, since the previous one is now connected.
        macroView.SetLinkStart(input);
        return macroView.CompleteLink(FreeInputPoint(macroView));
    };
    ASSERT_TRUE(drawPin(inputs[0]));

    CGfxFonction* graphic = ProgramGraphic(*macro);
    ASSERT_NE(graphic, nullptr);
    view->ClearSelection(false, nullptr);
    CGfxSelection* frame = view->AddSelectionMark(graphic);
    ASSERT_NE(frame, nullptr);
    const BaseRect small = frame->Rect();
    ASSERT_EQ(small, FreshFrame(*graphic));

    for (std::size_t i = 1; i < 10; ++i)
        ASSERT_TRUE(drawPin(inputs[i])) << i;
    // The small frame less its margin on both sides gives the block's earlier height; without real
    // growth the next check would prove nothing.
    ASSERT_GT(graphic->Rect().bottom - graphic->Rect().top, small.bottom - small.top - 2 * frame->GetMargin())
        << "the block grew";
    EXPECT_EQ(frame->Rect(), FreshFrame(*graphic)) << "grown";

    // Selected while large, then shrunk.
    view->ClearSelection(false, nullptr);
    frame = view->AddSelectionMark(graphic);
    ASSERT_NE(frame, nullptr);
    // Input 0 keeps its link, so nine of the ten pins go and one remains.
    for (std::size_t i = 1; i < 10; ++i)
        delete inputs[i]->GetFirstLink();
    macroView.CheckPinLimits();
    ASSERT_EQ(macro->GetMacroDef()->CountPins(kPinGroupInput), 1);
    EXPECT_EQ(frame->Rect(), FreshFrame(*graphic)) << "shrunk";
    // Matching a fresh frame is not enough: the size must also be the one measured with a single
    // pin.
    EXPECT_EQ(frame->Rect(), small);
}

}  // namespace
