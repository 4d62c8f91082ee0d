// The terminal layout of a program sheet over controllers built in code:
// where the terminals of the controller and of its extensions go, what a
// second layout keeps, pushing, grouped extensions, removed extensions,
// the sheet's growth, the name order, and the upkeep after loading and when
// the sheet changes width.
#include <gtest/gtest.h>

#include "DeviceRecords.h"
#include "FrameTestSupport.h"
#include "GfxTestSupport.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxPlotES.h"
#include "gfx/GfxSelection.h"
#include "views/IhmBaseView.h"
#include "views/IhmPlotLayout.h"

#include <cstring>

namespace plot_layout_test {

constexpr BaseRect kSheet{121, 22, 611, 372};
constexpr int kInputX = 121 - 55;
constexpr int kOutputX = 611;
constexpr int kFirstRow = 22 + 43;
// Input terminals sit on grid nodes (pitch 11): their column starts at the
// node nearest to the first row.
constexpr int kFirstInputRow = 66;

// The layout with the controller and file version the test gives.
class FakeLayout : public CIhmPlotLayout {
public:
    using CIhmPlotLayout::CIhmPlotLayout;
    const CDevVexa* controller = nullptr;
    int version = 71;

protected:
    const CDevVexa* Controller() override { return controller; }
    int FileVersion() override { return version; }
};

// A diagram view that keeps its terminals on the edges as the program edit
// view does when its sheet changes width.
class LayoutView : public CIhmBaseView {
public:
    LayoutView()
    {
        SetKind(kViewEdit);
        CIhmBaseView::SetSheetRect(kSheet, false);
    }
    void SetSheetRect(const BaseRect& rect, bool scrollToEdge) override
    {
        const BaseRect before = GetGrille()->GetRect();
        CIhmBaseView::SetSheetRect(rect, scrollToEdge);
        if (rect.right != before.right)
            layout.AfterSheetRectChange(before);
    }
    FakeLayout layout{*this};
};

DES_ES Entry(const char* name, std::initializer_list<const char*> models = {"IN_TOR"})
{
    DES_ES entry{};
    std::strncpy(entry.Nom, name, sizeof entry.Nom - 1);
    for (const char* model : models)
        std::strncpy(entry.NomType[entry.NbTypes++], model, 31);
    return entry;
}

QString Lines(const char* prefix, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1%2-Text").arg(QLatin1String(prefix)).arg(i);
    return lines.join(QLatin1Char('\n'));
}

std::unique_ptr<CDevVexa> MakeController(int inputs, int outputs)
{
    auto controller = std::make_unique<CDevVexa>();
    controller->Record().Nb_e = static_cast<std::uint8_t>(inputs);
    controller->Record().Nb_s = static_cast<std::uint8_t>(outputs);
    for (int i = 0; i < inputs; ++i)
        controller->Record().TabEK7[i] = Entry("IN");
    for (int i = 0; i < outputs; ++i)
        controller->Record().TabSK7[i] = Entry("OUT", {"OUT_TOR"});
    controller->inputsText = Lines("I", inputs);
    controller->outputsText = Lines("Q", outputs);
    return controller;
}

struct ExtensionShape {
    int position = 2;
    int inputs = 0;
    int outputs = 0;
    std::uint32_t inputGrouping = 0;
    std::uint32_t outputGrouping = 0;
    std::int32_t configuration = 1;
};

CDevExtension* AddExtension(CDevVexa& controller, const ExtensionShape& shape)
{
    auto* extension = new CDevExtension;
    extension->position = shape.position;
    extension->SetIoKind(shape.configuration);
    DES_X_K5& record = extension->Record();
    record.Nb_e = static_cast<std::uint8_t>(shape.inputs);
    record.Nb_s = static_cast<std::uint8_t>(shape.outputs);
    record.InputConnectionKind = shape.inputGrouping;
    record.OutputConnectionKind = shape.outputGrouping;
    for (int i = 0; i < shape.inputs; ++i)
        record.TabE[i] = Entry("XIN");
    for (int i = 0; i < shape.outputs; ++i)
        record.TabS[i] = Entry("XOUT", {"OUT_TOR"});
    extension->inputsText = Lines("X%dI", shape.inputs);
    extension->outputsText = Lines("X%dQ", shape.outputs);
    extension->designation = QStringLiteral("Ext_%1").arg(shape.position);
    extension->name = QStringLiteral("Module");
    controller.AddExtension(extension);
    return extension;
}

// The application exists before the fixture's view.
struct TestApp {
    TestApp() { FrameTestApp(); }
};

struct PlotLayoutFixture : ::testing::Test {
    TestApp app;
    std::unique_ptr<CDevVexa> controller;
    LayoutView view;

    FakeLayout& Layout() { return view.layout; }
    void Use(std::unique_ptr<CDevVexa> made)
    {
        controller = std::move(made);
        Layout().controller = controller.get();
    }
    std::vector<CGfxPlotES*> Column(bool input, std::uint32_t owner)
    {
        std::vector<CGfxPlotES*> column;
        for (CGfxPlotES* plot : Layout().PlotVector())
            if (plot->IsInput() == input && plot->GetOwner() == owner)
                column.push_back(plot);
        std::sort(column.begin(), column.end(), [](auto* a, auto* b) { return a->GetIndex() < b->GetIndex(); });
        return column;
    }
    CGfxPlotES* Plot(const QString& name)
    {
        for (CGfxPlotES* plot : Layout().PlotVector())
            if (plot->GetName() == name)
                return plot;
        return nullptr;
    }
    static BasePoint At(const CGfxObjet* graphic) { return {graphic->Rect().left, graphic->Rect().top}; }
    static CGfxNote* LabelOf(CGfxPlotES* plot)
    {
        CBaseGestObjet notes;
        CollectAbonnes(plot, notes, 1, gfxkind::kNote);
        return notes.GetCount() ? dynamic_cast<CGfxNote*>(notes.GetHead()) : nullptr;
    }
    int CountOfKind(std::uint32_t kind)
    {
        int count = 0;
        for (CBaseObjet* element : view.Objects().Elements())
            count += element->GetKind() == kind;
        return count;
    }
    // A block graphic attached to the terminal, beside it on its outer edge.
    TestGraphic* AttachBlock(CGfxPlotES* plot)
    {
        const BaseRect& r = plot->Rect();
        auto* block = new TestGraphic(BaseKind::kGfxFonction, {r.left, r.top, r.left + 40, r.top + 30});
        view.Objects().Add(block);
        plot->AddSubscriber(block);
        return block;
    }
    int SheetBottom() { return view.GetGrille()->GetRect().bottom; }
};

}  // namespace
using namespace plot_layout_test;

TEST_F(PlotLayoutFixture, ControllerTerminalsLineBothEdgesRowByRowAndTheSheetGrows)
{
    Use(MakeController(8, 4));
    Layout().UpdatePlotsES(true);

    const auto inputs = Column(true, 0);
    const auto outputs = Column(false, 0);
    ASSERT_EQ(inputs.size(), 8u);
    ASSERT_EQ(outputs.size(), 4u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(At(inputs[i]), (BasePoint{kInputX, kFirstInputRow + 88 * i})) << i;
        EXPECT_EQ(inputs[i]->GetName(), QStringLiteral("I%1-Text").arg(i + 1));
        EXPECT_EQ(inputs[i]->Rect().right - inputs[i]->Rect().left, 55);
        EXPECT_EQ(inputs[i]->Rect().bottom - inputs[i]->Rect().top, 43);
        // The label shows the name's part before '-' left of the terminal.
        CGfxNote* label = LabelOf(inputs[i]);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->IsVisible());
        EXPECT_EQ(label->GetNoteText(), QStringLiteral("I%1").arg(i + 1));
        EXPECT_LE(label->Rect().right, inputs[i]->Rect().left);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At(outputs[i]), (BasePoint{kOutputX, kFirstRow + 88 * i})) << i;
    // Every terminal and its label are the view's objects.
    EXPECT_EQ(CountOfKind(gfxkind::kPlotES), 12);
    EXPECT_EQ(CountOfKind(gfxkind::kNote), 12);
    // The last row fits: the column ends one row after the eighth input.
    EXPECT_GE(SheetBottom(), kFirstRow + 8 * 88);

    // Without a controller description nothing changes.
    Layout().controller = nullptr;
    Layout().UpdatePlotsES(true);
    EXPECT_EQ(Layout().PlotVector().size(), 12u);
}

TEST_F(PlotLayoutFixture, ASecondLayoutKeepsMovedTerminalsUnlessTheFileIsOlderThanVersion50)
{
    struct Case {
        int version;
        bool kept;
    };
    for (const Case c : {Case{71, true}, Case{50, true}, Case{49, false}}) {
        LayoutView fresh;
        auto made = MakeController(3, 2);
        fresh.layout.controller = made.get();
        fresh.layout.version = c.version;
        fresh.layout.UpdatePlotsES(true);
        CGfxPlotES* first = fresh.layout.FindPlotES(0, 0, true);
        CGfxPlotES* output = fresh.layout.FindPlotES(1, 0, false);
        ASSERT_TRUE(first && output);
        first->MoveTo({kInputX, 900});
        output->MoveTo({kOutputX, 700});

        fresh.layout.UpdatePlotsES(false);
        // The same terminals are found again, not made anew.
        EXPECT_EQ(fresh.layout.FindPlotES(0, 0, true), first) << c.version;
        EXPECT_EQ(fresh.layout.PlotVector().size(), 5u) << c.version;
        EXPECT_EQ(At(first), (BasePoint{kInputX, c.kept ? 900 : kFirstInputRow})) << c.version;
        EXPECT_EQ(At(output), (BasePoint{kOutputX, c.kept ? 700 : kFirstRow + 88})) << c.version;
        // The others stand where they were put: nothing was pushed.
        EXPECT_EQ(At(fresh.layout.FindPlotES(1, 0, true)), (BasePoint{kInputX, kFirstInputRow + 88})) << c.version;
        EXPECT_EQ(At(fresh.layout.FindPlotES(2, 0, true)), (BasePoint{kInputX, kFirstInputRow + 176})) << c.version;
    }
}

TEST_F(PlotLayoutFixture, ATerminalPlacedOnAnotherPushesItDownTheColumnAndTheSheetGrows)
{
    Use(MakeController(3, 0));
    Layout().UpdatePlotsES(true);
    CGfxPlotES* i1 = Plot(QStringLiteral("I1-Text"));
    CGfxPlotES* i2 = Plot(QStringLiteral("I2-Text"));
    CGfxPlotES* i3 = Plot(QStringLiteral("I3-Text"));
    ASSERT_TRUE(i1 && i2 && i3);

    CGfxPlotES* added = Layout().CreatePlot(7, 0, CIhmPlotLayout::DescriptorOf(Entry("IN")), true);
    EXPECT_EQ(At(added), (BasePoint{-55, -43}));
    Layout().MovePlotTo(added, {kInputX, kFirstInputRow});
    EXPECT_EQ(At(added), (BasePoint{kInputX, kFirstInputRow}));
    EXPECT_EQ(At(i1), (BasePoint{kInputX, kFirstInputRow + 86}));
    EXPECT_EQ(At(i2), (BasePoint{kInputX, kFirstInputRow + 88 + 86}));
    EXPECT_EQ(At(i3), (BasePoint{kInputX, kFirstInputRow + 176 + 86}));
    // The label follows its terminal.
    EXPECT_EQ(LabelOf(i3)->Rect().top, i3->Rect().top);

    // A terminal pushed to the sheet's bottom grows the sheet by a row.
    BaseRect sheet = view.GetGrille()->GetRect();
    sheet.bottom = i3->Rect().top + 45;
    view.SetSheetRect(sheet, false);
    Layout().PushPlotDown(i3, 0, 86);
    EXPECT_EQ(SheetBottom(), sheet.bottom + 88);

    // The row test adds the sheet's top to an absolute y: the sheet grows
    // a little more than the row needs.
    view.SetSheetRect(kSheet, false);
    BasePoint point{0, 400};
    Layout().EnsureSheetRoomFor(point, true);
    EXPECT_EQ(point, (BasePoint{kInputX, 400}));
    EXPECT_EQ(SheetBottom(), 400 + 86 + 22);
    point = {5000, 10};
    Layout().EnsureSheetRoomFor(point, false);
    EXPECT_EQ(point, (BasePoint{kOutputX, 22}));
}

TEST_F(PlotLayoutFixture, AGroupedExtensionIsSpaced54ApartInOnePinnedFrameAndTheColumnGoesOn)
{
    auto made = MakeController(2, 1);
    AddExtension(*made, {.position = 2, .inputs = 3, .outputs = 2, .inputGrouping = 1});
    AddExtension(*made, {.position = 3, .inputs = 1, .outputs = 1});
    Use(std::move(made));
    Layout().UpdatePlotsES(true);

    const auto grouped = Column(true, 2);
    ASSERT_EQ(grouped.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(At(grouped[i]), (BasePoint{kInputX, kFirstRow + 2 * 88 + 54 * i})) << i;
        EXPECT_EQ(grouped[i]->GetName(), QStringLiteral("X1I%1-Text").arg(i + 1));
        EXPECT_EQ(grouped[i]->GetComment(), QStringLiteral("Ext 2:Module"));
        EXPECT_EQ(LabelOf(grouped[i])->GetNoteText(), QStringLiteral("X1I%1\nExt 2").arg(i + 1));
    }
    // After the strip the column goes on one terminal height lower, at the
    // nearest grid node (446 is 40 × 11 + 6).
    const auto second = Column(true, 3);
    ASSERT_EQ(second.size(), 1u);
    static_assert(kFirstRow + 2 * 88 + 3 * 54 + 43 == 446);
    EXPECT_EQ(At(second[0]), (BasePoint{kInputX, 451}));
    EXPECT_EQ(second[0]->GetName(), QStringLiteral("X2I1-Text"));
    // Ungrouped outputs keep the 88 rows after the controller's.
    const auto outputs = Column(false, 2);
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(At(outputs[0]), (BasePoint{kOutputX, kFirstRow + 88}));
    EXPECT_EQ(At(outputs[1]), (BasePoint{kOutputX, kFirstRow + 176}));
    EXPECT_EQ(At(Column(false, 3)[0]), (BasePoint{kOutputX, kFirstRow + 264}));

    auto framesFollowing = [&](const std::vector<CGfxPlotES*>& plots) {
        std::vector<CGfxSelection*> frames;
        for (CBaseObjet* element : view.Groups().Elements()) {
            auto* frame = dynamic_cast<CGfxSelection*>(element);
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(frame->IsPinned());
            frames.push_back(frame);
        }
        ASSERT_EQ(frames.size(), 1u);
        for (CGfxPlotES* plot : plots)
            EXPECT_TRUE(IsAbonne(frames[0], plot));
    };
    framesFollowing(grouped);

    // Grouped terminals are made anew at every layout, in place, and the
    // former frame goes with the former terminals.
    Layout().UpdatePlotsES(false);
    const auto remade = Column(true, 2);
    ASSERT_EQ(remade.size(), 3u);
    EXPECT_EQ(At(remade[2]), (BasePoint{kInputX, kFirstRow + 2 * 88 + 108}));
    framesFollowing(remade);
    EXPECT_EQ(CountOfKind(gfxkind::kPlotES), 2 + 1 + 3 + 2 + 1 + 1);
    EXPECT_EQ(CountOfKind(gfxkind::kNote), CountOfKind(gfxkind::kPlotES));
}

TEST_F(PlotLayoutFixture, ExtensionsAreCountedFromOneSkippedOnesIncludedAndOnlyPhysicalOnesGetTerminals)
{
    auto made = MakeController(1, 0);
    AddExtension(*made, {.position = 2, .inputs = 2, .configuration = 2});
    AddExtension(*made, {.position = 3, .inputs = 1, .outputs = 1, .configuration = 3});
    Use(std::move(made));
    Layout().UpdatePlotsES(true);
    EXPECT_TRUE(Column(true, 2).empty());
    ASSERT_EQ(Column(true, 3).size(), 1u);
    EXPECT_EQ(Column(true, 3)[0]->GetName(), QStringLiteral("X2I1-Text"));
    EXPECT_EQ(At(Column(true, 3)[0]), (BasePoint{kInputX, kFirstInputRow + 88}));
    // The only extension, in the second place, keeps its terminals.
    EXPECT_EQ(Column(false, 3).size(), 1u);
}

TEST_F(PlotLayoutFixture, RemovingTheSecondExtensionDeletesItsTerminalsAndMovesTheirBlocksInwards)
{
    auto made = MakeController(1, 1);
    AddExtension(*made, {.position = 2, .inputs = 1, .outputs = 1});
    CDevExtension* second = AddExtension(*made, {.position = 3, .inputs = 1, .outputs = 1});
    Use(std::move(made));
    Layout().UpdatePlotsES(true);
    CGfxPlotES* input = Column(true, 3).at(0);
    CGfxPlotES* output = Column(false, 3).at(0);
    TestGraphic* inputBlock = AttachBlock(input);
    TestGraphic* outputBlock = AttachBlock(output);
    EXPECT_TRUE(input->IsConnected());
    const BasePoint inputBlockAt = At(inputBlock);
    const BasePoint outputBlockAt = At(outputBlock);

    controller->Remove(second);
    delete second;
    Layout().UpdatePlotsES(false);

    EXPECT_TRUE(Column(true, 3).empty());
    EXPECT_TRUE(Column(false, 3).empty());
    EXPECT_EQ(Column(true, 2).size(), 1u);
    EXPECT_EQ(CountOfKind(gfxkind::kPlotES), 4);
    EXPECT_EQ(CountOfKind(gfxkind::kNote), 4);
    // The blocks stay on the sheet, their width + 10 further in.
    EXPECT_TRUE(view.Objects().Find(inputBlock));
    EXPECT_EQ(At(inputBlock), (BasePoint{inputBlockAt.x + 50, inputBlockAt.y}));
    EXPECT_EQ(At(outputBlock), (BasePoint{outputBlockAt.x - 50, outputBlockAt.y}));
    EXPECT_EQ(FindGfxFonction(Column(true, 2).at(0)), nullptr);
}

// An extension replaced in its place by one without inputs and outputs (an
// Ethernet or a Modbus extension) takes its terminals, their strip frame and
// their labels with it, its blocks moved inwards; so does a terminal a file
// kept for a place that holds no extension with terminals. The controller's
// own terminals stay.
TEST_F(PlotLayoutFixture, TerminalsOfAPlaceWithoutAnExtensionWithTerminalsGoAtTheNextLayout)
{
    auto made = MakeController(1, 1);
    CDevExtension* analog = AddExtension(*made, {.position = 2, .inputs = 2, .outputs = 2, .inputGrouping = 1});
    Use(std::move(made));
    Layout().UpdatePlotsES(true);
    ASSERT_EQ(Column(false, 2).size(), 2u);
    ASSERT_EQ(view.Groups().GetCount(), 1);
    TestGraphic* block = AttachBlock(Column(false, 2).at(0));
    const BasePoint blockAt = At(block);
    Layout().CreatePlot(0, 3, CIhmPlotLayout::DescriptorOf(Entry("XIN")), true);

    controller->Remove(analog);
    delete analog;
    AddExtension(*controller, {.position = 2, .configuration = 2});
    AddExtension(*controller, {.position = 3, .configuration = 2});
    Layout().UpdatePlotsES(true);

    for (const std::uint32_t owner : {2u, 3u}) {
        EXPECT_TRUE(Column(true, owner).empty()) << owner;
        EXPECT_TRUE(Column(false, owner).empty()) << owner;
    }
    EXPECT_EQ(Column(true, 0).size(), 1u);
    EXPECT_EQ(Column(false, 0).size(), 1u);
    EXPECT_EQ(CountOfKind(gfxkind::kPlotES), 2);
    EXPECT_EQ(CountOfKind(gfxkind::kNote), 2);
    EXPECT_EQ(view.Groups().GetCount(), 0);
    EXPECT_TRUE(view.Objects().Find(block));
    EXPECT_EQ(At(block), (BasePoint{blockAt.x - 50, blockAt.y}));
}

TEST_F(PlotLayoutFixture, AnObjectFarBelowKeepsTheSheetBottomElevenUnitsUnderIt)
{
    Use(MakeController(2, 2));
    auto* block = new TestGraphic(BaseKind::kGfxFonction, {300, 2000, 360, 2040});
    view.Objects().Add(block);
    Layout().UpdatePlotsES(true);
    EXPECT_GE(SheetBottom(), 2040 + 11);
    EXPECT_LT(SheetBottom(), 2040 + 11 + 22);
}

TEST_F(PlotLayoutFixture, TerminalsAreListedInNameOrderWithoutRegardToCase)
{
    struct Case {
        const char* first;
        const char* second;
        int answer;
    };
    const Case cases[] = {{"i3", "I3", 0}, {"I3", "i3", 0}, {"I2", "I1", 1}, {"I1", "I2", 0}, {"q1", "I9", 1}};
    for (const Case& c : cases) {
        CGfxPlotES a;
        CGfxPlotES b;
        a.SetName(QString::fromLatin1(c.first));
        b.SetName(QString::fromLatin1(c.second));
        EXPECT_EQ(CIhmPlotLayout::ComparePlotLabels(a, b), c.answer) << c.first << " " << c.second;
    }

    auto made = MakeController(3, 1);
    made->inputsText = QStringLiteral("i3\nI1\nb2");
    made->outputsText = QStringLiteral("A1");
    Use(std::move(made));
    Layout().UpdatePlotsES(true);
    QStringList names;
    for (CGfxPlotES* plot : Layout().PlotVector())
        names << plot->GetName();
    EXPECT_EQ(names, (QStringList{"A1", "b2", "I1", "i3"}));
}

TEST_F(PlotLayoutFixture, WideningTheSheetMovesOutputTerminalsWithTheirBlocksARefusedChangeLeavesThem)
{
    Use(MakeController(1, 2));
    Layout().UpdatePlotsES(true);
    CGfxPlotES* input = Column(true, 0).at(0);
    CGfxPlotES* output = Column(false, 0).at(1);
    TestGraphic* block = AttachBlock(output);

    BaseRect wider = view.GetGrille()->GetRect();
    wider.right = 811;
    view.SetSheetRect(wider, false);
    EXPECT_EQ(At(output), (BasePoint{811, kFirstRow + 88}));
    EXPECT_EQ(At(block).x, 811);
    EXPECT_EQ(At(input), (BasePoint{kInputX, kFirstInputRow}));

    // Narrower than allowed from the narrowest sheet: nothing moves, and
    // the terminals keep their place in the routing mask.
    BaseRect narrowest = view.GetGrille()->GetRect();
    narrowest.right = 121 + CIhmBaseView::kMinWidth;
    view.SetSheetRect(narrowest, false);
    ASSERT_EQ(At(output).x, 611);
    BaseRect tooNarrow = narrowest;
    tooNarrow.right = 121 + 100;
    view.SetSheetRect(tooNarrow, false);
    EXPECT_EQ(view.GetGrille()->GetRect(), narrowest);
    EXPECT_EQ(At(output), (BasePoint{611, kFirstRow + 88}));
    EXPECT_EQ(At(block).x, 611);
    EXPECT_NE(view.Objects().QueryMasque(output->Rect()) & gfxmask::kOutputTerminal, 0u);
}

TEST_F(PlotLayoutFixture, LoadedTerminalsGoBackOnTheirEdgesIntoTheListAndBehindTheOtherObjects)
{
    auto* shape = new TestGraphic(BaseKind::kGfxFonction, {300, 300, 340, 340});
    view.Objects().Add(shape);
    CGfxPlotES* input = CreateGfxPlotES({300, 100}, {55, 43});
    input->Init(0, 0, CIhmPlotLayout::DescriptorOf(Entry("IN")), true);
    CGfxPlotES* output = CreateGfxPlotES({300, 200}, {55, 43});
    output->Init(0, 0, CIhmPlotLayout::DescriptorOf(Entry("OUT")), false);
    view.Objects().Add(input);
    view.Objects().Add(output);

    // Without a controller description the view leaves them.
    Layout().AdoptLoadedPlots();
    EXPECT_TRUE(Layout().PlotVector().empty());

    Use(MakeController(1, 1));
    Layout().AdoptLoadedPlots();
    EXPECT_EQ(Layout().PlotVector().size(), 2u);
    // Inputs snap to the grid, outputs do not.
    EXPECT_EQ(At(input), (BasePoint{kInputX, 99}));
    EXPECT_EQ(At(output), (BasePoint{kOutputX, 200}));
    EXPECT_NE(view.Objects().Elements().front(), shape);
    EXPECT_EQ(view.Objects().Elements().back(), shape);
    EXPECT_EQ(Layout().FindPlotES(0, 0, false), output);

    // The layout finds them again rather than making new ones.
    Layout().UpdatePlotsES(false);
    EXPECT_EQ(Layout().FindPlotES(0, 0, true), input);
    EXPECT_EQ(CountOfKind(gfxkind::kPlotES), 2);

    Layout().Clear();
    EXPECT_TRUE(Layout().PlotVector().empty());
    EXPECT_EQ(CountOfKind(gfxkind::kPlotES), 2);
}

// A program read again has its terminals put back on their edges: the ones
// the layout placed are there already, so nothing moves, whatever the
// sheet's top. (Grouped terminals are laid out anew after a read.)
TEST_F(PlotLayoutFixture, TerminalsLaidOutStayWhereTheyArePutBackOnTheirEdgesAfterARead)
{
    for (const int top : {22, 30, 35}) {
        LayoutView fresh;
        fresh.SetSheetRect({kSheet.left, top, kSheet.right, top + 350}, false);
        auto made = MakeController(8, 4);
        AddExtension(*made, {.position = 2, .inputs = 3, .outputs = 2});
        fresh.layout.controller = made.get();
        fresh.layout.UpdatePlotsES(true);
        ASSERT_EQ(fresh.layout.PlotVector().size(), 17u);
        for (CGfxPlotES* plot : fresh.layout.PlotVector()) {
            const BasePoint laidOut = At(plot);
            fresh.layout.PlacePlotOnEdge(plot);
            EXPECT_EQ(At(plot), laidOut) << "top " << top << ", " << plot->GetName().toStdString();
        }
    }
}

// A selected terminal whose frame is not exactly around it (as a program
// read again with the terminal selected gives it) stays on its edge with
// its block; the frame is fitted around it again.
TEST_F(PlotLayoutFixture, ASelectedTerminalPutBackOnItsEdgeStaysWithItsBlockWhereverItsFrameWas)
{
    Use(MakeController(1, 1));
    Layout().UpdatePlotsES(true);
    for (CGfxPlotES* plot : {Column(true, 0).at(0), Column(false, 0).at(0)}) {
        TestGraphic* block = AttachBlock(plot);
        plot->AlignBlockGraphic(block);
        const BasePoint laidOut = At(plot);
        const BaseRect blockRect = block->Rect();
        CGfxSelection* frame = view.AddSelectionMark(plot);
        ASSERT_EQ(plot->GetFrame(), frame);
        frame->SetTopLeft({frame->Rect().left + 25, frame->Rect().top});
        Layout().PlacePlotOnEdge(plot);
        EXPECT_EQ(At(plot), laidOut) << plot->GetName().toStdString();
        EXPECT_EQ(block->Rect(), blockRect) << plot->GetName().toStdString();
        const BaseRect around = frame->Rect();
        const BaseRect inside = plot->Rect();
        EXPECT_GT(inside.left - around.left, 0) << plot->GetName().toStdString();
        EXPECT_EQ(inside.left - around.left, around.right - inside.right) << plot->GetName().toStdString();
        EXPECT_EQ(inside.top - around.top, around.bottom - inside.bottom) << plot->GetName().toStdString();
        view.ClearSelection(true, nullptr);
    }
}

TEST_F(PlotLayoutFixture, DescriptorsKeepAtMostEightModelNamesAndMatchOnTheStoredOnes)
{
    DES_ES entry = Entry("IN", {"A", "B"});
    entry.NbTypes = 200;
    EXPECT_EQ(CIhmPlotLayout::DescriptorOf(entry).modelCount, 8);

    Use(MakeController(1, 0));
    Layout().UpdatePlotsES(true);
    CGfxPlotES* plot = Layout().FindPlotES(0, 0, true);
    const GfxTerminalDescriptor same = CIhmPlotLayout::DescriptorOf(Entry("IN"));
    const GfxTerminalDescriptor more = CIhmPlotLayout::DescriptorOf(Entry("IN", {"IN_TOR", "IN_ANA"}));
    const GfxTerminalDescriptor other = CIhmPlotLayout::DescriptorOf(Entry("IN", {"IN_ANA"}));
    EXPECT_EQ(Layout().FindPlotFor(0, 0, same, true, 0), plot);
    EXPECT_EQ(Layout().FindPlotFor(0, 0, more, true, 0), plot);
    EXPECT_EQ(Layout().FindPlotFor(0, 0, other, true, 0), nullptr);
    EXPECT_EQ(Layout().FindPlotFor(0, 0, same, false, 0), nullptr);
    EXPECT_EQ(Layout().FindPlotFor(0, 0, same, true, 1), nullptr);
}
