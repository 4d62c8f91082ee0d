// Journeys of the undo history: a step undone or redone gives the diagram
// back as the person had it, the routes of its links included, and a
// gesture that changes nothing leaves no step to undo.
#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "base/BaseTypes.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxSelection.h"
#include "views/IhmEditView.h"
#include "views/IhmFormeView.h"

using journey::ClickEmptyCorner;
using journey::NewProgram;
using journey::OpenPaletteTab;
using journey::PlaceAndSee;
using journey::Pins;
using journey::ReadHistory;
using journey::Sheet;
using journey::ShownEditView;
using journey::Side;
using journey::Widen;
using journey::Workshop;

namespace history_journey {

// The terminal of I1 on the left edge of a new program's sheet.
constexpr QPoint kInput1(90, 88);

// The bends of every link of the sheet, in drawing order.
std::vector<std::vector<CCoude>> Routes(Workshop& workshop)
{
    std::vector<std::vector<CCoude>> routes;
    if (CIhmEditView* view = ShownEditView(workshop))
        for (CBaseObjet* element : view->Objects().Elements())
            if (element->GetKind() == BaseKind::kGfxLien)
                routes.push_back(static_cast<CGfxLien*>(element)->GetBends());
    return routes;
}

// The rectangle the selection's frames cover.
BaseRect SelectedArea(Workshop& workshop)
{
    CIhmEditView* view = ShownEditView(workshop);
    return view ? view->SelectionArea() : BaseRect{};
}

// Whether a segment of the route passes inside the rectangle.
bool RunsThrough(const std::vector<CCoude>& route, const BaseRect& area)
{
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        const BaseRect segment{std::min(route[i].x, route[i + 1].x), std::min(route[i].y, route[i + 1].y),
                               std::max(route[i].x, route[i + 1].x), std::max(route[i].y, route[i + 1].y)};
        if (segment.left < area.right && segment.right > area.left && segment.top < area.bottom
            && segment.bottom > area.top)
            return true;
    }
    return false;
}

// Where the person sees the handle of that code on the first selected
// frame: the middle of the handle, in the sheet's coordinates; none when the
// frame shows no such handle.
std::optional<QPoint> Handle(Workshop& workshop, int code)
{
    CIhmEditView* view = ShownEditView(workshop);
    auto* frame = view && view->Selection().GetCount() > 0
                      ? dynamic_cast<CGfxSelection*>(*view->Selection().Elements().begin())
                      : nullptr;
    if (!frame)
        return std::nullopt;
    const BaseRect& r = frame->Rect();
    BaseRect handle{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (frame->HitTestHandle({x, y}) == code)
                handle = {std::min(handle.left, x), std::min(handle.top, y), std::max(handle.right, x),
                          std::max(handle.bottom, y)};
    if (handle.left > handle.right)
        return std::nullopt;
    const BasePoint at = view->DocToClientPoint({(handle.left + handle.right) / 2, (handle.top + handle.bottom) / 2}, 1);
    return QPoint(at.x, at.y);
}

}  // namespace history_journey

namespace hj = history_journey;

// A bend as the failures print it.
void PrintTo(const CCoude& bend, std::ostream* out)
{
    *out << "(" << bend.x << ", " << bend.y << ")";
}

// The copy of a gate lands at the sheet's top-left corner, on the link
// from I1 into the gate above it; the copy and another gate are grouped,
// moved down and back, and ungrouped. Undoing the ungroup shows the link
// where it ran before, under the copy, and so does redoing it: the route is
// the one the person saw, not one computed anew around the copy.
TEST(HistoryJourney, UndoAndRedoOfAnUngroupKeepTheRouteOfALinkUnderAPastedBlock)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(OpenPaletteTab(workshop, QStringLiteral("Entrées et sorties"), QStringLiteral("Entrée TOR")));
        const auto input = PlaceAndSee(workshop, *sheet, QStringLiteral("Entrée TOR"), hj::kInput1);
        ASSERT_TRUE(OpenPaletteTab(workshop, QStringLiteral("Fonctions logiques"), QStringLiteral("Et")));
        const auto gate = PlaceAndSee(workshop, *sheet, QStringLiteral("Et"), QPoint(260, 60));
        const auto other = PlaceAndSee(workshop, *sheet, QStringLiteral("Et"), QPoint(260, 300));
        ASSERT_TRUE(input && gate && other);
        workshop.Drag(sheet, Pins(*input, Side::Outputs).front(), sheet, Pins(*gate, Side::Inputs).front());
        ClickEmptyCorner(workshop, *sheet);
        const auto linked = hj::Routes(workshop);
        ASSERT_EQ(linked.size(), 1u) << "no link from I1 into the gate";

        workshop.Click(sheet, other->box.center());
        workshop.Key(Qt::Key_C, Qt::ControlModifier);
        workshop.Key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(ReadHistory(workshop).undo, QStringLiteral("Annuler Coller"));
        const BaseRect pasted = hj::SelectedArea(workshop);
        ASSERT_TRUE(hj::RunsThrough(linked.front(), pasted))
            << "the copy did not land on the link " << ::testing::PrintToString(linked);
        EXPECT_EQ(hj::Routes(workshop), linked) << "the paste moved the link";

        workshop.Click(sheet, other->box.center(), Qt::ShiftModifier);
        workshop.ChooseMenu({QStringLiteral("Outils"), QStringLiteral("Grouper")});
        workshop.Key(Qt::Key_Down);
        workshop.Key(Qt::Key_Up);
        ASSERT_EQ(ReadHistory(workshop).undo, QStringLiteral("Annuler Déplacer"));
        const auto seen = hj::Routes(workshop);
        ASSERT_EQ(seen, linked) << "the group's moves took the link along";
        workshop.ChooseMenu({QStringLiteral("Outils"), QStringLiteral("Dissocier")});
        ASSERT_EQ(ReadHistory(workshop).undo, QStringLiteral("Annuler Dissocier"));

        workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(ReadHistory(workshop).undo, QStringLiteral("Annuler Déplacer"));
        EXPECT_EQ(hj::Routes(workshop), seen) << "undone";
        workshop.Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(ReadHistory(workshop).undo, QStringLiteral("Annuler Dissocier"));
        EXPECT_EQ(hj::Routes(workshop), seen) << "redone";
    }));
}

// A program with an input on I1 linked into a gate, a text and a
// rectangle drawn last and still selected. Gestures that change nothing
// leave the history as it was: the Edit menu still offers to undo the
// rectangle's drawing, not a step that Ctrl+Z would undo to no effect.
TEST(HistoryJourney, GesturesThatChangeNothingLeaveNoStepToUndo)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(OpenPaletteTab(workshop, QStringLiteral("Entrées et sorties"), QStringLiteral("Entrée TOR")));
        const auto input = PlaceAndSee(workshop, *sheet, QStringLiteral("Entrée TOR"), hj::kInput1);
        ASSERT_TRUE(OpenPaletteTab(workshop, QStringLiteral("Fonctions logiques"), QStringLiteral("Et")));
        const auto gate = PlaceAndSee(workshop, *sheet, QStringLiteral("Et"), QPoint(330, 200));
        ASSERT_TRUE(input && gate);
        const QPoint from = Pins(*input, Side::Outputs).front();
        workshop.Drag(sheet, from, sheet, Pins(*gate, Side::Inputs).front());
        ClickEmptyCorner(workshop, *sheet);
        ASSERT_EQ(hj::Routes(workshop).size(), 1u) << "no link from I1 into the gate";
        const QPoint onLink = from + QPoint(6, 0);

        const QRect text(150, 400, 150, 40);
        workshop.ChooseMenu({QStringLiteral("Dessin"), QStringLiteral("Texte")});
        workshop.Drag(sheet, text.topLeft(), sheet, text.bottomRight());
        workshop.Type(QStringLiteral("Pompe"));
        workshop.Key(Qt::Key_Return);
        ClickEmptyCorner(workshop, *sheet);

        const QRect rectangle(350, 400, 150, 100);
        workshop.ChooseMenu({QStringLiteral("Dessin"), QStringLiteral("Rectangle")});
        workshop.Drag(sheet, rectangle.topLeft(), sheet, rectangle.bottomRight());
        const QString drawn = ReadHistory(workshop).undo;
        ASSERT_EQ(drawn, QStringLiteral("Annuler Dessine Forme"));
        // The rectangle selected, its handle is taken once the pointer rests
        // on it and shows the resize cursor, as a person points first.
        const auto clickHandle = [&](int code, Qt::CursorShape shown) {
            workshop.Click(sheet, rectangle.center());
            const std::optional<QPoint> at = hj::Handle(workshop, code);
            ASSERT_TRUE(at) << "the rectangle shows no handle " << code;
            workshop.MoveTo(sheet, *at);
            ASSERT_EQ(sheet->cursor().shape(), shown) << "the pointer did not take the handle " << code;
            workshop.Click(sheet, *at);
        };

        const struct {
            const char* what;
            std::function<void()> gesture;
        } gestures[] = {
            {"a click inside the rectangle", [&] { workshop.Click(sheet, rectangle.center()); }},
            {"a click on the rectangle's corner handle", [&] { clickHandle(kHandleBottomRight, Qt::SizeFDiagCursor); }},
            {"a click on the rectangle's side handle", [&] { clickHandle(kHandleRight, Qt::SizeHorCursor); }},
            {"a click on the gate", [&] { workshop.Click(sheet, gate->box.center()); }},
            {"an arrow on the input on its terminal",
             [&] {
                 workshop.Click(sheet, input->box.center());
                 workshop.Key(Qt::Key_Right);
             }},
            {"a press and release on the link, marked first",
             [&] {
                 workshop.Click(sheet, onLink);
                 workshop.Click(sheet, onLink);
             }},
            {"the text's editor opened and left",
             [&] {
                 workshop.DoubleClick(sheet, text.center());
                 ASSERT_FALSE(workshop.Shown<QLineEdit>(sheet).isEmpty()) << "no editor over the text";
                 workshop.Key(Qt::Key_Return);
                 ClickEmptyCorner(workshop, *sheet);
             }},
            {"a letter typed into the text and erased",
             [&] {
                 workshop.DoubleClick(sheet, text.center());
                 ASSERT_FALSE(workshop.Shown<QLineEdit>(sheet).isEmpty()) << "no editor over the text";
                 workshop.Key(Qt::Key_End);
                 workshop.Type(QStringLiteral("x"));
                 workshop.Key(Qt::Key_Backspace);
                 workshop.Key(Qt::Key_Return);
                 ClickEmptyCorner(workshop, *sheet);
             }},
        };
        for (const auto& each : gestures) {
            each.gesture();
            const QString undo = ReadHistory(workshop).undo;
            EXPECT_EQ(undo.toStdString(), drawn.toStdString()) << each.what;
            // The step it left goes, so that the next gesture starts alike.
            if (undo != drawn)
                workshop.Key(Qt::Key_Z, Qt::ControlModifier);
        }
    }));
}
