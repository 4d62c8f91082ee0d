// A macro copied from one program and pasted into another, through the
// clipboard as the edit commands do it, also beside a macro of the same
// identifier: shown, its view draws every inner block, the link between
// them and its pins' links, and the program saved and opened again keeps
// that diagram. Pasted into its own program, it shares the definition and
// the view it had.
#include "MacroWorkshop.h"

#include "fct/FctBlocksOf.h"
#include "gfx/GfxNumBlock.h"
#include "project/AppFileCommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr unsigned kCopy = 57634;
constexpr unsigned kPaste = 57637;
constexpr unsigned kCreateMacro = 42000;

struct MacroPasteTest : MacroWorkshop {
    // The workshop's own host: macro views in the document's macro frame.
    MacroPasteTest() { SetDocCommandHost(previousHost); }

    // Macro 1 made by its command from two linked blocks fed from outside
    // and feeding outside (one input, one output); `inner` blocks linked
    // in a row.
    CFctMacroDef* MakeMacro(int inner, int y = 200)
    {
        std::vector<CGfxObjet*> row;
        for (int i = 0; i < inner; ++i)
            row.push_back(Place(kNot, 300 + 100 * i, y));
        for (int i = 1; i < inner; ++i)
            Link(row[static_cast<std::size_t>(i - 1)], row[static_cast<std::size_t>(i)]);
        Link(Place(kNot, 150, y), row.front());
        Link(row.back(), Place(kNot, 350 + 100 * inner, y));
        view->ClearSelection(false, nullptr);
        for (CGfxObjet* graphic : row)
            view->AddSelectionMark(graphic);
        ActivateProgramView();
        if (!Run(kCreateMacro))
            return nullptr;
        CFctMacro* macro = MacroOf(SelectedMacroGraphic());
        return macro ? macro->GetMacroDef() : nullptr;
    }
    void ActivateProgramView() { Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame()); }
    static CFctMacro* MacroOf(CBaseObjet* graphic)
    {
        return graphic ? dynamic_cast<CFctMacro*>(BlockOfGraphic(graphic)) : nullptr;
    }
    CGfxObjet* SelectedMacroGraphic()
    {
        for (CGfxObjet* graphic : WatchedObjects(view->Selection()))
            if (graphic->GetKind() == BaseKind::kGfxFonction && MacroOf(graphic))
                return graphic;
        return nullptr;
    }
    static std::vector<CGfxObjet*> WatchedObjects(CGfxGestSelection& selection)
    {
        CBaseGestObjet followers;
        for (CBaseObjet* frame : selection.Elements())
            CollectAbonnes(frame, followers, 1, 0);
        std::vector<CGfxObjet*> graphics;
        for (CBaseObjet* element : followers.Elements())
            if (CGfxObjet* graphic = AsGfx(element))
                graphics.push_back(graphic);
        return graphics;
    }
    bool CopyMacro(CFctMacro& macro)
    {
        view->ClearSelection(false, nullptr);
        for (CBaseObjet* element : view->Objects().Elements())
            if (element->GetKind() == BaseKind::kGfxFonction && MacroOf(element) == &macro)
                view->AddSelectionMark(AsGfx(element));
        ActivateProgramView();
        QGuiApplication::clipboard()->clear();
        return Run(kCopy);
    }
    // Ctrl+N after the program was saved (nothing to ask): the new program.
    bool NewProgram(const QString& path)
    {
        if (!SaveAs(path) || !Run(CAppFileCommands::kCmdFileNew))
            return false;
        project = Only();
        document = project;
        view = project ? FindMainEditView(*project) : nullptr;
        return view != nullptr;
    }
    // The graphic of the pasted macro.
    CGfxObjet* Paste()
    {
        ActivateProgramView();
        return Run(kPaste) ? SelectedMacroGraphic() : nullptr;
    }
    // Show the MACRO on the macro's graphic, from the program view.
    bool Show(CGfxObjet* graphic)
    {
        if (!graphic)
            return false;
        view->ClearSelection(false, nullptr);
        view->AddSelectionMark(graphic);
        ActivateProgramView();
        return Run(editcmd::kShowMacro);
    }
    CGfxObjet* GraphicOf(CFctMacroDef* definition)
    {
        for (CBaseObjet* element : view->Objects().Elements())
            if (CFctMacro* macro = element->GetKind() == BaseKind::kGfxFonction ? MacroOf(element) : nullptr;
                macro && definition && macro->GetMacroDef() == definition)
                return AsGfx(element);
        return nullptr;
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
    // The definition's view draws each of its blocks once, a link graphic
    // for each link among them, and each pin as a point joined to its block.
    static void ExpectDrawn(CFctMacroDef* definition, int blocks, const char* when)
    {
        SCOPED_TRACE(when);
        ASSERT_NE(definition, nullptr);
        auto* macroView = dynamic_cast<CIhmMacroView*>(definition->GetMacroView());
        ASSERT_NE(macroView, nullptr);
        const std::vector<CFctBase*> own = BlocksOf(*definition);
        EXPECT_EQ(static_cast<int>(own.size()), blocks);
        std::vector<CFctBase*> drawn;
        for (CBaseObjet* element : macroView->Objects().Elements())
            if (element->GetKind() == BaseKind::kGfxFonction)
                drawn.push_back(BlockOfGraphic(element));
        std::vector<CFctBase*> expected = own;
        std::sort(drawn.begin(), drawn.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(drawn, expected) << "a graphic for every inner block";
        EXPECT_EQ(InnerLinks(*definition), blocks - 1) << "the definition's inner links";
        EXPECT_EQ(static_cast<int>(macroView->CollectBlockLinks().size()), blocks - 1) << "their link graphics";
        int joined = 0;
        for (CGfxMacroConnexion* point : macroView->ConnexionPoints())
            joined += point->IsConnected() ? 1 : 0;
        EXPECT_EQ(joined, static_cast<int>(definition->Pins().size())) << "the pins joined to their blocks";
        EXPECT_EQ(definition->Pins().size(), 2u);
    }
};

struct PasteCase {
    const char* name;
    // A macro of the target program, before the paste, made of that many
    // blocks; 0 for none. It takes the pasted macro's identifier.
    int targetMacroBlocks;
    // Shown before the program is saved, else only once it is open again.
    bool shownBeforeSaving;
};

const PasteCase kPasteCases[] = {
    {"NewProgram", 0, true},
    {"ProgramWithAnotherMacroOfTheSameIdentifier", 1, true},
    {"NewProgramSavedBeforeShowing", 0, false},
};

struct MacroPasteIntoAnotherProgram : MacroPasteTest, ::testing::WithParamInterface<PasteCase> {};

TEST_P(MacroPasteIntoAnotherProgram, ShowsTheWholeDiagramAndKeepsItInTheFile)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    const PasteCase& c = GetParam();
    Frame().resize(800, 600);
    Frame().show();
    CFctMacroDef* source = MakeMacro(2);
    ASSERT_NE(source, nullptr);
    const QString identifier = source->GetIdentifier();
    ASSERT_FALSE(identifier.isEmpty());
    const std::vector<CFctMacro*> sourceMacros = source->CollectMacroInstances();
    ASSERT_EQ(sourceMacros.size(), 1u);
    ASSERT_TRUE(CopyMacro(*sourceMacros.front()));

    QTemporaryDir folder;
    ASSERT_TRUE(NewProgram(folder.filePath(QStringLiteral("Source.pk7"))));
    const int namingBoxes = Shown(37676);
    if (c.targetMacroBlocks > 0) {
        CFctMacroDef* own = MakeMacro(c.targetMacroBlocks, 400);
        ASSERT_NE(own, nullptr);
        ASSERT_EQ(own->GetIdentifier(), identifier);
    }
    CGfxObjet* pasted = Paste();
    CFctMacro* macro = MacroOf(pasted);
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(Shown(37676), namingBoxes + (c.targetMacroBlocks > 0 ? 1 : 0));
    ASSERT_NE(macro->GetMacroDef(), nullptr);
    const std::uint16_t number = macro->GetMacroDef()->GetKey() & 0xFF;
    EXPECT_EQ(InnerLinks(macro->GetInnerList()), 1) << "the pasted macro's inner link";
    if (c.shownBeforeSaving) {
        ASSERT_TRUE(Show(pasted));
        ExpectDrawn(macro->GetMacroDef(), 2, "shown after the paste");
    }

    ASSERT_TRUE(SaveAs(folder.filePath(QStringLiteral("Target.pk7"))));
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    project = Only();
    ASSERT_NE(project, nullptr);
    document = project;
    view = FindMainEditView(*project);
    ASSERT_NE(view, nullptr);
    CFctMacroDef* back = Definition(number);
    ASSERT_NE(back, nullptr);
    if (!c.shownBeforeSaving) {
        ASSERT_TRUE(Show(GraphicOf(back)));
    }
    ExpectDrawn(back, 2, "read back from the file");
}

INSTANTIATE_TEST_SUITE_P(Cases, MacroPasteIntoAnotherProgram, ::testing::ValuesIn(kPasteCases),
                         [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

// Pasted into its own program, the copy shares the definition: its view
// stays the one it was, with nothing drawn twice.
TEST_F(MacroPasteTest, IntoItsOwnProgramTheCopySharesTheDefinitionAndItsView)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    Frame().resize(800, 600);
    Frame().show();
    CFctMacroDef* source = MakeMacro(2);
    ASSERT_NE(source, nullptr);
    auto* macroView = dynamic_cast<CIhmMacroView*>(source->GetMacroView());
    ASSERT_NE(macroView, nullptr);
    const int graphics = macroView->Objects().GetCount();
    ASSERT_TRUE(CopyMacro(*source->CollectMacroInstances().front()));
    CGfxObjet* graphic = Paste();
    CFctMacro* pasted = MacroOf(graphic);
    ASSERT_NE(pasted, nullptr);
    ASSERT_TRUE(Show(graphic));
    EXPECT_EQ(pasted->GetMacroDef(), source);
    EXPECT_EQ(source->CollectMacroInstances().size(), 2u);
    EXPECT_EQ(source->GetMacroView(), macroView);
    EXPECT_EQ(macroView->Objects().GetCount(), graphics);
    ExpectDrawn(source, 2, "after the paste");
}

}  // namespace
