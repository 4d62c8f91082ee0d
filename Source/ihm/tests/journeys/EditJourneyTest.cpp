// Journeys of a new program: the wizard makes it, the title block's
// COMMUNICATION button opens the communication sheet, the wheel with Ctrl
// and the zoom keys zoom the sheet and back.
#include <functional>

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"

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

TEST(EditJourney, CtrlWheelAndTheZoomKeysZoomTheSheet)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const QPoint middle = sheet->rect().center();
        workshop.Click(sheet, middle);
        // Each gesture changes the drawing of the sheet.
        const auto changes = [&](const std::function<void()>& gesture) {
            const QImage before = sheet->grab().toImage();
            gesture();
            return sheet->grab().toImage() != before;
        };
        EXPECT_TRUE(changes([&] { workshop.Wheel(sheet, middle, 1, Qt::ControlModifier); })) << "Ctrl+wheel in";
        EXPECT_TRUE(changes([&] { workshop.Wheel(sheet, middle, -1, Qt::ControlModifier); })) << "Ctrl+wheel out";
        EXPECT_TRUE(changes([&] { workshop.Key(Qt::Key_Minus, Qt::ControlModifier); })) << "Ctrl+minus";
        EXPECT_TRUE(changes([&] { workshop.Key(Qt::Key_Plus, Qt::ControlModifier); })) << "Ctrl+plus";
    }));
}
