// Journeys with a controller on the network: `k52emu` runs as a program of
// its own on free loopback ports, and the person reaches it through the
// windows of the workshop only.
#include <sys/socket.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "Journey.h"
#include "LoopWatchdog.h"
#include "ProgramSteps.h"
#include "TestSupport.h"

using journey::Workshop;

namespace {

// `k52emu` from the program folder (the application's), serving the catalogue's first Ethernet
// controller on its own ports; stopped with the test.
class EmulatorProgram {
public:
    // `tls`: it speaks TLS with the test certificates, as a controller the
    // workshop picks from the discovery list does.
    // `controller`: its reference or number in the catalogue, the first
    // Ethernet controller when empty.
    explicit EmulatorProgram(bool tls = false, const QString& controller = {})
    {
        tcpPort = linktest::FreeLoopbackPort(SOCK_STREAM);
        discoveryPort = linktest::FreeLoopbackPort(SOCK_DGRAM);
        logPath = folder.filePath(QStringLiteral("requests.jsonl"));
        QStringList arguments{QStringLiteral("--port"),  QString::number(tcpPort),
                              QStringLiteral("--discovery-port"), QString::number(discoveryPort),
                              QStringLiteral("--seconds"), QStringLiteral("300"),
                              QStringLiteral("--log"), logPath};
        if (tls)
            arguments << QStringLiteral("--tls") << QStringLiteral("--cert") << Pki("server.pem")
                      << QStringLiteral("--key") << Pki("server.key") << QStringLiteral("--ca") << Pki("ca.pem");
        if (!controller.isEmpty())
            arguments << QStringLiteral("--controller") << controller;
        process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/k52emu"));
        process.setArguments(arguments);
        process.start();
    }
    static QString Pki(const char* file) { return QStringLiteral(K52_TEST_PKI_DIR "/") + QString::fromLatin1(file); }
    ~EmulatorProgram()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }
    // Whether it listens: it says so on its output once it does.
    bool Listening()
    {
        if (tcpPort == 0 || discoveryPort == 0 || !process.waitForStarted(10000))
            return false;
        while (!output.contains("listening on")) {
            if (process.state() != QProcess::Running || !process.waitForReadyRead(10000))
                return false;
            output += process.readAllStandardOutput();
        }
        return true;
    }
    // The requests it has served, one JSON line each.
    int Requests() const
    {
        QFile log(logPath);
        return log.open(QIODevice::ReadOnly) ? static_cast<int>(log.readAll().count('\n')) : 0;
    }

    std::uint16_t tcpPort = 0;
    std::uint16_t discoveryPort = 0;

private:
    QTemporaryDir folder;
    QString logPath;
    QProcess process;
    QByteArray output;
};

// The workshop's own credentials for the link, set in the user's link
// settings as a user sets them: the certificates made for the test.
bool UseTestCertificates(const Workshop& workshop)
{
    QFile settings(workshop.Home() + QStringLiteral("/config/K52Comm.ini"));
    const QByteArray text = QStringLiteral("[Link]\nTlsCaFile=%1\nTlsCertFile=%2\nTlsKeyFile=%3\n")
                                .arg(EmulatorProgram::Pki("ca.pem"), EmulatorProgram::Pki("client.pem"),
                                     EmulatorProgram::Pki("client.key"))
                                .toUtf8();
    return QDir().mkpath(workshop.Home() + QStringLiteral("/config")) && settings.open(QIODevice::WriteOnly) &&
           settings.write(text) == text.size();
}

// Clicks the button of the window that reads `text`; false when none shows.
bool PressButtonReading(Workshop& workshop, QWidget& window, const QString& text)
{
    QWidget* button = workshop.WithText(text, &window);
    if (!button || !button->isEnabled())
        return false;
    workshop.Click(button);
    return true;
}

// The first text field a person sees to the right of a caption (a label, a
// radio button, another field) on its row of the caption's window (the
// window in front: windows behind it do not count).
QWidget* FieldRightOf(QWidget* caption)
{
    if (!caption)
        return nullptr;
    QWidget* window = caption->window();
    const QPoint middle = caption->mapTo(window, QPoint(caption->width(), caption->height() / 2));
    for (int beyond = 2; beyond < 300; beyond += 3)
        if (QWidget* found = window->childAt(middle + QPoint(beyond, 0)); qobject_cast<QLineEdit*>(found))
            return found;
    return nullptr;
}

// The first text field a person sees below a caption, in its window.
QWidget* FieldBelow(QWidget* caption)
{
    if (!caption)
        return nullptr;
    QWidget* window = caption->window();
    const QPoint middle = caption->mapTo(window, QPoint(caption->width() / 2, caption->height()));
    for (int beyond = 2; beyond < 100; beyond += 3)
        if (QWidget* found = window->childAt(middle + QPoint(0, beyond)); qobject_cast<QLineEdit*>(found))
            return found;
    return nullptr;
}

// Clicks into a field, selects what it holds and types `text` over it.
bool TypeInto(Workshop& workshop, QWidget* field, const QString& text)
{
    if (!qobject_cast<QLineEdit*>(field) || !field->isEnabled())
        return false;
    workshop.Click(field);
    workshop.Key(Qt::Key_A, Qt::ControlModifier);
    workshop.Type(text);
    return true;
}

// The "Ajouter un contrôleur" dialog: the address 127.0.0.1 typed field by
// field, the emulator's own ports, then OK. The step that found no widget,
// empty when each did.
std::string AddByAddress(Workshop& workshop, QWidget& dialog, const EmulatorProgram& emulator)
{
    QWidget* byAddress = workshop.WithText(QStringLiteral("Adresse IP"), &dialog);
    if (!byAddress)
        return "the choice of an IP address";
    workshop.Click(byAddress);
    // The address control: four fields of one number each, left to right.
    QWidget* field = FieldRightOf(byAddress);
    for (const char* part : {"127", "0", "0", "1"}) {
        if (!TypeInto(workshop, field, QString::fromLatin1(part)))
            return std::string("the address field for ") + part;
        field = FieldRightOf(field);
    }
    QWidget* custom = workshop.WithText(QStringLiteral("Utiliser des ports personnalisés"), &dialog);
    if (!custom)
        return "the custom ports box";
    // On its box: the row beyond its text takes no click.
    workshop.Click(custom, QPoint(custom->height() / 2, custom->height() / 2));
    if (!TypeInto(workshop, FieldRightOf(workshop.WithText(QStringLiteral("Port TCP"), &dialog)),
                  QString::number(emulator.tcpPort)))
        return "the TCP port field";
    if (!TypeInto(workshop, FieldRightOf(workshop.WithText(QStringLiteral("Port Discovery"), &dialog)),
                  QString::number(emulator.discoveryPort)))
        return "the discovery port field";
    if (!PressButtonReading(workshop, dialog, QStringLiteral("OK")))
        return "the OK button";
    return {};
}

// The discovery list's row of a label, clicked; false when the list never
// shows it.
bool ClickRow(Workshop& workshop, QWidget& dialog, const QString& label)
{
    QTreeWidgetItem* row = nullptr;
    QTreeWidget* list = nullptr;
    const bool listed = Workshop::WaitFor([&] {
        for (QTreeWidget* each : workshop.Shown<QTreeWidget>(&dialog)) {
            const QList<QTreeWidgetItem*> found = each->findItems(label, Qt::MatchStartsWith);
            if (!found.isEmpty()) {
                list = each;
                row = found.front();
                return true;
            }
        }
        return false;
    });
    if (!listed)
        return false;
    workshop.Click(list->viewport(), list->visualItemRect(row).center());
    return true;
}

// Controller > Configure the connection > Ethernet: "Ajouter un contrôleur"
// with the emulator's address and ports, then its row in the list and OK.
// The step that went wrong, empty when none did.
std::string AddAndChoose(Workshop& workshop, const EmulatorProgram& emulator)
{
    std::string missed = "the add dialog";
    bool chosen = false;
    workshop.WhenModalShows([&](QWidget& discovery) {
        workshop.WhenModalShows([&](QWidget& add) {
            missed = AddByAddress(workshop, add, emulator);
            // A step that found nothing leaves the dialog: Escape closes it.
            if (!missed.empty() || add.isVisible())
                workshop.Key(Qt::Key_Escape);
        });
        if (QWidget* addButton = workshop.WithAccessibleName(QStringLiteral("Ajouter un contrôleur"), &discovery))
            workshop.Click(addButton);
        chosen = missed.empty() && ClickRow(workshop, discovery, QStringLiteral("K52EMU")) &&
                 PressButtonReading(workshop, discovery, QStringLiteral("OK"));
        if (!chosen)
            workshop.Key(Qt::Key_Escape);
    });
    workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Configurer la connexion..."),
                         QStringLiteral("Ethernet")});
    if (!workshop.ModalsAnswered())
        return "the connection dialog";
    if (!missed.empty())
        return missed;
    return chosen ? std::string() : std::string("the controller's row in the list");
}

// Answers every window a controller command opens as a person who goes on
// does, and notes what each said (a box's text, another window's title): a
// question yes, a window OK (the write's options without the save first, a
// new program having no file), a file chooser closed; a wait or progress
// window is left to close itself when its work ends.
void AnswerGoingOn(Workshop& workshop, QStringList& said)
{
    workshop.WhenAnyModalShows([&workshop, &said](QWidget& window) {
        if (auto* box = qobject_cast<QMessageBox*>(&window)) {
            said << box->text();
            // The question's buttons read in English where the toolkit's own
            // French texts are not installed.
            if (!journey::ClickButton(workshop, window, QStringLiteral("Oui")) &&
                !journey::ClickButton(workshop, window, QStringLiteral("Yes")) &&
                !journey::ClickButton(workshop, window, QStringLiteral("OK")))
                workshop.Key(Qt::Key_Escape);
            return;
        }
        said << window.windowTitle();
        if (qobject_cast<QFileDialog*>(&window)) {
            workshop.Key(Qt::Key_Escape);
            return;
        }
        if (!workshop.Shown<QProgressBar>(&window).isEmpty())
            return;
        if (auto* saveFirst = qobject_cast<QCheckBox*>(
                workshop.WithText(QStringLiteral("Enregistrer les modifications avant l'écriture."), &window));
            saveFirst && saveFirst->isChecked())
            workshop.Click(saveFirst, QPoint(saveFirst->height() / 2, saveFirst->height() / 2));
        journey::ClickButton(workshop, window, QStringLiteral("OK"));
    });
}

}  // namespace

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
// made for the test: its diagnostic shows, with no error box, and the
// requests reached it.
TEST(ControllerJourney, TheChosenControllerAnswersItsDiagnosticOverTls)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true);
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");

        const int before = emulator.Requests();
        QString shown;
        bool errorBox = false;
        workshop.WhenModalShows([&](QWidget& window) {
            shown = window.windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(&window)) {
                errorBox = true;
                shown = box->text();
            }
            if (!PressButtonReading(workshop, window, QStringLiteral("OK")))
                workshop.Key(Qt::Key_Escape);
        });
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Diagnostic du contrôleur")});
        EXPECT_TRUE(workshop.ModalsAnswered());
        EXPECT_FALSE(errorBox) << shown.toStdString();
        EXPECT_FALSE(shown.isEmpty()) << "the diagnostic showed";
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
        EXPECT_GT(watchdog.Answered(), 0);
        EXPECT_LT(watchdog.Longest(), std::chrono::milliseconds(100));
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
