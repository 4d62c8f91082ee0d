// Plug-in blocks inside macros: the program needs their libraries.
#include "FctMacroTestSupport.h"
#include "FctPluginBlockTestSupport.h"

#include "base/BaseLoader.h"

namespace {

constexpr std::uint16_t kPluginType = 200;

class FctMacroPluginTest : public FctMacroTest {
protected:
    void SetUp() override
    {
        FctMacroTest::SetUp();
        CFctGestFonction::RegisterLoaderCreators();
        registry.Provide(kPluginType, TestModel("LVL", kPluginType).Input("I1L").Output("O1R"));
        plugins.claimed = kPluginType;
        SetFctPluginManager(&plugins);
        CFctGestFonction::SetPluginCreator([](std::uint16_t, void*) -> CFctBase* { return new TestPluginBlock; });
        document.freeSlots = 10;
    }
    void TearDown() override
    {
        SetFctPluginManager(nullptr);
        CFctGestFonction::SetPluginCreator({});
        FctMacroTest::TearDown();
    }

    // A definition whose one block is the plug-in block, fed and read by the
    // macro's pins.
    CFctMacroDef* PluginDefinition(std::uint16_t number, const QString& identifier)
    {
        auto* definition = new CFctMacroDef(number);
        definition->SetDocument(&document);
        definition->SetIdentifier(identifier);
        CFctBase* block = CFctGestFonction::CreateFonction(kPluginType);
        block->TryCreateInstance();
        block->SetNumber(0);
        definition->AddFonction(block);
        definition->AddPin(Pin(kPinGroupInput, 0, 0));
        definition->AddPin(Pin(kPinGroupOutput, 0, 0));
        return definition;
    }
    OneTypePluginManager plugins;
};

TEST_F(FctMacroPluginTest, TheLibraryOfAPluginBlockInsideAMacroIsNeeded)
{
    CFctBase* plain = NewBlock(31, 0);
    graph->InsertFonction(plain, false, 0);
    std::vector<void*> libraries;
    graph->CollectPluginLibraries(libraries);
    EXPECT_TRUE(libraries.empty());

    AddMacro(PluginDefinition(1, QStringLiteral("LVLM")), 1);
    graph->CollectPluginLibraries(libraries);
    EXPECT_EQ(libraries, std::vector<void*>{&plugins}) << "the macro's plug-in block";

    // Beside a plug-in block of the sheet, the library is listed once.
    CFctBase* onSheet = CFctGestFonction::CreateFonction(kPluginType);
    onSheet->TryCreateInstance();
    graph->InsertFonction(onSheet, true, 0);
    libraries.clear();
    graph->CollectPluginLibraries(libraries);
    EXPECT_EQ(libraries, std::vector<void*>{&plugins});
}

}  // namespace
