// Journeys of the selection's frames as the screen shows them: the frames a
// selection was drawn with stay the same whatever happens to the window's
// focus, a dialog come and gone or another window of the desktop made
// active and left again.
#include <optional>
#include <string>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"

using journey::Workshop;

namespace selection_frames_journey {

std::string Corners(const QRect& r)
{
    return "(" + std::to_string(r.left()) + ", " + std::to_string(r.top()) + ")-(" + std::to_string(r.right()) + ", " +
           std::to_string(r.bottom()) + ")";
}

// What the selection adds to the sheet on the screen: the box of the pixels
// it changed from the sheet with nothing selected, and those pixels.
struct Marks {
    QRect box;
    QImage seen;
};

Marks MarksOn(QWidget& sheet, const QImage& plain)
{
    const QImage now = journey::Settled(sheet);
    const QRect box = journey::ChangedBox(plain, now);
    return {box, now.copy(box)};
}

}  // namespace selection_frames_journey

namespace sfj = selection_frames_journey;

// Ctrl+A frames every block with its number; New asks whether to save the
// changed program and Cancel keeps it, its selection framed as before; a
// click into another window of the desktop and one back into the workshop
// leave the frames drawn as they were.
TEST(SelectionFramesJourney, TheFramesOfASelectionStayAsDrawnThroughADialogAndAnotherActiveWindow)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::SheetWithGate> made = journey::NewSheetWithGate(workshop, QPoint(250, 200));
        ASSERT_TRUE(made) << "no gate was placed on a new program's sheet";
        QWidget& sheet = *made->sheet;
        const QImage plain = journey::SheetAtRest(workshop, sheet);

        workshop.Key(Qt::Key_A, Qt::ControlModifier);
        const sfj::Marks selected = sfj::MarksOn(sheet, plain);
        ASSERT_FALSE(selected.box.isEmpty()) << "Ctrl+A framed nothing";

        bool asked = false;
        workshop.WhenModalShows([&](QWidget& box) { asked = journey::ClickButton(workshop, box, QStringLiteral("Annuler")); });
        workshop.Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_TRUE(Workshop::WaitFor([&] { return asked && !Workshop::ActiveModal(); }))
            << "New did not ask to save the changed program";
        const sfj::Marks afterDialog = sfj::MarksOn(sheet, plain);
        EXPECT_EQ(afterDialog.box, selected.box) << "framed at " << sfj::Corners(afterDialog.box) << " after the dialog, "
                                                 << sfj::Corners(selected.box) << " before";
        EXPECT_TRUE(afterDialog.seen == selected.seen) << "the frames look otherwise after the dialog";

        // Another program's window beside the workshop, as a second workshop
        // started on the same desktop.
        QWidget other;
        other.setWindowTitle(QStringLiteral("Autre atelier"));
        other.resize(300, 200);
        other.move(workshop.Window().frameGeometry().topRight() + QPoint(20, 0));
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        workshop.Click(&other);
        ASSERT_TRUE(Workshop::WaitFor([&] { return QApplication::activeWindow() == &other; }));
        // The desktop has the workshop draw its sheet again meanwhile, as
        // when the other window stops covering it.
        sheet.update();
        const sfj::Marks elsewhere = sfj::MarksOn(sheet, plain);
        EXPECT_EQ(elsewhere.box, selected.box) << "framed at " << sfj::Corners(elsewhere.box)
                                               << " while the other window is active";
        EXPECT_TRUE(elsewhere.seen == selected.seen) << "the frames look otherwise while the other window is active";

        workshop.Click(workshop.Window().statusBar());
        ASSERT_TRUE(Workshop::WaitFor([&] { return QApplication::activeWindow() == &workshop.Window(); }));
        const sfj::Marks back = sfj::MarksOn(sheet, plain);
        EXPECT_EQ(back.box, selected.box) << "framed at " << sfj::Corners(back.box) << " back in the workshop";
        EXPECT_TRUE(back.seen == selected.seen) << "the frames look otherwise back in the workshop";
    }));
}
