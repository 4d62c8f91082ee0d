// Journeys of where the terminals of the program's inputs stand and where
// their labels lie: an input terminal moved with the arrows stays where
// they left it through undo, redo, another edit's undo, and a save and an
// open; the labels built by an undo or a redo at another zoom lie where they
// lay when built at 100 %.
#include <optional>
#include <ostream>
#include <vector>

#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "base/BaseAbonne.h"
#include "base/BaseTypes.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxPlotES.h"
#include "views/IhmEditView.h"

using journey::ChooseFile;
using journey::ClickEmptyCorner;
using journey::NewProgram;
using journey::PlaceAndSee;
using journey::ReadHistory;
using journey::SaveAs;
using journey::Settled;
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

// The label of every controller input, in the input's order.
std::vector<BaseRect> InputLabels(Workshop& workshop)
{
    std::vector<BaseRect> labels;
    CIhmEditView* view = ShownEditView(workshop);
    if (!view)
        return labels;
    for (int index = 0;; ++index) {
        CGfxPlotES* plot = InputTerminal(workshop, index);
        if (!plot)
            return labels;
        CBaseGestObjet notes;
        CollectAbonnes(plot, notes, 1, gfxkind::kNote);
        const auto* note = notes.GetCount() ? dynamic_cast<const CGfxObjet*>(*notes.Elements().begin()) : nullptr;
        labels.push_back(note ? note->Rect() : BaseRect{});
        notes.RemoveAll();
    }
}

// One zoom step by Ctrl and a key; true once the screen shows the sheet
// drawn anew.
bool ZoomStep(Workshop& workshop, int key)
{
    QWidget* sheet = Sheet(workshop);
    if (!sheet)
        return false;
    const QImage before = journey::OnScreen(*sheet);
    workshop.Key(key, Qt::ControlModifier);
    return Workshop::WaitFor([&] {
        QWidget* now = Sheet(workshop);
        const QImage shown = now ? journey::OnScreen(*now) : QImage();
        return !shown.isNull() && shown != before;
    });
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

// At 75 % the gate is moved with an arrow, then the move undone, and later
// redone: back at 100 % each input's label lies where it lay when the
// sheet was drawn at 100 %, and the screen shows the labels as it did.
TEST(TerminalPlaceJourney, LabelsBuiltByAnUndoOrARedoAtAnotherZoomLieWhereTheyLayAt100Percent)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(PlaceAndSee(workshop, *sheet, QStringLiteral("Et"), tpj::kGatePlace));
        ClickEmptyCorner(workshop, *sheet);
        const std::vector<BaseRect> labels = tpj::InputLabels(workshop);
        ASSERT_FALSE(labels.empty());
        const std::optional<BaseRect> terminal = tpj::PlaceOf(workshop, 0);
        ASSERT_TRUE(terminal);
        // The strip left of the input terminals, where their labels show.
        const QRect strip(QPoint(0, 0), QPoint(tpj::OnSheet(workshop, *sheet, {terminal->left, 0}).x() - 1,
                                               sheet->height() - 1));
        const QImage shown = Settled(*sheet, strip);
        ASSERT_FALSE(shown.isNull());

        const Qt::Key steps[] = {Qt::Key_Z, Qt::Key_Y};
        for (const Qt::Key key : steps) {
            SCOPED_TRACE(key == Qt::Key_Z ? "undone at 75 %" : "redone at 75 %");
            ASSERT_TRUE(tpj::ZoomStep(workshop, Qt::Key_Minus));
            sheet = Sheet(workshop);
            ASSERT_NE(sheet, nullptr);
            if (key == Qt::Key_Z) {
                CIhmEditView* view = ShownEditView(workshop);
                ASSERT_NE(view, nullptr);
                BaseRect gate{};
                for (CBaseObjet* element : view->Objects().Elements())
                    if (element->GetKind() == BaseKind::kGfxFonction)
                        gate = static_cast<CGfxObjet*>(element)->Rect();
                workshop.Click(sheet, tpj::OnSheet(workshop, *sheet, tpj::Centre(gate)));
                workshop.Key(Qt::Key_Down);
                ASSERT_EQ(ReadHistory(workshop).undo, QStringLiteral("Annuler Déplacer"));
            }
            workshop.Key(key, Qt::ControlModifier);
            ASSERT_TRUE(tpj::ZoomStep(workshop, Qt::Key_Plus));
            sheet = Sheet(workshop);
            ASSERT_NE(sheet, nullptr);
            ClickEmptyCorner(workshop, *sheet);
            EXPECT_EQ(tpj::InputLabels(workshop), labels);
            EXPECT_TRUE(Settled(*sheet, strip) == shown) << "the labels show elsewhere than they did";
        }
    }));
}
