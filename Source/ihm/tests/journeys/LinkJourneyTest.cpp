// Journeys over the link to a controller on the network: plain or secure as
// the user's link settings say, what a failed link tells the person, and a
// controller that restarts between two commands. `k52emu` runs as a program
// of its own; the person acts through the workshop's windows only.
#include <QDialog>
#include <QDir>
#include <QFile>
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
