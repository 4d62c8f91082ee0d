// A macro copied from one program and pasted into another, through the
// clipboard as the edit commands do it, also beside a macro of the same
// identifier: shown, its view draws every inner block, the link between
// them and its pins' links, and the program saved and opened again keeps
// that diagram. Pasted into its own program, it shares the definition and
// the view it had. Put into the macro library, its body carries its view's
// layout.
#include "MacroWorkshop.h"
#include "ProjectMacros.h"

#include "dnd/IhmTransfer.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctGestWizard.h"
#include "fct/FctWizard.h"
#include "fct/FctWizardFolder.h"
#include "gfx/GfxNumBlock.h"
#include "project/AppFileCommands.h"
#include "shell/ProgramFolders.h"
#include "views/IhmEditFrame.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

constexpr unsigned kCopy = 57634;
constexpr unsigned kPaste = 57637;
constexpr unsigned kCreateMacro = 42000;
constexpr unsigned kSaveMacro = 42004;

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

// Where, in a transfer record, definitions name the record of their view:
// the view's id, written just before the view's own record (kind, id).
std::vector<qsizetype> NamedViewIds(const QByteArray& record)
{
    const auto dword = [&](qsizetype at) { return qFromLittleEndian<std::uint32_t>(record.constData() + at); };
    std::vector<qsizetype> named;
    for (qsizetype at = 0; at + 12 <= record.size(); ++at)
        if (dword(at + 4) == BaseKind::kMacroView && dword(at) != 0 && dword(at) == dword(at + 8))
            named.push_back(at);
    return named;
}

// A damaged transfer whose definitions do not name their views' records as
// written: a record that no definition names goes with the paste, with the
// blocks it alone brought, and a record that two definitions name is the
// first one's alone. The pasted program's definitions each have their own
// view record or none, and no other record of a macro view, nor a block in
// no list, is left alive.
TEST_F(MacroPasteTest, AViewRecordOfADamagedTransferIsOneDefinitionsOrGoes)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    Frame().resize(800, 600);
    Frame().show();
    const CFctMacroDef* first = MakeMacro(2);
    ASSERT_NE(first, nullptr);
    const CFctMacroDef* second = MakeMacro(1, 400);
    ASSERT_NE(second, nullptr);
    // Both macros in one copy: two definitions, each with its view's record.
    view->ClearSelection(false, nullptr);
    for (CBaseObjet* element : view->Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction && MacroOf(element))
            view->AddSelectionMark(AsGfx(element));
    ActivateProgramView();
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(Run(kCopy));
    const QByteArray record = TransferRecordOf(QGuiApplication::clipboard()->mimeData()).value_or(QByteArray());
    const std::vector<qsizetype> named = NamedViewIds(record);
    ASSERT_EQ(named.size(), 2u);

    QTemporaryDir folder;
    struct Damage {
        const char* name;
        // The view id the second definition names instead of its own.
        std::function<std::uint32_t(std::uint32_t firstView)> secondNames;
    };
    const Damage damages[] = {
        {"the second names no view", [](std::uint32_t) { return 0u; }},
        {"the second names the first's view", [](std::uint32_t firstView) { return firstView; }},
    };
    int program = 0;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        QByteArray damaged = record;
        const std::uint32_t firstView = qFromLittleEndian<std::uint32_t>(record.constData() + named[0]);
        qToLittleEndian<std::uint32_t>(d.secondNames(firstView), damaged.data() + named[1]);
        ASSERT_TRUE(NewProgram(folder.filePath(QStringLiteral("P%1.pk7").arg(++program))));
        QGuiApplication::clipboard()->setMimeData(MakeTransferMimeData(damaged).release());
        const std::uint32_t before = CBaseObjet().GetId();
        ActivateProgramView();
        ASSERT_TRUE(Run(kPaste));
        const std::uint32_t after = CBaseObjet().GetId();

        auto* graph = dynamic_cast<CFctGraphe*>(&Program());
        ASSERT_NE(graph, nullptr);
        ASSERT_EQ(graph->MacroDefs().size(), 2u);
        std::set<const CBaseObjet*> held;
        for (CFctMacroDef* definition : graph->MacroDefs()) {
            if (IFctMacroView* macroView = definition->GetMacroView()) {
                EXPECT_TRUE(held.insert(macroView->GetStorablePart()).second) << "a view record of two definitions";
            }
        }
        EXPECT_EQ(held.size(), 1u);
        for (std::uint32_t id = before; id < after; ++id) {
            CBaseObjet* object = CBaseObjet::FindById(id);
            if (object && object->GetKind() == BaseKind::kMacroView) {
                EXPECT_TRUE(held.count(object)) << "a view record that no definition holds";
            }
            if (auto* block = dynamic_cast<CFctBase*>(object)) {
                EXPECT_NE(block->GetGestFonction(), nullptr) << "a block of the transfer in no list";
            }
        }
    }
}

// Where a definition's blocks are drawn, by their own number (the low
// byte): each block's graphic that the given view or record holds.
std::map<int, BaseRect> DrawnPlaces(CFctMacroDef& definition, const std::function<bool(CBaseObjet*)>& holds)
{
    std::map<int, BaseRect> places;
    for (CFctBase* block : BlocksOf(definition)) {
        CBaseGestObjet graphics;
        CollectAbonnes(block, graphics, 1, BaseKind::kGfxFonction);
        for (CBaseObjet* graphic : graphics.Elements())
            if (holds(graphic))
                places[block->GetNumber() & 0xFF] = AsGfx(graphic)->Rect();
    }
    return places;
}

// A macro put into the library by its command, the way every library macro
// is written: read back without a program, as the palette and its choice
// window read bodies, its definition comes with the record of its view,
// whose graphics draw the definition's own blocks where the view drew them
// and its links among them. A macro whose definition has no view writes its
// body as the library's older bodies are written, which still reads back
// whole, without a record.
TEST_F(MacroPasteTest, ALibraryBodyCarriesTheLayoutOfItsMacrosView)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    QTemporaryDir data;
    SetUserDataFolderOverride(data.path() + u'/');
    IconWritingHost library;
    struct Restore {
        IFctLibraryHost* library;
        ~Restore()
        {
            SetFctLibraryHost(library);
            SetUserDataFolderOverride(QString());
        }
    } restore{GetFctLibraryHost()};
    SetFctLibraryHost(&library);
    Frame().resize(800, 600);
    Frame().show();

    CFctMacroDef* source = MakeMacro(3);
    ASSERT_NE(source, nullptr);
    auto* macroView = dynamic_cast<CIhmMacroView*>(source->GetMacroView());
    ASSERT_NE(macroView, nullptr);
    // The last block moved aside, as a hand lays it out.
    CFctBase* last = BlocksOf(*source).back();
    CGfxFonction* moved = macroView->GraphicInViewOfKind(last);
    ASSERT_NE(moved, nullptr);
    moved->Offset({-44, 121});
    const auto inView = [&](CBaseObjet* graphic) { return static_cast<bool>(macroView->Objects().Find(graphic)); };
    const std::map<int, BaseRect> laidOut = DrawnPlaces(*source, inView);
    ASSERT_EQ(laidOut.size(), 3u);

    struct Written {
        const char* name;
        CFctMacro* macro;
        bool withView;
    };
    CFctMacro* viewless = AddProjectMacro(*project, QStringLiteral("OLDER"), 7);
    const Written cases[] = {
        {"laid out in its view", source->CollectMacroInstances().front(), true},
        {"without a view", viewless, false},
    };
    for (const Written& c : cases) {
        SCOPED_TRACE(c.name);
        CGfxObjet* graphic = GraphicOf(c.macro->GetMacroDef());
        if (!graphic) {
            graphic = AsGfx(c.macro->CreateGfxFonction());
            graphic->MoveTo({300, 420});
            view->AddGraphic(graphic);
        }
        view->ClearSelection(false, nullptr);
        view->AddSelectionMark(graphic);
        ActivateProgramView();
        ASSERT_TRUE(Run(kSaveMacro));
        const QString identifier = c.macro->GetMacroDef()->GetIdentifier();
        CFctWizardMacro* wizard = CFctGestWizard::Instance().FindByName(identifier);
        ASSERT_NE(wizard, nullptr) << "not in the library";

        CFctWizardBody body;
        body.Take(wizard->LoadMacroData());
        ASSERT_EQ(body.Graphics().size(), 1u);
        CFctMacro* read = MacroOf(body.Graphics().front());
        ASSERT_TRUE(read && read->GetMacroDef());
        CFctMacroDef& definition = *read->GetMacroDef();
        EXPECT_EQ(definition.GetCount(), c.macro->GetMacroDef()->GetCount());
        IFctMacroView* record = definition.GetMacroView();
        if (!c.withView) {
            EXPECT_EQ(definition.GetMacroView(), nullptr);
            RemoveWizardFolder(wizard->GetFolder());
            continue;
        }
        ASSERT_NE(record, nullptr) << "the body brought no layout";
        const std::vector<CFctBase*> drawn = record->CollectShownBlocks();
        const std::vector<CFctBase*> own = BlocksOf(definition);
        EXPECT_EQ(std::set<CFctBase*>(drawn.begin(), drawn.end()), std::set<CFctBase*>(own.begin(), own.end()))
            << "the record draws the definition's own blocks";
        // No view is open on the definition read: its blocks' graphics are the record's.
        EXPECT_EQ(DrawnPlaces(definition, [](CBaseObjet*) { return true; }), laidOut);
        EXPECT_EQ(record->CollectBlockLinks().size(), 2u);
        EXPECT_EQ(InnerLinks(definition), 2);
        RemoveWizardFolder(wizard->GetFolder());
    }
}

}  // namespace
