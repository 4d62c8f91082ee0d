// Journeys of where the terminals of the program's inputs stand: an input
// terminal moved with the arrows stays where they left it through undo,
// redo, another edit's undo, and a save and an open.
#include <optional>
#include <ostream>

#include <QDir>
#include <QMainWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "base/BaseTypes.h"
#include "gfx/GfxPlotES.h"
#include "views/IhmEditView.h"

using journey::ChooseFile;
using journey::ClickEmptyCorner;
using journey::NewProgram;
using journey::PlaceAndSee;
using journey::ReadHistory;
using journey::SaveAs;
using journey::Sheet;
using journey::ShownEditView;
using journey::Widen;
using journey::Workshop;

static void PrintTo(const BaseRect& r, std::ostream* out)
{
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace terminal_place_journey {

constexpr QPoint kGatePlace(330, 250);

// The controller's input terminal of that index on the shown sheet.
CGfxPlotES* InputTerminal(Workshop& workshop, int index)
{
    CIhmEditView* view = ShownEditView(workshop);
    if (!view)
        return nullptr;
    for (CGfxPlotES* plot : view->PlotLayout().PlotVector())
        if (plot->Matches(static_cast<std::uint16_t>(index), 0, true))
            return plot;
    return nullptr;
}

// The terminal's place on the sheet, in document units; none without it.
std::optional<BaseRect> PlaceOf(Workshop& workshop, int index)
{
    const CGfxPlotES* plot = InputTerminal(workshop, index);
    return plot ? std::optional<BaseRect>(plot->Rect()) : std::nullopt;
}

// Where the sheet shows a point of the document.
QPoint OnSheet(Workshop& workshop, QWidget& sheet, BasePoint doc)
{
    CIhmEditView* view = ShownEditView(workshop);
    const BasePoint client = view->DocToClientPoint(doc, 1);
    return sheet.mapFrom(view->Viewport(), QPoint(client.x, client.y));
}

BasePoint Centre(const BaseRect& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool ShowsAProgram(Workshop& workshop)
{
    return workshop.Window().windowTitle().contains(QStringLiteral("Edition"));
}

}  // namespace terminal_place_journey

namespace tpj = terminal_place_journey;

// I2 clicked and moved down twice with the arrows, then a gate dragged
// elsewhere: each undo takes back its own step only, I2 coming back up one
// arrow step at a time and not before, each redo brings it down again, and
// the program saved and opened again shows I2 where the arrows left it.
TEST(TerminalPlaceJourney, AnInputMovedByTheArrowsStaysWhereTheyLeftItThroughUndoRedoAndAReopenedFile)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const auto gate = PlaceAndSee(workshop, *sheet, QStringLiteral("Et"), tpj::kGatePlace);
        ASSERT_TRUE(gate);
        const std::optional<BaseRect> start = tpj::PlaceOf(workshop, 1);
        ASSERT_TRUE(start);

        workshop.Click(sheet, tpj::OnSheet(workshop, *sheet, tpj::Centre(*start)));
        workshop.Key(Qt::Key_Down);
        const std::optional<BaseRect> once = tpj::PlaceOf(workshop, 1);
        workshop.Key(Qt::Key_Down);
        const std::optional<BaseRect> twice = tpj::PlaceOf(workshop, 1);
        ASSERT_TRUE(once && twice);
        ASSERT_GT(once->top, start->top) << "Down did not move I2";
        ASSERT_GT(twice->top, once->top) << "the second Down did not move I2";
        EXPECT_EQ(once->left, start->left) << "I2 left its edge";
        EXPECT_EQ(ReadHistory(workshop).undo, QStringLiteral("Annuler Déplacer"));
        ClickEmptyCorner(workshop, *sheet);

        workshop.Drag(sheet, gate->box.center(), sheet, gate->box.center() + QPoint(150, 100));
        ClickEmptyCorner(workshop, *sheet);
        EXPECT_EQ(tpj::PlaceOf(workshop, 1), twice) << "dragging the gate moved I2";

        // Each step back, then forward again: where I2 stands after it.
        const struct {
            const char* what;
            Qt::Key key;
            BaseRect place;
        } steps[] = {
            {"the gate's move undone", Qt::Key_Z, *twice},
            {"the second Down undone", Qt::Key_Z, *once},
            {"the first Down undone", Qt::Key_Z, *start},
            {"the first Down redone", Qt::Key_Y, *once},
            {"the second Down redone", Qt::Key_Y, *twice},
            {"the gate's move redone", Qt::Key_Y, *twice},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            workshop.Key(step.key, Qt::ControlModifier);
            EXPECT_EQ(tpj::PlaceOf(workshop, 1), step.place);
        }

        const QString path = workshop.Home() + QStringLiteral("/bornes");
        ASSERT_TRUE(SaveAs(workshop, path));
        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Fermer")});
        ASSERT_TRUE(Workshop::WaitFor([&] { return !tpj::ShowsAProgram(workshop); }));
        ChooseFile(workshop, path + QStringLiteral(".pk7"));
        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Ouvrir...")});
        ASSERT_TRUE(workshop.ModalsAnswered());
        ASSERT_TRUE(Workshop::WaitFor([&] { return tpj::ShowsAProgram(workshop) && tpj::PlaceOf(workshop, 1); }));
        EXPECT_EQ(tpj::PlaceOf(workshop, 1), twice) << "the opened program put I2 elsewhere";
    }));
}
