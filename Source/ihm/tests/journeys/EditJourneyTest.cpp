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

using journey::Workshop;

namespace {

// The title block's COMMUNICATION button, by its tooltip (its caption is drawn).
const QString kCommunicationTip = QStringLiteral("Configuration de la communication du contrôleur");

// Clicks the button of the window that reads `text`; false when none shows.
bool ClickButton(Workshop& workshop, QWidget& window, const QString& text)
{
    QWidget* button = workshop.WithText(text, &window);
    if (!button || !button->isEnabled())
        return false;
    workshop.Click(button);
    return true;
}

// File > New, then the wizard: the first controller, Next, then OK on the
// extension page. True when the program's window shows.
bool NewProgram(Workshop& workshop)
{
    bool finished = false;
    workshop.WhenModalShows([&](QWidget& wizard) {
        if (!ClickButton(workshop, wizard, QStringLiteral("Suivant")))
            return;
        if (!Workshop::WaitFor([&] { return workshop.WithText(QStringLiteral("OK"), &wizard) != nullptr; }))
            return;
        finished = ClickButton(workshop, wizard, QStringLiteral("OK"));
    });
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Nouveau")});
    return finished && workshop.ModalsAnswered() &&
           Workshop::WaitFor([&] { return workshop.WithToolTip(kCommunicationTip) != nullptr; });
}

// The sheet: what lies under the middle of the window's document area.
QWidget* Sheet(Workshop& workshop)
{
    QList<QMdiArea*> areas = workshop.Shown<QMdiArea>();
    if (areas.isEmpty())
        return nullptr;
    QMdiArea* area = areas.front();
    return Workshop::WidgetAt(area->mapToGlobal(area->rect().center()));
}

}  // namespace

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
        QWidget* communication = workshop.WithToolTip(kCommunicationTip);
        ASSERT_NE(communication, nullptr);
        workshop.Click(communication);
        EXPECT_TRUE(workshop.ModalsAnswered()) << "no window opened";
        EXPECT_EQ(shown, kCommunicationTip);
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
