// The macro view on a macro made in the workshop: links drawn to its
// connection points make macro pins, the 20-pin limit of a side with its
// warning and the sheet rule.
#include "MacroWorkshop.h"

#include "fct/FctLien.h"
#include "gfx/GfxMacroConnexion.h"

#include <QApplication>

namespace {

// Fixture that builds a macro from unlinked AND blocks and draws links in its view through
// SetLinkStart and CompleteLink, without simulating the mouse. Since no pin exists at the start,
// each pin counted in a test comes from a link that the test drew.
struct MacroViewTest : MacroWorkshop {
    // A macro made of `ands` AND blocks without links: no pin yet.
    CIhmMacroView* MakeMacroOfAnds(int ands)
    {
        std::vector<CGfxObjet*> inside;
        for (int i = 0; i < ands; ++i)
            inside.push_back(Place(kAnd, 300, 100 + i * 80));
        // The selection is emptied first, so that the macro is made of these blocks alone.
        view->ClearSelection(false, nullptr);
        for (CGfxObjet* block : inside)
            view->AddSelectionMark(block);
        // Both a refused creation and a missing view give null, so callers must check the result
        // before using it.
        if (!CreateMacroFromSelection(*view, true, 0) || viewHost->views.empty())
            return nullptr;
        CIhmMacroView* macroView = viewHost->views.back();
        Frame().MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(macroView->parentWidget()));
        return macroView;
    }
    // Collects the unlinked block inputs in the order of the view's elements. The kind is tested
    // before the cast because the view also holds links and other objects.
    static std::vector<CGfxConnexion*> FreeBlockInputs(CIhmMacroView& macroView)
    {
        std::vector<CGfxConnexion*> inputs;
        for (CBaseObjet* element : macroView.Objects().Elements()) {
            CGfxConnexion* pin = element->GetKind() == BaseKind::kGfxConnexion ? AsConnexion(element) : nullptr;
            if (pin && pin->IsInput() && !pin->GetFirstLink())
                inputs.push_back(pin);
        }
        return inputs;
    }
    // Finds the first unconnected point of a side and pin kind, or null. The side is compared with
    // 1 for inputs and 0 for outputs. A point that has taken a link no longer matches, so look it
    // up again for each new link rather than keep the pointer.
    static CGfxMacroConnexion* Placeholder(CIhmMacroView& macroView, int side, int kind)
    {
        for (CGfxMacroConnexion* point : macroView.ConnexionPoints())
            if (!point->IsConnected() && (point->IsInput() ? 1 : 0) == side && point->GetPinKind() == kind)
                return point;
        return nullptr;
    }
    // A link drawn from a block input to the free logic input point.
    static int DrawToInputPoint(CIhmMacroView& macroView, CGfxConnexion* input)
    {
        // The start must be set before CompleteLink, which is given only the end point.
        macroView.SetLinkStart(input);
        return macroView.CompleteLink(Placeholder(macroView, macroview::kSideInputs, 2));
    }
};

TEST_F(MacroViewTest, ALinkToAFreePointMakesAPinOfEveryMacroAndARefusalMakesNothing)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    CIhmMacroView* macroView = MakeMacroOfAnds(1);
    ASSERT_NE(macroView, nullptr);
    CFctMacroDef* definition = macroView->GetMacroDef();
    ASSERT_NE(definition, nullptr);
    CFctMacro* macro = macroView->GetShownMacro();
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->GetModel()->inputCount, 0);

    std::vector<CGfxConnexion*> inputs = FreeBlockInputs(*macroView);
    // Two free inputs are needed: the first makes the pin, the second tries the point already
    // taken.
    ASSERT_GE(inputs.size(), 2u);
    EXPECT_TRUE(DrawToInputPoint(*macroView, inputs[0]));
    EXPECT_EQ(definition->CountPins(kPinGroupInput), 1);
    EXPECT_EQ(macro->GetModel()->inputCount, 1);
    // The macro's block on the program's sheet shows the new pin at once.
    CBaseGestObjet graphics;
    CollectAbonnes(macro, graphics, 1, BaseKind::kGfxFonction);
    ASSERT_FALSE(graphics.Elements().empty());
    CBaseGestObjet pins;
    // Goes from the macro to its block on the sheet, then from that block to its pins. A matching
    // pin must also have a view, so one that exists without being placed in a view fails the
    // check.
    CollectAbonnes(graphics.Elements().front(), pins, 1, BaseKind::kGfxConnexion);
    EXPECT_TRUE(std::any_of(pins.Elements().begin(), pins.Elements().end(), [](CBaseObjet* pin) {
        return AsConnexion(pin)->IsInput() && AsConnexion(pin)->GetIndex() == 0 && AsConnexion(pin)->GetGestVue();
    })) << "no input pin on the macro's block in the program's view";

    // A bound point takes no second link: nothing is created.
    CGfxMacroConnexion* bound = nullptr;
    for (CGfxMacroConnexion* point : macroView->ConnexionPoints())
        if (point->IsConnected())
            bound = point;
    ASSERT_NE(bound, nullptr);
    // Counted after the first link, so that the same count at the end proves the refused link left
    // no object behind.
    const int links = static_cast<int>(std::count_if(macroView->Objects().Elements().begin(),
                                                     macroView->Objects().Elements().end(), [](CBaseObjet* e) {
                                                         return e->GetKind() == BaseKind::kGfxLien;
                                                     }));
    macroView->SetLinkStart(inputs[1]);
    EXPECT_FALSE(macroView->CheckLinkPins(bound, true));
    EXPECT_EQ(Shown(kTextMacroInputTaken), 1);
    // Called despite the refusal above: completing the link directly must also leave the pin and
    // link counts unchanged.
    macroView->CompleteLink(bound);
    EXPECT_EQ(definition->CountPins(kPinGroupInput), 1);
    EXPECT_EQ(std::count_if(macroView->Objects().Elements().begin(), macroView->Objects().Elements().end(),
                            [](CBaseObjet* e) { return e->GetKind() == BaseKind::kGfxLien; }),
              links);
}

TEST_F(MacroViewTest, TheTwentiethInputDisablesThePlaceholdersAndWarnsOncePerCrossing)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    // Five blocks give four free inputs each, 5 x 4 = 20, exactly enough to fill the side.
    CIhmMacroView* macroView = MakeMacroOfAnds(5);
    ASSERT_NE(macroView, nullptr);
    std::vector<CGfxConnexion*> inputs = FreeBlockInputs(*macroView);
    ASSERT_EQ(inputs.size(), 20u);
    for (int i = 0; i < 19; ++i)
        ASSERT_TRUE(DrawToInputPoint(*macroView, inputs[static_cast<std::size_t>(i)])) << i;
    EXPECT_TRUE(Placeholder(*macroView, macroview::kSideInputs, 2)->IsVisible());
    EXPECT_EQ(Shown(macroview::kTextInputsFull), 0);

    ASSERT_TRUE(DrawToInputPoint(*macroView, inputs[19]));
    // The free points of a full side are still found but hidden, for both pin kinds tested. The
    // output point stays visible because the limit counts each side separately.
    EXPECT_FALSE(Placeholder(*macroView, macroview::kSideInputs, 2)->IsVisible());
    EXPECT_FALSE(Placeholder(*macroView, macroview::kSideInputs, 5)->IsVisible());
    EXPECT_TRUE(Placeholder(*macroView, macroview::kSideOutputs, 2)->IsVisible());
    EXPECT_EQ(Shown(macroview::kTextInputsFull), 1);
    // Checking again while the side is still full must not repeat the warning.
    macroView->CheckPinLimits();
    EXPECT_EQ(Shown(macroview::kTextInputsFull), 1);

    // A pin removed re-enables them; the next twentieth warns again.
    CFctMacroDef* definition = macroView->GetMacroDef();
    // Deleting the link frees the last input, and the check that follows finds 19 pins. Drawing
    // from the same input then crosses from 19 to 20 again, which brings the second warning.
    delete inputs[19]->GetFirstLink();
    macroView->CheckPinLimits();
    EXPECT_EQ(definition->CountPins(kPinGroupInput), 19);
    ASSERT_NE(Placeholder(*macroView, macroview::kSideInputs, 2), nullptr);
    EXPECT_TRUE(Placeholder(*macroView, macroview::kSideInputs, 2)->IsVisible());
    ASSERT_TRUE(DrawToInputPoint(*macroView, inputs[19]));
    EXPECT_EQ(Shown(macroview::kTextInputsFull), 2);

    // The points stand in the order of their pins, 33 units apart.
    std::vector<int> tops;
    for (CGfxMacroConnexion* point : macroView->ConnexionPoints())
        if (point->IsConnected())
            tops.push_back(point->Rect().top);
    // Sorted by height, so the test does not depend on the order in which the view lists its
    // points. Only inputs were linked, hence 20 connected points.
    std::sort(tops.begin(), tops.end());
    ASSERT_EQ(tops.size(), 20u);
    EXPECT_EQ(tops[1] - tops[0], macroview::kPointPitch);
    EXPECT_GE(macroView->GetGrille()->GetRect().bottom, tops.back());
}

TEST_F(MacroViewTest, ANewDocumentsSheetSpringsBackAndTheOutputsFollowTheRightEdge)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    CIhmMacroView* macroView = MakeMacroOfAnds(1);
    ASSERT_NE(macroView, nullptr);
    // The requested right and bottom of 300 are too small: the sheet comes back to 726 and 528,
    // while its left and top stay at 121 and 22.
    macroView->SetSheetRect({121, 22, 300, 300}, false);
    EXPECT_EQ(macroView->GetGrille()->GetRect(), (BaseRect{121, 22, 726, 528}));

    CGfxMacroConnexion* output = Placeholder(*macroView, macroview::kSideOutputs, 2);
    ASSERT_NE(output, nullptr);
    // Read once the sheet is back at its right edge of 726, the base for the shift measured below.
    const int left = output->Rect().left;
    // This larger sheet is accepted: the right edge goes from 726 to 826, so the output point must
    // move by the same 100 units.
    macroView->SetSheetRect({121, 22, 826, 528}, false);
    EXPECT_EQ(output->Rect().left, left + 100);
}

}  // namespace
