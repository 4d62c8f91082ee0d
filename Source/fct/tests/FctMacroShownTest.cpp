// What a macro's own view shows of the macro it displays: input sources,
// numbers, notices, and the pins it follows.
#include "FctMacroTestSupport.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctMacroView.h"

namespace {

class RecordingMacroView : public IFctMacroView {
public:
    CFctMacro* GetShownMacro() const override { return shown; }
    CBaseObjet* GetStorablePart() override { return &part; }
    void SetShownMacro(CFctMacroDef&, CFctMacro* macro) override { shown = macro; }
    void NotifyConnexionPoints(int code, int) override { notices.push_back(code); }
    void RefreshConnexionPoints() override { ++refreshes; }
    void RedrawNow() override {}
    void ForgetDefinition() override { forgotten = true; }
    void EnsureContentVisible() override {}
    void UpdatePinConnexions() override {}
    std::vector<MacroViewLink> CollectBlockLinks() override { return links; }
    std::vector<CFctBase*> CollectShownBlocks() override { return blocks; }
    void BindBlockLinks() override { ++binds; }

    CFctMacro* shown = nullptr;
    CBaseObjet part;
    std::vector<int> notices;
    int refreshes = 0;
    bool forgotten = false;
    std::vector<MacroViewLink> links;
    std::vector<CFctBase*> blocks;
    int binds = 0;
};

class FctMacroShownTest : public FctMacroTest {
protected:
    void SetUp() override
    {
        FctMacroTest::SetUp();
        definition = MakeDefinition(3);
        graph->AddMacroDef(definition);
        macro = AddMacro(definition, 3);
        definition->SetMacroView(&view);
        view.shown = macro;
    }
    CFctBase* DefinitionBlock(std::uint16_t low)
    {
        for (CFctBase* block : BlocksOf(*definition))
            if ((block->GetNumber() & 0xFF) == low)
                return block;
        return nullptr;
    }

    RecordingMacroView view;
    CFctMacroDef* definition = nullptr;
    CFctMacro* macro = nullptr;
};

TEST_F(FctMacroShownTest, TheShownMacrosInputSourcesReachTheDefinitionBlocks)
{
    CFctBase* outside = NewBlock(30, 9);
    graph->InsertFonction(outside, false, 0);
    // Macro input 3 is the inner block 2's input 0.
    Connect(outside, 0, macro, 3);
    E_CNX* shownCell = DefinitionBlock(2)->GetInputCell(0);
    ASSERT_NE(shownCell, nullptr);
    EXPECT_EQ(shownCell->SourceS, outside->GetOutputRecord(0));

    // Another macro of the definition, which the view does not show, leaves
    // the definition alone.
    CFctMacro* twin = AddMacro(definition, 4);
    CFctBase* other = NewBlock(30, 10);
    graph->InsertFonction(other, false, 0);
    Connect(other, 0, twin, 3);
    EXPECT_EQ(shownCell->SourceS, outside->GetOutputRecord(0));
}

TEST_F(FctMacroShownTest, NoticesReachTheConnexionPointsAndParamsTakeTheMacrosNumbers)
{
    macro->NotifyViews(14, 1);
    EXPECT_EQ(view.notices, std::vector<int>{14});

    macro->SyncInnerParams();
    for (CFctBase* block : BlocksOf(*definition))
        EXPECT_EQ(block->GetNumber() >> 8, 3) << block->GetNumber();
}

// Two macros of one definition, its view showing the second one, whose
// numbers the definition's blocks then carry: the search finds the blocks
// of each macro by that macro's own numbers and comments, each block
// itself (a block inside a macro has no graphic of its own).
TEST_F(FctMacroShownTest, TheSearchFindsTheBlocksOfEveryMacroOfADefinition)
{
    CFctMacro* twin = AddMacro(definition, 4);
    DefinitionBlock(1)->SetUserComment(QStringLiteral("vanne"));
    for (CFctMacro* each : {macro, twin})
        each->CopyInnerAppearance();
    view.shown = twin;
    twin->SyncInnerParams();
    ASSERT_EQ(DefinitionBlock(1)->FormatNumber(), QStringLiteral("M04B01"));
    const auto innerBlock = [](CFctMacro* of, std::uint16_t low) { return of->GetInnerList().FindFonction(low, 0xFF); };
    CFctBase* first = innerBlock(macro, 1);
    CFctBase* second = innerBlock(twin, 1);
    ASSERT_TRUE(first && second);

    const struct {
        const char* text;
        std::vector<CBaseObjet*> found;
    } cases[] = {
        {"M03B01", {first}},
        {"M04B01", {second}},
        {"VANNE", {first, second}},
        {"M05B01", {}},
    };
    for (const auto& c : cases) {
        CBaseGestObjet out(false);
        graph->FindText(QString::fromLatin1(c.text), out, false, true);
        EXPECT_EQ(std::vector<CBaseObjet*>(out.Elements().begin(), out.Elements().end()), c.found) << c.text;
    }
}

TEST_F(FctMacroShownTest, DefinitionsCompareTheirViewsDrawnLinksToo)
{
    CFctMacroDef* twin = MakeDefinition(4);
    RecordingMacroView otherView;
    twin->SetMacroView(&otherView);
    EXPECT_TRUE(definition->Compare(*twin, false));
    view.links = {{31, 0, 0, 31, 1, 0}};
    EXPECT_FALSE(definition->Compare(*twin, false));
    otherView.links = view.links;
    EXPECT_TRUE(definition->Compare(*twin, false));
    twin->SetMacroView(nullptr);
    delete twin;
}

TEST_F(FctMacroShownTest, PinChangesRefreshTheViewAndADestroyedDefinitionLetsItGo)
{
    const int before = view.refreshes;
    definition->AddPin(Pin(kPinGroupInput, 1, 0));
    EXPECT_EQ(view.refreshes, before + 1);
    definition->RemovePin(definition->FindPin(kPinGroupInput, 0, 1));
    EXPECT_EQ(view.refreshes, before + 2);

    definition->Destroy();
    EXPECT_TRUE(view.forgotten);
}

// A deleted macro block leaves the view that showed it showing none (a
// change of mode would otherwise reach the deleted block); deleting another
// copy of the macro leaves the view as it was.
TEST_F(FctMacroShownTest, ADeletedMacroIsNoLongerTheOneTheViewShows)
{
    CFctMacro* twin = AddMacro(definition, 4);
    delete twin;
    EXPECT_EQ(view.shown, macro);
    CFctMacro* other = AddMacro(definition, 5);
    delete macro;
    macro = nullptr;
    EXPECT_EQ(view.shown, nullptr);
    EXPECT_EQ(definition->CollectMacroInstances(), std::vector<CFctMacro*>{other});
}

// A file stores a definition's blocks after its view, with no member list:
// the definition read back takes the very blocks its view's graphics show
// (which carry the view's links), never copies of its macro's, and leaves
// alone what another list holds and macro blocks.
TEST_F(FctMacroShownTest, ADefinitionReadWithItsViewTakesTheBlocksTheViewShows)
{
    auto* read = new CFctMacroDef(5);
    read->SetDocument(&document);
    graph->AddMacroDef(read);
    RecordingMacroView readView;
    read->SetMacroView(&readView);
    CFctBase* first = NewBlock(31, 0);
    CFctBase* second = NewBlock(30, 1);
    CFctBase* held = NewBlock(31, 2);
    graph->InsertFonction(held, false, 0);
    readView.blocks = {first, held, macro, second};

    read->TakeBlocksFromView(readView);
    EXPECT_EQ(BlocksOf(*read), (std::vector<CFctBase*>{first, second}));
    EXPECT_EQ(first->GetGestFonction(), read);
    EXPECT_EQ(held->GetGestFonction(), graph);
    EXPECT_EQ(macro->GetGestFonction(), graph);
    EXPECT_EQ(readView.binds, 1) << "the view's links bind the blocks before the macros follow them";

    // A definition that has its blocks takes nothing more.
    CFctBase* late = NewBlock(31, 3);
    readView.blocks = {late};
    read->TakeBlocksFromView(readView);
    EXPECT_EQ(read->GetCount(), 2);
    EXPECT_EQ(readView.binds, 1);
    delete late;
    read->SetMacroView(nullptr);
}

}  // namespace
