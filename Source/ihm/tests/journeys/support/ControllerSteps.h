// Steps of the controller journeys: the controller emulator run as a program
// of its own, and the controller dialogs filled in as a person fills them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <string>

class QWidget;

namespace journey {

class Workshop;

// `k52emu` from the program folder (the application's), serving the catalogue's first Ethernet
// controller on its own ports; stopped with the test.
class EmulatorProgram {
public:
    // `tls`: it speaks TLS with the test certificates, as a controller the
    // workshop picks from the discovery list does.
    // `controller`: its reference or number in the catalogue, the first
    // Ethernet controller when empty.
    // `more`: further switches (a data log to hold, ...).
    // `identification`: one that a test certificate names (kOwnIdentities),
    // so that the workshop tells it from any other k52emu on the machine;
    // the emulator's default when empty.
    explicit EmulatorProgram(bool tls = false, const QString& controller = {}, const QStringList& more = {},
                             const QString& identification = {});
    ~EmulatorProgram();
    // A file of the link's test certificates.
    static QString Pki(const char* file);
    // Whether it listens: it says so on its output once it does. Where
    // another program took one of its ports first, it starts again on two
    // others; never once it has listened, a workshop may know them then.
    bool Listening();
    // Started with "--pty": the pseudo-terminal it serves, once it says
    // so; empty when it never does.
    QString Terminal();
    // Stops the program, as a controller switched off; it no longer listens.
    void Stop();
    // Stops the program and starts it again on the same ports, as a
    // controller restarts; true once it listens again.
    bool Restart();
    // The requests it has served, one JSON line each.
    int Requests() const;
    // The answers it has sent whole, one JSON line each.
    int Replies() const;
    // The writes it has served at that address.
    int WritesAt(std::uint32_t address) const;
    // The reads that have come at that address, the one it holds among them.
    int ReadsAt(std::uint32_t address) const;
    // What each write it served at that address carried, in the order served.
    QList<QByteArray> PayloadsWrittenAt(std::uint32_t address) const;
    // The address of each request it has served, in the order they came.
    QList<std::uint32_t> RequestedAddresses() const;
    // The answer it holds (--hold-read) goes, and any it would hold later.
    void ReleaseHeldReply();
    // Its program stops where it is (SIGSTOP), as a controller that hangs:
    // the system still takes its connections, and nothing answers.
    void Freeze();

    std::uint16_t tcpPort = 0;
    std::uint16_t discoveryPort = 0;

private:
    // Chooses two ports that are free now and starts the program on them.
    void StartOnFreePorts();
    // Says why it does not listen (its own words among them); false.
    bool Failed();

    QTemporaryDir folder;
    QString logPath;
    QString repliesPath;
    // Its switches but the ports.
    QStringList ownArguments;
    QProcess process;
    QByteArray output;
    QByteArray errors;
    // It has listened on its ports: a workshop may know them, it keeps them.
    bool portsKnown = false;
    bool frozen = false;
};

// Identifications of controllers that the test certificates name besides
// the emulator's default one: the discovery list shows the first before a
// default emulator, the second after it.
inline const QString kOwnIdentities[] = {QStringLiteral("13572461357246"), QStringLiteral("76543218765432")};

// What the workshop says of a controller that holds no program, as `k52emu`
// starts: the diagnostic tells it in a box before its own window shows, and a
// read tells it instead of opening a program.
inline const QString kNoProgram = QStringLiteral("La cible ne contient pas de programme.");

// The workshop's own credentials for the link, set in the user's link
// settings as a user sets them: the certificates made for the test.
bool UseTestCertificates(const Workshop& workshop);

// Clicks the button of the window that reads `text`; false when none shows.
bool PressButtonReading(Workshop& workshop, QWidget& window, const QString& text);

// The first text field a person sees to the right of a caption (a label, a
// radio button, another field) on its row of the caption's window (the
// window in front: windows behind it do not count).
QWidget* FieldRightOf(QWidget* caption);

// The first text field a person sees below a caption, in its window.
QWidget* FieldBelow(QWidget* caption);

// Clicks into a field, selects what it holds and types `text` over it.
bool TypeInto(Workshop& workshop, QWidget* field, const QString& text);

// The "Ajouter un contrôleur" dialog: the address 127.0.0.1 typed field by
// field, the emulator's own ports, then OK. The step that found no widget,
// empty when each did.
std::string AddByAddress(Workshop& workshop, QWidget& dialog, const EmulatorProgram& emulator);
// The same, with Test pressed before OK (what Test shows is the caller's to
// answer).
std::string AddByAddressThenTest(Workshop& workshop, QWidget& dialog, const EmulatorProgram& emulator);
// The address and the emulator's ports typed into that dialog; nothing pressed.
std::string TypeAddressAndPorts(Workshop& workshop, QWidget& dialog, const EmulatorProgram& emulator);

// The same dialog's address (127.0.0.1 unless told) and custom ports typed
// in, nothing pressed. The step that found no widget, empty when each did.
std::string FillAddress(Workshop& workshop, QWidget& dialog, std::uint16_t tcpPort, std::uint16_t discoveryPort,
                        const QString& address = QStringLiteral("127.0.0.1"));

// The list's row of a label (its start, or as `match` says), clicked;
// false when the list never shows it.
bool ClickRow(Workshop& workshop, QWidget& dialog, const QString& label,
              Qt::MatchFlags match = Qt::MatchStartsWith);

// Controller > Configure the connection > Ethernet: "Ajouter un contrôleur"
// with the emulator's address and ports, then the row of its label in the
// list and OK. The step that went wrong, empty when none did.
std::string AddAndChoose(Workshop& workshop, const EmulatorProgram& emulator,
                         const QString& label = QStringLiteral("K52EMU"));

// Answers every window a controller command opens as a person who goes on
// does, and notes what each said (a box's text, another window's title): a
// question yes, a window OK (the write's options without the save first, a
// new program having no file), a file chooser closed; a wait or progress
// window is left to close itself when its work ends.
void AnswerGoingOn(Workshop& workshop, QStringList& said);

// One window answered as AnswerGoingOn answers it.
void AnswerWindowGoingOn(Workshop& workshop, QStringList& said, QWidget& window);

}  // namespace journey
