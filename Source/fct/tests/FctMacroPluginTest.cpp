// Plug-in blocks inside macros: the program needs their libraries, and the
// controller slots of their type are taken and given back by the macros
// that hold them as by plug-in blocks of the sheet.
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
    // What a drop or a paste brings: the macro's transfer, read when it
    // comes into the program.
    static QByteArray Transfer(CFctMacro* macro)
    {
        return WriteStream(Medium::kMemory, [&](CBaseBuffer& s) {
            s.WriteShortHeader();
            macro->Serialize(s);
        });
    }
    static CFctMacro* Read(const QByteArray& transfer, std::uint32_t id)
    {
        return dynamic_cast<CFctMacro*>(LoadThroughLoader(transfer, Medium::kMemory, {id})[0]);
    }
    void Delete(CFctBase* block)
    {
        graph->RemoveFonction(block);
        delete block;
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

// The slots are taken by the first block of the type, wherever it sits, and
// given back when the last one leaves, whichever goes last.
TEST_F(FctMacroPluginTest, AMacroHoldingTheOnlyPluginBlockTakesAndGivesBackItsSlots)
{
    CFctMacro* made = AddMacro(PluginDefinition(1, QStringLiteral("LVLM")), 1);
    EXPECT_EQ(document.freeSlots, 8) << "made from the sheet";
    const std::uint32_t id = made->GetId();
    const QByteArray transfer = Transfer(made);
    Delete(made);
    EXPECT_EQ(document.freeSlots, 10) << "its last holder gone";

    CFctMacro* dropped = Read(transfer, id);
    ASSERT_NE(dropped, nullptr);
    ASSERT_TRUE(graph->InsertFonction(dropped, true, 0));
    EXPECT_FALSE(dropped->HasPendingError());
    EXPECT_EQ(document.freeSlots, 8) << "dropped into a program without the type";
    CFctMacro* copy = Read(transfer, id);
    ASSERT_TRUE(graph->InsertFonction(copy, true, 0));
    EXPECT_EQ(document.freeSlots, 8) << "a second holder takes nothing more";
    Delete(dropped);
    EXPECT_EQ(document.freeSlots, 8) << "one holder left";
    Delete(copy);
    EXPECT_EQ(document.freeSlots, 10);
}

}  // namespace
