// Journeys of a new program: the wizard makes it, the title block's
// COMMUNICATION button opens the communication sheet, the wheel with Ctrl
// and the zoom keys zoom the sheet and back.
#include <algorithm>
#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "TimedProgramSteps.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxObjet.h"
#include "views/IhmEditView.h"

using journey::Workshop;

using journey::ClickButton;
using journey::CommunicationTitle;
using journey::NewProgram;
using journey::Sheet;

TEST(EditJourney, TheWizardMakesANewProgramWhoseWindowIsNamed)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        EXPECT_TRUE(workshop.Window().windowTitle().contains(QStringLiteral("Edition")))
            << workshop.Window().windowTitle().toStdString();
        EXPECT_NE(Sheet(workshop), nullptr);
    }));
}

TEST(EditJourney, TheCommunicationButtonOpensTheCommunicationSheet)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        QString shown;
        bool cancelled = false;
        workshop.WhenModalShows([&](QWidget& sheet) {
            shown = sheet.windowTitle();
            cancelled = ClickButton(workshop, sheet, QStringLiteral("Annuler"));
        });
        QWidget* communication = workshop.WithToolTip(CommunicationTitle());
        ASSERT_NE(communication, nullptr);
        workshop.Click(communication);
        EXPECT_TRUE(workshop.ModalsAnswered()) << "no window opened";
        EXPECT_EQ(shown, CommunicationTitle());
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(Workshop::ActiveModal(), nullptr) << "the sheet stayed open";
    }));
}

// A block's size on the screen follows the zoom: Ctrl+minus and Ctrl+wheel
// toward the user draw it smaller, Ctrl+plus and Ctrl+wheel away draw it as
// large as before.
TEST(EditJourney, CtrlWheelAndTheZoomKeysZoomTheSheet)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::SheetWithGate> made = journey::NewSheetWithGate(workshop, QPoint(250, 200));
        ASSERT_TRUE(made) << "no gate was placed on a new program's sheet";
        QWidget* sheet = made->sheet;
        const QSet<QRgb>& ink = made->ink;
        // The block's width as the screen shows it once the gesture drew.
        const auto widthAfter = [&](const std::function<void()>& gesture, int former) {
            gesture();
            return journey::InkWidthOnceChanged(*sheet, ink, former);
        };
        const int full = journey::InkWidth(journey::OnScreen(*sheet), ink);
        ASSERT_GT(full, 0);
        const QPoint middle = sheet->rect().center();
        const int smaller = widthAfter([&] { workshop.Key(Qt::Key_Minus, Qt::ControlModifier); }, full);
        EXPECT_LT(smaller, full) << "Ctrl+minus";
        EXPECT_GT(smaller, 0) << "Ctrl+minus left no block on the screen";
        EXPECT_EQ(widthAfter([&] { workshop.Key(Qt::Key_Plus, Qt::ControlModifier); }, smaller), full)
            << "Ctrl+plus";
        const int wheeled = widthAfter([&] { workshop.Wheel(sheet, middle, -1, Qt::ControlModifier); }, full);
        EXPECT_LT(wheeled, full) << "Ctrl+wheel toward the user";
        EXPECT_EQ(widthAfter([&] { workshop.Wheel(sheet, middle, 1, Qt::ControlModifier); }, wheeled), full)
            << "Ctrl+wheel away";
    }));
}

// The Window menu lays the program's window out: Cascade and Tile restore
// it from its maximised state into the document area, and it can be
// maximised again.
TEST(EditJourney, TheWindowMenuCascadesAndTilesTheProgramsWindow)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        QMdiArea* area = workshop.Window().findChild<QMdiArea*>();
        ASSERT_NE(area, nullptr);
        QMdiSubWindow* program = area->activeSubWindow();
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(Workshop::WaitFor([&] { return program->isMaximized(); }));
        const QRect inside = area->viewport()->rect();
        for (const QString& command : {QStringLiteral("Cascade"), QStringLiteral("Mosaïque")}) {
            program->showMaximized();
            workshop.ChooseMenu({QStringLiteral("Fenêtre"), command});
            EXPECT_TRUE(Workshop::WaitFor([&] { return !program->isMaximized(); }))
                << command.toStdString() << " left the window maximised";
            EXPECT_TRUE(inside.contains(program->geometry()) && program->width() > inside.width() / 2)
                << command.toStdString() << " placed the window at " << program->geometry().x() << ", "
                << program->geometry().y() << " sized " << program->width() << " x " << program->height();
            EXPECT_EQ(area->activeSubWindow(), program);
        }
    }));
}

// The find window steps aside from the block it found when it covered it,
// so that the red frame around the block is in sight.
TEST(EditJourney, TheFindWindowStepsAsideFromTheBlockItFound)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::TimedSheet> drawn = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(drawn);
        auto* frame = dynamic_cast<CIhmMainFrame*>(&workshop.Window());
        auto* view = workshop.Window().findChild<CIhmEditView*>();
        ASSERT_TRUE(frame && view);
        // The found block's red frame, on the screen.
        const auto markerOnScreen = [&]() -> QRect {
            auto* marker = dynamic_cast<CGfxObjet*>(frame->GetFoundMarker());
            if (!marker || !marker->IsVisible())
                return {};
            const BaseRect r = view->DocToClientRect(marker->Rect(), 1);
            return {view->Viewport()->mapToGlobal(QPoint(r.left, r.top)), QSize(r.right - r.left, r.bottom - r.top)};
        };

        workshop.ChooseMenu({QStringLiteral("Edition"), QStringLiteral("Rechercher...")});
        QWidget* find = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->windowTitle() == QStringLiteral("Rechercher"))
                    find = window;
            return find != nullptr;
        }));
        workshop.Type(QStringLiteral("B0"));
        ASSERT_TRUE(ClickButton(workshop, *find, QStringLiteral("Suivant")));
        QRect found;
        ASSERT_TRUE(Workshop::WaitFor([&] { return !(found = markerOnScreen()).isEmpty(); }));

        // The person puts the window over the block, then a new search
        // (the case option changed) finds the same block first.
        find->move(find->pos() + (found.center() - find->frameGeometry().center()));
        ASSERT_TRUE(Workshop::WaitFor([&] { return find->frameGeometry().intersects(found); }));
        QWidget* matchCase = workshop.WithText(QStringLiteral("Respecter la casse"), find);
        ASSERT_NE(matchCase, nullptr);
        workshop.Click(matchCase, QPoint(matchCase->height() / 2, matchCase->height() / 2));
        ASSERT_TRUE(ClickButton(workshop, *find, QStringLiteral("Suivant")));
        ASSERT_TRUE(Workshop::WaitFor([&] { return markerOnScreen() == found; }));
        EXPECT_TRUE(Workshop::WaitFor([&] { return !find->frameGeometry().intersects(found); }))
            << "the find window at (" << find->frameGeometry().x() << ", " << find->frameGeometry().y()
            << ") still covers the block at (" << found.x() << ", " << found.y() << ")";
        workshop.Key(Qt::Key_Escape);
    }));
}
