// Journeys with the controller's tools: `k52emu` runs as a program of its own
// on free loopback ports, and the person reaches it through the windows of
// the workshop only: the discovery list, the data-log reading and the
// firmware update.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <chrono>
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

// The window answered throughout an operation, with its own window on screen.
void ExpectAnswering(const LoopWatchdog& watchdog)
{
    EXPECT_GT(watchdog.Answered(), 0);
    EXPECT_LT(watchdog.Longest(), std::chrono::milliseconds(100));
    EXPECT_EQ(watchdog.WithoutDialog(), 0) << "of " << watchdog.Checked() << " moments past the first";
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

// The add dialog's search, on the discovery port the person types, finds
// the emulator on the loopback; the list shows it under its name, and OK on
// its row makes it the chosen controller (the connection window shows it
// when opened again); the workshop then identifies it as the controller it
// stands for.
TEST_P(ControllerToolsDiscovery, TheSearchListsTheControllerAndTheWorkshopIdentifiesIt)
{
    const Identity identity = GetParam();
    const QString label = (QStringLiteral("K52EMU ") + QString::fromLatin1(identity.choice)).trimmed();
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, QString::fromLatin1(identity.choice), {QStringLiteral("--label"), label});
        ASSERT_TRUE(emulator.Listening());

        LoopWatchdog watchdog{[] { return Workshop::ActiveModal() != nullptr; }};
        watchdog.Begin();
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");
        watchdog.End();
        ExpectAnswering(watchdog);

        // The connection window again: the chosen controller is the one found
        // (its name shows in the chosen field once the list shows its
        // address).
        QString chosenLabel;
        QString listed;
        workshop.WhenModalShows([&](QWidget& discovery) {
            Workshop::WaitFor([&] {
                const QList<QLineEdit*> fields = workshop.Shown<QLineEdit>(&discovery);
                chosenLabel = fields.isEmpty() ? QString() : fields.front()->text().trimmed();
                listed.clear();
                for (QTreeWidget* list : workshop.Shown<QTreeWidget>(&discovery))
                    for (int row = 0; row < list->topLevelItemCount(); ++row)
                        listed += list->topLevelItem(row)->text(0).trimmed() + u'@' + list->topLevelItem(row)->text(2);
                return !chosenLabel.isEmpty() && !listed.isEmpty();
            });
            workshop.Key(Qt::Key_Escape);
        });
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Configurer la connexion..."),
                             QStringLiteral("Ethernet")});
        EXPECT_TRUE(workshop.ModalsAnswered());
        EXPECT_EQ(chosenLabel.toStdString(), label.toStdString());
        EXPECT_EQ(listed.toStdString(), (label + QStringLiteral("@127.0.0.1")).toStdString());

        QStringList said;
        EXPECT_EQ(
            ReadFromWindow(workshop, Diagnostic(), Diagnostic(), QStringLiteral("Type de contrôleur"), said).toStdString(),
            identity.name)
            << said.join(u'|').toStdString();
    }));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ControllerToolsDiscovery,
                         ::testing::Values(Identity{"", "VX 12E", "FirstEthernet"},
                                           Identity{"51741103", "VX 12", "ByReference"},
                                           Identity{"51741123", "VX 12G", "Gprs"},
                                           Identity{"3", "VX 12S", "ByNumber"}),
                         [](const auto& info) { return std::string(info.param.caseName); });

// The controller holds a data log of nine channels (the first with a
// decimal, the ninth in the second group); the window's data-log reading,
// into a folder typed in its dialog, writes one CSV file a group, whose rows
// are the controller's, one by one.
TEST(ControllerToolsJourney, TheDataLogReadFromTheControllerIsWrittenIntoCsvFilesRowByRow)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray header = "DATE(DD/MM/YY);TIME(hh:mm:ss);Temp (C);Level;C3;C4;C5;C6;C7;Pressure (bar);";
    const QList<QByteArray> rows = {
        "03/02/27;07:08:09;12,5;300;0;1;2;3;4;5",
        "03/02/27;07:09:09;-1,5;-2;32767;-32768;0;0;0;0",
        "04/02/27;23:59:59;0,0;7;7;7;7;7;7;7",
    };
    const QByteArray flow = ";Flow (l/h);";
    const QList<QByteArray> flows = {";17", ";-4", ";0"};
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
        LoopWatchdog watchdog{[] { return Workshop::ActiveModal() != nullptr; }};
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
