// Journeys of the macro library: a macro of the program dragged onto the
// palette's macro tab joins the library, and the library's macro is then
// placed in another program from that tab.
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include <optional>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "dev/DevBarreFonctions.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctGestFonction.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctMacroList.h"
#include "fct/FctWizardFolder.h"
#include "base/BaseAbonne.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxFonction.h"
#include "toolbars/IhmBarFBD.h"
#include "views/IhmEditView.h"

using journey::Workshop;
using namespace journey;

// Named: the journeys compile in one batch, and the other journeys have
// helpers of these names too.
namespace macro_library_journey {

const QString kMiscTab = QStringLiteral("Fonctions diverses");
const QString kNetworkTab = QStringLiteral("Réseau et Modbus");
const QString kMacroTab = QStringLiteral("Macros et assistants");
const QString kConstant = QStringLiteral("Constante");
const QString kDataLog = QStringLiteral("Enregistrement");
const QString kIdentifier = QStringLiteral("CONSTS");
const QString kName = QStringLiteral("Deux constantes");
constexpr std::uint16_t kDataLogType = 144;

CIhmBarFBD* Palette(Workshop& workshop)
{
    return workshop.Window().findChild<CIhmBarFBD*>();
}

// The palette's title of the tab clicked; true once the palette shows it.
bool ChooseMacroTab(Workshop& workshop)
{
    QWidget* title = workshop.WithToolTip(kMacroTab);
    if (!title)
        return false;
    workshop.Click(title);
    return Workshop::WaitFor([&] {
        CIhmBarFBD* palette = Palette(workshop);
        return palette && palette->GetCurrentTab() &&
               palette->GetCurrentTab()->type == CDevBarreFonctionsOnglet::kMacros;
    });
}

// The program's macros, in the order its list holds them.
std::vector<CFctMacro*> MacrosOf(CIhmProjetDoc& document)
{
    std::vector<CFctMacro*> macros;
    if (auto* program = dynamic_cast<CFctGestFonction*>(document.GetBlockList()))
        for (CFctBase* block : BlocksOf(*program))
            if (auto* macro = dynamic_cast<CFctMacro*>(block))
                macros.push_back(macro);
    return macros;
}

CIhmEditView* ViewOf(QWidget& sheet)
{
    for (QWidget* widget = &sheet; widget; widget = widget->parentWidget())
        if (auto* view = dynamic_cast<CIhmEditView*>(widget))
            return view;
    return nullptr;
}

// A rectangle of the diagram as the sheet shows it, in the sheet's
// coordinates.
QRect OnSheet(QWidget& sheet, CIhmEditView& view, const BaseRect& diagram)
{
    const BaseRect r = view.DocToClientRect(diagram, 1);
    const QRect client = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).normalized();
    return {sheet.mapFrom(view.Viewport(), client.topLeft()), client.size()};
}

// Where the sheet draws the block.
std::optional<QRect> BlockOnSheet(QWidget& sheet, CFctBase& block)
{
    CIhmEditView* view = ViewOf(sheet);
    CGfxFonction* graphic = view ? view->GraphicInViewOfKind(&block) : nullptr;
    if (!graphic)
        return std::nullopt;
    return OnSheet(sheet, *view, graphic->Rect());
}

// Where a press takes the block's pin: the pins of a data-log block touch,
// one mark along its side, which no picture tells apart.
std::optional<QPoint> PinOnSheet(QWidget& sheet, CFctBase& block, int group, int index)
{
    CIhmEditView* view = ViewOf(sheet);
    CGfxFonction* graphic = view ? view->GraphicInViewOfKind(&block) : nullptr;
    if (!graphic)
        return std::nullopt;
    CBaseGestObjet points;
    CollectAbonnes(graphic, points, 1, BaseKind::kGfxConnexion);
    std::optional<QPoint> found;
    for (CBaseObjet* element : points.Elements())
        if (CGfxConnexion* pin = AsConnexion(element); pin && pin->GetGroup() == group && pin->GetIndex() == index)
            found = OnSheet(sheet, *view, pin->GetHitRect()).center();
    points.RemoveAll();
    return found;
}

// The program's blocks of the type, in the order its list holds them.
std::vector<CFctBase*> BlocksOfType(CIhmProjetDoc& document, std::uint16_t type)
{
    std::vector<CFctBase*> found;
    if (auto* program = dynamic_cast<CFctGestFonction*>(document.GetBlockList()))
        for (CFctBase* block : BlocksOf(*program))
            if (block->GetType() == type)
                found.push_back(block);
    return found;
}

// Two constants on the sheet, each feeding a data-log block's first value,
// taken by the rubber band and made a macro by Ctrl+M (identifier CONSTS,
// name "Deux constantes"); then the program's view again.
void MakeMacroOfTwoConstants(Workshop& workshop, QWidget*& sheet)
{
    ASSERT_TRUE(NewProgram(workshop));
    Widen(workshop);
    sheet = Sheet(workshop);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(OpenPaletteTab(workshop, kMiscTab, kConstant));
    const std::optional<PlacedBlock> first = PlaceAndSee(workshop, *sheet, kConstant, {200, 200});
    const std::optional<PlacedBlock> second = PlaceAndSee(workshop, *sheet, kConstant, {200, 420});
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(OpenPaletteTab(workshop, kNetworkTab, kDataLog));
    const std::optional<PlacedBlock> firstLog = PlaceAndSee(workshop, *sheet, kDataLog, {450, 200});
    const std::optional<PlacedBlock> secondLog = PlaceAndSee(workshop, *sheet, kDataLog, {450, 420});
    ASSERT_TRUE(firstLog && secondLog);
    // Each constant's value to the first value input (V1, after B1) of a
    // data-log block.
    CIhmProjetDoc* program = ShownDocument(workshop);
    ASSERT_NE(program, nullptr);
    const std::vector<CFctBase*> logs = BlocksOfType(*program, kDataLogType);
    ASSERT_EQ(logs.size(), 2u);
    for (const auto& [constant, log] : {std::pair{&*first, logs[0]}, std::pair{&*second, logs[1]}}) {
        const QList<QPoint> from = Pins(*constant, Side::Outputs);
        const std::optional<QPoint> into = PinOnSheet(*sheet, *log, kPinGroupInput, 1);
        ASSERT_TRUE(!from.isEmpty() && into);
        workshop.Drag(sheet, from.front(), sheet, *into);
    }
    for (CFctBase* log : logs)
        ASSERT_TRUE(log->IsInputConnected(1)) << "a data-log block takes no constant";
    ClickEmptyCorner(workshop, *sheet);

    const QRect constants = first->box.united(second->box);
    const QPoint margin(20, 20);
    workshop.Drag(sheet, constants.bottomRight() + margin, sheet, constants.topLeft() - margin);
    workshop.WhenModalShows([&](QWidget& dialog) {
        if (const QList<QPlainTextEdit*> identifier = workshop.Shown<QPlainTextEdit>(&dialog);
            !identifier.isEmpty()) {
            workshop.Click(identifier.front()->viewport());
            workshop.Type(kIdentifier);
        }
        if (QLineEdit* name = FieldAfter(workshop, dialog, QStringLiteral("Nom de la MACRO")))
            TypeOver(workshop, *name, kName);
        ClickButton(workshop, dialog, QStringLiteral("OK"));
    });
    workshop.Key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(workshop.ModalsAnswered()) << "Ctrl+M asked nothing";
    ASSERT_TRUE(Workshop::WaitFor([&] { return Sheet(workshop) != sheet; })) << "no macro view showed";
    QWidget* programView = workshop.WithText(QStringLiteral("Vue programme"));
    ASSERT_NE(programView, nullptr);
    workshop.Click(programView);
    ASSERT_TRUE(Workshop::WaitFor([&] { return Sheet(workshop) == sheet; }));
}

}  // namespace macro_library_journey

namespace mlj = macro_library_journey;

// The path of a crash found by hand: a macro of two constants, whose
// outputs feed data-log blocks, dragged from the sheet onto the empty macro
// tab. It joins the library with no word of parameters it could not read,
// and a new program takes it from the macro tab with both its outputs.
TEST(MacroLibraryJourney, AMacroWithOutputsDroppedOnTheMacroTabJoinsTheLibraryAndServesANewProgram)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        QWidget* sheet = nullptr;
        mlj::MakeMacroOfTwoConstants(workshop, sheet);
        if (testing::Test::HasFatalFailure())
            return;
        CIhmProjetDoc* program = ShownDocument(workshop);
        ASSERT_NE(program, nullptr);
        const std::vector<CFctMacro*> macros = mlj::MacrosOf(*program);
        ASSERT_EQ(macros.size(), 1u);
        ASSERT_EQ(macros.front()->GetPsCount(), 2) << "the macro's outputs are the constants'";
        for (CFctBase* log : mlj::BlocksOfType(*program, mlj::kDataLogType))
            EXPECT_TRUE(log->IsInputConnected(1)) << "the macro feeds the data-log blocks";
        const std::optional<QRect> macroBlock = mlj::BlockOnSheet(*sheet, *macros.front());
        ASSERT_TRUE(macroBlock);

        // Onto the empty macro tab: any box it shows fails the journey.
        ASSERT_TRUE(mlj::ChooseMacroTab(workshop));
        CIhmBarFBD* palette = mlj::Palette(workshop);
        ASSERT_NE(palette, nullptr);
        ASSERT_EQ(workshop.WithToolTip(mlj::kName), nullptr);
        workshop.Drag(sheet, macroBlock->center(), palette, palette->rect().center());
        ASSERT_TRUE(Workshop::WaitFor([&] { return workshop.WithToolTip(mlj::kName) != nullptr; }))
            << "the macro tab shows no button for the macro";
        EXPECT_TRUE(CFctMacroList::Instance().HasName(mlj::kIdentifier));
        EXPECT_TRUE(QFileInfo(GetWizardFolder(mlj::kIdentifier) + QStringLiteral("/data.dat")).isFile());
        EXPECT_EQ(mlj::MacrosOf(*program).size(), 1u) << "the program keeps its macro";

        // A new program, the first one left unsaved, takes it from the
        // macro tab, both outputs with it.
        workshop.WhenModalShows([&](QWidget& question) { ClickButton(workshop, question, QStringLiteral("Non")); });
        ASSERT_TRUE(NewProgram(workshop));
        QWidget* other = Sheet(workshop);
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(mlj::ChooseMacroTab(workshop));
        // The drop asks which macro of the library's folder to place: the
        // one it holds stands chosen.
        QString offered;
        workshop.WhenModalShows([&](QWidget& choice) {
            if (const QList<QTreeWidget*> lists = workshop.Shown<QTreeWidget>(&choice);
                !lists.isEmpty() && lists.front()->currentItem())
                offered = lists.front()->currentItem()->text(1);
            ClickButton(workshop, choice, QStringLiteral("OK"));
        });
        const std::optional<PlacedBlock> placed = PlaceAndSee(workshop, *other, mlj::kName, {300, 300});
        EXPECT_TRUE(workshop.ModalsAnswered());
        EXPECT_EQ(offered, mlj::kName);
        ASSERT_TRUE(placed) << "the library's macro did not land on the sheet";
        CIhmProjetDoc* second = ShownDocument(workshop);
        ASSERT_NE(second, nullptr);
        const std::vector<CFctMacro*> taken = mlj::MacrosOf(*second);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken.front()->GetMacroDef() ? taken.front()->GetMacroDef()->GetIdentifier() : QString(),
                  mlj::kIdentifier);
        ASSERT_EQ(taken.front()->GetPsCount(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_NE(taken.front()->GetPsRecord(i), nullptr) << "output " << i + 1 << " reaches no constant";
        EXPECT_EQ(Pins(*placed, Side::Outputs).size(), 2) << "the sheet shows the macro's two outputs";
    }));
    EXPECT_EQ(journey::LastWorkshopStatus(), 0);
}
