// Macro pins bound to a definition's pin descriptions: default names,
// unlinking, and finding the description again after loading.
#include "FctMacroTestSupport.h"
#include "GfxTestSupport.h"

#include "gfx/GfxAppHost.h"
#include "gfx/GfxDeferredDelete.h"
#include "gfx/GfxFactory.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxMacroConnexion.h"

#include <gtest/gtest.h>

namespace gfx_macro_pin_test {

// Reports the definition as open for one particular view and null for any other, so a test decides
// where a pin can find its description.
class OpenDefinitionsHost : public RecordingAppHost {
public:
    CFctMacroDef* FindOpenMacroDef(const IGfxDiagramView* view) override { return view == shownIn ? open : nullptr; }
    const IGfxDiagramView* shownIn = nullptr;
    CFctMacroDef* open = nullptr;
};

// Sets up a definition, a macro made from it and a sheet that shows the definition as a macro
// view. Each test ends the pins it creates itself, by delete or through the deferred deletes.
class GfxMacroPinTest : public FctMacroTest {
protected:
    void SetUp() override
    {
        FctMacroTest::SetUp();
        EnsureGfxTestApp();
        InstallGfxFactory();
        definition = MakeDefinition(1);
        macro = AddMacro(definition, 1);
        sheet.view.kind = BaseKind::kMacroView;
        sheet.view.shownDefinition = definition;
        // Starts the label counter at 1, so the first default name is L01.
        graph->SetLabelCounter(1);
    }
    void TearDown() override
    {
        // Pins still waiting for deletion go first, while the factory and the base fixture's
        // objects still exist.
        gfx::FlushDeferredDeletes();
        SetFctGfxFactory(nullptr);
        FctMacroTest::TearDown();
    }
    CGfxMacroConnexion* NewPin(int group, BasePoint at)
    {
        CGfxMacroConnexion* pin = CreateGfxMacroConnexion(group, 0, {6, 11}, at);
        sheet.list.Add(pin);
        return pin;
    }

    GfxSheet sheet;
    CFctMacroDef* definition = nullptr;
    CFctMacro* macro = nullptr;
};

}  // namespace
using namespace gfx_macro_pin_test;

TEST_F(GfxMacroPinTest, BindingMakesTheDefaultNameOnce)
{
    CGfxMacroConnexion* pin = NewPin(0, {10, 40});
    CFctLienExterne* description = definition->FindPinDescription(kPinGroupInput, 0);
    ASSERT_NE(description, nullptr);
    pin->AttachExternalLink(description);
    // Sides are swapped inside the definition: the pin of group 0 on the sheet stands for the
    // macro's external group 1.
    EXPECT_EQ(pin->GetExternalGroup(), 1u);
    EXPECT_EQ(pin->GetIndex(), description->m_macroPin);
    EXPECT_EQ(pin->GetName(), QStringLiteral("L01"));
    // Making the name L01 used up number 1. Binding a second time finds the name already there and
    // must not use another number.
    EXPECT_EQ(graph->GetLabelCounter(), 2);
    pin->AttachExternalLink(description);
    EXPECT_EQ(graph->GetLabelCounter(), 2);
    ASSERT_NE(pin->GetInnerBlock(), nullptr);
    EXPECT_EQ(pin->GetPinKind(), pin->GetInnerBlock()->GetPinKind(0, kPinGroupInput));
    delete pin;
}

TEST_F(GfxMacroPinTest, RemovingTheLinkRemovesTheMacroPinEverywhere)
{
    CGfxMacroConnexion* pin = NewPin(0, {10, 40});
    CFctLienExterne* description = definition->FindPinDescription(kPinGroupInput, 0);
    pin->AttachExternalLink(description);
    CGfxConnexion* target = CreateGfxConnexion(1, 0, -1, {6, 11}, {200, 40});
    sheet.list.Add(target);
    CGfxLien* link = CreateGfxLien(pin, target, false);
    ASSERT_NE(link, nullptr);
    sheet.list.Add(link);
    // Counted before the link goes, since its deletion also takes the pin's description out of the
    // definition.
    const std::size_t before = definition->Pins().size();
    delete link;
    EXPECT_EQ(definition->Pins().size(), before - 1);
    // The pin has left the list but is only marked for deletion, so it can still be read here. The
    // flush below ends it, and only the target is left to delete by hand.
    EXPECT_EQ(pin->GetExternalLink(), nullptr);
    EXPECT_FALSE(sheet.list.Find(pin));
    EXPECT_TRUE(gfx::IsDeletePending(pin));
    gfx::FlushDeferredDeletes();
    delete target;
}

TEST_F(GfxMacroPinTest, TheLinkStartSurvivesItsUnlinking)
{
    CGfxMacroConnexion* pin = NewPin(0, {10, 40});
    pin->AttachExternalLink(definition->FindPinDescription(kPinGroupInput, 0));
    CGfxConnexion* target = CreateGfxConnexion(1, 0, -1, {6, 11}, {200, 40});
    CGfxLien* link = CreateGfxLien(pin, target, false);
    // A pin that is the view's link start must outlive its link: it stays in the list and is not
    // queued for deletion.
    sheet.view.linkStart = pin;
    delete link;
    EXPECT_TRUE(sheet.list.Find(pin));
    EXPECT_FALSE(gfx::IsDeletePending(pin));
    // Cleared first, so that the view does not keep a pointer to a deleted pin.
    sheet.view.linkStart = nullptr;
    delete pin;
    delete target;
}

TEST_F(GfxMacroPinTest, PostLoadFindsTheDescriptionInTheViewOrAnOpenDefinition)
{
    CFctLienExterne* description = definition->FindPinDescription(kPinGroupOutput, 0);
    ASSERT_NE(description, nullptr);
    CGfxMacroConnexion bound;
    bound.AttachExternalLink(description);
    const std::vector<uint8_t> bytes = StoredBytes(bound);

    // First case: the sheet is a macro view, so the definition it shows supplies the description.
    CGfxMacroConnexion* inView = NewPin(1, {10, 40});
    StoredReader reader(bytes, 71, 8);
    inView->Serialize(reader.stream);
    inView->PostLoad(reader.stream);
    EXPECT_EQ(inView->GetExternalLink(), description);

    // Second case: the sheet no longer counts as a macro view, so the description has to come from
    // the definition the host reports as open for it.
    sheet.view.kind = 0x10000000;
    OpenDefinitionsHost host;
    host.shownIn = &sheet.view;
    host.open = definition;
    CGfxMacroConnexion* elsewhere = NewPin(1, {10, 80});
    StoredReader again(bytes, 71, 8);
    elsewhere->Serialize(again.stream);
    elsewhere->PostLoad(again.stream);
    EXPECT_EQ(elsewhere->GetExternalLink(), description);
    delete inView;
    delete elsewhere;
}

TEST_F(GfxMacroPinTest, RenamingTheInnerPinWaitsForAnEmptyListName)
{
    CGfxMacroConnexion* pin = NewPin(0, {10, 40});
    CFctLienExterne* description = definition->FindPinDescription(kPinGroupInput, 0);
    pin->AttachExternalLink(description);
    CGfxConnexion* target = CreateGfxConnexion(1, 0, -1, {6, 11}, {200, 40});
    CGfxLien* link = CreateGfxLien(pin, target, false);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetLinkText(), QStringLiteral("L01"));
    // Refused with 0 while the link list still has the text L01. Once that text is empty, the same
    // call answers 1 and changes the inner block's pin name.
    EXPECT_EQ(pin->RenameInner(QStringLiteral("Vanne")), 0);
    pin->GetLinkList()->SetText({});
    EXPECT_EQ(pin->RenameInner(QStringLiteral("Vanne")), 1);
    EXPECT_EQ(QString::fromLatin1(pin->GetInnerBlock()->GetPinName(0, kPinGroupInput)), QStringLiteral("Vanne"));
    sheet.view.linkStart = pin;  // keeps the pin when its link goes
    delete link;
    sheet.view.linkStart = nullptr;
    delete pin;
    delete target;
}

// A label longer than its area, as every invitation of a free pin is, is
// written short in the area beside the pin, on the far side from the sheet:
// against the pin, filling most of the area, never beyond.
TEST_F(GfxMacroPinTest, ALabelLongerThanItsAreaIsWrittenShortAgainstThePin)
{
    CFctLienExterne* description = definition->FindPinDescription(kPinGroupInput, 0);
    ASSERT_NE(description, nullptr);
    description->m_label = QStringLiteral("A name far longer than the hundred and ten units of the label's area");
    const struct {
        const char* edge;
        int group;
    } pins[] = {{"the sheet's left edge", kPinGroupOutput}, {"the sheet's right edge", kPinGroupInput}};
    // Both rows bind the same description, so the pin's own group alone decides on which side the
    // label is written.
    for (const auto& row : pins) {
        SCOPED_TRACE(row.edge);
        CGfxMacroConnexion* pin = NewPin(row.group, {200, 40});
        pin->AttachExternalLink(description);
        GfxCanvas canvas(500, 100);
        pin->Draw(canvas.surface, &sheet.view);
        const QImage drawn = canvas.Finish();
        // The ink beside the pin's own stub.
        const BaseRect stub = pin->Rect();
        QRect ink;
        // Grows a rectangle around each dark pixel outside the stub, leaving a small margin on
        // both sides so that the stub's own edge is not taken for text.
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if ((x < stub.left - 2 || x > stub.right + 1) && qGray(drawn.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        const BaseRect area = pin->GetLabelArea();
        ASSERT_FALSE(ink.isEmpty()) << "no label";
        EXPECT_GE(ink.left(), area.left);
        // QRect's right() is the last column inside, while area.right lies one beyond the area, so
        // the comparison is strict and the distance below subtracts 1.
        EXPECT_LT(ink.right(), area.right);
        EXPECT_GE(ink.width(), CGfxMacroConnexion::kLabelWidth * 2 / 3) << "a few letters at most";
        // Measures the gap on the side where the pin stands: left of the area for the input group,
        // right of it for the output group. With area.right at 190 and ink up to 188, the gap is
        // 190 - 1 - 188 = 1.
        const int fromThePin = row.group == kPinGroupInput ? ink.left() - area.left : area.right - 1 - ink.right();
        EXPECT_LE(fromThePin, 3) << "the label stands away from its pin";
        delete pin;
    }
}
