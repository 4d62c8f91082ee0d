// The workshop's command line: words in, option values, flags, the words the
// base receives and the missing-value messages out.
#include <map>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/BatchDisplay.h"
#include "app/IhmCommandLineInfo.h"
#include "platform/MessageBox.h"
#include "platform/ScriptedMessageHost.h"

namespace {

using k52::platform::ScriptedMessageHost;

// Everything one parse leaves behind, copied out so that it can be checked after the parser and
// the message host are gone. The texts are indexed by the Text enum below.
struct Outcome {
    std::array<QString, 5> texts;  // G, F, A, O, S
    bool clipboardDump = false;
    bool executionOrder = false;
    bool authoring = false;
    std::vector<QString> handed;  // words the base received (switches with '-')
    CommandLineInfo info;
    std::uint32_t given = 0;
    std::vector<QString> boxes;
    QString fileName;
};

// Records the words the base receives (switches with their '-').
class SpyParser : public CIhmCommandLineInfo {
public:
    // Keeps a reference to the caller's list, which must therefore outlive the parser.
    SpyParser(IhmCommandLineContext context, std::vector<QString>& handed)
        : CIhmCommandLineInfo(std::move(context)), m_handed(handed)
    {
    }

protected:
    // A switch arrives here without its dash, so the dash is put back for the record. The word
    // then goes on to the base class unchanged; without that call the spy would alter the parse it
    // watches.
    void HandOver(const QString& word, bool isSwitch, bool isLast) override
    {
        m_handed.push_back(isSwitch ? QLatin1Char('-') + word : word);
        CIhmCommandLineInfo::HandOver(word, isSwitch, isLast);
    }

private:
    std::vector<QString>& m_handed;
};

// Runs the parser over the given words with every target pointing into the outcome. The message
// host is in place before the parse starts, so missing-value messages are collected instead of
// shown. No openFile is given, as parsing alone opens nothing.
Outcome Parse(const QStringList& words, const QString& dataFolder = QStringLiteral("/data/"))
{
    Outcome outcome;
    ScriptedMessageHost host;
    k52::platform::MessageHostScope scope(host);
    IhmCommandLineContext context;
    context.texts = &outcome.texts;
    context.clipboardDump = &outcome.clipboardDump;
    context.executionOrder = &outcome.executionOrder;
    context.setCatalogueAuthoring = [&outcome](bool on) { outcome.authoring = on; };
    context.dataFolder = dataFolder;
    context.words = [words] { return words; };
    SpyParser parser(context, outcome.handed);
    outcome.info = parser.Parse();
    // C turned batch output on for the run that read it, not for the next case.
    k52::platform::SetBatchOutput(false);
    outcome.given = parser.GivenSwitches();
    outcome.fileName = parser.fileName;
    for (const auto& shown : host.shown()) {
        EXPECT_EQ(shown.type, k52::platform::kMbOk);
        outcome.boxes.push_back(shown.text);
    }
    return outcome;
}

// The space before the closing quote and the final line break belong to the text: for "-a" the
// quoted part reads "-a ".
QString Line(const char* written)
{
    return QStringLiteral("Erreur dans la commande \"%1 \". Cette commande va être ignorée.\n").arg(QLatin1String(written));
}

// The order must match the slots of Outcome::texts, as the names serve directly as indexes: G is 0
// and S is 4.
enum Text { G, F, A, O, S };

TEST(CommandLine, SwitchesValuesFlagsAndWhatReachesTheBase)
{
    // The flags at the end default to false, so a row spells them out only up to the one it sets.
    // They are read by position: the -W row needs two false values before the true that means
    // dump.
    struct Row {
        const char* name;
        QStringList words;
        std::vector<std::pair<Text, QString>> values;
        std::uint32_t given;
        std::vector<QString> handed;
        std::vector<QString> boxes;
        bool authoring = false, order = false, dump = false, automation = false, embedded = false;
    };
    // Value switches go by their first letter in either case, so -Abc and even -Automation count
    // as -a, and neither they nor their values reach the base. The flag switches are handed over
    // and can depend on case: -E turns authoring on and -e does not. The given bits add up: A is
    // 0x04 and F is 0x20, so "-a x -f" gives 0x24. A second plain word after a value switch
    // replaces the first, as p2 does p1.
    const std::vector<Row> rows{
        {"-a last", {"-a"}, {}, 0x04, {}, {Line("-a")}},
        {"-a p1 p2", {"-a", "p1", "p2"}, {{A, "p2"}}, 0x04, {}, {}},
        {"-A x", {"-A", "x"}, {{A, "x"}}, 0x04, {}, {}},
        {"-Abc x", {"-Abc", "x"}, {{A, "x"}}, 0x04, {}, {}},
        {"-e", {"-e"}, {}, 0, {"-e"}, {}},
        {"-E", {"-E"}, {}, 0, {"-E"}, {}, true},
        {"-Embedding", {"-Embedding"}, {}, 0, {"-Embedding"}, {}, false, false, false, false, true},
        {"-instru", {"-instru"}, {}, 0, {"-instru"}, {}},
        {"-INSTRU", {"-INSTRU"}, {}, 0, {"-INSTRU"}, {}, false, false, false, true},
        {"-Rxyz", {"-Rxyz"}, {}, 0, {"-Rxyz"}, {}, false, true},
        {"-W", {"-W"}, {}, 0, {"-W"}, {}, false, false, true},
        {"-a x -f", {"-a", "x", "-f"}, {{A, "x"}}, 0x24, {}, {Line("-f")}},
        {"-o log", {"-o", "log"}, {{O, "log"}}, 0x80, {}, {}},
        {"-g -s st", {"-g", "cfg.ini", "-s", "st.txt", "-f", "fw"},
         {{G, "cfg.ini"}, {S, "st.txt"}, {F, "fw"}}, 0x160, {}, {}},
        {"absolute path", {"/home/u/p.pk7"}, {}, 0, {"/home/u/p.pk7"}, {}},
        {"-Automation", {"-Automation"}, {}, 0x04, {}, {Line("-a")}},
        {"value then plain", {"-o", "out", "-x", "doc"}, {{O, "out"}}, 0x80, {"-x", "doc"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome out = Parse(row.words);
        // Slots the row does not name stay empty, and comparing the whole array also catches a
        // value stored under the wrong switch.
        std::array<QString, 5> texts;
        for (const auto& [text, value] : row.values)
            texts[text] = value;
        EXPECT_EQ(out.texts, texts);
        EXPECT_EQ(out.given, row.given);
        EXPECT_EQ(out.handed, row.handed);
        EXPECT_EQ(out.boxes, row.boxes);
        EXPECT_EQ(out.authoring, row.authoring);
        EXPECT_EQ(out.executionOrder, row.order);
        EXPECT_EQ(out.clipboardDump, row.dump);
        EXPECT_EQ(out.info.automationServer, row.automation);
        EXPECT_EQ(out.info.startedByCom, row.embedded);
        EXPECT_FALSE(out.info.batchOutput);
        EXPECT_TRUE(out.info.compileProjects.isEmpty());
    }
}

TEST(CommandLine, AnExistingProjectReachesTheBaseAsItsCanonicalPathAndIsOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QFile file(dir.path() + QStringLiteral("/p.pk7"));
    // The file has to exist on disk, because canonicalFilePath() returns an empty string for a
    // path that does not.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString canonical = QFileInfo(file.fileName()).canonicalFilePath();
    const QString roundabout = dir.path() + QStringLiteral("/sub/../p.pk7");

    // The existing path loses its "sub/.." detour, while the missing one is handed over as written
    // and does not replace the file name already found.
    const Outcome out = Parse({roundabout, QStringLiteral("/no/such/q.pk7")});
    EXPECT_EQ(out.handed, (std::vector<QString>{canonical, QStringLiteral("/no/such/q.pk7")}));
    EXPECT_EQ(out.fileName, canonical);

    // A second parser, this time with an openFile callback, separates the two steps: Parse() only
    // remembers the file, and ProcessShellCommand() opens it.
    std::array<QString, 5> texts;
    IhmCommandLineContext context;
    context.texts = &texts;
    context.words = [roundabout] { return QStringList{roundabout}; };
    QStringList opened;
    context.openFile = [&opened](const QString& path) {
        opened.append(path);
        return true;
    };
    CIhmCommandLineInfo parser(context);
    parser.Parse();
    EXPECT_TRUE(opened.isEmpty()) << "opened by the shell command, not by the parse";
    EXPECT_TRUE(parser.ProcessShellCommand());
    EXPECT_EQ(opened, QStringList{canonical});
}

TEST(CommandLine, NoFileNamedOpensNothing)
{
    std::array<QString, 5> texts;
    IhmCommandLineContext context;
    context.texts = &texts;
    // "out.txt" is taken as the value of -o, so it does not count as a file to open.
    context.words = [] { return QStringList{QStringLiteral("-o"), QStringLiteral("out.txt")}; };
    bool opened = false;
    // The assignment both records the call and gives the true that the callback must return.
    context.openFile = [&opened](const QString&) { return opened = true; };
    CIhmCommandLineInfo parser(context);
    parser.Parse();
    EXPECT_TRUE(parser.ProcessShellCommand());
    EXPECT_FALSE(opened);
}

TEST(CommandLine, TheMissingValueMessageRepeatsAfterEachPlainWordInTheOrderAFGOS)
{
    // The nearest switch takes the plain word, so p1 goes to A. F, G, O and S are then still
    // without a value, which gives the first box; "out" settles O, and the two later boxes name F,
    // G and S only. The order inside a box is fixed and does not follow the order typed.
    const Outcome out = Parse({"-s", "-o", "-g", "-f", "-a", "p1", "-o", "out", "p2"});
    const QString all = Line("-f") + Line("-g") + Line("-o") + Line("-s");
    const QString afterOut = Line("-f") + Line("-g") + Line("-s");
    // p1 is the program; "out" fills O; p2 is a plain word after O's value
    // (O still pending, so it replaces it) and the last word.
    EXPECT_EQ(out.boxes, (std::vector<QString>{all, afterOut, afterOut}));
    EXPECT_EQ(out.texts[A], "p1");
    EXPECT_EQ(out.texts[O], "p2");
}

TEST(CommandLine, ProjectsOfCAreRecordedInOrderWithTheDataFolderInFront)
{
    // C takes every plain word up to the next switch. The relative "one.pk7" becomes
    // "/data/one.pk7" and the absolute path stays as it is; -x ends the list, so "three.pk7" is
    // neither compiled nor given the folder. Unlike the values of the other switches, the projects
    // are also handed to the base.
    const Outcome out = Parse({"-c", "one.pk7", "/abs/two.pk7", "-x", "three.pk7"});
    EXPECT_TRUE(out.info.batchOutput);
    EXPECT_EQ(out.info.compileProjects, (QStringList{"/data/one.pk7", "/abs/two.pk7"}));
    EXPECT_EQ(out.given, CIhmCommandLineInfo::kSwitchC);
    EXPECT_TRUE(out.boxes.empty());
    EXPECT_EQ(out.handed, (std::vector<QString>{"-c", "/data/one.pk7", "/abs/two.pk7", "-x", "three.pk7"}));
}

}  // namespace

// Only -h, -H, --help and -? ask for the help, wherever they stand; no
// switch of the workshop starts with h or ?, and plain words never do.
TEST(CommandLine, HelpIsAskedOnlyByItsOwnSwitches)
{
    struct Case {
        QStringList words;
        bool help;
    };
    // A longer word such as -help counts too, even after another switch and its value. A lone
    // dash, --version and a file whose name starts with h do not.
    const Case cases[] = {
        {{QStringLiteral("--help")}, true},
        {{QStringLiteral("-h")}, true},
        {{QStringLiteral("-H")}, true},
        {{QStringLiteral("-?")}, true},
        {{QStringLiteral("-c"), QStringLiteral("a.pk7"), QStringLiteral("-help")}, true},
        {{QStringLiteral("-c"), QStringLiteral("h.pk7")}, false},
        {{QStringLiteral("/home/user/h.pk7")}, false},
        {{QStringLiteral("-INSTRU"), QStringLiteral("-")}, false},
        {{QStringLiteral("--version")}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AsksForHelp(c.words), c.help) << c.words.join(u' ').toStdString();

    // One line per switch, then where relative paths start.
    const QString help = CommandLineHelp([](std::uint32_t number) { return QString::number(number); },
                                         QStringLiteral("/data/"));
    // The lookup returns each number as its own text, so the result shows which texts are used and
    // in what order. Empty lines are dropped before comparing, so the spacing between lines is not
    // checked.
    EXPECT_EQ(help.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"61010", "61011", "61012", "61013", "61014", "61015", "61016", "61017", "61018", "61019",
                           "61020"}));
}

// A batch switch, with its value or without, falls back on the offscreen
// platform, after the display its environment names; the window of an
// interactive run, and a platform the user chose, are left to the toolkit.
TEST(CommandLine, ABatchTaskRunsWithoutADisplay)
{
    struct Case {
        QStringList words;
        std::map<std::string, QByteArray> environment;
        QByteArray platforms;
    };
    const QStringList compile{QStringLiteral("-c"), QStringLiteral("a.pk7")};
    // Qt tries the platforms of such a list from left to right, so offscreen stands last and
    // serves when no display can be used. With both displays named, xcb goes first unless the
    // session type is wayland. A platform already set in QT_QPA_PLATFORM gives an empty list,
    // which leaves the choice alone.
    const Case cases[] = {
        {compile, {}, "offscreen"},
        {compile, {{"DISPLAY", ":0"}}, "xcb;offscreen"},
        {compile, {{"WAYLAND_DISPLAY", "wayland-0"}}, "wayland;offscreen"},
        {compile, {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, "xcb;wayland;offscreen"},
        {compile,
         {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}},
         "wayland;xcb;offscreen"},
        {compile, {{"QT_QPA_PLATFORM", "xcb"}}, ""},
        {{QStringLiteral("-S"), QStringLiteral("status.txt")}, {}, "offscreen"},
        {{QStringLiteral("-a"), QStringLiteral("p.pk7"), QStringLiteral("-o"), QStringLiteral("log")}, {}, "offscreen"},
        {{QStringLiteral("-f"), QStringLiteral("fw")}, {}, "offscreen"},
        {{QStringLiteral("-g"), QStringLiteral("port.ini")}, {}, "offscreen"},
        // A switch without its value: its message reaches the person with a
        // display or without.
        {{QStringLiteral("-s")}, {{"DISPLAY", ":0"}}, "xcb;offscreen"},
        {{QStringLiteral("-s")}, {}, "offscreen"},
        {{QStringLiteral("-s"), QStringLiteral("-INSTRU")}, {}, "offscreen"},
        {{QStringLiteral("-Compile")}, {}, "offscreen"},
        {{QStringLiteral("-o"), QStringLiteral("log")}, {}, "offscreen"},
        // No batch switch: the window opens.
        {{QStringLiteral("-INSTRU")}, {}, ""},
        {{QStringLiteral("-r"), QStringLiteral("a.pk7")}, {}, ""},
        {{QStringLiteral("a.pk7")}, {}, ""},
        {{}, {}, ""},
    };
    for (const Case& c : cases) {
        // Reads the row's own variables in place of the real environment, so the result does not
        // depend on the machine's display. An absent variable reads as empty.
        const auto variable = [&c](const char* name) {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? QByteArray() : found->second;
        };
        EXPECT_EQ(BatchPlatformList(c.words, variable), c.platforms) << c.words.join(u' ').toStdString();
    }
}

// Start-up with the real parser and the boxes as the workshop shows them.
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include "TestApplication.h"
#include "app/OstraneApp.h"
#include "app/PlatformServices.h"
#include "app/QtMessagePresenter.h"
#include "app/ShellObjects.h"
#include "platform/ProgramFolder.h"

namespace {

// Records every dialog that shows as a window of its own, and closes it
// as soon as its loop turns: a box nobody answers would hold the run.
class ShownDialogs : public QObject {
public:
    // Installed on the application object, the filter sees the events of all objects in its
    // thread, so the application must exist before this object is made.
    ShownDialogs() { qApp->installEventFilter(this); }
    ~ShownDialogs() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        // A dialog embedded in another widget is not a window and is left alone.
        if (event->type() == QEvent::Show && dialog && dialog->isWindow()) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            shown << (box ? box->text() : dialog->windowTitle());
            QPointer<QDialog> closing(dialog);
            // The Show event comes before the dialog's modal loop has started, so closing it right
            // here would be too early. The queued call runs once that loop turns, and the pointer
            // check covers a dialog that has gone in the meantime.
            QMetaObject::invokeMethod(
                dialog, [closing] {
                    if (closing)
                        closing->done(QDialog::Rejected);
                },
                Qt::QueuedConnection);
        }
        // The event is only watched, not consumed, so the dialog still shows normally.
        return QObject::eventFilter(watched, event);
    }
};

// Takes the place of the real compilation: it collects the projects it is given and reports
// success, so the test can count them.
struct CompilingRoad : IBatchRoad {
    int Run() override { return 1; }
    bool CompileProjects(const QStringList& projects) override
    {
        compiled += projects;
        return true;
    }
    QStringList compiled;
};

// A value switch without its value: with C anywhere on the line, its message
// goes to "Erreur.txt" and nothing modal opens; without C it shows as a box.
TEST(CommandLineAtStartUp, AMissingValueOfABatchCompilationGoesToTheErrorFileWhereverCStands)
{
    TestApplication();
    struct Case {
        QStringList words;
        int messages;  // the "-a" message, told after each plain word and the last
        bool batch;
    };
    // In the first three rows -a never gets a value, because each plain word goes to the switch
    // just before it. The third row tells the message twice, once after "log.txt" and once after
    // "grand.pk7". In the last row -a is itself the last word, which is enough for one message.
    const Case cases[] = {
        {{"-c", "K7User/grand.pk7", "-a"}, 1, true},
        {{"-a", "-c", "K7User/grand.pk7"}, 1, true},
        {{"-a", "-o", "log.txt", "-c", "grand.pk7"}, 2, true},
        {{"-a"}, 1, false},
    };
    // The current folder belongs to the whole process, so it is remembered here and put back after
    // the last case.
    const QString previousFolder = QDir::currentPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        QTemporaryDir launch, data;
        // Each case starts in a fresh folder, where "Erreur.txt" is expected, so a file left by an
        // earlier case cannot be mistaken for this one's.
        ASSERT_TRUE(QDir::setCurrent(launch.path()));
        const QString errorFile = launch.filePath(QStringLiteral("Erreur.txt"));

        CQtMessagePresenter presenter([]() -> QWidget* { return nullptr; });
        ShellEnvironment env;
        env.programFolder = QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/';
        env.dataFolder = data.path() + u'/';
        env.profileReader = PlatformProfileReader();
        env.langModules = PlatformLangModuleLoader();
        env.presenter = &presenter;
        ShownDialogs dialogs;
        {
            // The inner block destroys the shell objects before the dialogs and the error file are
            // examined.
            CShellObjects objects(env);
            IhmCommandLineContext lineContext;
            // The parser writes into the shell's own texts, so the application works from the
            // values found on the line.
            lineContext.texts = &objects.commandLineTexts;
            lineContext.dataFolder = env.dataFolder;
            lineContext.words = [&c] { return c.words; };
            CIhmCommandLineInfo line(lineContext);
            CompilingRoad road;
            ShellNeighbours neighbours;
            neighbours.commandLine = &line;
            neighbours.batchRoad = &road;
            // The neighbours must be set before InitInstance(), which would otherwise start
            // without this command line and batch road.
            objects.app->SetNeighbours(neighbours);
            objects.app->InitInstance();
            objects.app->ExitInstance();
            EXPECT_EQ(road.compiled.size(), c.batch ? 1 : 0);
        }

        QStringList expected;
        for (int i = 0; i < c.messages; ++i)
            expected << Line("-a");
        QFile written(errorFile);
        if (c.batch) {
            EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(u'|').toStdString();
            EXPECT_TRUE(written.open(QIODevice::ReadOnly));
            // Each message already ends in a line break and the file adds another, so two messages
            // are separated by an empty line.
            EXPECT_EQ(QString::fromUtf8(written.readAll()), expected.join(u'\n') + u'\n');
        } else {
            EXPECT_EQ(dialogs.shown, expected);
            EXPECT_FALSE(written.exists());
        }
    }
    QDir::setCurrent(previousFolder);
}

}  // namespace
