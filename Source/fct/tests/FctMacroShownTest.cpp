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

    CFctMacro* shown = nullptr;
    CBaseObjet part;
    std::vector<int> notices;
    int refreshes = 0;
    bool forgotten = false;
    std::vector<MacroViewLink> links;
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

}  // namespace
