// Journeys with a controller on the network: `k52emu` runs as a program of
// its own on free loopback ports, and the person reaches it through the
// windows of the workshop only.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QAbstractItemView>
#include <QAbstractItemModel>
#include <cstdio>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "ControllerSteps.h"
#include "Journey.h"
#include "SimulationSteps.h"
#include "LoopWatchdog.h"
#include "ProgramSteps.h"

using journey::Workshop;
using namespace journey;

// The controller is added by its address and its own ports (the add
// dialog's search finds it on them), shows in the list under its name, and
// is chosen.
TEST(ControllerJourney, AControllerAddedByAddressShowsInTheListUnderItsNameAndIsChosen)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        EmulatorProgram emulator;
        ASSERT_TRUE(emulator.Listening());
        EXPECT_EQ(AddAndChoose(workshop, emulator), "")
            << "found no widget for this step, or the controller did not answer the search";
    }));
}

// The controller chosen from the list is reached over TLS with certificates
// made for the test: its diagnostic reads the controller through and shows,
// with no box but the information that the new controller holds no program,
// and the requests reached it.
TEST(ControllerJourney, TheChosenControllerAnswersItsDiagnosticOverTls)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true);
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");

        const int before = emulator.Requests();
        QStringList windows;
        QStringList boxes;
        QList<QMessageBox::Icon> icons;
        workshop.WhenAnyModalShows([&](QWidget& window) {
            if (auto* box = qobject_cast<QMessageBox*>(&window)) {
                boxes << box->text();
                icons << box->icon();
            } else {
                windows << window.windowTitle();
            }
            if (!PressButtonReading(workshop, window, QStringLiteral("OK")))
                workshop.Key(Qt::Key_Escape);
        });
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Diagnostic du contrôleur")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
        EXPECT_EQ(boxes, QStringList{kNoProgram}) << boxes.join(u'|').toStdString();
        EXPECT_EQ(icons, QList<QMessageBox::Icon>{QMessageBox::Information});
        EXPECT_EQ(windows, QStringList{QStringLiteral("Diagnostic du contrôleur")}) << windows.join(u'|').toStdString();
        EXPECT_GT(emulator.Requests(), before) << "the diagnostic reached the controller on its own port";
    }));
}

// A new program is written to the controller from the menu, through its
// options and its progress, then compared with what the controller holds:
// the comparison finds them the same. The workshop reaches a controller on
// the network over TLS only.
TEST(ControllerJourney, AWrittenProgramComparesEqualWithTheController)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        // The controller the new program's wizard offers first.
        EmulatorProgram emulator(true, QStringLiteral("1"));
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");
        ASSERT_TRUE(journey::NewProgram(workshop));

        QStringList said;
        AnswerGoingOn(workshop, said);
        // The window answers throughout the write, its own windows included.
        LoopWatchdog watchdog{[] { return Workshop::ActiveModal() != nullptr; }};
        watchdog.Begin();
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Ecrire vers le contrôleur")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        watchdog.End();
        EXPECT_LT(watchdog.Longest(), LoopWatchdog::kFreeze);
        const QStringList written = said;
        EXPECT_TRUE(written.contains(QStringLiteral("Ecriture dans le contrôleur réussie.")))
            << written.join(u'|').toStdString();

        said.clear();
        workshop.ChooseMenu(
            {QStringLiteral("Contrôleur"), QStringLiteral("Comparer les données du contrôleur avec le programme")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
        EXPECT_TRUE(said.contains(
            QStringLiteral("Le contenu de la fenêtre programme et celui du contrôleur sont identiques.")))
            << said.join(u'|').toStdString() << "\nafter the write's windows: " << written.join(u'|').toStdString();
    }));
}

// The clock's dialog shows the controller's time; hours and minutes typed
// there and written reach the controller: the dialog opened again reads them
// back from it.
TEST(ControllerJourney, TheTimeWrittenFromTheClockDialogIsReadBackFromTheController)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true);
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");

        const QString title = QStringLiteral("Réglage de l'horloge");
        const auto field = [&workshop](QWidget& clock, const char* caption) {
            return qobject_cast<QLineEdit*>(FieldBelow(workshop.WithText(QString::fromUtf8(caption), &clock)));
        };
        QStringList said;
        // Other windows (an error, a wait) are noted, answered OK or left to end.
        const auto answerOthers = [&](QWidget& window) {
            said << window.windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(&window)) {
                said << box->text();
                if (!PressButtonReading(workshop, window, QStringLiteral("OK")))
                    workshop.Key(Qt::Key_Escape);
            }
        };
        bool written = false;
        workshop.WhenAnyModalShows([&](QWidget& window) {
            if (window.windowTitle() != title)
                return answerOthers(window);
            written = TypeInto(workshop, field(window, "Heures"), QStringLiteral("13")) &&
                      TypeInto(workshop, field(window, "Minutes"), QStringLiteral("45")) &&
                      TypeInto(workshop, field(window, "Secondes"), QStringLiteral("0")) &&
                      PressButtonReading(workshop, window, QStringLiteral("Ecrire vers le contrôleur"));
            if (!PressButtonReading(workshop, window, QStringLiteral("Annuler")))
                workshop.Key(Qt::Key_Escape);
        });
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Lire/Ecrire date et heure")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        ASSERT_TRUE(written) << "the clock's fields and its write button; " << said.join(u'|').toStdString();

        QString hours;
        QString minutes;
        workshop.WhenAnyModalShows([&](QWidget& window) {
            if (window.windowTitle() != title)
                return answerOthers(window);
            if (QLineEdit* shown = field(window, "Heures"))
                hours = shown->text();
            if (QLineEdit* shown = field(window, "Minutes"))
                minutes = shown->text();
            if (!PressButtonReading(workshop, window, QStringLiteral("Annuler")))
                workshop.Key(Qt::Key_Escape);
        });
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Lire/Ecrire date et heure")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
        EXPECT_EQ(hours.toInt(), 13) << said.join(u'|').toStdString();
        EXPECT_EQ(minutes.toInt(), 45);
    }));
}

// The controller `k52emu` serves by default (the catalogue's first Ethernet
// controller) is not the one a new program is made for (the wizard's first):
// the write stops, and says why in words.
TEST(ControllerJourney, AWriteToAControllerOfAnotherReferenceSaysWhyItStops)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true);
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");
        ASSERT_TRUE(journey::NewProgram(workshop));

        QStringList said;
        AnswerGoingOn(workshop, said);
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Ecrire vers le contrôleur")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
        EXPECT_TRUE(said.contains(
            QStringLiteral("Le contrôleur connecté n'est pas celui du programme : ses références diffèrent.")))
            << said.join(u'|').toStdString();
    }));
}

// The controller chosen once the program is open is the one the program's
// write reaches.
TEST(ControllerJourney, AControllerChosenAfterTheProgramOpensReceivesItsWrite)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QStringLiteral("1"));
        ASSERT_TRUE(emulator.Listening());
        ASSERT_TRUE(journey::NewProgram(workshop));
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");

        QStringList said;
        AnswerGoingOn(workshop, said);
        // The bar's write button, as a person who just chose the controller reaches it.
        EXPECT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(QStringLiteral("Ecrire dans le contrôleur"))));
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
        EXPECT_TRUE(said.contains(QStringLiteral("Ecriture dans le contrôleur réussie.")))
            << said.join(u'|').toStdString();
    }));
}
