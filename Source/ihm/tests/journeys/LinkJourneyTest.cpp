// Journeys over the link to a controller on the network: plain or secure as
// the user's link settings say, what a failed link tells the person, and a
// controller that restarts between two commands. `k52emu` runs as a program
// of its own; the person acts through the workshop's windows only.
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>

#include <chrono>
#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "ControllerSteps.h"
#include "Journey.h"
#include "WaitDialogRuns.h"

using journey::Workshop;
using namespace journey;

namespace {

const QStringList kDiagnostic{QStringLiteral("Contrôleur"), QStringLiteral("Diagnostic du contrôleur")};

// What one controller command showed: the boxes' texts, the other windows'
// titles, and when the first wait window and the first box showed.
struct Shown {
    QStringList boxes;
    QStringList windows;
    std::chrono::milliseconds untilWait{-1};
    std::chrono::milliseconds untilBox{-1};
};

// Chooses the command and answers its windows as a person who reads them:
// a box OK, the diagnostic's own window closed; a wait is left to end.
Shown RunCommand(Workshop& workshop, const QStringList& menu)
{
    Shown shown;
    const auto start = std::chrono::steady_clock::now();
    const auto since = [start] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    };
    workshop.WhenAnyModalShows([&](QWidget& window) {
        if (auto* box = qobject_cast<QMessageBox*>(&window)) {
            if (shown.untilBox.count() < 0)
                shown.untilBox = since();
            shown.boxes << box->text();
            if (!PressButtonReading(workshop, window, QStringLiteral("OK")))
                workshop.Key(Qt::Key_Escape);
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(&window); dialog && IsWaitDialog(*dialog)) {
            // A wait window: it closes itself when the work ends.
            if (shown.untilWait.count() < 0)
                shown.untilWait = since();
            return;
        }
        shown.windows << window.windowTitle();
        if (!PressButtonReading(workshop, window, QStringLiteral("OK")))
            workshop.Key(Qt::Key_Escape);
    });
    workshop.ChooseMenu(menu);
    EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
    workshop.WhenAnyModalShows({});
    return shown;
}

QString SettingsFile(const Workshop& workshop) { return workshop.Home() + QStringLiteral("/config/K52Comm.ini"); }

}  // namespace

// The same controller command reaches the emulator over plain TCP when the
// user has set no secure link up, and over TLS when the settings name the
// credentials: the diagnostic shows, with no box but the one saying that the
// controller holds no program, and the requests reached it.
TEST(LinkJourney, PlainAndSecureLinksBothReachTheControllerAsTheSettingsSay)
{
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "credentials set: TLS" : "no settings: plain TCP");
        ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
            if (secure) {
                ASSERT_TRUE(UseTestCertificates(workshop));
            }
            EmulatorProgram emulator(secure);
            ASSERT_TRUE(emulator.Listening());
            ASSERT_EQ(AddAndChoose(workshop, emulator), "");

            const int before = emulator.Requests();
            const Shown shown = RunCommand(workshop, kDiagnostic);
            EXPECT_EQ(shown.boxes, QStringList{kNoProgram}) << shown.boxes.join(u'|').toStdString();
            EXPECT_FALSE(shown.windows.isEmpty()) << "the diagnostic showed";
            EXPECT_GT(emulator.Requests(), before) << "the diagnostic reached the controller";
        }));
    }
}

// The controller restarts between two commands: the second command opens a
// new connection by itself and succeeds, with no box but the one saying that
// the controller holds no program.
TEST(LinkJourney, AControllerRestartedBetweenTwoCommandsAnswersTheSecondWithNoBox)
{
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "TLS" : "plain TCP");
        ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
            if (secure) {
                ASSERT_TRUE(UseTestCertificates(workshop));
            }
            EmulatorProgram emulator(secure);
            ASSERT_TRUE(emulator.Listening());
            ASSERT_EQ(AddAndChoose(workshop, emulator), "");

            const Shown first = RunCommand(workshop, kDiagnostic);
            ASSERT_EQ(first.boxes, QStringList{kNoProgram}) << first.boxes.join(u'|').toStdString();
            ASSERT_TRUE(emulator.Restart());
            const int before = emulator.Requests();
            const Shown second = RunCommand(workshop, kDiagnostic);
            EXPECT_EQ(second.boxes, QStringList{kNoProgram}) << second.boxes.join(u'|').toStdString();
            EXPECT_FALSE(second.windows.isEmpty()) << "the diagnostic showed";
            EXPECT_GT(emulator.Requests(), before) << "the restarted controller was asked";
        }));
    }
}

// A link that fails tells its cause in the box, with what the person acts on
// (the address and port, the settings file). The times until the wait
// window and the box show are printed as figures, never judged.
TEST(LinkJourney, AFailedLinkNamesItsCauseInTheBox)
{
    struct Row {
        const char* name;
        bool credentials;    // the test credentials in the settings
        bool emulatorTls;    // the emulator speaks TLS
        bool stopEmulator;   // the controller switched off once chosen
        bool breakKeyPath;   // the settings name a key file that is not there
        // The box holds these texts (the settings file stands for "%settings%",
        // the emulator's address and port for "%endpoint%").
        QStringList expected;
    };
    const Row rows[] = {
        {"nothing listens", false, false, true, false,
         {QStringLiteral("Rien ne répond à %endpoint%"), QStringLiteral("DC46_86")}},
        {"a plain controller where TLS is set up", true, false, false, false,
         {QStringLiteral("ne parle pas la liaison sécurisée"), QStringLiteral("%settings%")}},
        {"credentials missing", true, true, false, true,
         {QStringLiteral("ne peuvent pas être lus"), QStringLiteral("%settings%"),
          QStringLiteral("missing.key")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
            if (row.credentials) {
                ASSERT_TRUE(UseTestCertificates(workshop));
            }
            EmulatorProgram emulator(row.emulatorTls);
            ASSERT_TRUE(emulator.Listening());
            ASSERT_EQ(AddAndChoose(workshop, emulator), "");
            if (row.stopEmulator)
                emulator.Stop();
            if (row.breakKeyPath) {
                QFile settings(SettingsFile(workshop));
                ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
                settings.write(QStringLiteral("[Link]\nTlsCaFile=%1\nTlsCertFile=%2\nTlsKeyFile=%3\n")
                                   .arg(EmulatorProgram::Pki("ca.pem"), EmulatorProgram::Pki("client.pem"),
                                        workshop.Home() + QStringLiteral("/missing.key"))
                                   .toUtf8());
            }

            const Shown shown = RunCommand(workshop, kDiagnostic);
            ASSERT_FALSE(shown.boxes.isEmpty()) << "no box told the failure";
            const QString text = shown.boxes.first();
            for (QString expected : row.expected) {
                expected.replace(QStringLiteral("%settings%"), SettingsFile(workshop));
                expected.replace(QStringLiteral("%endpoint%"),
                                 QStringLiteral("127.0.0.1:%1").arg(emulator.tcpPort));
                EXPECT_TRUE(text.contains(expected)) << text.toStdString() << "\nlacks: " << expected.toStdString();
            }
            std::printf("[ figure ] %s: wait window after %lld ms, box after %lld ms: %s\n", row.name,
                        static_cast<long long>(shown.untilWait.count()),
                        static_cast<long long>(shown.untilBox.count()),
                        text.simplified().toUtf8().constData());
        }));
    }
}

// The serial port of a new workshop is COM1; mapped to a device that is not
// there, a controller command tells so at once, naming the port, the device
// and the settings file, and sends nothing anywhere.
TEST(LinkJourney, ASerialPortWithoutItsDeviceIsToldAtOnce)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(QDir().mkpath(workshop.Home() + QStringLiteral("/config")));
        QFile settings(SettingsFile(workshop));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[SerialPorts]\nCOM1=/dev/k52-no-such-device\n");
        settings.close();

        const Shown shown = RunCommand(workshop, kDiagnostic);
        ASSERT_FALSE(shown.boxes.isEmpty()) << "no box told the failure";
        const QString text = shown.boxes.first();
        for (const QString& expected : {QStringLiteral("Le port série COM1"),
                                        QStringLiteral("/dev/k52-no-such-device"), SettingsFile(workshop)})
            EXPECT_TRUE(text.contains(expected)) << text.toStdString() << "\nlacks: " << expected.toStdString();
        std::printf("[ figure ] serial device missing: wait window after %lld ms, box after %lld ms: %s\n",
                    static_cast<long long>(shown.untilWait.count()), static_cast<long long>(shown.untilBox.count()),
                    text.simplified().toUtf8().constData());
    }));
}

// Controller > Configure the connection > USB: the port typed into the
// dialog and tested. A port of the table opens the controller's terminal; a
// port without its device, or not in the table, is told with its device and
// the settings file each in its place; a device's path, even that of the
// controller's own terminal, is no port name: the box says so and nothing
// is opened.
TEST(LinkJourney, ThePortTestedInTheSerialDialogIsToldByItsCause)
{
    const QString noDevice =
        QStringLiteral("Le port série %1 n'a pas de périphérique (%2).\nBrancher l'automate, ou associer le port à "
                       "son périphérique dans la section [SerialPorts] de %settings%.");
    const QString noPortName = QStringLiteral(
        "Aucun port série n'est nommé : un port se désigne par COM et son numéro, comme dans la liste des ports, et "
        "non par le chemin de son périphérique.\nChoisir un port de la liste, ou associer un port au périphérique "
        "dans la section [SerialPorts] de %settings% (par exemple COM3=/dev/ttyUSB0).");
    struct Row {
        const char* name;
        QString typed;       // "%terminal%": the path of the controller's terminal
        QString box;         // the box's text begins with it
        bool reachesController;
    };
    // The port whose device is there comes last: the list offers it, so
    // typing its name chooses it, and the link the test leaves open on it
    // would answer while the next ports are tested.
    // The loader's text of a port not opened comes first, then the cause; a
    // path has no port name for that text, and its cause alone is told.
    const auto notOpened = [](const QString& port) {
        return QStringLiteral("Impossible d'ouvrir le port de communication %1. Veuillez vérifier qu'il n'est pas "
                              "utilisé par une autre application.\n\n")
            .arg(port);
    };
    const Row rows[] = {
        {"a port of the table whose device is not there", QStringLiteral("COM4"),
         notOpened(QStringLiteral("COM4")) +
             noDevice.arg(QStringLiteral("COM4"), QStringLiteral("/dev/k52-no-such-device")),
         false},
        {"a port the table does not hold", QStringLiteral("COM77"),
         notOpened(QStringLiteral("COM77")) + noDevice.arg(QStringLiteral("COM77"), QStringLiteral("-")), false},
        {"the path of a device that is there", QStringLiteral("%terminal%"), noPortName, false},
        {"the path of a device that is not there", QStringLiteral("/dev/k52-no-such-device"), noPortName, false},
        {"a port of the table whose device is there", QStringLiteral("COM3"), QStringLiteral("Connexion réussie"),
         true},
    };
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        EmulatorProgram emulator(false, {}, {QStringLiteral("--pty")});
        const QString terminal = emulator.Terminal();
        ASSERT_FALSE(terminal.isEmpty());
        ASSERT_TRUE(QDir().mkpath(workshop.Home() + QStringLiteral("/config")));
        {
            QFile settings(SettingsFile(workshop));
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            settings.write("[SerialPorts]\nCOM3=" + terminal.toLocal8Bit() + "\nCOM4=/dev/k52-no-such-device\n");
        }
        QStringList boxes;
        bool dialogShown = false;
        workshop.WhenModalShows([&](QWidget& dialog) {
            dialogShown = true;
            workshop.WhenAnyModalShows([&](QWidget& window) {
                if (auto* box = qobject_cast<QMessageBox*>(&window)) {
                    boxes << box->text();
                    if (!PressButtonReading(workshop, window, QStringLiteral("OK")))
                        workshop.Key(Qt::Key_Escape);
                    return;
                }
                // A wait window closes itself when the work ends.
                if (auto* wait = qobject_cast<QDialog*>(&window); wait && IsWaitDialog(*wait))
                    return;
                ADD_FAILURE() << "unexpected window " << window.windowTitle().toStdString();
                workshop.Key(Qt::Key_Escape);
            });
            const QList<QComboBox*> combos = workshop.Shown<QComboBox>(&dialog);
            for (const Row& row : rows) {
                SCOPED_TRACE(row.name);
                ASSERT_EQ(combos.size(), 1);
                const QString typed = QString(row.typed).replace(QStringLiteral("%terminal%"), terminal);
                QLineEdit* field = combos.front()->lineEdit();
                ASSERT_TRUE(TypeInto(workshop, field, typed));
                // What the list would complete the text with is not the port typed.
                if (field->hasSelectedText())
                    workshop.Key(Qt::Key_Delete);
                ASSERT_EQ(field->text(), typed);
                const int before = emulator.Requests();
                boxes.clear();
                ASSERT_TRUE(PressButtonReading(workshop, dialog, QStringLiteral("Tester")));
                ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
                QString expected = row.box;
                expected.replace(QStringLiteral("%settings%"), SettingsFile(workshop));
                EXPECT_TRUE(boxes.front().startsWith(expected))
                    << boxes.front().toStdString() << "\ndoes not begin with: " << expected.toStdString();
                EXPECT_EQ(emulator.Requests() > before, row.reachesController);
            }
            workshop.WhenAnyModalShows({});
            if (!PressButtonReading(workshop, dialog, QStringLiteral("Annuler")))
                workshop.Key(Qt::Key_Escape);
        });
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Configurer la connexion..."),
                             QStringLiteral("USB")});
        EXPECT_TRUE(dialogShown) << "the serial dialog did not show";
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
    }));
}
