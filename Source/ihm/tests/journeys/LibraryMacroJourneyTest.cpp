// Journeys of the macro library: a macro whose blocks the person laid out
// in its view is saved into the library from its program, then taken from
// the palette's macro tab into another program. Its view there shows its
// blocks where they stood when it was saved: at once, after Undo and Redo of
// the drop, once the program is saved and opened again, and beside a second
// copy of it.
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include "Journey.h"
#include "MacroSteps.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctGestWizard.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxMacroConnexion.h"
#include "gfx/GfxNumBlock.h"
#include "views/IhmMacroView.h"

using namespace journey;

// Named: the journeys compile in one batch, and the other journeys have
// helpers of these names too.
namespace library_macro_journey {

const QString kIdentifier = QStringLiteral("TRIO");
const QString kMacroName = QStringLiteral("Trois portes");
const QString kMacroTab = QStringLiteral("Macros et assistants");
constexpr std::uint16_t kNotType = 23;
// The program's own macro, made by Ctrl+M beside the library's.
const QString kOwnIdentifier = QStringLiteral("PAIRE");
const QString kOwnName = QStringLiteral("Deux portes");

// Where a macro's view draws each block of its definition, by the block's
// own number (the low byte), in the sheet's units.
using Layout = std::map<int, QRect>;

CIhmMacroView* ViewOf(const CFctMacroDef* definition)
{
    return definition ? dynamic_cast<CIhmMacroView*>(definition->GetMacroView()) : nullptr;
}

Layout LayoutOf(CIhmMacroView& view)
{
    Layout layout;
    for (CBaseObjet* element : view.Objects().Elements())
        if (CFctBase* block = element->GetKind() == BaseKind::kGfxFonction ? BlockOfGraphic(element) : nullptr) {
            const BaseRect& r = static_cast<CGfxFonction*>(element)->Rect();
            layout[block->GetNumber() & 0xFF] = QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
        }
    return layout;
}

int BlockGraphics(CIhmMacroView& view)
{
    int count = 0;
    for (CBaseObjet* element : view.Objects().Elements())
        count += element->GetKind() == BaseKind::kGfxFonction ? 1 : 0;
    return count;
}

std::string Described(const Layout& layout)
{
    std::string text;
    for (const auto& [number, box] : layout)
        text += "B" + std::to_string(number) + " at " + std::to_string(box.left()) + "," + std::to_string(box.top()) +
                "; ";
    return text;
}

// The graph of the program the window shows.
CFctGraphe* ShownGraph(Workshop& workshop)
{
    CIhmProjetDoc* document = ShownDocument(workshop);
    return document ? dynamic_cast<CFctGraphe*>(document->GetBlockList()) : nullptr;
}

// How many macros the program the window shows holds; -1 without one.
int ShownMacros(Workshop& workshop)
{
    const CFctGraphe* graph = ShownGraph(workshop);
    return graph ? static_cast<int>(graph->Macros().size()) : -1;
}

// Where the sheet shows a graphic: the middle of its box, in the sheet's
// own coordinates.
QPoint Middle(QWidget& sheet, const CGfxObjet& graphic)
{
    auto* view = dynamic_cast<CIhmBaseView*>(sheet.parentWidget());
    if (!view)
        return {};
    const BaseRect r = view->DocToClientRect(graphic.Rect(), 1);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The graphics of the sheet's macro blocks, in the sheet's order.
std::vector<CGfxFonction*> MacroBlocksOn(QWidget& sheet)
{
    std::vector<CGfxFonction*> found;
    auto* view = dynamic_cast<CIhmBaseView*>(sheet.parentWidget());
    if (!view)
        return found;
    for (CBaseObjet* element : view->Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction && dynamic_cast<CFctMacro*>(BlockOfGraphic(element)))
            found.push_back(static_cast<CGfxFonction*>(element));
    return found;
}

// Three gates in a row (AND, OR, NOT) linked one into the next and fed by
// a fourth, made a macro by the rubber band around the three and Ctrl+M
// (the link from the fourth makes the macro's input); in the macro's view
// the person then drags the NOT gate down and left of where it came. The
// layout its view shows, once the person is back on the program's sheet.
struct LaidOutMacro {
    QWidget* sheet = nullptr;
    CFctMacroDef* definition = nullptr;
    Layout layout;
};

void MakeLaidOutMacro(Workshop& workshop, LaidOutMacro& made)
{
    ASSERT_TRUE(NewProgram(workshop));
    Widen(workshop);
    made.sheet = Sheet(workshop);
    ASSERT_NE(made.sheet, nullptr);
    QWidget& sheet = *made.sheet;
    const std::optional<PlacedBlock> feeder = PlaceAndSee(workshop, sheet, QStringLiteral("Ou"), {170, 180});
    const std::optional<PlacedBlock> gate = PlaceAndSee(workshop, sheet, QStringLiteral("Et"), {290, 250});
    const std::optional<PlacedBlock> orGate = PlaceAndSee(workshop, sheet, QStringLiteral("Ou"), {400, 290});
    const std::optional<PlacedBlock> notGate = PlaceAndSee(workshop, sheet, QStringLiteral("Non"), {510, 250});
    ASSERT_TRUE(feeder && gate && orGate && notGate) << "a gate could not be placed";
    workshop.Drag(&sheet, Pins(*feeder, Side::Outputs).front(), &sheet, Pins(*gate, Side::Inputs).front());
    workshop.Drag(&sheet, Pins(*gate, Side::Outputs).front(), &sheet, Pins(*orGate, Side::Inputs).front());
    workshop.Drag(&sheet, Pins(*orGate, Side::Outputs).front(), &sheet, Pins(*notGate, Side::Inputs).front());
    ClickEmptyCorner(workshop, sheet);
    QWidget* macroSheet =
        MakeMacroOf(workshop, sheet, gate->box.united(orGate->box).united(notGate->box), kIdentifier, kMacroName);
    ASSERT_NE(macroSheet, nullptr) << "no macro view showed";
    ASSERT_NE(ShownGraph(workshop), nullptr);
    const std::vector<CFctMacroDef*> definitions = ShownGraph(workshop)->MacroDefs();
    ASSERT_EQ(definitions.size(), 1u);
    made.definition = definitions.front();
    CIhmMacroView* view = ViewOf(made.definition);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(BlockGraphics(*view), 3);
    ASSERT_EQ(made.definition->Pins().size(), 1u) << "the link from the fourth gate makes no input";

    // The NOT gate, dragged by hand to a place of its own.
    CFctBase* moved = nullptr;
    for (CBaseObjet* element : made.definition->Elements())
        if (auto* block = dynamic_cast<CFctBase*>(element); block && block->GetType() == kNotType)
            moved = block;
    ASSERT_NE(moved, nullptr) << "no NOT gate in the macro";
    CGfxFonction* graphic = view->GraphicInViewOfKind(moved);
    ASSERT_NE(graphic, nullptr);
    const BaseRect before = graphic->Rect();
    const QPoint from = Middle(*macroSheet, *graphic);
    workshop.Drag(macroSheet, from, macroSheet, from + QPoint(-90, 160));
    ASSERT_TRUE(Workshop::WaitFor([&] { return graphic->Rect().top > before.top + 100; }))
        << "the NOT gate did not move";
    made.layout = LayoutOf(*view);
    ASSERT_EQ(made.layout.size(), 3u);
    ASSERT_TRUE(BackToTheProgram(workshop, sheet));
}

// The macro, chosen with a click on its block, saved into the library by
// Tools > Save the MACRO; the program then saved, and a new one made.
void SaveIntoTheLibraryAndStartAnother(Workshop& workshop, LaidOutMacro& made)
{
    QWidget& sheet = *made.sheet;
    const std::vector<CGfxFonction*> macros = MacroBlocksOn(sheet);
    ASSERT_EQ(macros.size(), 1u);
    workshop.Click(&sheet, Middle(sheet, *macros.front()));
    workshop.ChooseMenu({QStringLiteral("Outils"), QStringLiteral("Sauvegarder la MACRO")});
    ASSERT_TRUE(Workshop::WaitFor([] { return CFctGestWizard::Instance().FindByName(kIdentifier) != nullptr; }))
        << "the macro did not join the library";
    ASSERT_TRUE(SaveAs(workshop, workshop.Home() + QStringLiteral("/first")));
    ASSERT_TRUE(NewProgram(workshop));
    made.sheet = Sheet(workshop);
    ASSERT_NE(made.sheet, nullptr);
    ASSERT_NE(ShownGraph(workshop), nullptr);
    ASSERT_TRUE(ShownGraph(workshop)->MacroDefs().empty());
}

// The macro's button of the palette's macro tab dragged onto the sheet, its
// choice window answered with OK: the macros of the program after.
std::vector<CFctMacro*> DropFromTheLibrary(Workshop& workshop, QWidget& sheet, QPoint at)
{
    if (!OpenPaletteTab(workshop, kMacroTab, kMacroName))
        return {};
    QWidget* button = workshop.WithToolTip(kMacroName);
    if (!button)
        return {};
    workshop.WhenModalShows([&](QWidget& dialog) { ClickButton(workshop, dialog, QStringLiteral("OK")); });
    workshop.Drag(button, {}, &sheet, at);
    EXPECT_TRUE(workshop.ModalsAnswered()) << "the macro's choice window did not show";
    CFctGraphe* graph = ShownGraph(workshop);
    return graph ? graph->Macros() : std::vector<CFctMacro*>{};
}

// What a macro's view shows: its layout, and how many of the macro's own
// points its pins joined.
struct Shown {
    Layout layout;
    int joinedPoints = 0;
};

// The macro block's dialog shows its view: what that view shows, once the
// program's sheet is back.
std::optional<Shown> ShowTheMacro(Workshop& workshop, QWidget& sheet, CGfxFonction& macroBlock)
{
    QWidget* macroSheet = ShowMacroFromItsBlock(workshop, sheet, Middle(sheet, macroBlock));
    auto* view = macroSheet ? dynamic_cast<CIhmMacroView*>(macroSheet->parentWidget()) : nullptr;
    if (!view)
        return std::nullopt;
    Shown shown{LayoutOf(*view), 0};
    for (CGfxMacroConnexion* point : view->ConnexionPoints())
        shown.joinedPoints += point->IsConnected() ? 1 : 0;
    if (!BackToTheProgram(workshop, sheet))
        return std::nullopt;
    return shown;
}

// The view shows the blocks where the person left them, and the macro's
// input joined.
void ExpectAsLaidOut(const std::optional<Shown>& shown, const LaidOutMacro& made)
{
    ASSERT_TRUE(shown) << "the macro's view did not show";
    EXPECT_TRUE(shown->layout == made.layout)
        << "shown " << Described(shown->layout) << "laid out " << Described(made.layout);
    EXPECT_EQ(shown->joinedPoints, 1) << "the macro's input point is not joined";
}

// An AND gate linked into a NOT gate, low on the sheet, made a macro by the
// rubber band around both and Ctrl+M: the program's own macro, the program's
// sheet in front again.
void MakeOwnMacro(Workshop& workshop, QWidget& sheet)
{
    ASSERT_TRUE(OpenPaletteTab(workshop, QStringLiteral("Fonctions logiques"), QStringLiteral("Et")));
    const std::optional<PlacedBlock> gate = PlaceAndSee(workshop, sheet, QStringLiteral("Et"), {200, 420});
    const std::optional<PlacedBlock> notGate = PlaceAndSee(workshop, sheet, QStringLiteral("Non"), {330, 420});
    ASSERT_TRUE(gate && notGate) << "a gate could not be placed";
    workshop.Drag(&sheet, Pins(*gate, Side::Outputs).front(), &sheet, Pins(*notGate, Side::Inputs).front());
    ClickEmptyCorner(workshop, sheet);
    ASSERT_NE(MakeMacroOf(workshop, sheet, gate->box.united(notGate->box), kOwnIdentifier, kOwnName), nullptr)
        << "no macro view showed";
    ASSERT_TRUE(BackToTheProgram(workshop, sheet));
}

// The program saved into its file at the path (File > Save, its file
// chooser answered with the path while the program has no file yet),
// closed, and that file opened again: the sheet of the program once it
// shows that many macros; null when it did not.
QWidget* SaveCloseAndOpen(Workshop& workshop, const QString& path, int macros)
{
    CIhmProjetDoc* document = ShownDocument(workshop);
    if (!document)
        return nullptr;
    if (document->GetPathName().isEmpty()) {
        if (!SaveAs(workshop, path))
            return nullptr;
    } else {
        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Enregistrer")});
        if (!Workshop::WaitFor([&] { return !document->IsModified(); }))
            return nullptr;
    }
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Fermer")});
    if (!Workshop::WaitFor([&] { return ShownDocument(workshop) == nullptr; }))
        return nullptr;
    const QString file = path + QStringLiteral(".pk7");
    ChooseFile(workshop, file);
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Ouvrir...")});
    if (!workshop.ModalsAnswered())
        return nullptr;
    const bool shown = Workshop::WaitFor([&] {
        return workshop.Window().windowTitle().contains(QFileInfo(file).fileName()) && ShownMacros(workshop) == macros;
    });
    return shown ? Sheet(workshop) : nullptr;
}

// The number of each macro of the shown program, by its definition's
// identifier. Each macro names its own definition by its type (the
// definition's key, which a saved program keeps to bind them again), so no
// two definitions may share a key.
void ExpectMacrosNamingTheirOwnDefinitions(Workshop& workshop, const std::map<std::string, std::string>& numbers)
{
    const CFctGraphe* graph = ShownGraph(workshop);
    ASSERT_NE(graph, nullptr);
    std::set<std::uint16_t> keys;
    for (const CFctMacroDef* definition : graph->MacroDefs())
        EXPECT_TRUE(keys.insert(definition->GetKey()).second)
            << "two definitions take the key " << std::hex << definition->GetKey();
    std::map<std::string, std::string> shown;
    for (const CFctMacro* macro : graph->Macros()) {
        const CFctMacroDef* own = macro->GetMacroDef();
        ASSERT_NE(own, nullptr) << macro->FormatNumber().toStdString() << " has no definition";
        EXPECT_EQ(graph->FindMacroDef(macro->GetType()), own)
            << macro->FormatNumber().toStdString() << " names another definition by its key " << std::hex
            << macro->GetType();
        shown[own->GetIdentifier().toStdString()] = macro->FormatNumber().toStdString();
    }
    EXPECT_EQ(shown, numbers);
}

}  // namespace library_macro_journey

namespace lmj = library_macro_journey;

// Dropped into a new program, the library's macro shows its blocks where
// the person left them in its view; a second copy dropped beside it shares
// its definition and view, which draws each block once, where it was.
TEST(LibraryMacroJourney, AMacroFromTheLibraryShowsItsBlocksWhereTheyWereLaidOut)
{
    ASSERT_TRUE(RunWorkshop([](Workshop& workshop) {
        lmj::LaidOutMacro made;
        lmj::MakeLaidOutMacro(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        lmj::SaveIntoTheLibraryAndStartAnother(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        QWidget& sheet = *made.sheet;

        ASSERT_EQ(lmj::DropFromTheLibrary(workshop, sheet, {300, 200}).size(), 1u);
        std::vector<CGfxFonction*> placed = lmj::MacroBlocksOn(sheet);
        ASSERT_EQ(placed.size(), 1u);
        lmj::ExpectAsLaidOut(lmj::ShowTheMacro(workshop, sheet, *placed.front()), made);
        if (testing::Test::HasFatalFailure())
            return;

        // A second copy, into the program that holds the macro now.
        ASSERT_EQ(lmj::DropFromTheLibrary(workshop, sheet, {300, 420}).size(), 2u);
        ASSERT_NE(lmj::ShownGraph(workshop), nullptr);
        const std::vector<CFctMacroDef*> definitions = lmj::ShownGraph(workshop)->MacroDefs();
        ASSERT_EQ(definitions.size(), 1u) << "the two copies share one definition";
        placed = lmj::MacroBlocksOn(sheet);
        ASSERT_EQ(placed.size(), 2u);
        lmj::ExpectAsLaidOut(lmj::ShowTheMacro(workshop, sheet, *placed.back()), made);
        if (testing::Test::HasFatalFailure())
            return;
        ASSERT_NE(lmj::ViewOf(definitions.front()), nullptr);
        EXPECT_EQ(lmj::BlockGraphics(*lmj::ViewOf(definitions.front())), 3) << "a block drawn twice";
    }));
}

// Dropped, undone and done again, then the program saved and opened again
// before its view ever showed: the macro still shows its blocks where the
// person left them.
TEST(LibraryMacroJourney, TheLayoutOfALibraryMacroOutlivesUndoRedoAndTheProgramsFile)
{
    ASSERT_TRUE(RunWorkshop([](Workshop& workshop) {
        lmj::LaidOutMacro made;
        lmj::MakeLaidOutMacro(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        lmj::SaveIntoTheLibraryAndStartAnother(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        QWidget& sheet = *made.sheet;

        ASSERT_EQ(lmj::DropFromTheLibrary(workshop, sheet, {300, 200}).size(), 1u);
        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(Workshop::WaitFor([&] { return lmj::ShownMacros(workshop) == 0; }))
            << "Ctrl+Z left the macro";
        workshop.Key(Qt::Key_Y, Qt::ControlModifier);
        ASSERT_TRUE(Workshop::WaitFor([&] { return lmj::ShownMacros(workshop) == 1; }))
            << "Ctrl+Y did not bring the macro back";

        QWidget* opened = lmj::SaveCloseAndOpen(workshop, workshop.Home() + QStringLiteral("/second"), 1);
        ASSERT_NE(opened, nullptr) << workshop.Window().windowTitle().toStdString();
        const std::vector<CGfxFonction*> placed = lmj::MacroBlocksOn(*opened);
        ASSERT_EQ(placed.size(), 1u);
        lmj::ExpectAsLaidOut(lmj::ShowTheMacro(workshop, *opened, *placed.front()), made);
    }));
}

// A macro made by Ctrl+M after a library macro was dropped takes the next
// number: the library's loads (its list read when a macro is saved into it,
// the drop's own read of the macro) leave no number taken that no macro of
// the program carries.
TEST(LibraryMacroJourney, AMacroMadeAfterALibraryDropTakesTheNextNumber)
{
    ASSERT_TRUE(RunWorkshop([](Workshop& workshop) {
        lmj::LaidOutMacro made;
        lmj::MakeLaidOutMacro(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        lmj::SaveIntoTheLibraryAndStartAnother(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        Widen(workshop);
        QWidget& sheet = *made.sheet;

        const std::vector<CFctMacro*> dropped = lmj::DropFromTheLibrary(workshop, sheet, {300, 150});
        ASSERT_EQ(dropped.size(), 1u);
        EXPECT_EQ(dropped.front()->FormatNumber(), QStringLiteral("M01"));

        lmj::MakeOwnMacro(workshop, sheet);
        if (testing::Test::HasFatalFailure())
            return;

        CFctGraphe* graph = lmj::ShownGraph(workshop);
        ASSERT_NE(graph, nullptr);
        QStringList numbers;
        for (const CFctMacro* macro : graph->Macros())
            numbers << macro->FormatNumber();
        numbers.sort();
        EXPECT_EQ(numbers, (QStringList{QStringLiteral("M01"), QStringLiteral("M02")}))
            << numbers.join(u' ').toStdString();
        // Each definition's number is one a macro of the program carries.
        for (const CFctMacroDef* definition : graph->MacroDefs())
            EXPECT_TRUE(numbers.contains(QString::asprintf("M%02d", definition->GetKey() & 0xFF)))
                << "definition " << std::hex << definition->GetKey() << " numbers no macro";
    }));
}

// Where the program's own macro comes from before the library's is dropped.
enum class OwnMacro { kMadeByCtrlM, kOpenedFromItsFile };

std::string NameOf(OwnMacro own)
{
    return own == OwnMacro::kMadeByCtrlM ? "MadeByCtrlM" : "OpenedFromItsFile";
}

void PrintTo(OwnMacro own, std::ostream* out)
{
    *out << NameOf(own);
}

class LibraryMacroBesideOwn : public testing::TestWithParam<OwnMacro> {};

// A library macro dropped into a program that holds a macro of its own
// takes the next number and a key of its own: each macro names its own
// definition by its key, at once and in the program saved and opened again.
TEST_P(LibraryMacroBesideOwn, TheDroppedMacroTakesAKeyOfItsOwn)
{
    ASSERT_TRUE(RunWorkshop([this](Workshop& workshop) {
        const QString program = workshop.Home() + QStringLiteral("/program");
        lmj::LaidOutMacro made;
        lmj::MakeLaidOutMacro(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        lmj::SaveIntoTheLibraryAndStartAnother(workshop, made);
        if (testing::Test::HasFatalFailure())
            return;
        Widen(workshop);
        QWidget* sheet = made.sheet;
        lmj::MakeOwnMacro(workshop, *sheet);
        if (testing::Test::HasFatalFailure())
            return;
        const std::map<std::string, std::string> ownOnly{{lmj::kOwnIdentifier.toStdString(), "M01"}};
        lmj::ExpectMacrosNamingTheirOwnDefinitions(workshop, ownOnly);
        if (GetParam() == OwnMacro::kOpenedFromItsFile) {
            sheet = lmj::SaveCloseAndOpen(workshop, program, 1);
            ASSERT_NE(sheet, nullptr) << workshop.Window().windowTitle().toStdString();
            lmj::ExpectMacrosNamingTheirOwnDefinitions(workshop, ownOnly);
        }

        ASSERT_EQ(lmj::DropFromTheLibrary(workshop, *sheet, {300, 150}).size(), 2u);
        const std::map<std::string, std::string> both{{lmj::kOwnIdentifier.toStdString(), "M01"},
                                                      {lmj::kIdentifier.toStdString(), "M02"}};
        lmj::ExpectMacrosNamingTheirOwnDefinitions(workshop, both);

        ASSERT_NE(lmj::SaveCloseAndOpen(workshop, program, 2), nullptr)
            << workshop.Window().windowTitle().toStdString();
        lmj::ExpectMacrosNamingTheirOwnDefinitions(workshop, both);
    }));
}

INSTANTIATE_TEST_SUITE_P(LibraryMacroJourney, LibraryMacroBesideOwn,
                         testing::Values(OwnMacro::kMadeByCtrlM, OwnMacro::kOpenedFromItsFile),
                         [](const testing::TestParamInfo<OwnMacro>& info) { return NameOf(info.param); });
