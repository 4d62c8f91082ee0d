// Journeys with the controller's tools: `k52emu` runs as a program of its own
// on free loopback ports, and the person reaches it through the windows of
// the workshop only: the discovery list, the data-log reading, the firmware
// update, run and stop, a write cancelled, and the toolkit's own buttons in
// the workshop's language.
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "ControllerSteps.h"
#include "Journey.h"
#include "LoopWatchdog.h"
#include "ProgramSteps.h"

using namespace journey;

namespace {

// The text a window shows in the field of a caption: on its row, or below it.
QString FieldOf(Workshop& workshop, QWidget& window, const QString& caption)
{
    QWidget* label = workshop.WithText(caption, &window);
    QWidget* field = FieldRightOf(label);
    if (!field)
        field = FieldBelow(label);
    auto* edit = qobject_cast<QLineEdit*>(field);
    return edit ? edit->text() : QString();
}

// Opens a window from the Controller menu and notes the text of a field of
// it; every other window is answered as a person who goes on does.
QString ReadFromWindow(Workshop& workshop, const QString& command, const QString& title, const QString& caption,
                       QStringList& said)
{
    QString shown;
    workshop.WhenAnyModalShows([&](QWidget& window) {
        if (window.windowTitle() != title)
            return AnswerWindowGoingOn(workshop, said, window);
        shown = FieldOf(workshop, window, caption);
        if (!PressButtonReading(workshop, window, QStringLiteral("OK")))
            workshop.Key(Qt::Key_Escape);
    });
    workshop.ChooseMenu({QStringLiteral("Contrôleur"), command});
    Workshop::WaitFor([] { return !Workshop::ActiveModal(); });
    workshop.WhenAnyModalShows({});
    return shown;
}

QString Diagnostic()
{
    return QStringLiteral("Diagnostic du contrôleur");
}

// Whether a window of the workshop's own (a dialog, a box) is on screen, as
// the watchdog asks it at each moment of an operation past its first.
bool DialogOnScreen()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<QDialog*>(window))
            return true;
    return false;
}

// The window never froze during an operation, and one of its windows was on
// screen through each wait: no stretch between two of them froze either.
void ExpectAnswering(const LoopWatchdog& watchdog)
{
    EXPECT_LT(watchdog.Longest(), LoopWatchdog::kFreeze);
    EXPECT_LT(watchdog.LongestWithoutDialog(), LoopWatchdog::kFreeze) << "without a window";
}

// The windows that were minimised while it listened, by title.
struct MinimisedWindows : QObject {
    QStringList titles;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange)
            if (auto* window = qobject_cast<QWidget*>(watched); window && window->isWindow() && window->isMinimized())
                titles << window->windowTitle();
        return false;
    }
};

// A version of a package's section: major, minor, revision.
struct SectionVersion {
    std::uint8_t major;
    std::uint8_t minor;
    std::uint8_t revision;
};

// One section of a firmware package for an Ethernet link: its version head
// (kind, hardware code, operating mode, version, length), then data whose
// first word says where the checksummed bytes start, and the checksum that
// makes their sum 0.
QByteArray FirmwareSection(std::uint8_t hardware, std::uint8_t mode, SectionVersion version, const QByteArray& content)
{
    QByteArray data("\x02\x00", 2);
    data += content;
    std::uint32_t sum = 0;
    for (qsizetype i = 2; i < data.size(); ++i)
        sum += static_cast<std::uint8_t>(data[i]);
    const std::uint32_t checksum = 0u - sum;
    for (int shift = 0; shift < 32; shift += 8)
        data += static_cast<char>((checksum >> shift) & 0xFF);
    QByteArray section;
    for (const int byte : {0, 1, int(hardware), int(mode), int(version.major), int(version.minor), int(version.revision)})
        section += static_cast<char>(byte);
    const auto length = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        section += static_cast<char>((length >> shift) & 0xFF);
    return section + data;
}

// Held while a case keeps a file of its own in the program folder. Test
// programs run side by side from one program folder (other shuffle seeds,
// parallel CTest runs): without it one removes the package under the
// other's update. A lock of the system's, let go if the program dies.
class ProgramFolderLock {
public:
    explicit ProgramFolderLock(const QString& name)
    {
        const QByteArray folder = QApplication::applicationDirPath().toUtf8();
        const QString key = QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
        const QString path = QDir::temp().filePath(QStringLiteral("k52-%1-%2.lock").arg(key, name));
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~ProgramFolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ProgramFolderLock(const ProgramFolderLock&) = delete;
    ProgramFolderLock& operator=(const ProgramFolderLock&) = delete;

private:
    int m_fd = -1;
};

// A package put where the workshop looks for the controller's software (its
// folder in the program folder), removed with the test.
class FirmwarePackage {
public:
    FirmwarePackage(const QString& folder, const QString& name, const QByteArray& bytes)
        : m_lock(folder), m_folder(QDir(QApplication::applicationDirPath()).filePath(folder)),
          m_made(!QFileInfo::exists(m_folder)), m_path(QDir(m_folder).filePath(name))
    {
        QFile file(m_path);
        m_written = QDir().mkpath(m_folder) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    ~FirmwarePackage()
    {
        QFile::remove(m_path);
        if (m_made)
            QDir().rmdir(m_folder);
    }
    FirmwarePackage(const FirmwarePackage&) = delete;
    FirmwarePackage& operator=(const FirmwarePackage&) = delete;
    bool Written() const { return m_written; }

private:
    ProgramFolderLock m_lock;
    QString m_folder;
    bool m_made;
    QString m_path;
    bool m_written = false;
};
// The texts of a window's labels, joined: what a notice says.
QString LabelsOf(Workshop& workshop, QWidget& window)
{
    QStringList texts;
    for (QLabel* label : workshop.Shown<QLabel>(&window))
        if (!label->text().trimmed().isEmpty())
            texts << label->text().trimmed();
    return texts.join(u' ');
}

// A Controller menu command whose windows are answered as a person who goes
// on does, each notice's words noted too; the window answers throughout.
QStringList CommandGoingOn(Workshop& workshop, const QString& command)
{
    QStringList said;
    workshop.WhenAnyModalShows([&](QWidget& window) {
        const QString labels = LabelsOf(workshop, window);
        if (!qobject_cast<QMessageBox*>(&window) && !labels.isEmpty())
            said << labels;
        AnswerWindowGoingOn(workshop, said, window);
    });
    LoopWatchdog watchdog{DialogOnScreen};
    watchdog.Begin();
    workshop.ChooseMenu({QStringLiteral("Contrôleur"), command});
    EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
    watchdog.End();
    workshop.WhenAnyModalShows({});
    EXPECT_LT(watchdog.Longest(), LoopWatchdog::kFreeze) << command.toStdString();
    return said;
}

QString RunState(Workshop& workshop, QStringList& said)
{
    return ReadFromWindow(workshop, Diagnostic(), Diagnostic(), QStringLiteral("Etat du contrôleur"), said);
}
}  // namespace

// A controller of the catalogue, as `k52emu --controller` makes it.
struct Identity {
    const char* choice;  // reference or number in its list; empty: the first Ethernet controller
    const char* name;    // as the diagnostic names it
    const char* caseName;
};

void PrintTo(const Identity& identity, std::ostream* out)
{
    *out << '"' << identity.choice << "\" " << identity.name;
}

class ControllerToolsDiscovery : public ::testing::TestWithParam<Identity> {};

namespace {

// What the connection window shows once opened from the Controller menu,
// then closed: the chosen controller's label, and the rows listed (label@IP)
// once `listed` says the list is there.
struct ConnectionWindow {
    QString chosenLabel;
    QStringList rows;
};

ConnectionWindow LookAtConnectionWindow(Workshop& workshop, const std::function<bool(const QStringList&)>& listed)
{
    ConnectionWindow seen;
    workshop.WhenModalShows([&](QWidget& discovery) {
        Workshop::WaitFor([&] {
            const QList<QLineEdit*> fields = workshop.Shown<QLineEdit>(&discovery);
            seen.chosenLabel = fields.isEmpty() ? QString() : fields.front()->text().trimmed();
            seen.rows.clear();
            for (QTreeWidget* list : workshop.Shown<QTreeWidget>(&discovery))
                for (int row = 0; row < list->topLevelItemCount(); ++row)
                    seen.rows << list->topLevelItem(row)->text(0).trimmed() + u'@' + list->topLevelItem(row)->text(2);
            return !seen.chosenLabel.isEmpty() && listed(seen.rows);
        });
        workshop.Key(Qt::Key_Escape);
    });
    workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Configurer la connexion..."),
                         QStringLiteral("Ethernet")});
    EXPECT_TRUE(workshop.ModalsAnswered());
    return seen;
}

// Controller > Configure the connection > Ethernet, the row of a label and
// OK. Whether the row was there.
bool ChooseListedController(Workshop& workshop, const QString& label)
{
    bool chosen = false;
    workshop.WhenModalShows([&](QWidget& discovery) {
        chosen = ClickRow(workshop, discovery, label, Qt::MatchExactly) &&
                 PressButtonReading(workshop, discovery, QStringLiteral("OK"));
        if (!chosen)
            workshop.Key(Qt::Key_Escape);
    });
    workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Configurer la connexion..."),
                         QStringLiteral("Ethernet")});
    return workshop.ModalsAnswered() && chosen;
}

}  // namespace

// The add dialog's search, on the discovery port the person types, finds
// the emulator on the loopback; the list shows it under its name, and OK on
// its row makes it the chosen controller (the connection window shows it
// when opened again); the workshop then identifies it as the controller it
// stands for. The emulator has an identification of its own and a name no
// default emulator has: another k52emu on the machine, listed beside it,
// changes nothing.
TEST_P(ControllerToolsDiscovery, TheSearchListsTheControllerAndTheWorkshopIdentifiesIt)
{
    const Identity identity = GetParam();
    const QString label = QStringLiteral("K52EMU T ") + QString::fromLatin1(*identity.choice ? identity.choice : "1ST");
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QString::fromLatin1(identity.choice), {QStringLiteral("--label"), label},
                                 kOwnIdentities[0]);
        ASSERT_TRUE(emulator.Listening());

        LoopWatchdog watchdog{DialogOnScreen};
        watchdog.Begin();
        ASSERT_EQ(AddAndChoose(workshop, emulator, label), "");
        watchdog.End();
        ExpectAnswering(watchdog);

        // The connection window again: the chosen controller is the one found,
        // listed once, at its address.
        const QString row = label + QStringLiteral("@127.0.0.1");
        const ConnectionWindow seen =
            LookAtConnectionWindow(workshop, [&](const QStringList& rows) { return rows.contains(row); });
        EXPECT_EQ(seen.chosenLabel.toStdString(), label.toStdString());
        EXPECT_EQ(seen.rows.filter(QRegularExpression(u'^' + QRegularExpression::escape(label) + u'@')),
                  QStringList{row})
            << seen.rows.join(u'|').toStdString();

        QStringList said;
        EXPECT_EQ(
            ReadFromWindow(workshop, Diagnostic(), Diagnostic(), QStringLiteral("Type de contrôleur"), said).toStdString(),
            identity.name)
            << said.join(u'|').toStdString();
    }));
}

// Two controllers behind one address, each on ports of its own (as behind a
// router forwarding them), both added by address: the second chosen is the
// one the window shows when opened again, and the one the workshop talks
// to; the first chosen again is reached in its turn, on its own ports.
TEST(ControllerToolsJourney, OfTwoControllersAtOneAddressTheOneChosenStaysChosenAndIsTheOneReached)
{
    const QString pump = QStringLiteral("K52EMU PUMP");
    const QString boiler = QStringLiteral("K52EMU BOILER");
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram first(true, {}, {QStringLiteral("--label"), pump}, kOwnIdentities[0]);
        EmulatorProgram second(true, {}, {QStringLiteral("--label"), boiler}, kOwnIdentities[1]);
        ASSERT_TRUE(first.Listening());
        ASSERT_TRUE(second.Listening());
        ASSERT_EQ(AddAndChoose(workshop, first, pump), "");
        ASSERT_EQ(AddAndChoose(workshop, second, boiler), "");

        const ConnectionWindow seen = LookAtConnectionWindow(workshop, [&](const QStringList& rows) {
            return rows.contains(pump + QStringLiteral("@127.0.0.1")) && rows.contains(boiler + QStringLiteral("@127.0.0.1"));
        });
        EXPECT_EQ(seen.chosenLabel.toStdString(), boiler.toStdString()) << seen.rows.join(u'|').toStdString();

        QStringList said;
        EXPECT_EQ(
            ReadFromWindow(workshop, Diagnostic(), Diagnostic(), QStringLiteral("Type de contrôleur"), said).toStdString(),
            "VX 12E")
            << said.join(u'|').toStdString();
        EXPECT_GT(second.Requests(), 0);
        EXPECT_EQ(first.Requests(), 0) << "the diagnostic reached the first controller";

        // The first again, from its row (the link to the second ends).
        ASSERT_TRUE(ChooseListedController(workshop, pump));
        const int secondServed = second.Requests();
        EXPECT_EQ(LookAtConnectionWindow(workshop, [](const QStringList& rows) { return !rows.isEmpty(); })
                      .chosenLabel.toStdString(),
                  pump.toStdString());
        said.clear();
        EXPECT_EQ(
            ReadFromWindow(workshop, Diagnostic(), Diagnostic(), QStringLiteral("Type de contrôleur"), said).toStdString(),
            "VX 12E")
            << said.join(u'|').toStdString();
        EXPECT_GT(first.Requests(), 0);
        EXPECT_EQ(second.Requests(), secondServed) << "the diagnostic reached the second controller";
    }));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ControllerToolsDiscovery,
                         ::testing::Values(Identity{"", "VX 12E", "FirstEthernet"},
                                           Identity{"51741103", "VX 12", "ByReference"},
                                           Identity{"51741123", "VX 12G", "Gprs"},
                                           Identity{"3", "VX 12S", "ByNumber"}),
                         [](const auto& info) { return std::string(info.param.caseName); });

// The controller holds a data log of nine channels (the first with a
// decimal, the ninth in the second group), larger than a megabyte, which
// takes many blocks to read; the window's data-log reading, into a folder
// typed in its dialog, writes one CSV file a group, whose rows are the
// controller's, one by one.
TEST(ControllerToolsJourney, TheDataLogReadFromTheControllerIsWrittenIntoCsvFilesRowByRow)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray header = "DATE(DD/MM/YY);TIME(hh:mm:ss);Temp (C);Level;C3;C4;C5;C6;C7;Pressure (bar);";
    QList<QByteArray> rows = {
        "03/02/27;07:08:09;12,5;300;0;1;2;3;4;5",
        "03/02/27;07:09:09;-1,5;-2;32767;-32768;0;0;0;0",
        "04/02/27;23:59:59;0,0;7;7;7;7;7;7;7",
    };
    const QByteArray flow = ";Flow (l/h);";
    QList<QByteArray> flows = {";17", ";-4", ";0"};
    // 30 bytes a sample: 34,000 samples fill more than a megabyte.
    for (int i = 0; i < 34000; ++i) {
        const int temp = i % 2000 - 1000;
        rows.append(QStringLiteral("%1/03/27;%2:%3:%4;%5%6,%7;%8;0;1;2;3;4;%9")
                        .arg(5 + i / 86400, 2, 10, QLatin1Char('0'))
                        .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                        .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                        .arg(i % 60, 2, 10, QLatin1Char('0'))
                        .arg(temp < 0 ? QStringLiteral("-") : QString())
                        .arg(std::abs(temp) / 10)
                        .arg(std::abs(temp) % 10)
                        .arg(i % 30000)
                        .arg(-(i % 30000))
                        .toLatin1());
        flows.append(";" + QByteArray::number(i % 500));
    }
    QByteArray given = header.chopped(1) + flow + "\r\n";
    for (int row = 0; row < rows.size(); ++row)
        given += rows[row] + flows[row] + "\r\n";
    const QString logPath = folder.filePath(QStringLiteral("datalog.csv"));
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly) && log.write(given) == given.size());
    log.close();
    const QString into = folder.filePath(QStringLiteral("read"));
    ASSERT_TRUE(QDir().mkpath(into));

    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, {}, {QStringLiteral("--datalog"), logPath});
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");

        const QString title = QStringLiteral("Lire les Datalogs dans le contrôleur");
        QStringList said;
        bool typed = false;
        workshop.WhenAnyModalShows([&](QWidget& window) {
            if (window.windowTitle() != title)
                return AnswerWindowGoingOn(workshop, said, window);
            // The folder: the one field a person can type into.
            for (QLineEdit* field : workshop.Shown<QLineEdit>(&window))
                if (!field->isReadOnly() && field->isEnabled())
                    typed = TypeInto(workshop, field, into);
            if (!typed || !PressButtonReading(workshop, window, QStringLiteral("OK")))
                workshop.Key(Qt::Key_Escape);
        });
        LoopWatchdog watchdog{DialogOnScreen};
        watchdog.Begin();
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), title});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        watchdog.End();
        workshop.WhenAnyModalShows({});
        ASSERT_TRUE(typed) << "the folder field of the data-log dialog; " << said.join(u'|').toStdString();
        ExpectAnswering(watchdog);

        const QStringList files = QDir(into).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(files.size(), 2) << said.join(u'|').toStdString();
        // Named after the controller and the group, with the moment of the reading.
        QString first;
        QString second;
        for (const QString& name : files)
            (name.startsWith(QStringLiteral("K52EMU_1_8_")) ? first : second) = QDir(into).filePath(name);
        ASSERT_FALSE(first.isEmpty());
        EXPECT_TRUE(QFileInfo(second).fileName().startsWith(QStringLiteral("K52EMU_9_16_"))) << second.toStdString();
        for (const QString& name : {first, second})
            EXPECT_TRUE(said.join(u'\n').contains(QFileInfo(name).fileName())) << "the summary names each file";

        QFile group1(first);
        ASSERT_TRUE(group1.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines1 = group1.readAll().split('\n');
        ASSERT_EQ(lines1.size(), rows.size() + 2) << "a header, a line a row, the end";
        EXPECT_EQ(lines1[0], header + "\r");
        for (int row = 0; row < rows.size(); ++row)
            EXPECT_EQ(lines1[row + 1], rows[row] + "\r") << "row " << row + 1;

        QFile group2(second);
        ASSERT_TRUE(group2.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines2 = group2.readAll().split('\n');
        ASSERT_EQ(lines2.size(), rows.size() + 2);
        EXPECT_EQ(lines2[0], "DATE(DD/MM/YY);TIME(hh:mm:ss)" + flow + "\r");
        for (int row = 0; row < rows.size(); ++row)
            EXPECT_EQ(lines2[row + 1], rows[row].left(17) + flows[row] + "\r") << "row " << row + 1;
    }));
}

// The controller's software is updated from a package made here, through the
// firmware choice window (its one version chosen), the questions answered
// yes and the progress window; the controller restarts, is found again on
// the loopback, and the diagnostic then shows the new version.
TEST(ControllerToolsJourney, TheFirmwareUpdateFromAPackageShowsTheNewVersionInTheDiagnostic)
{
    // The catalogue's first Ethernet controller (hardware code 3) in its
    // operating mode 2, with its daughter board: boot loaders 1.1 and 3.1,
    // software 1.4 and 3.1. The package brings software 1.5.07.
    constexpr std::uint8_t kHardware = 3;
    constexpr std::uint8_t kMode = 2;
    const SectionVersion baseBootLoader{1, 1, 0};
    const SectionVersion newSoftware{1, 5, 7};
    const SectionVersion board{3, 1, 0};
    QByteArray package;
    for (const SectionVersion& version : {baseBootLoader, newSoftware, board, board, newSoftware})
        package += FirmwareSection(kHardware, kMode, version, QByteArray(64, '\x5A'));

    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        const FirmwarePackage placed(QStringLiteral("K7DC27"), QStringLiteral("K7DC27_1_5_07_3_2_0123456789.bk7"),
                                     package);
        ASSERT_TRUE(placed.Written());
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true);
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");
        QStringList said;
        const QString before =
            ReadFromWindow(workshop, Diagnostic(), Diagnostic(), QStringLiteral("Version Release logiciel du contrôleur"), said);
        EXPECT_EQ(before.toStdString(), "1.4.00/3.1.00");

        const QString choice = QStringLiteral("Choix du logiciel du contrôleur");
        QStringList offered;
        workshop.WhenAnyModalShows([&](QWidget& window) {
            if (window.windowTitle() == choice)
                for (QListWidget* list : workshop.Shown<QListWidget>(&window))
                    for (int row = 0; row < list->count(); ++row)
                        offered << list->item(row)->text();
            AnswerWindowGoingOn(workshop, said, window);
        });
        // The update's own windows stay on screen between its loads. (Its
        // progress window shows only for a load that outlasts the window's
        // delay, which a fast machine may never see: nothing is asserted on it.)
        LoopWatchdog watchdog{[&] { return DialogOnScreen(); }};
        watchdog.Begin();
        MinimisedWindows minimised;
        qApp->installEventFilter(&minimised);
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Mettre à jour le logiciel et la langue du contrôleur")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        qApp->removeEventFilter(&minimised);
        watchdog.End();
        // A desktop minimises the main window with any window of its own
        // that minimises itself.
        EXPECT_EQ(minimised.titles.join(u'|').toStdString(), "");
        workshop.WhenAnyModalShows({});
        EXPECT_EQ(offered, QStringList{QStringLiteral("1.5.07")}) << said.join(u'|').toStdString();
        ExpectAnswering(watchdog);
        // The main window stays as it was, in front, where the person reads on.
        EXPECT_TRUE(workshop.Window().isVisible());
        EXPECT_FALSE(workshop.Window().isMinimized());
        EXPECT_TRUE(Workshop::WaitFor([&] { return workshop.Window().isActiveWindow(); }));

        said.clear();
        const QString after =
            ReadFromWindow(workshop, Diagnostic(), Diagnostic(), QStringLiteral("Version Release logiciel du contrôleur"), said);
        EXPECT_EQ(after.toStdString(), "1.5.07/3.1.00") << said.join(u'|').toStdString();
    }));
}

// The toolkit's own buttons speak the workshop's language: the question
// before the controller is erased offers "Oui" and "Non", and "Non" leaves
// it without another window.
TEST(ControllerToolsJourney, AQuestionBoxOffersOuiAndNonInFrench)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true);
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");

        QStringList said;
        QStringList buttons;
        int boxes = 0;
        workshop.WhenAnyModalShows([&](QWidget& window) {
            auto* box = qobject_cast<QMessageBox*>(&window);
            if (!box)
                return AnswerWindowGoingOn(workshop, said, window);
            ++boxes;
            said << box->text();
            for (QPushButton* button : workshop.Shown<QPushButton>(box))
                buttons << PlainText(button->text());
            if (!PressButtonReading(workshop, window, QStringLiteral("Non")))
                workshop.Key(Qt::Key_Escape);
        });
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Effacer le contenu du contrôleur")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("Non"), QStringLiteral("Oui")})) << said.join(u'|').toStdString();
        EXPECT_EQ(boxes, 1) << said.join(u'|').toStdString();
    }));
}

// After a write, the controller is stopped and run again from the Controller
// menu: each order says it succeeded, and the diagnostic then reads the state
// the controller itself reports.
TEST(ControllerToolsJourney, StopThenRunFromTheMenuChangeTheStateTheDiagnosticReads)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QStringLiteral("1"));
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");
        ASSERT_TRUE(journey::NewProgram(workshop));
        const QStringList written = CommandGoingOn(workshop, QStringLiteral("Ecrire vers le contrôleur"));
        ASSERT_TRUE(written.contains(QStringLiteral("Ecriture dans le contrôleur réussie.")))
            << written.join(u'|').toStdString();

        const QStringList stopped = CommandGoingOn(workshop, QStringLiteral("Arrêt du contrôleur"));
        EXPECT_TRUE(stopped.join(u'|').contains(QStringLiteral("Arrêt du contrôleur réussi.")))
            << stopped.join(u'|').toStdString();
        QStringList said;
        EXPECT_EQ(RunState(workshop, said).toStdString(), "Arrêt") << said.join(u'|').toStdString();

        const QStringList started = CommandGoingOn(workshop, QStringLiteral("Marche du contrôleur sans RAZ"));
        EXPECT_TRUE(started.join(u'|').contains(QStringLiteral("Démarrage du contrôleur réussi.")))
            << started.join(u'|').toStdString();
        said.clear();
        EXPECT_EQ(RunState(workshop, said).toStdString(), "Marche") << said.join(u'|').toStdString();
    }));
}

// A write to a controller that answers every request late (later than the
// window may ever wait, so a request made on the window's thread shows as a
// stall): its progress
// window shows the transfer to its end and offers no way out of it (a
// program half-written to the controller would be worse than the wait), so
// the Escape a person presses there ends nothing; the window answers
// throughout, the write succeeds, the program in the window is left as it
// was, and the next write succeeds too.
TEST(ControllerToolsJourney, AWriteToASlowControllerRunsToItsEndThroughItsProgressAndTheNextWriteSucceeds)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QStringLiteral("1"), {QStringLiteral("--delay-ms"), QStringLiteral("150")});
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");
        ASSERT_TRUE(journey::NewProgram(workshop));
        const QString titleBefore = workshop.Window().windowTitle();

        QStringList said;
        int progressWindows = 0;
        bool cancelOffered = false;
        workshop.WhenAnyModalShows([&](QWidget& window) {
            if (LabelsOf(workshop, window).startsWith(QStringLiteral("Ecriture vers le contrôleur en cours"))) {
                ++progressWindows;
                for (QPushButton* button : workshop.Shown<QPushButton>(&window))
                    cancelOffered = cancelOffered || PlainText(button->text()) == QStringLiteral("Annuler");
                workshop.Key(Qt::Key_Escape);
            }
            AnswerWindowGoingOn(workshop, said, window);
        });
        LoopWatchdog watchdog{DialogOnScreen};
        watchdog.Begin();
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Ecrire vers le contrôleur")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        watchdog.End();
        workshop.WhenAnyModalShows({});
        EXPECT_EQ(progressWindows, 1) << said.join(u'|').toStdString();
        EXPECT_FALSE(cancelOffered);
        ExpectAnswering(watchdog);
        EXPECT_TRUE(said.contains(QStringLiteral("Ecriture dans le contrôleur réussie.")))
            << said.join(u'|').toStdString();
        EXPECT_EQ(workshop.Window().windowTitle().toStdString(), titleBefore.toStdString());

        const QStringList again = CommandGoingOn(workshop, QStringLiteral("Ecrire vers le contrôleur"));
        EXPECT_TRUE(again.contains(QStringLiteral("Ecriture dans le contrôleur réussie.")))
            << again.join(u'|').toStdString();
    }));
}
