// A project file whose two macro definitions share one key, as older files
// may hold: once opened, the first definition has a key of its own, and each
// macro block still names, shows and runs its own definition's body, also
// after the program is saved and opened again.
#include <gtest/gtest.h>

#include "MacroWorkshop.h"
#include "SimulatorThreadWorkshop.h"

#include "BlockModelRecord.h"
#include "doc/DocFctGraphFile.h"
#include "fct/FctServices.h"
#include "project/AppFileCommands.h"
#include "project/ProjectCommandHost.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <map>
#include <set>
#include <string>

namespace {

constexpr std::uint16_t kOnOffInput = 35;
constexpr std::uint16_t kOnOffOutput = 38;
constexpr std::uint16_t kNot = MacroWorkshop::kNot;
constexpr std::uint16_t kAnd = MacroWorkshop::kAnd;

// What one macro holds and what its output shows while the inputs are off.
struct Body {
    std::uint16_t type;  // its only block
    int inputs;
    std::int32_t output;
};

struct SharedMacroKeyFile : SimulatorThreadWorkshop {
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SimulatorThreadWorkshop::SetUp());
        ASSERT_TRUE(BuildPalette());
        Frame().resize(800, 600);
        Frame().show();
    }

    CFctGraphe& Graph() { return *dynamic_cast<CFctGraphe*>(project->GetBlockList()); }
    CIhmEditView& View() { return *FindMainEditView(*project); }

    CGfxObjet* Place(std::uint16_t type, int x, int y)
    {
        CFctBase* block = PlaceBlock(*project, type);
        CBaseObjet* graphic = block ? View().CreateBlockGraphic(block, x, y) : nullptr;
        if (graphic) {
            block->LayoutConnexions(static_cast<CBaseAbonne*>(graphic));
            View().AddGraphic(graphic);
        }
        return AsGfx(graphic);
    }
    void Link(CGfxObjet* from, CGfxObjet* to, int input)
    {
        CGfxConnexion* source = MacroWorkshop::PinOf(from, 0, 0);
        CGfxConnexion* destination = MacroWorkshop::PinOf(to, 1, input);
        ASSERT_TRUE(source && destination);
        if (!source->GetLinkList())
            source->CreateLinkList();
        CGfxLien* link = CreateGfxLien(source, destination, true);
        ASSERT_NE(link, nullptr);
        View().Objects().Add(link);
        link->Route(1);
    }
    // An inverter fed by an input block and an AND fed by two, each feeding
    // an output block. A macro's pins are the links that cross its
    // selection: made into macros, they take 1 and 2 inputs and an output.
    struct Sheet {
        CGfxObjet* inverter = nullptr;
        CGfxObjet* invertedOut = nullptr;
        CGfxObjet* gate = nullptr;
        CGfxObjet* bothOut = nullptr;
    };
    void PlaceLinkedBodies(Sheet& placed)
    {
        CGfxObjet* inverted = Place(kOnOffInput, 100, 200);
        placed.inverter = Place(kNot, 300, 200);
        placed.invertedOut = Place(kOnOffOutput, 500, 200);
        CGfxObjet* first = Place(kOnOffInput, 100, 400);
        CGfxObjet* second = Place(kOnOffInput, 100, 480);
        placed.gate = Place(kAnd, 300, 400);
        placed.bothOut = Place(kOnOffOutput, 500, 400);
        ASSERT_TRUE(inverted && placed.inverter && placed.invertedOut && first && second && placed.gate &&
                    placed.bothOut);
        ASSERT_NO_FATAL_FAILURE(Link(inverted, placed.inverter, 0));
        ASSERT_NO_FATAL_FAILURE(Link(placed.inverter, placed.invertedOut, 0));
        ASSERT_NO_FATAL_FAILURE(Link(first, placed.gate, 0));
        ASSERT_NO_FATAL_FAILURE(Link(second, placed.gate, 1));
        ASSERT_NO_FATAL_FAILURE(Link(placed.gate, placed.bothOut, 0));
    }
    // The block made a macro by 42000.
    void MakeMacro(CGfxObjet* block)
    {
        View().ClearSelection(false, nullptr);
        View().AddSelectionMark(block);
        Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
        ASSERT_TRUE(Run(42000));
    }
    CFctMacro* MacroFeeding(CFctBase& output)
    {
        const S_CNX* source = output.GetInputCell(0) ? output.GetInputCell(0)->SourceS : nullptr;
        for (CFctMacro* macro : Graph().Macros())
            if (source && macro->GetOutputRecord(0) == source)
                return macro;
        return nullptr;
    }
    // File > Open of the file the last Save As wrote.
    bool OpenAgain()
    {
        if (!Run(CAppFileCommands::kCmdFileOpen))
            return false;
        project = Only();
        return project != nullptr;
    }

    // Each macro block, found by the output block it feeds, names its own
    // definition by a key no other definition has: its record, its model and
    // the model the library holds under the key (which the compiler reads)
    // are that definition's; the definition's view shows its own body, and
    // in simulation the macro runs that body.
    void ExpectEachMacroRunsItsOwnBody(const char* when)
    {
        SCOPED_TRACE(when);
        std::set<std::uint16_t> keys;
        for (const CFctMacroDef* definition : Graph().MacroDefs())
            EXPECT_TRUE(keys.insert(definition->GetKey()).second) << "two definitions take " << std::hex
                                                                  << definition->GetKey();
        IFctModelSource* library = GetFctModelSource();
        ASSERT_NE(library, nullptr);
        for (const auto& [output, body] : bodies) {
            CFctBase* fed = Graph().FindFonction(output, 0xFFFF);
            ASSERT_NE(fed, nullptr);
            CFctMacro* macro = MacroFeeding(*fed);
            ASSERT_NE(macro, nullptr) << "the output block is fed by no macro";
            CFctMacroDef* definition = macro->GetMacroDef();
            ASSERT_NE(definition, nullptr);
            const std::uint16_t key = definition->GetKey();
            EXPECT_EQ(macro->GetType(), key);
            EXPECT_EQ(macro->GetInstance()->NumGene, key) << "the macro's record names another definition";
            ASSERT_NE(definition->GetModelRecord(), nullptr);
            EXPECT_EQ(definition->GetModelRecord()->typeCode, key);
            BlockModelRecord registered{};
            ASSERT_EQ(library->GetModele(key, &registered), 1);
            EXPECT_EQ(registered.inputCount, body.inputs) << "the library holds another model under " << std::hex << key;

            ShowMacroInDocument(*project, *macro);
            auto* view = dynamic_cast<CIhmMacroView*>(definition->GetMacroView());
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->GetShownMacro(), macro);
            std::vector<std::uint16_t> shown;
            for (CBaseObjet* element : view->Objects().Elements())
                if (CFctBase* block = element->GetKind() == BaseKind::kGfxFonction ? BlockOfGraphic(element) : nullptr)
                    shown.push_back(block->GetType());
            EXPECT_EQ(shown, std::vector<std::uint16_t>{body.type}) << "the macro's view shows another body";
        }

        ASSERT_TRUE(Run(kCmdModeSimulation));
        ASSERT_EQ(project->GetMode(), kDocModeSimulation)
            << (host.shown().empty() ? std::string() : host.shown().back().text.toStdString());
        ASSERT_NO_FATAL_FAILURE(Cycles(3));
        for (const auto& [output, body] : bodies)
            EXPECT_EQ(Graph().FindFonction(output, 0xFFFF)->GetInputCell(0)->SourceS->Val, body.output)
                << "the macro feeding block " << output << " runs another body";
        gate.Open();
        ASSERT_TRUE(Run(kCmdModeEdition));
        gate.Close();
    }

    // Ctrl+C on the macro's block in the program's view, then Ctrl+V: the
    // copy shares the definition and comes last in the program.
    void CopyAndPaste(CFctMacro& macro)
    {
        View().ClearSelection(false, nullptr);
        for (CBaseObjet* element : View().Objects().Elements())
            if (element->GetKind() == BaseKind::kGfxFonction && BlockOfGraphic(element) == &macro)
                View().AddSelectionMark(AsGfx(element));
        Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(Run(kCopy));
        ASSERT_TRUE(Run(kPaste));
    }
    static std::vector<std::uint16_t> TypesIn(CFctGestFonction& list)
    {
        std::vector<std::uint16_t> types;
        for (CBaseObjet* element : list.Elements())
            if (auto* block = dynamic_cast<CFctBase*>(element))
                types.push_back(block->GetType());
        return types;
    }
    // The macros in program order, each by the body it carries; every one's
    // definition holds that body and gives it the pins of that body (none
    // when the body was made a macro without links).
    std::vector<std::uint16_t> MacroBodies(bool linked = true)
    {
        std::vector<std::uint16_t> carried;
        for (CFctMacro* macro : Graph().Macros()) {
            const std::vector<std::uint16_t> inner = TypesIn(macro->GetInnerList());
            carried.push_back(inner.size() == 1 ? inner.front() : 0);
            CFctMacroDef* definition = macro->GetMacroDef();
            if (inner.size() != 1)
                continue;
            if (!definition) {
                ADD_FAILURE() << "a macro without definition";
                continue;
            }
            EXPECT_EQ(TypesIn(*definition), inner) << macro->FormatNumber().toStdString() << " names another body";
            const int inputs = !linked ? 0 : inner.front() == kNot ? 1 : 2;
            EXPECT_EQ(macro->GetInputCount(), inputs) << macro->FormatNumber().toStdString();
            EXPECT_EQ(macro->GetInstance()->Nb_e, inputs) << macro->FormatNumber().toStdString();
            EXPECT_EQ(macro->GetOutputCount(), linked ? 1 : 0) << macro->FormatNumber().toStdString();
            EXPECT_EQ(macro->GetInstance()->NumGene, definition->GetKey());
        }
        return carried;
    }

    // By the number of the output block each macro feeds.
    std::map<std::uint16_t, Body> bodies;
    static constexpr unsigned kCopy = 57634;
    static constexpr unsigned kPaste = 57637;
};

// Macro 1 inverts its input; macro 2 is an AND of two inputs. The file is
// written with the second definition renumbered to the first's key, as the
// open renumbers a definition.
TEST_F(SharedMacroKeyFile, EachMacroKeepsItsOwnBodyOnceOpenedAndAfterSavingAgain)
{
    Sheet placed;
    ASSERT_NO_FATAL_FAILURE(PlaceLinkedBodies(placed));
    bodies[BlockOfGraphic(placed.invertedOut)->GetNumber()] = {kNot, 1, 1};
    bodies[BlockOfGraphic(placed.bothOut)->GetNumber()] = {kAnd, 2, 0};

    k52::ui::ModalHookScope configAnswers{AnswerConfigMacroWithOk};
    ASSERT_NO_FATAL_FAILURE(MakeMacro(placed.inverter));
    ASSERT_NO_FATAL_FAILURE(MakeMacro(placed.gate));
    ASSERT_EQ(Graph().MacroDefs().size(), 2u);
    ASSERT_NO_FATAL_FAILURE(ExpectEachMacroRunsItsOwnBody("made"));

    CDocFctGraphFile(Graph(), project).SetMacroDefNumber(1, Graph().MacroDefs().front()->GetKey() & 0xFF);
    QTemporaryDir folder;
    ASSERT_TRUE(SaveAs(folder.filePath(QStringLiteral("Shared.pk7"))));
    ASSERT_TRUE(OpenAgain());
    ExpectEachMacroRunsItsOwnBody("opened");

    ASSERT_TRUE(SaveAs(folder.filePath(QStringLiteral("Again.pk7"))));
    ASSERT_TRUE(OpenAgain());
    ExpectEachMacroRunsItsOwnBody("saved and opened again");
}

// Macro 1 inverts its input, macro 2 is an AND; a copy of macro 1 comes
// last in the program. The file, written with both definitions under the
// first one's key, holds the first definition, its macro, the second
// definition, its macro, then the copy: the copy is the first definition's.
// With the bodies linked the copy and the second definition differ in their
// pins (the copy was refused on open); without links both macros have none
// (the copy showed the AND).
struct SharedMacroKeyFileCopy : SharedMacroKeyFile, ::testing::WithParamInterface<bool> {};

TEST_P(SharedMacroKeyFileCopy, AMacroWrittenAfterTheOtherDefinitionOfItsKeyKeepsItsOwn)
{
    const bool linked = GetParam();
    Sheet placed;
    if (linked) {
        ASSERT_NO_FATAL_FAILURE(PlaceLinkedBodies(placed));
    } else {
        placed.inverter = Place(kNot, 300, 200);
        placed.gate = Place(kAnd, 300, 400);
        ASSERT_TRUE(placed.inverter && placed.gate);
    }
    k52::ui::ModalHookScope configAnswers{AnswerConfigMacroWithOk};
    ASSERT_NO_FATAL_FAILURE(MakeMacro(placed.inverter));
    ASSERT_NO_FATAL_FAILURE(MakeMacro(placed.gate));
    ASSERT_NO_FATAL_FAILURE(CopyAndPaste(*Graph().Macros().front()));
    ASSERT_EQ(MacroBodies(linked), (std::vector<std::uint16_t>{kNot, kAnd, kNot}));
    ASSERT_EQ(Graph().MacroDefs().size(), 2u);

    CDocFctGraphFile(Graph(), project).SetMacroDefNumber(1, Graph().MacroDefs().front()->GetKey() & 0xFF);
    QTemporaryDir folder;
    ASSERT_TRUE(SaveAs(folder.filePath(QStringLiteral("Shared.pk7"))));
    const std::size_t shown = host.shown().size();
    ASSERT_TRUE(OpenAgain());
    for (std::size_t i = shown; i < host.shown().size(); ++i)
        ADD_FAILURE() << "told on open: " << host.shown()[i].text.toStdString();
    EXPECT_EQ(MacroBodies(linked), (std::vector<std::uint16_t>{kNot, kAnd, kNot}));
    ASSERT_EQ(Graph().MacroDefs().size(), 2u);
    EXPECT_NE(Graph().MacroDefs().front()->GetKey(), Graph().MacroDefs().back()->GetKey());

    ASSERT_TRUE(SaveAs(folder.filePath(QStringLiteral("Again.pk7"))));
    ASSERT_TRUE(OpenAgain());
    EXPECT_EQ(MacroBodies(linked), (std::vector<std::uint16_t>{kNot, kAnd, kNot}));
}

INSTANTIATE_TEST_SUITE_P(Bodies, SharedMacroKeyFileCopy, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OtherPins") : std::string("SamePins");
                         });

}  // namespace
