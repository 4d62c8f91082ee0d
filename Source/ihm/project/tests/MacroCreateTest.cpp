// Macro creation from a selection of the program view, on a project of the
// workshop: the refusals that change nothing, the pins and links of a new
// macro, the configuration dialog, and the step that undoes it all.
#include "FlushedFrame.h"
#include "MacroWorkshop.h"

#include "dialogs/MacroConfigChecks.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctLien.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxNumBlock.h"
#include "project/AppFileCommands.h"
#include "project/TargetRunControl.h"
#include "project/WorkingMode.h"
#include "project/WorkshopFrame.h"
#include "platform/ui/ModalRun.h"
#include "print/PrintTableBlock.h"
#include "SimTestSupport.h"
#include "WaitDialogRuns.h"
#include "base/BaseFile.h"
#include "views/IhmEditFrame.h"
#include "views/IhmMacroFrame.h"
#include "toolbars/IhmK5BarMacro.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <QComboBox>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>


namespace macro_create_test {

struct MacroCreateTest : MacroWorkshop {
    std::uint32_t Steps() { return document->GetUndo()->GetStepCounter(); }
    // A macro already in the program: a definition around one new block.
    void AddBareMacro(std::uint16_t number)
    {
        auto& graph = static_cast<CFctGraphe&>(Program());
        auto* definition = new CFctMacroDef(number);
        definition->SetDocument(document);
        definition->SetIdentifier(QStringLiteral("M%1").arg(number));
        CFctBase* block = CFctGestFonction::CreateFonction(kNot);
        block->LoadModel();
        block->TryCreateInstance();
        definition->AddFonction(block);
        graph.AddMacroDef(definition);
        CFctMacro* macro = definition->CreateMacro(static_cast<std::uint8_t>(number));
        graph.InsertFonction(macro, false, 0);
    }
    void SelectAllBlocks()
    {
        view->ClearSelection(false, nullptr);
        std::vector<CGfxObjet*> blocks;
        for (CBaseObjet* element : view->Objects().Elements())
            if (element->GetKind() == BaseKind::kGfxFonction)
                blocks.push_back(AsGfx(element));
        for (CGfxObjet* block : blocks)
            view->AddSelectionMark(block);
    }
};

struct RefusalCase {
    const char* what;
    std::function<void(MacroCreateTest&)> build;
    std::uint32_t text;
};

// The test's name for a case: the test framework would otherwise print the
// case's bytes, its padding included.
void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.what;
}

const RefusalCase kRefusals[] = {
    {"256 block graphics",
     [](MacroCreateTest& t) {
         for (int i = 0; i < 256; ++i)
             t.Place(MacroWorkshop::kNot, 200 + (i % 16) * 60, 100 + (i / 16) * 60);
         t.SelectAllBlocks();
     },
     macrotext::kTooManyBlocks},
    {"127 macros",
     [](MacroCreateTest& t) {
         for (std::uint16_t n = 1; n <= 127; ++n)
             t.AddBareMacro(n);
         t.Select({t.Place(MacroWorkshop::kNot, 200, 100)});
     },
     macrotext::kTooManyMacros},
    {"21 inputs",
     [](MacroCreateTest& t) {
         std::vector<CGfxObjet*> inside;
         for (int i = 0; i < 6; ++i)
             inside.push_back(t.Place(MacroWorkshop::kAnd, 600, 100 + i * 80));
         for (int i = 0; i < 21; ++i)
             t.Link(t.Place(MacroWorkshop::kNot, 200, 100 + i * 40), inside[static_cast<std::size_t>(i / 4)], i % 4);
         t.view->ClearSelection(false, nullptr);
         for (CGfxObjet* block : inside)
             t.view->AddSelectionMark(block);
     },
     macrotext::kTooManyInputs},
    {"21 outputs",
     [](MacroCreateTest& t) {
         std::vector<CGfxObjet*> inside;
         for (int i = 0; i < 21; ++i) {
             inside.push_back(t.Place(MacroWorkshop::kNot, 200, 100 + i * 40));
             t.Link(inside.back(), t.Place(MacroWorkshop::kNot, 600, 100 + i * 40));
         }
         t.view->ClearSelection(false, nullptr);
         for (CGfxObjet* block : inside)
             t.view->AddSelectionMark(block);
     },
     macrotext::kTooManyOutputs},
    {"a flow link leaving the selection",
     [](MacroCreateTest& t) {
         CGfxObjet* inside = t.Place(MacroCreateTest::kStep, 200, 100);
         t.FlowLink(inside, t.Place(MacroCreateTest::kStep, 200, 300));
         t.Select({inside});
     },
     macrotext::kIncompleteSfc},
    {"a flow link entering the selection",
     [](MacroCreateTest& t) {
         CGfxObjet* inside = t.Place(MacroCreateTest::kStep, 200, 300);
         t.FlowLink(t.Place(MacroCreateTest::kStep, 200, 100), inside);
         t.Select({inside});
     },
     macrotext::kIncompleteSfc},
};

struct MacroRefusalTest : MacroCreateTest, ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MacroRefusalTest, ShowsItsTextAndChangesNothing)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    const RefusalCase& c = GetParam();
    c.build(*this);
    const int blocks = Program().GetCount();
    const std::uint32_t steps = Steps();
    const std::size_t boxes = host.shown().size();
    EXPECT_EQ(CreateMacroFromSelection(*view, true, 0), nullptr);
    ASSERT_GT(host.shown().size(), boxes);
    const QString shown = host.shown().back().text;
    if (c.text == macrotext::kTooManyBlocks)
        EXPECT_EQ(shown, FormatText(LoadResString(c.text), {QStringLiteral("255")}));
    else
        EXPECT_EQ(shown, LoadResString(c.text));
    EXPECT_EQ(Program().GetCount(), blocks);
    EXPECT_EQ(Steps(), steps);
}

INSTANTIATE_TEST_SUITE_P(Limits, MacroRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             return std::to_string(info.index);
                         });

TEST_F(MacroCreateTest, TheLimitsThemselvesAreAccepted)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    // 126 macros, then 20 inputs and 20 outputs on 5 AND blocks: the 127th macro.
    for (std::uint16_t n = 1; n <= 126; ++n)
        AddBareMacro(n);
    std::vector<CGfxObjet*> inside;
    for (int i = 0; i < 5; ++i)
        inside.push_back(Place(kAnd, 600, 100 + i * 80));
    for (int i = 0; i < 20; ++i) {
        Link(Place(kNot, 200, 100 + i * 40), inside[static_cast<std::size_t>(i / 4)], i % 4);
        CGfxObjet* output = Place(kNot, 400, 100 + i * 40);
        Link(output, Place(kNot, 800, 100 + i * 40));
        inside.push_back(output);
    }
    view->ClearSelection(false, nullptr);
    for (CGfxObjet* block : inside)
        view->AddSelectionMark(block);
    CGfxObjet* made = CreateMacroFromSelection(*view, true, 0);
    ASSERT_NE(made, nullptr);
    auto* macro = dynamic_cast<CFctMacro*>(static_cast<CGfxFonction*>(made)->GetGraphicBlock());
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->GetNumber() >> 8, 127);
    CFctMacroDef* definition = macro->GetMacroDef();
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->CountPins(kPinGroupInput), 20);
    EXPECT_EQ(definition->CountPins(kPinGroupOutput), 20);
}

TEST_F(MacroCreateTest, AMacroTakesTheSelectionAndTheEdgeLinksReachItsPins)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    CGfxObjet* a = Place(kNot, 300, 200);
    CGfxObjet* b = Place(kNot, 400, 200);
    CGfxObjet* feed = Place(kNot, 150, 200);
    CGfxObjet* outside[3] = {Place(kNot, 600, 100), Place(kNot, 600, 200), Place(kNot, 600, 300)};
    CGfxObjet* g = Place(kNot, 150, 400);
    CGfxObjet* h = Place(kNot, 300, 400);
    Link(a, b);
    Link(feed, a);
    CGfxLien* textual = Link(b, outside[0]);
    ASSERT_NE(textual, nullptr);
    textual->SetLinkText(QStringLiteral("LBL"));
    textual->SetDrawAsLine(false);
    Link(b, outside[1]);
    Link(b, outside[2]);
    Link(g, h);
    Select({a, b});
    const int blocks = Program().GetCount();
    const std::uint32_t steps = Steps();
    int dialogs = 0;
    SetMacroConfigDialogEntry([&](CFctMacroDef&) { return ++dialogs > 0; });

    CGfxObjet* made = CreateMacroFromSelection(*view, false, 0);
    SetMacroConfigDialogEntry({});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(document->GetUndoName(), LoadResString(macrotext::kUndoCreateMacro));
    CFctMacroDef* definition = Definition(1);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->GetCount(), 2);
    // One output feeding three outside inputs is one pin.
    EXPECT_EQ(definition->CountPins(kPinGroupInput), 1);
    EXPECT_EQ(definition->CountPins(kPinGroupOutput), 1);
    EXPECT_EQ(Program().GetCount(), blocks - 2 + 1);
    // The feeding link, three links out and the link outside: five links.
    EXPECT_EQ(CountOfKind(BaseKind::kGfxLien), 5);
    auto* macro = dynamic_cast<CFctMacro*>(static_cast<CGfxFonction*>(made)->GetGraphicBlock());
    ASSERT_NE(macro, nullptr);
    for (CGfxObjet* reached : outside) {
        CGfxLien* link = PinOf(reached, 1, 0)->GetFirstLink();
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetSource()->GetBlockGraphic(), made);
    }
    CGfxLien* kept = PinOf(outside[0], 1, 0)->GetFirstLink();
    EXPECT_EQ(kept->GetLinkText(), QStringLiteral("LBL"));
    EXPECT_FALSE(kept->IsDrawnAsLine());
    // The macro's own view shows it with its two pins.
    ASSERT_EQ(viewHost->views.size(), 1u);
    EXPECT_EQ(viewHost->views.front()->GetShownMacro(), macro);
    int bound = 0;
    for (CGfxMacroConnexion* point : viewHost->views.front()->ConnexionPoints())
        bound += point->IsConnected() ? 1 : 0;
    EXPECT_EQ(bound, 2);
}

// The configuration's pin grids: one row per macro pin in the definition's
// order, the inner block and its pin's label (as the block shows it, not the
// model's own name of the pin) beside the macro pin's name; a pin whose
// inner block is missing is not listed.
TEST_F(MacroCreateTest, TheConfigurationGridsListTheInnerBlocksOfThePins)
{
    constexpr std::uint16_t kDelay = 6;  // pins IN and R, outputs Q...
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    CGfxObjet* a = Place(kDelay, 300, 200);
    CGfxObjet* b = Place(kDelay, 400, 200);
    // The type's labels, as the English catalogue gives them; its model
    // names the pins "I1L_COMMANDE" and "O1R_SORTIE".
    CFctBase* delay = CFctGestFonction::CreateFonction(kDelay);
    delay->SetCatalogueTexts({}, QStringLiteral("I1L_IN;I2L_R"), QStringLiteral("O1R_Q;O3R_T1"));
    struct ForgetLabels {
        std::unique_ptr<CFctBase> type;
        ~ForgetLabels() { type->SetCatalogueTexts({}, {}, {}); }
    } forget{std::unique_ptr<CFctBase>(delay)};
    Link(Place(kNot, 150, 200), a);
    Link(a, b);
    Link(b, Place(kNot, 600, 200));
    Select({a, b});
    std::vector<MacroConfigPinRow> inputs;
    std::vector<MacroConfigPinRow> outputs;
    SetMacroConfigDialogEntry([&](CFctMacroDef& definition) {
        for (CFctLienExterne* pin : definition.Pins())
            pin->m_label = pin->m_pinGroup == kPinGroupInput ? QStringLiteral("Marche") : QStringLiteral("Pompe");
        auto* missing = new CFctLienExterne(&definition);
        missing->m_pinGroup = kPinGroupInput;
        missing->m_macroPin = 1;
        missing->m_innerNumber = 0xEE;
        definition.AddPin(missing);
        inputs = CollectMacroConfigRows(definition, false);
        outputs = CollectMacroConfigRows(definition, true);
        return true;
    });
    CGfxObjet* made = CreateMacroFromSelection(*view, false, 0);
    SetMacroConfigDialogEntry({});
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(inputs.size(), 1u);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(inputs[0].number, QStringLiteral("1"));
    EXPECT_EQ(inputs[0].name, QStringLiteral("Marche"));
    EXPECT_EQ(outputs[0].number, QStringLiteral("1"));
    EXPECT_EQ(outputs[0].name, QStringLiteral("Pompe"));
    // The input is the first inner block's, the output the second's.
    EXPECT_EQ(inputs[0].block, QStringLiteral("B00 IN"));
    EXPECT_EQ(outputs[0].block, QStringLiteral("B01 Q"));
    // Once made, the inner blocks carry the macro's number in their high
    // byte; the rows still name each by its own number.
    auto& graph = static_cast<CFctGraphe&>(Program());
    ASSERT_EQ(graph.MacroDefs().size(), 1u);
    CFctMacroDef& definition = *graph.MacroDefs().front();
    const std::vector<MacroConfigPinRow> madeInputs = CollectMacroConfigRows(definition, false);
    const std::vector<MacroConfigPinRow> madeOutputs = CollectMacroConfigRows(definition, true);
    ASSERT_EQ(madeInputs.size(), 1u);
    ASSERT_EQ(madeOutputs.size(), 1u);
    EXPECT_EQ(madeInputs[0].block, QStringLiteral("B00 IN"));
    EXPECT_EQ(madeOutputs[0].block, QStringLiteral("B01 Q"));
}

// The uniqueness check of the configuration's OK: the identifier lines of
// the program's other definitions, compared exactly.
TEST_F(MacroCreateTest, AnIdentifierIsUsedWhenAnotherDefinitionShowsTheSameLines)
{
    ASSERT_TRUE(libraries);
    AddBareMacro(1);
    AddBareMacro(2);
    CFctMacroDef* first = Definition(1);
    CFctMacroDef* second = Definition(2);
    ASSERT_TRUE(first && second);
    first->SetIdentifier(QStringLiteral("POMPES"));
    struct Case {
        QString text;
        bool used;
    };
    const Case cases[] = {
        {QStringLiteral("POMPE\r\nS"), true},  // as the other definition shows it
        {QStringLiteral("POMPES"), false},     // without the line break
        {QStringLiteral("pompe\r\ns"), false}, // case counts
        {QStringLiteral("M2"), false},         // its own identifier
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMacroIdentifierUsedElsewhere(*second, c.text), c.used) << c.text.toStdString();
    EXPECT_TRUE(IsMacroIdentifierUsedElsewhere(*first, QStringLiteral("M2")));
}

TEST(MacroConfigColumns, WidthsShareTheGroupLessTheScrollBar)
{
    struct Case {
        int group;
        int bar;
        std::array<int, 4> widths;
    };
    const Case cases[] = {{420, 17, {0, 67, 129, 201}}, {300, 0, {0, 50, 95, 150}}, {17, 17, {0, 0, -5, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(MacroConfigColumnWidths(c.group, c.bar), c.widths) << c.group << " " << c.bar;
}

// A header wider than its column widens it with what the name column can
// spare above its own header's need; the grid's width stays.
TEST(MacroConfigColumns, AHeaderWiderThanItsColumnTakesRoomFromTheNameColumn)
{
    struct Case {
        const char* what;
        std::array<int, 4> needed;
        std::array<int, 4> widths;
    };
    const std::array<int, 4> part{0, 49, 94, 149};
    const Case cases[] = {
        {"every header fits", {0, 30, 80, 45}, part},
        {"the block's header is wider", {0, 30, 104, 45}, {0, 49, 104, 139}},
        {"the number's and the block's", {0, 60, 104, 45}, {0, 60, 104, 128}},
        {"the name column keeps its header's room", {0, 30, 200, 140}, {0, 49, 103, 140}},
        {"the name column has none to spare", {0, 60, 104, 160}, part},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitMacroConfigHeaders(part, c.needed), c.widths) << c.what;
}

TEST_F(MacroCreateTest, ASilentCreationTakesTheNumberGivenWithoutDialog)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    int dialogs = 0;
    SetMacroConfigDialogEntry([&](CFctMacroDef&) { return ++dialogs > 0; });
    Select({Place(kNot, 300, 200)});
    EXPECT_NE(CreateMacroFromSelection(*view, true, 5), nullptr);
    SetMacroConfigDialogEntry({});
    EXPECT_EQ(dialogs, 0);
    EXPECT_NE(Definition(5), nullptr);
}

// Macros dropped from the palette share one definition yet each takes a
// number of its own: here M02, whose definition is the first, and M01. A
// macro made from a selection beside them takes a number neither shows.
TEST_F(MacroCreateTest, AMacroMadeBesideMacrosOfOneDefinitionTakesANumberOfItsOwn)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    auto& graph = static_cast<CFctGraphe&>(Program());
    AddBareMacro(2);
    CFctMacro* first = Definition(2)->CreateMacro(1);
    graph.InsertFonction(first, false, 0);
    ASSERT_EQ(graph.MacroDefs().size(), 1u);

    Select({Place(kAnd, 300, 200)});
    CGfxObjet* made = CreateMacroFromSelection(*view, true, 0);
    ASSERT_NE(made, nullptr);
    auto* macro = dynamic_cast<CFctMacro*>(static_cast<CGfxFonction*>(made)->GetGraphicBlock());
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->FormatNumber(), QStringLiteral("M03"));
    EXPECT_EQ(macro->GetType(), kMacroKeyBase | 3);
    std::set<QString> labels;
    for (CFctMacro* placed : graph.Macros())
        labels.insert(placed->FormatNumber());
    EXPECT_EQ(labels, (std::set<QString>{QStringLiteral("M01"), QStringLiteral("M02"), QStringLiteral("M03")}));
}

// The automatic build gives each macro the number it had in the
// controller. Beside macros dropped from the palette (M02 and M01, both of
// the first definition) a number is given only when no macro shows it: M01
// is refused as M02 is, M03 is taken.
TEST_F(MacroCreateTest, AGivenNumberIsTakenOnlyWhenNoMacroShowsIt)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    auto& graph = static_cast<CFctGraphe&>(Program());
    AddBareMacro(2);
    graph.InsertFonction(Definition(2)->CreateMacro(1), false, 0);
    struct Case {
        std::uint16_t number;
        bool made;
    };
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{3, true}}) {
        const int refusals = Shown(37669);
        Select({Place(kNot, 300, 200)});
        EXPECT_EQ(CreateMacroFromSelection(*view, true, c.number) != nullptr, c.made) << c.number;
        EXPECT_EQ(Shown(37669), refusals + (c.made ? 0 : 1)) << c.number;
    }
    std::multiset<QString> labels;
    for (CFctMacro* placed : graph.Macros())
        labels.insert(placed->FormatNumber());
    EXPECT_EQ(labels, (std::multiset<QString>{QStringLiteral("M01"), QStringLiteral("M02"), QStringLiteral("M03")}));
}

// A creation that the program refuses only when it builds the macro (the
// number asked for is taken) leaves the program as it was: the links at the
// edge reach the selected block again and no step is left to undo. Taking
// the step back makes the blocks anew: they are found again by number.
TEST_F(MacroCreateTest, ACreationThatYieldsNothingLeavesTheProgramWhole)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    AddBareMacro(5);
    CGfxObjet* before = Place(kNot, 150, 200);
    CGfxObjet* inside = Place(kNot, 300, 200);
    CGfxObjet* after = Place(kNot, 450, 200);
    ASSERT_TRUE(Link(before, inside) && Link(inside, after));
    const auto numberOf = [](CGfxObjet* graphic) { return PinOf(graphic, 1, 0)->GetBlock()->GetNumber(); };
    const std::uint16_t beforeNumber = numberOf(before);
    const std::uint16_t insideNumber = numberOf(inside);
    const std::uint16_t afterNumber = numberOf(after);
    const int blocks = Program().GetCount();
    const bool couldUndo = document->CanUndo();
    const int links = CountOfKind(BaseKind::kGfxLien);

    Select({inside});
    EXPECT_EQ(CreateMacroFromSelection(*view, true, 5), nullptr);

    EXPECT_EQ(Program().GetCount(), blocks);
    EXPECT_EQ(static_cast<CFctGraphe&>(Program()).Macros().size(), 1u) << "only the macro that was there";
    EXPECT_EQ(CountOfKind(BaseKind::kGfxLien), links);
    EXPECT_EQ(document->CanUndo(), couldUndo) << "no step of the refused creation";
    // The program's own wiring: the selected block is fed by the block
    // before it and feeds the block after it.
    CFctBase* first = Program().FindFonction(beforeNumber, 0xFFFF);
    CFctBase* middle = Program().FindFonction(insideNumber, 0xFFFF);
    CFctBase* last = Program().FindFonction(afterNumber, 0xFFFF);
    ASSERT_TRUE(first && middle && last);
    ASSERT_NE(middle->GetInputCell(0), nullptr);
    EXPECT_EQ(middle->GetInputCell(0)->SourceS, first->GetOutputRecord(0));
    ASSERT_NE(last->GetInputCell(0), nullptr);
    EXPECT_EQ(last->GetInputCell(0)->SourceS, middle->GetOutputRecord(0));
}

}  // namespace
using namespace macro_create_test;

// The whole path in the workshop's own window and host: 42000 on two linked
// blocks, Save As, Open, and Undo of a creation in the project read back.
struct MacroEndToEndTest : MacroCreateTest {
    MacroEndToEndTest() { SetDocCommandHost(previousHost); }
    static QByteArray DocumentBytes(CIhmProjetDoc& doc)
    {
        CBaseFile store(true, true);
        store.CreateFileObject(CBaseFile::kDefaultGrowth);
        store.SetHeaderless(true);
        EXPECT_TRUE(doc.SerializeDocument(store, false));
        return store.GetMemFile()->GetBytes();
    }
    // Two linked blocks at the height, fed from outside and feeding outside.
    bool PlaceTwoLinkedBlocks(int y)
    {
        CGfxObjet* a = Place(kNot, 300, y);
        CGfxObjet* b = Place(kNot, 400, y);
        return Link(a, b) && Link(Place(kNot, 150, y), a) && Link(b, Place(kNot, 600, y));
    }
    // The edit view's block graphics between x 250 and 450 at the height.
    void SelectInnerPairAt(int y)
    {
        view->ClearSelection(false, nullptr);
        for (CBaseObjet* element : view->Objects().Elements()) {
            CGfxObjet* graphic = element->GetKind() == BaseKind::kGfxFonction ? AsGfx(element) : nullptr;
            if (graphic && graphic->Rect().top == y && graphic->Rect().left >= 250 && graphic->Rect().left <= 450)
                view->AddSelectionMark(graphic);
        }
        Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
    }
    // In the shown window: macro 1 made by 42000 from two linked blocks, and
    // macro 2 of the same definition; empty when a step fails.
    std::vector<CFctMacro*> TwoMacrosOfOneDefinition()
    {
        Frame().resize(800, 600);
        Frame().show();
        if (!PlaceTwoLinkedBlocks(200))
            return {};
        SelectInnerPairAt(200);
        CFctMacroDef* definition = Run(42000) ? Definition(1) : nullptr;
        CFctMacro* second = definition ? definition->CreateMacro(2) : nullptr;
        if (!second)
            return {};
        static_cast<CFctGraphe&>(Program()).InsertFonction(second, false, 0);
        return static_cast<CFctGraphe&>(Program()).Macros();
    }
    // The inputs fed by an output of a block of the same list.
    static int InnerLinks(CFctGestFonction& list)
    {
        const std::vector<CFctBase*> blocks = BlocksOf(list);
        int links = 0;
        for (CFctBase* block : blocks)
            for (int i = 0; i < block->GetInputCount(); ++i) {
                const E_CNX* cell = block->GetInputCell(i);
                for (CFctBase* source : blocks)
                    for (int o = 0; cell && cell->SourceS && o < source->GetOutputCount(); ++o)
                        links += cell->SourceS == source->GetOutputRecord(o) ? 1 : 0;
            }
        return links;
    }
};

TEST_F(MacroEndToEndTest, AMacroMadeBy42000IsOneStepSurvivesSavingAndUndoes)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    Frame().resize(800, 600);
    Frame().show();
    ASSERT_TRUE(PlaceTwoLinkedBlocks(200));
    ASSERT_TRUE(PlaceTwoLinkedBlocks(400));
    SelectInnerPairAt(200);
    const std::uint32_t steps = Steps();
    ASSERT_TRUE(State(42000).enabled);
    ASSERT_TRUE(Run(42000));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(document->GetUndoName(), QString::fromUtf8("Créer MACRO"));
    CFctMacroDef* definition = Definition(1);
    ASSERT_NE(definition, nullptr);
    CIhmMacroFrame* macroFrame = project->FindMacroFrame();
    ASSERT_NE(macroFrame, nullptr);
    EXPECT_TRUE(macroFrame->isVisible());
    ASSERT_NE(macroFrame->GetShownMacro(), nullptr);
    EXPECT_EQ(macroFrame->GetShownMacro()->GetNumber() >> 8, 1);

    // The macro view's pin links are stored with their route and read back.
    QTemporaryDir folder;
    ASSERT_TRUE(SaveAs(folder.filePath(QStringLiteral("Macro.pk7"))));
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    CIhmFrameProjetDoc* reopened = Only();
    ASSERT_NE(reopened, nullptr) << (host.shown().empty() ? std::string() : host.shown().back().text.toStdString());
    project = reopened;
    document = reopened;
    view = FindMainEditView(*reopened);
    ASSERT_NE(view, nullptr);
    CFctMacroDef* back = Definition(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCount(), 2);
    CIhmMacroFrame* frame = reopened->FindMacroFrame();
    ASSERT_NE(frame, nullptr);
    frame->FillMacroCombo();
    ASSERT_EQ(frame->MacroBar().Combo().count(), 1);
    EXPECT_TRUE(frame->MacroBar().Combo().itemText(0).contains(QStringLiteral("M01")));

    // Undo of a creation in the project read back gives its blocks back.
    const int blocks = Program().GetCount();
    SelectInnerPairAt(400);
    ASSERT_TRUE(Run(42000));
    ASSERT_EQ(Program().GetCount(), blocks - 1);
    ASSERT_TRUE(Run(57643));
    EXPECT_EQ(Program().GetCount(), blocks);
    EXPECT_EQ(Definition(2), nullptr);
}

// A file or an undo snapshot stores the definition's blocks after its view:
// read back, they are the blocks that the view's graphics show and its links
// join, so the inner link is kept in the definition and in its macro.
TEST_F(MacroEndToEndTest, TheInnerLinkComesBackWithTheFileAndTheUndo)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(PlaceTwoLinkedBlocks(200));
    ASSERT_TRUE(PlaceTwoLinkedBlocks(400));
    SelectInnerPairAt(200);
    ASSERT_TRUE(Run(42000));
    ASSERT_NE(Definition(1), nullptr);
    ASSERT_EQ(InnerLinks(*Definition(1)), 1);
    const auto expectOneGraph = [this](const char* when) {
        CFctMacroDef* definition = Definition(1);
        ASSERT_NE(definition, nullptr) << when;
        EXPECT_EQ(InnerLinks(*definition), 1) << when << ": the definition's inner link";
        auto* macroView = dynamic_cast<CIhmMacroView*>(definition->GetMacroView());
        ASSERT_NE(macroView, nullptr) << when;
        const std::vector<CFctBase*> blocks = BlocksOf(*definition);
        std::vector<CFctBase*> shown;
        for (CBaseObjet* element : macroView->Objects().Elements())
            if (element->GetKind() == BaseKind::kGfxFonction)
                shown.push_back(BlockOfGraphic(element));
        EXPECT_EQ(shown, blocks) << when << ": the view's graphics show the definition's blocks";
        std::vector<CFctMacro*> macros = static_cast<CFctGraphe&>(Program()).Macros();
        ASSERT_EQ(macros.size(), 1u) << when;
        EXPECT_EQ(InnerLinks(macros.front()->GetInnerList()), 1) << when << ": the macro's inner link";
    };

    QTemporaryDir folder;
    ASSERT_TRUE(SaveAs(folder.filePath(QStringLiteral("Macro.pk7"))));
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    project = Only();
    ASSERT_NE(project, nullptr);
    document = project;
    view = FindMainEditView(*project);
    ASSERT_NE(view, nullptr);
    expectOneGraph("after Open");

    // The undo reads the whole program back from its snapshot: nothing is
    // lost or added (a read gives its objects new ids, so only the length
    // can be compared as it stands).
    const QByteArray before = DocumentBytes(*project);
    SelectInnerPairAt(400);
    ASSERT_TRUE(Run(42000));
    ASSERT_TRUE(Run(57643));
    ASSERT_EQ(Definition(2), nullptr);
    expectOneGraph("after Undo");
    EXPECT_EQ(DocumentBytes(*project).size(), before.size());

    // Shown again from the program's view, the macro keeps its definition's
    // view: the views an undo leaves behind hold nothing of it.
    CGfxObjet* macroGraphic = nullptr;
    for (CBaseObjet* element : view->Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction && dynamic_cast<CFctMacro*>(BlockOfGraphic(element)))
            macroGraphic = static_cast<CGfxObjet*>(element);
    ASSERT_NE(macroGraphic, nullptr);
    view->ClearSelection(false, nullptr);
    view->AddSelectionMark(macroGraphic);
    view->OnShowMacro();
    expectOneGraph("after Show the MACRO");
}

// In simulation the macro frame shows the running values of the macro it
// switches to, also when the document's macro view already shows another
// macro of the definition.
TEST_F(MacroEndToEndTest, InSimulationASwitchShowsTheRunningValues)
{
    ASSERT_TRUE(libraries);
    MonitorMaker<SessionMonitorStub> monitors;
    // The program of this case is made while the stub monitor is installed.
    project = NewProject();
    ASSERT_NE(project, nullptr);
    document = project;
    view = FindMainEditView(*project);
    ASSERT_NE(view, nullptr);
    workshop->RunControl()->SetPause([](std::chrono::milliseconds) {});
    k52::ui::ModalHookScope compileResults{AcceptingAllButWaits()};
    const std::vector<CFctMacro*> macros = TwoMacrosOfOneDefinition();
    ASSERT_EQ(macros.size(), 2u);
    CFctMacroDef* definition = Definition(1);
    CIhmMacroFrame* frame = project->FindMacroFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetShownMacro(), macros.front());

    ASSERT_TRUE(Run(kCmdModeSimulation));
    ASSERT_EQ(project->GetMode(), kDocModeSimulation)
        << (host.shown().empty() ? std::string() : host.shown().back().text.toStdString());
    // Each macro's first inner block runs with its own output value.
    const auto firstInner = [](CFctMacro& macro) { return BlocksOf(macro.GetInnerList()).front(); };
    firstInner(*macros[0])->GetOutputRecord(0)->Val = 11;
    firstInner(*macros[1])->GetOutputRecord(0)->Val = 22;
    CFctBase* shownBlock = BlocksOf(*definition).front();
    ASSERT_EQ(shownBlock->GetNumber() & 0xFF, firstInner(*macros[1])->GetNumber() & 0xFF);

    ShowMacroInDocument(*project, *macros[1]);
    EXPECT_EQ(frame->GetShownMacro(), macros[1]);
    EXPECT_EQ(shownBlock->GetOutputRecord(0)->Val, 22) << "the second macro's running value";
    ShowMacroInDocument(*project, *macros[0]);
    EXPECT_EQ(shownBlock->GetOutputRecord(0)->Val, 11) << "the first macro's running value";

    // In edition a switch leaves the values alone.
    ASSERT_TRUE(Run(kCmdModeEdition));
    ASSERT_EQ(project->GetMode(), kDocModeEdition);
    firstInner(*macros[1])->GetOutputRecord(0)->Val = 33;
    ShowMacroInDocument(*project, *macros[1]);
    EXPECT_EQ(frame->GetShownMacro(), macros[1]);
    EXPECT_EQ(shownBlock->GetOutputRecord(0)->Val, 11);
}

// The macro view shows the macro chosen: its blocks carry that macro's
// numbers (M02B.. for the second copy) and its own parameters.
TEST_F(MacroEndToEndTest, TheMacroViewShowsTheChosenCopysNumbersAndParameters)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    const std::vector<CFctMacro*> macros = TwoMacrosOfOneDefinition();
    ASSERT_EQ(macros.size(), 2u);
    CFctMacroDef* definition = Definition(1);
    ASSERT_NE(definition, nullptr);
    const auto firstInner = [](CFctMacro& macro) { return BlocksOf(macro.GetInnerList()).front(); };
    firstInner(*macros[1])->SetComment(QStringLiteral("second copy"));
    CFctBase* shownBlock = BlocksOf(*definition).front();
    for (CFctMacro* macro : {macros[1], macros[0], macros[1]}) {
        SCOPED_TRACE(macro->GetNumber() >> 8);
        ShowMacroInDocument(*project, *macro);
        EXPECT_EQ(shownBlock->GetNumber(), firstInner(*macro)->GetNumber());
        EXPECT_EQ(shownBlock->GetCommentString(), firstInner(*macro)->GetCommentString());
    }
}

// The printed tables list each macro block as a row of its own; the blocks
// inside it print with the macro.
TEST_F(MacroEndToEndTest, ThePrintedTablesListTheMacroBlocks)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    const std::vector<CFctMacro*> macros = TwoMacrosOfOneDefinition();
    ASSERT_EQ(macros.size(), 2u);
    int macroRows = 0;
    int rows = 0;
    for (const auto& row : DocumentTableBlocks(*project)) {
        ++rows;
        macroRows += row->IsMacro() ? 1 : 0;
    }
    EXPECT_EQ(macroRows, 2);
    EXPECT_EQ(rows, Program().GetCount()) << "the program's own blocks, the macros among them";
}

// A cancelled configuration dialog undoes the creation: the program as
// before (blocks, links and selection-free sheet) and nothing to redo.
TEST_F(MacroEndToEndTest, ACancelledDialogLeavesTheProgramAndNothingToRedo)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(PlaceTwoLinkedBlocks(200));
    SelectInnerPairAt(200);
    const int blocks = Program().GetCount();
    const int links = CountOfKind(BaseKind::kGfxLien);
    int dialogs = 0;
    SetMacroConfigDialogEntry([&](CFctMacroDef&) { return ++dialogs < 0; });
    Run(42000);
    SetMacroConfigDialogEntry({});
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Program().GetCount(), blocks);
    EXPECT_EQ(Definition(1), nullptr);
    view = FindMainEditView(*project);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(CountOfKind(BaseKind::kGfxLien), links);
    EXPECT_FALSE(document->GetUndo()->CanRedo());
    EXPECT_FALSE(State(57644).enabled) << "Redo";
}

// An erase in the macro view reaches every macro of the definition; a
// mouse-up that makes no step pushes nothing.
TEST_F(MacroEndToEndTest, AnEraseInTheMacroViewRemovesTheTwinInEveryMacro)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    const std::vector<CFctMacro*> macros = TwoMacrosOfOneDefinition();
    ASSERT_EQ(macros.size(), 2u);
    CFctMacroDef* definition = Definition(1);
    for (CFctMacro* macro : macros)
        ASSERT_EQ(macro->GetInnerList().GetCount(), 2);

    auto* macroView = dynamic_cast<CIhmMacroView*>(project->FindMacroFrame()->GetActiveView());
    ASSERT_NE(macroView, nullptr);
    // A click on nothing: no step, the macros untouched.
    const std::uint32_t steps = Steps();
    macroView->OnLButtonUp({}, QPoint(1, 1));
    EXPECT_EQ(Steps(), steps);
    for (CFctMacro* macro : macros)
        EXPECT_EQ(macro->GetInnerList().GetCount(), 2);

    CGfxObjet* block = nullptr;
    for (CBaseObjet* element : macroView->Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction)
            block = AsGfx(element);
    ASSERT_NE(block, nullptr);
    macroView->ClearSelection(false, nullptr);
    macroView->AddSelectionMark(block);
    ASSERT_TRUE(macroView->Execute(viewcmd::kErase));
    EXPECT_EQ(definition->GetCount(), 1);
    EXPECT_EQ(Steps(), steps + 1);
    for (CFctMacro* macro : macros)
        EXPECT_EQ(macro->GetInnerList().GetCount(), 1) << "the twin is gone";

    // The Delete key alike.
    block = nullptr;
    for (CBaseObjet* element : macroView->Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction)
            block = AsGfx(element);
    ASSERT_NE(block, nullptr);
    macroView->ClearSelection(false, nullptr);
    macroView->AddSelectionMark(block);
    macroView->OnKeyDown(Qt::Key_Delete);
    EXPECT_EQ(definition->GetCount(), 0);
    for (CFctMacro* macro : macros)
        EXPECT_EQ(macro->GetInnerList().GetCount(), 0) << "the twin is gone";
}

// The dot where the links of an inner output part stands where they part in
// the view of a macro made from the selection, and is drawn there: shown
// right after the creation, and again when the macro is chosen in the macro
// frame's list after another one was made.
TEST_F(MacroEndToEndTest, TheDotWhereInnerLinksPartIsWhereTheyPartInTheMacroChosenInTheList)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    Frame().resize(900, 700);
    Frame().show();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    // One output feeding two blocks, the dot drawn on the program's sheet.
    CGfxObjet* source = Place(kNot, 300, 200);
    CGfxObjet* right = Place(kNot, 420, 200);
    CGfxObjet* below = Place(kNot, 420, 330);
    ASSERT_TRUE(Link(source, right) && Link(source, below));
    view->UpdateJunctionPoints();
    Select({source, right, below});
    Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
    ASSERT_TRUE(Run(42000));
    CIhmMacroFrame* frame = project->FindMacroFrame();
    ASSERT_NE(frame, nullptr);
    auto* first = dynamic_cast<CIhmMacroView*>(frame->GetActiveView());
    ASSERT_NE(first, nullptr);
    CFctMacro* made = first->GetShownMacro();
    ASSERT_NE(made, nullptr);

    // The output's links in a view, each as its bends.
    const auto partingOutput = [](CIhmBaseView* in) -> CGfxGestLien* {
        for (CBaseObjet* element : in->Objects().Elements()) {
            CGfxConnexion* pin = element->GetKind() == BaseKind::kGfxConnexion ? AsConnexion(element) : nullptr;
            if (pin && pin->GetGroup() == 0 && pin->GetLinkList() && pin->GetLinkList()->GetCount() == 2)
                return pin->GetLinkList();
        }
        return nullptr;
    };
    const auto onLink = [](const CGfxLien& link, BasePoint point) {
        const std::vector<CCoude>& bends = link.GetBends();
        for (std::size_t i = 0; i + 1 < bends.size(); ++i) {
            const CCoude& a = bends[i];
            const CCoude& b = bends[i + 1];
            if ((a.x == b.x && point.x == a.x && point.y >= std::min(a.y, b.y) && point.y <= std::max(a.y, b.y)) ||
                (a.y == b.y && point.y == a.y && point.x >= std::min(a.x, b.x) && point.x <= std::max(a.x, b.x)))
                return true;
        }
        return false;
    };
    // Where each dot stands (on how many of the output's links) and what the
    // frame last flushed shows around it: a dot is a filled disc, so points
    // just beside it off the lines have its colour.
    const auto seen = [&](CIhmBaseView* in) -> std::string {
        CGfxGestLien* list = partingOutput(in);
        if (!list)
            return "no output with two links";
        in->Viewport()->update();
        QCoreApplication::processEvents();
        const QImage shown = FlushedFrame(*in->Viewport());
        QStringList dots;
        for (const BasePoint& dot : list->GetJunctionPoints()) {
            int links = 0;
            for (CBaseObjet* member : list->Elements())
                links += AsLien(member) && onLink(*AsLien(member), dot) ? 1 : 0;
            const BasePoint client = in->DocToClientPoint(dot, 1);
            const QPoint at(client.x, client.y);
            int beside = 0;
            for (const QPoint off : {QPoint(3, 3), QPoint(-3, 3), QPoint(3, -3), QPoint(-3, -3)})
                beside += shown.valid(at + off) && shown.pixel(at + off) == shown.pixel(at) ? 1 : 0;
            dots << QStringLiteral("on %1 links, %2 of 4 beside").arg(links).arg(beside);
        }
        return dots.join(QStringLiteral("; ")).toStdString();
    };
    const std::string expected = "on 2 links, 4 of 4 beside";
    first->ClearSelection(true, nullptr);
    EXPECT_EQ(seen(first), expected) << "shown after the creation";

    // Another macro made; the first one chosen again in the list.
    CGfxObjet* lone = Place(kNot, 300, 500);
    Select({lone});
    Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
    ASSERT_TRUE(Run(42000));
    ASSERT_NE(frame->GetActiveView(), first);
    QComboBox& combo = frame->MacroBar().Combo();
    const int wanted = combo.findText(MacroComboText(*made));
    ASSERT_GE(wanted, 0);
    ASSERT_NE(combo.currentIndex(), wanted);
    QTest::mouseClick(&combo, Qt::LeftButton);
    QCoreApplication::processEvents();
    QWidget* list = combo.view();
    ASSERT_TRUE(list && list->isVisible());
    const int from = combo.currentIndex();
    for (int step = 0; step < std::abs(wanted - from); ++step)
        QTest::keyClick(list, wanted > from ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->GetActiveView(), first);
    first->ClearSelection(true, nullptr);
    EXPECT_EQ(seen(first), expected) << "chosen in the list";
}
