#include "ControllerSteps.h"

#include <sys/socket.h>
#include <sys/types.h>

#include <csignal>
#include <utility>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTreeWidget>

#include "Journey.h"
#include "ProgramSteps.h"
#include "TestSupport.h"

namespace journey {

EmulatorProgram::EmulatorProgram(bool tls, const QString& controller, const QStringList& more,
                                 const QString& identification)
{
    logPath = folder.filePath(QStringLiteral("requests.jsonl"));
    repliesPath = folder.filePath(QStringLiteral("replies.jsonl"));
    QStringList arguments{QStringLiteral("--seconds"), QStringLiteral("300"),
                          QStringLiteral("--log"), logPath,
                          QStringLiteral("--replies"), repliesPath};
    // Its certificate names its identification.
    const QByteArray certificate = identification.isEmpty() ? QByteArray("server") : "server-" + identification.toLatin1();
    if (tls)
        arguments << QStringLiteral("--tls") << QStringLiteral("--cert") << Pki(certificate + ".pem")
                  << QStringLiteral("--key") << Pki(certificate + ".key") << QStringLiteral("--ca") << Pki("ca.pem");
    if (!identification.isEmpty())
        arguments << QStringLiteral("--identification") << identification;
    if (!controller.isEmpty())
        arguments << QStringLiteral("--controller") << controller;
    arguments << more;
    ownArguments = arguments;
    process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/k52emu"));
    StartOnFreePorts();
}

void EmulatorProgram::StartOnFreePorts()
{
    tcpPort = linktest::FreeLoopbackPort(SOCK_STREAM);
    discoveryPort = linktest::FreeLoopbackPort(SOCK_DGRAM);
    process.setArguments(QStringList{QStringLiteral("--port"), QString::number(tcpPort),
                                     QStringLiteral("--discovery-port"), QString::number(discoveryPort)}
                         << ownArguments);
    output.clear();
    process.start();
}

EmulatorProgram::~EmulatorProgram()
{
    Stop();
}

void EmulatorProgram::Stop()
{
    // A frozen program takes its end only once it runs again.
    if (std::exchange(frozen, false) && process.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(process.processId()), SIGCONT);
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(10000);
}

bool EmulatorProgram::Restart()
{
    Stop();
    output.clear();
    process.start();
    return Listening();
}

QString EmulatorProgram::Pki(const char* file)
{
    return QStringLiteral(K52_TEST_PKI_DIR "/") + QString::fromLatin1(file);
}

bool EmulatorProgram::Listening()
{
    // The ports were free when chosen, and let go for the program to take:
    // another program (a journey running beside this one, a connection's
    // own port) may have taken one since. It then starts again on others,
    // unless a workshop already knows its ports.
    constexpr int kStarts = 5;
    for (int start = 1;; ++start) {
        if (tcpPort == 0 || discoveryPort == 0 || !process.waitForStarted(10000))
            return Failed();
        while (!output.contains("listening on") && process.state() == QProcess::Running &&
               process.waitForReadyRead(10000))
            output += process.readAllStandardOutput();
        if (output.contains("listening on")) {
            portsKnown = true;
            return true;
        }
        process.waitForFinished(10000);
        errors += process.readAllStandardError();
        if (portsKnown || start == kStarts || !errors.contains("Address already in use"))
            return Failed();
        qWarning().noquote() << "k52emu: ports" << tcpPort << discoveryPort << "taken meanwhile:" << errors.trimmed();
        errors.clear();
        StartOnFreePorts();
    }
}

QString EmulatorProgram::Terminal()
{
    static const QByteArray serving = "k52emu serving ";
    if (!process.waitForStarted(10000)) {
        Failed();
        return {};
    }
    while (!output.contains(serving) || output.indexOf('\n', output.indexOf(serving)) < 0) {
        if (process.state() != QProcess::Running || !process.waitForReadyRead(10000)) {
            Failed();
            return {};
        }
        output += process.readAllStandardOutput();
    }
    const qsizetype from = output.indexOf(serving) + serving.size();
    return QString::fromLocal8Bit(output.mid(from, output.indexOf('\n', from) - from));
}

bool EmulatorProgram::Failed()
{
    qWarning().noquote() << "k52emu on ports" << tcpPort << discoveryPort << "does not listen:" << process.errorString()
                         << "; its output:" << output + process.readAllStandardOutput()
                         << "; its errors:" << errors + process.readAllStandardError();
    return false;
}

int EmulatorProgram::Requests() const
{
    QFile log(logPath);
    return log.open(QIODevice::ReadOnly) ? static_cast<int>(log.readAll().count('\n')) : 0;
}

int EmulatorProgram::Replies() const
{
    QFile log(repliesPath);
    return log.open(QIODevice::ReadOnly) ? static_cast<int>(log.readAll().count('\n')) : 0;
}

namespace {

// The requests of that kind ("read", "write") at that address in a log.
int RequestsAt(const QString& logPath, const QByteArray& kind, std::uint32_t address)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray entry = "\"kind\":\"" + kind + "\"";
    const QByteArray at = "\"address\":" + QByteArray::number(address) + ",";
    int count = 0;
    for (const QByteArray& line : log.readAll().split('\n'))
        count += line.contains(entry) && line.contains(at) ? 1 : 0;
    return count;
}

}  // namespace

int EmulatorProgram::WritesAt(std::uint32_t address) const
{
    return RequestsAt(logPath, "write", address);
}

int EmulatorProgram::ReadsAt(std::uint32_t address) const
{
    return RequestsAt(logPath, "read", address);
}

QList<QByteArray> EmulatorProgram::PayloadsWrittenAt(std::uint32_t address) const
{
    QList<QByteArray> payloads;
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return payloads;
    const QByteArray entry = "\"kind\":\"write\"";
    const QByteArray at = "\"address\":" + QByteArray::number(address) + ",";
    const QByteArray payload = "\"payload\":\"";
    for (const QByteArray& line : log.readAll().split('\n')) {
        const qsizetype start = line.indexOf(payload);
        if (!line.contains(entry) || !line.contains(at) || start < 0)
            continue;
        const qsizetype from = start + payload.size();
        const qsizetype end = line.indexOf('"', from);
        if (end > from)
            payloads.append(QByteArray::fromHex(line.mid(from, end - from)));
    }
    return payloads;
}

QList<std::uint32_t> EmulatorProgram::RequestedAddresses() const
{
    QList<std::uint32_t> addresses;
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return addresses;
    const QByteArray field = "\"address\":";
    for (const QByteArray& line : log.readAll().split('\n')) {
        const qsizetype start = line.indexOf(field);
        if (start < 0)
            continue;
        const qsizetype from = start + field.size();
        const qsizetype end = line.indexOf(',', from);
        bool number = false;
        const std::uint32_t address = line.mid(from, end - from).toUInt(&number);
        if (number)
            addresses.append(address);
    }
    return addresses;
}

void EmulatorProgram::ReleaseHeldReply()
{
    if (process.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(process.processId()), SIGUSR1);
}

void EmulatorProgram::Freeze()
{
    if (process.state() == QProcess::Running && ::kill(static_cast<pid_t>(process.processId()), SIGSTOP) == 0)
        frozen = true;
}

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
// field and the emulator's own ports. The step that found no widget, empty
// when each did.
std::string TypeAddressAndPorts(Workshop& workshop, QWidget& dialog, const EmulatorProgram& emulator)
{
    return FillAddress(workshop, dialog, emulator.tcpPort, emulator.discoveryPort);
}

std::string FillAddress(Workshop& workshop, QWidget& dialog, std::uint16_t tcpPort, std::uint16_t discoveryPort,
                        const QString& address)
{
    QWidget* byAddress = workshop.WithText(QStringLiteral("Adresse IP"), &dialog);
    if (!byAddress)
        return "the choice of an IP address";
    workshop.Click(byAddress);
    // The address control: four fields of one number each, left to right.
    QWidget* field = FieldRightOf(byAddress);
    for (const QString& part : address.split(u'.')) {
        if (!TypeInto(workshop, field, part))
            return "the address field for " + part.toStdString();
        field = FieldRightOf(field);
    }
    QWidget* custom = workshop.WithText(QStringLiteral("Utiliser des ports personnalisés"), &dialog);
    if (!custom)
        return "the custom ports box";
    // On its box: the row beyond its text takes no click. Once ticked, it
    // stays so when the dialog is filled in again.
    if (auto* box = qobject_cast<QCheckBox*>(custom); !box || !box->isChecked())
        workshop.Click(custom, QPoint(custom->height() / 2, custom->height() / 2));
    if (!TypeInto(workshop, FieldRightOf(workshop.WithText(QStringLiteral("Port TCP"), &dialog)),
                  QString::number(tcpPort)))
        return "the TCP port field";
    if (!TypeInto(workshop, FieldRightOf(workshop.WithText(QStringLiteral("Port Discovery"), &dialog)),
                  QString::number(discoveryPort)))
        return "the discovery port field";
    return {};
}

std::string AddByAddress(Workshop& workshop, QWidget& dialog, const EmulatorProgram& emulator)
{
    if (std::string missed = TypeAddressAndPorts(workshop, dialog, emulator); !missed.empty())
        return missed;
    if (!PressButtonReading(workshop, dialog, QStringLiteral("OK")))
        return "the OK button";
    return {};
}

std::string AddByAddressThenTest(Workshop& workshop, QWidget& dialog, const EmulatorProgram& emulator)
{
    if (std::string missed = TypeAddressAndPorts(workshop, dialog, emulator); !missed.empty())
        return missed;
    if (!PressButtonReading(workshop, dialog, QStringLiteral("Tester")))
        return "the Test button";
    if (!PressButtonReading(workshop, dialog, QStringLiteral("OK")))
        return "the OK button";
    return {};
}

// The list's row of a label (its start, or as `match` says), clicked;
// false when the list never shows it.
bool ClickRow(Workshop& workshop, QWidget& dialog, const QString& label, Qt::MatchFlags match)
{
    QTreeWidgetItem* row = nullptr;
    QTreeWidget* list = nullptr;
    const bool listed = Workshop::WaitFor([&] {
        for (QTreeWidget* each : workshop.Shown<QTreeWidget>(&dialog)) {
            const QList<QTreeWidgetItem*> found = each->findItems(label, match);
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
std::string AddAndChoose(Workshop& workshop, const EmulatorProgram& emulator, const QString& label)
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
        // Its own row: another controller on the machine may be listed too.
        chosen = missed.empty() && ClickRow(workshop, discovery, label, Qt::MatchExactly) &&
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
    workshop.WhenAnyModalShows(
        [&workshop, &said](QWidget& window) { AnswerWindowGoingOn(workshop, said, window); });
}

void AnswerWindowGoingOn(Workshop& workshop, QStringList& said, QWidget& window)
{
    if (auto* box = qobject_cast<QMessageBox*>(&window)) {
        said << box->text();
        // The question's buttons read in English where the toolkit's own
        // French texts are not installed.
        if (!ClickButton(workshop, window, QStringLiteral("Oui")) &&
            !ClickButton(workshop, window, QStringLiteral("Yes")) &&
            !ClickButton(workshop, window, QStringLiteral("OK")))
            workshop.Key(Qt::Key_Escape);
        return;
    }
    // A notice: what it says is noted, and it closes by itself.
    if (workshop.WithAccessibleName(QStringLiteral("Information"), &window)) {
        for (QLabel* label : workshop.Shown<QLabel>(&window))
            if (!label->text().isEmpty())
                said << label->text();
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
    ClickButton(workshop, window, QStringLiteral("OK"));
}

}  // namespace journey
