// The batch compilation and the batch tasks against doubles of the main
// window, the projects, the link set-up and the controller; logs compared
// with their golden texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "platform/MessageBox.h"
#include "platform/ScriptedMessageHost.h"
#include "project/BatchCompilation.h"
#include "project/BatchRoad.h"

namespace {

using k52::platform::ScriptedMessageHost;

// Drives the batch compilation and the batch road in memory, then a whole start-up of the
// application. Road binds a BatchTaskContext to its own doubles and output strings; a test writes
// option texts into the array the context points to, runs, and then compares the captured log and
// what the doubles recorded. FakeProject also sees the host double, so a controller write can note
// the silent depth at that moment. The last part shares one array of option texts between the real
// command line parser and the road, and follows a failing task through InitInstance and
// ExitInstance.
struct FakeBatchHost : IBatchHost {
    bool HasMainWindow() override { return exists; }
    void HideMainWindow() override { ++hidden; }
    // A depth, not a flag: 1 is expected while a task runs and 0 after it, so a missing or doubled
    // pop shows as a value other than 0.
    void PushSilentMode() override { ++silent; }
    void PopSilentMode() override { --silent; }
    void DestroyMainFrame() override
    {
        ++destroyed;
        // HasMainWindow() answers false from here on, while the counter keeps rising, so a second
        // removal would still show as 2.
        exists = false;
    }
    bool exists = true;
    int hidden = 0, silent = 0, destroyed = 0;
};

struct FakeProject : IBatchProject {
    bool Compile(int& result) override
    {
        // The code is set even when compileRuns is false. With the default code 0 the returned
        // value alone then says that the compilation failed, which a caller has to honour.
        result = compilerResult;
        return compileRuns;
    }
    bool LoadRemovedBlocks() const override { return removedBlocks; }
    bool Save(const QString& path) override
    {
        saved.append(path);
        return true;
    }
    bool WriteToController() override
    {
        // Noted before the outcome is decided, so a write that fails is recorded too; -1 marks a
        // project without a host, as in the compilation tests, which use FakeProjects on its own.
        writes.push_back(host ? host->silent : -1);
        // With a question set, the answer alone decides the result and writeSucceeds is not read;
        // an answer of No therefore looks to the task like a failed write.
        if (!question.isEmpty())
            return k52::platform::AppMessageBox(question, k52::platform::kMbYesNo) == k52::platform::kAnswerYes;
        return writeSucceeds;
    }
    int compilerResult = 0;
    bool compileRuns = true;
    bool removedBlocks = false;
    bool writeSucceeds = true;
    QString question;  // asked by the write, which goes on after Yes only
    FakeBatchHost* host = nullptr;
    QStringList saved;
    std::vector<int> writes;  // the silent depth at each write
};

// One project serves every path, so its saved and writes lists add up over several openings and a
// test must clear them between steps. The pointer handed out is to a member: the double keeps
// ownership.
struct FakeProjects : IBatchProjects {
    IBatchProject* Open(const QString& path) override
    {
        // The path is recorded before the answer, so a refused opening is listed as well; an empty
        // list means that nothing tried to open a project.
        opened.append(path);
        return opens ? &project : nullptr;
    }
    void CloseAll() override { ++closed; }
    FakeProject project;
    bool opens = true;
    QStringList opened;
    int closed = 0;
};

struct FakeComm : IBatchCommSetup {
    bool SetComm(const QString& port, const QString& label, std::uint32_t address, const QString& reference) override
    {
        // Flattens a call into one string: port COM12 with an empty label, address 0 and an empty
        // reference gives "COM12||0|". It is recorded before the answer, so a refused port appears
        // too.
        calls.append(port + u'|' + label + u'|' + QString::number(address) + u'|' + reference);
        return succeeds;
    }
    QStringList calls;
    bool succeeds = true;
};

// The batch road with its doubles, its log captured from standard output.
struct Road {
    // The context keeps pointers to members and the output lambdas capture this, so a Road has to
    // stay where it was built: a copy's context would still point into the first object.
    explicit Road(const QString& dataFolder)
    {
        context.texts = &texts;
        context.dataFolder = dataFolder;
        context.host = &host;
        context.projects = &projects;
        context.comm = &comm;
        // A fixed stamp in place of the time lets whole logs be compared for equality; Header()
        // expects the same word.
        context.timeStamp = [] { return QStringLiteral("STAMP"); };
        context.standardOutput = [this](const QByteArray& bytes) { console += QString::fromUtf8(bytes); };
        context.standardError = [this](const QByteArray& bytes) { errors += QString::fromUtf8(bytes); };
        projects.project.host = &host;
    }
    int Run()
    {
        // A new road for each run, built after the test has set its options and doubles.
        CBatchRoad road(context);
        return road.Run();
    }
    QString& Value(CDevCommandLine::Option option) { return texts[option]; }

    // One text per option, indexed by CDevCommandLine::Option; an empty text means that the option
    // was not given.
    std::array<QString, 5> texts;
    BatchTaskContext context;
    FakeBatchHost host;
    FakeProjects projects;
    FakeComm comm;
    QString console;
    QString errors;
};

// The frame that opens a task's log: Header("X") gives "------\nSTAMP\nX\n". The title is read as
// UTF-8 because the task titles carry accents.
QString Header(const char* title)
{
    return QStringLiteral("------\nSTAMP\n") + QString::fromUtf8(title) + u'\n';
}
// Both closing lines begin with a line break. After a text that ends its own line, such as "OK\n",
// this leaves a blank line; after one that does not, such as "n'existe pas.", it merely ends that
// line.
const QString kSuccess = QStringLiteral("\n==> Exécution terminée avec succès.\n");
const QString kFailure = QStringLiteral("\n==> Erreur lors de l'exécution de la tâche.\n");

QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
}

// Creates the parent folders first, since opening a QFile for writing does not. ASSERT_TRUE needs
// a function returning void, and a failure leaves this helper, not the test that called it.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The order of the members matters: data is built from dir, and scope refers to messages, so it
// comes after it and is destroyed before it. data ends with a slash because the tests append file
// names directly.
struct BatchTasks : ::testing::Test {
    QTemporaryDir dir;
    QString data = dir.path() + u'/';
    ScriptedMessageHost messages;
    k52::platform::MessageHostScope scope{messages};
};

TEST_F(BatchTasks, CompilationSavesAndClosesOnlyWhatCompiledWithoutAFatalError)
{
    struct Row {
        int result;
        bool saved;
    };
    // A code other than 0 is not a failure in itself: 70, 74 and 90 are saved like 0, while 1 and
    // 53 make the compilation answer false and save nothing.
    for (const Row row : {Row{0, true}, Row{70, true}, Row{74, true}, Row{90, true}, Row{1, false}, Row{53, false}}) {
        SCOPED_TRACE(row.result);
        FakeProjects projects;
        projects.project.compilerResult = row.result;
        EXPECT_EQ(CompileBatchProjects(projects, {QStringLiteral("/p/one.pk7")}), row.saved);
        EXPECT_EQ(projects.project.saved, row.saved ? QStringList{"/p/one.pk7"} : QStringList{});
        // Closed once in each row, including those where nothing was saved.
        EXPECT_EQ(projects.closed, 1);
    }
}

TEST_F(BatchTasks, CompilationWritesThePathFirstAndKeepsWhatItCannotSaveWhole)
{
    const QString errors = data + QStringLiteral("Erreur.txt");
    // This setting lives outside the fixture, so it would last into later tests if it were not
    // switched off again near the end of this one.
    k52::platform::SetBatchOutput(true, errors);
    FakeProjects projects;
    EXPECT_TRUE(CompileBatchProjects(projects, {"/p/one.pk7", "/p/two.pk5"}));
    EXPECT_EQ(projects.opened, (QStringList{"/p/one.pk7", "/p/two.pk5"}));
    // An older project is saved as the newer one beside it.
    EXPECT_EQ(projects.project.saved, (QStringList{"/p/one.pk7", "/p/two.pk7"}));
    EXPECT_TRUE(ReadAll(errors).startsWith(QStringLiteral("/p/one.pk7")));
    EXPECT_TRUE(ReadAll(errors).contains(QStringLiteral("/p/two.pk5")));

    // The same project double is used again, so the paths saved above would otherwise hide whether
    // this step saved anything.
    projects.project.saved.clear();
    projects.project.removedBlocks = true;
    EXPECT_FALSE(CompileBatchProjects(projects, {"/p/one.pk7"})) << "a load that removed blocks counts as failed";
    EXPECT_TRUE(projects.project.saved.isEmpty());

    projects.opens = false;
    EXPECT_FALSE(CompileBatchProjects(projects, {"/p/missing.pk7"}));
    projects.opens = true;
    // The other two causes of failure are put back first, so that a compiler that does not run is
    // the one reason left; its code is still 0.
    projects.project.removedBlocks = false;
    projects.project.compileRuns = false;
    EXPECT_FALSE(CompileBatchProjects(projects, {"/p/one.pk7", "/p/two.pk7"}));
    k52::platform::SetBatchOutput(false);
    // The extension is recognised in capitals too, and is written in small letters.
    EXPECT_EQ(BatchSavePath("/p/X.PK5"), "/p/X.pk7");
}

TEST_F(BatchTasks, GoldenLogsOfTheConfigurationAndFirmwareTasks)
{
    // The rows name their files without a folder; the log shows them resolved to K7User under the
    // data folder.
    const QString user = data + QStringLiteral("K7User/");
    WriteFile(user + "plain.ini", "[OTHER]\nX=1\n");
    // The section name is in small letters on purpose. Were it not recognised, this file would
    // behave like plain.ini and ask for COM0; instead the empty value is found and the link set-up
    // is not called.
    WriteFile(user + "empty.ini", "[comm_setup]\nCOM=\n");
    WriteFile(user + "port.ini", "[COMM_SETUP]\nCOM=12\n");
    WriteFile(user + "bad.ini", "[COMM_SETUP]\nCOM=3;rm\n");
    const QString title = QStringLiteral("Mise à jour des configurations.");
    struct Row {
        const char* name;
        QString file;
        // Run() answers 1 for success and 0 for failure, the reverse of a process exit code.
        int result;
        QString log;
        QStringList calls;
        bool refused = false;  // the link set-up refuses the port
    };
    const QString loading = QStringLiteral("Chargement du fichier de configuration : ") + user;
    const std::vector<Row> rows{
        {"no section", "plain.ini", 1,
         loading + "plain.ini\nPort COM :\nCOM0\nOK\n", {"COM0||0|"}},
        {"COM=", "empty.ini", 1, loading + "empty.ini\nPort COM :\n", {}},
        {"COM=12", "port.ini", 1, loading + "port.ini\nPort COM :\nCOM12\nOK\n", {"COM12||0|"}},
        // Logged as given, then refused by the link set-up.
        {"COM=3;rm", "bad.ini", 0, loading + "bad.ini\nPort COM :\nCOM3;rm\nErreur\n", {"COM3;rm||0|"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Road road(data);
        road.Value(CDevCommandLine::kConfigFile) = row.file;
        road.comm.succeeds = !row.refused;
        EXPECT_EQ(road.Run(), row.result);
        EXPECT_EQ(road.console, Header(title.toUtf8()) + row.log + (row.result ? kSuccess : kFailure));
        EXPECT_EQ(road.comm.calls, row.calls);
        // The frame is removed and silent mode ended after the refused row as well as after the
        // successful ones.
        EXPECT_EQ(road.host.destroyed, 1);
        EXPECT_EQ(road.host.silent, 0);
    }

    // A port the frame refuses.
    Road refused(data);
    refused.comm.succeeds = false;
    // An absolute path this time, which is used as given; the file is the one that succeeded
    // above, so the refusal alone makes the difference.
    refused.Value(CDevCommandLine::kConfigFile) = user + "port.ini";
    EXPECT_EQ(refused.Run(), 0);
    EXPECT_TRUE(refused.console.endsWith("COM12\nErreur\n" + kFailure));

    Road firmware(data);
    firmware.Value(CDevCommandLine::kFirmware) = QStringLiteral("x");
    EXPECT_EQ(firmware.Run(), 1);
    // The title has "Mise a jour" without the accent and the next line has "Mise à jour" with it.
    // The comparison is exact, so a change to either text must be made on both sides.
    EXPECT_EQ(firmware.console, Header("Mise a jour du contrôleur.") +
                                    QStringLiteral("Mise à jour du firmware pour contrôleur K7 : x\n") + kSuccess);
    EXPECT_TRUE(firmware.comm.calls.isEmpty());
    EXPECT_TRUE(firmware.projects.opened.isEmpty());
}

TEST_F(BatchTasks, AMissingConfigurationEndsTheRunBeforeTheProgramTask)
{
    Road road(data);
    road.Value(CDevCommandLine::kConfigFile) = QStringLiteral("missing.ini");
    road.Value(CDevCommandLine::kUserProgram) = QStringLiteral("p.pk7");
    EXPECT_EQ(road.Run(), 0);
    const QString path = data + QStringLiteral("K7User/missing.ini");
    EXPECT_EQ(road.console, Header("Mise à jour des configurations.") +
                                QStringLiteral("Chargement du fichier de configuration : ") + path +
                                QStringLiteral("\nErreur : Le fichier ") + path + QStringLiteral(" n'existe pas.") +
                                kFailure);
    // The program task was asked for too, but the failed configuration stops the run: nothing is
    // opened, and the exact log above has no second header.
    EXPECT_TRUE(road.projects.opened.isEmpty());
    EXPECT_EQ(road.host.destroyed, 1);
    EXPECT_EQ(road.host.hidden, 1);
    EXPECT_EQ(road.host.silent, 0);
}

// Without a task the road answers 1 and leaves the window, silent mode and frame untouched. An
// output file is not a task by itself, so it does not even get created.
TEST_F(BatchTasks, NoTaskOrAnOutputFileAloneRunsNothing)
{
    Road none(data);
    EXPECT_EQ(none.Run(), 1);
    Road output(data);
    output.Value(CDevCommandLine::kOutputFile) = QStringLiteral("out.txt");
    EXPECT_EQ(output.Run(), 1);
    for (const Road* road : {&none, &output}) {
        EXPECT_TRUE(road->console.isEmpty());
        EXPECT_EQ(road->host.hidden, 0);
        EXPECT_EQ(road->host.silent, 0);
        EXPECT_EQ(road->host.destroyed, 0);
    }
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("out.txt")));
}

TEST_F(BatchTasks, TheProgramTask)
{
    const QString program = data + QStringLiteral("K7User/p.pk7");
    WriteFile(program, "x");
    const QString header = Header("Chargement d'un programme utilisateur.");
    struct Row {
        const char* name;
        QString value;
        bool exists = true, opens = true, writes = true;
        QString log;
    };
    // The rows also fix the order of the checks. Without a main window the log has "Erreur" and no
    // path, so the window is tested before the path is written; a missing file is reported before
    // any opening; later failures follow the path line.
    const std::vector<Row> rows{
        {"success", "p.pk7", true, true, true, program + "\nEcriture dans le contrôleur réussie.\n" + kSuccess},
        {"missing", "q.pk7", true, true, true,
         "Erreur lors de l'accès au fichier : " + data + "K7User/q.pk7\n" + kFailure},
        {"no document", program, true, false, true, program + "\nErreur\n" + kFailure},
        {"write fails", "p.pk7", true, true, false, program + "\nErreur\n" + kFailure},
        {"no main window", "p.pk7", false, true, true, "Erreur" + kFailure},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Road road(data);
        road.host.exists = row.exists;
        road.projects.opens = row.opens;
        road.projects.project.writeSucceeds = row.writes;
        road.Value(CDevCommandLine::kUserProgram) = row.value;
        // The name is compared through std::string because two const char pointers would be
        // compared by address.
        EXPECT_EQ(road.Run(), row.name == std::string("success") ? 1 : 0);
        EXPECT_EQ(road.console, header + row.log);
        // The failing write is included: it too was tried exactly once, at silent depth 1.
        if (row.opens && row.exists && row.name != std::string("missing")) {
            EXPECT_EQ(road.projects.project.writes, std::vector<int>{1}) << "written in silent mode";
        }
        EXPECT_EQ(road.projects.closed, 0) << "the document stays open";
    }
}

// A question of an operation that a task runs is shown to nobody: it goes to
// the log, is answered No, and the run ends with the task's failure.
TEST_F(BatchTasks, AQuestionDuringATaskGoesToTheLogAndIsAnsweredNo)
{
    const QString program = data + QStringLiteral("K7User/p.pk7");
    WriteFile(program, "x");
    Road road(data);
    road.projects.project.question = QStringLiteral("Le contrôleur est en marche. L'arrêter ?");
    road.Value(CDevCommandLine::kUserProgram) = QStringLiteral("p.pk7");
    EXPECT_EQ(road.Run(), 0);
    // The question stands between the path and the error line. Answered No, the write returns
    // false and the task ends as it does for a failed write.
    EXPECT_EQ(road.console, Header("Chargement d'un programme utilisateur.") + program +
                                "\nLe contrôleur est en marche. L'arrêter ?\nErreur\n" + kFailure);
    EXPECT_TRUE(messages.shown().empty());
    // After the run the user answers again.
    EXPECT_FALSE(k52::platform::IsUnattended());

    // Tasks of a run that nobody watches from its start (a batch compilation)
    // leave it so: its questions still go where they went.
    QStringList before;
    // A handler installed before the run, as for a program that is unattended from its start.
    k52::platform::SetUnattended([&before](const QString& text) { before << text; });
    Road again(data);
    again.projects.project.question = QStringLiteral("Le contrôleur est en marche. L'arrêter ?");
    again.Value(CDevCommandLine::kUserProgram) = QStringLiteral("p.pk7");
    EXPECT_EQ(again.Run(), 0);
    ASSERT_TRUE(k52::platform::IsUnattended());
    k52::platform::AppMessageBox(QStringLiteral("after"), k52::platform::kMbYesNo);
    // Just the one text: the question asked during the run did not come here, and the one asked
    // afterwards did, so the earlier handler was put back.
    EXPECT_EQ(before, QStringList{QStringLiteral("after")});
    // The handler refers to the local list, so it has to be removed before the test returns.
    k52::platform::SetUnattended({});
}

TEST_F(BatchTasks, TheReportHasItsOwnFileApartFromTheOutputFileAndBothAreUserOnly)
{
    Road road(data);
    road.Value(CDevCommandLine::kFirmware) = QStringLiteral("fw");
    road.Value(CDevCommandLine::kOutputFile) = QStringLiteral("logs/new/out.txt");
    road.Value(CDevCommandLine::kStatusFile) = data + QStringLiteral("status/st.txt");
    // The firmware task succeeds, but the report after it fails, and that makes the result of the
    // whole run 0.
    EXPECT_EQ(road.Run(), 0) << "no controller here";
    EXPECT_TRUE(road.console.isEmpty());
    const QString report = Header("Lecture des informations contrôleur.") + "Demande Status\n - Erreur : " + kFailure;
    // The output file logs the tasks before the report, and nothing of it.
    EXPECT_EQ(ReadAll(data + "logs/new/out.txt"),
              Header("Mise a jour du contrôleur.") + "Mise à jour du firmware pour contrôleur K7 : fw\n" + kSuccess);
    EXPECT_EQ(ReadAll(data + "status/st.txt"), report);
    for (const char* path : {"logs/new/out.txt", "status/st.txt"}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(data + path).constData(), &info), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for group and others.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    }
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(data + "logs/new").constData(), &folder), 0);
    // The run created this folder itself, so its permissions are the run's choice: 0700, closed to
    // other users.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    // A status file alone: nothing on standard output once the tasks began.
    Road alone(data);
    alone.Value(CDevCommandLine::kStatusFile) = QStringLiteral("st2.txt");
    alone.Run();
    EXPECT_TRUE(alone.console.isEmpty());
    EXPECT_TRUE(ReadAll(data + "st2.txt").startsWith(Header("Lecture des informations contrôleur.")));

    // A log that cannot be written loses its texts; the tasks still run.
    Road lost(data);
    // A plain file in the place of the folder makes the path impossible to create whatever rights
    // the user has, which removing write permission would not do for root.
    WriteFile(data + "blocked", "a file where a folder should be");
    lost.Value(CDevCommandLine::kFirmware) = QStringLiteral("fw");
    lost.Value(CDevCommandLine::kOutputFile) = QStringLiteral("blocked/out.txt");
    EXPECT_EQ(lost.Run(), 1);
    EXPECT_TRUE(lost.console.isEmpty());

    // A report file that cannot be written: the log says so and keeps the
    // report, in the output file or on the console.
    const QString notWritten = "Erreur lors de l'accès au fichier : " + data + "blocked/st.txt\n";
    Road lostReport(data);
    lostReport.Value(CDevCommandLine::kOutputFile) = QStringLiteral("out3.txt");
    lostReport.Value(CDevCommandLine::kStatusFile) = QStringLiteral("blocked/st.txt");
    EXPECT_EQ(lostReport.Run(), 0);
    // The line about the report file comes without a task header, directly before the report.
    EXPECT_EQ(ReadAll(data + "out3.txt"), notWritten + report);
    EXPECT_TRUE(lostReport.console.isEmpty());
    Road lostReportAlone(data);
    lostReportAlone.Value(CDevCommandLine::kStatusFile) = QStringLiteral("blocked/st.txt");
    EXPECT_EQ(lostReportAlone.Run(), 0);
    EXPECT_EQ(lostReportAlone.console, notWritten + report);

    // One file named for both: it keeps the firmware log, then the report once.
    Road same(data);
    same.Value(CDevCommandLine::kFirmware) = QStringLiteral("fw");
    same.Value(CDevCommandLine::kOutputFile) = QStringLiteral("both.txt");
    // One name is relative and the other absolute, so the two can be found equal only once both
    // are resolved against the data folder.
    same.Value(CDevCommandLine::kStatusFile) = data + QStringLiteral("both.txt");
    EXPECT_EQ(same.Run(), 0);
    EXPECT_EQ(ReadAll(data + "both.txt"),
              Header("Mise a jour du contrôleur.") + "Mise à jour du firmware pour contrôleur K7 : fw\n" + kSuccess +
                  report);
}

// An output file that cannot be created loses the log while the tasks still
// run: one line on standard error names the file and says why, so that a
// script does not look for it; a log created says nothing there.
TEST_F(BatchTasks, AnOutputFileThatCannotBeCreatedIsNamedOnStandardError)
{
    WriteFile(data + "blocked", "a file where a folder should be");
    Road lost(data);
    lost.Value(CDevCommandLine::kFirmware) = QStringLiteral("fw");
    lost.Value(CDevCommandLine::kOutputFile) = QStringLiteral("blocked/out.txt");
    EXPECT_EQ(lost.Run(), 1) << "the task still ran";
    EXPECT_TRUE(lost.console.isEmpty());
    // The reason is built with strerror, as its wording depends on the system and locale; ENOTDIR
    // is the error for a path that passes through a plain file.
    EXPECT_EQ(lost.errors, "Le fichier journal " + data + "blocked/out.txt ne peut pas être créé : " +
                               QString::fromLocal8Bit(std::strerror(ENOTDIR)) + u'\n');

    Road created(data);
    created.Value(CDevCommandLine::kFirmware) = QStringLiteral("fw");
    created.Value(CDevCommandLine::kOutputFile) = QStringLiteral("logs/out.txt");
    EXPECT_EQ(created.Run(), 1);
    EXPECT_TRUE(created.errors.isEmpty());
    EXPECT_TRUE(ReadAll(data + "logs/out.txt").endsWith(kSuccess));
}

TEST_F(BatchTasks, FinishRemovesTheFrameOnceAndPopsSilentMode)
{
    std::array<QString, 5> texts;
    // One task has to be set, or there would be nothing to begin. The tasks themselves are not run
    // here, so the context needs no projects or link set-up.
    texts[CDevCommandLine::kFirmware] = QStringLiteral("fw");
    FakeBatchHost host;
    BatchTaskContext context;
    context.texts = &texts;
    context.host = &host;
    context.standardOutput = [](const QByteArray&) {};
    CDevCommandLine line(context);
    EXPECT_EQ(line.Init(), 1);
    EXPECT_EQ(host.silent, 1);
    EXPECT_EQ(host.hidden, 1);
    EXPECT_EQ(line.Finish(7), 7);
    // The second call still hands its argument back but repeats neither step: otherwise destroyed
    // would be 2 and the silent depth -1.
    EXPECT_EQ(line.Finish(7), 7);
    EXPECT_EQ(host.destroyed, 1);
    EXPECT_EQ(host.silent, 0);
}

}  // namespace

// Start-up with the real parser and road: a failing task ends the program
// with exit code 1 after the session files were written.
#include "app/IhmCommandLineInfo.h"
#include "app/OstraneApp.h"
#include "app/PlatformServices.h"
#include "app/ShellObjects.h"
#include "platform/ProgramFolder.h"

namespace {

struct StartupFrame : IMainFrame {
    // An assignment, not a comparison: creating the frame marks it as existing and answers true.
    bool Create() override { return exists = true; }
    void Destroy() override
    {
        ++destroyed;
        exists = false;
    }
    bool Exists() override { return exists; }
    void AcceptDroppedFiles() override {}
    void ApplyPlacement(const WindowPlacement&) override {}
    WindowPlacement GetPlacement() override { return {}; }
    bool InitBarLayout() override { return true; }
    bool exists = false;
    int destroyed = 0;
};

struct StartupFiles : ISessionFiles {
    // Answers that no settings were loaded, so the start-up goes on without stored ones.
    bool LoadSettings(CSessionSettings&) override { return false; }
    void SaveSettings(const CSessionSettings&) override { ++settingsSaved; }
    void LoadRecipientDirectory() override {}
    void SaveRecipientDirectory() override { ++directorySaved; }
    void CreateDefaultUserTabs() override {}
    int settingsSaved = 0, directorySaved = 0;
};

// The application's host of the tasks over the start-up frame.
struct AppBatchHost : IBatchHost {
    explicit AppBatchHost(StartupFrame& frame) : frame(frame) {}
    bool HasMainWindow() override { return frame.Exists(); }
    void HideMainWindow() override {}
    // Goes to the application's own silent mode rather than a counter, so the IsSilentMode() check
    // at the end of the test covers the road's pushes and pops.
    void PushSilentMode() override { AppPushSilentMode(1); }
    void PopSilentMode() override { AppPopSilentMode(); }
    void DestroyMainFrame() override { frame.Destroy(); }
    StartupFrame& frame;
};

TEST(BatchStartup, AFailingTaskEndsWithExitCodeOneAndTheSessionFilesWritten)
{
    QTemporaryDir data;
    const QString folder = data.path() + u'/';
    ShellEnvironment env;
    env.programFolder = QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/';
    env.dataFolder = folder;
    env.profileReader = PlatformProfileReader();
    env.langModules = PlatformLangModuleLoader();
    CShellObjects objects(env);

    IhmCommandLineContext lineContext;
    // The parser fills this array and the road reads the same one through its context; with two
    // separate arrays the road would find no task.
    lineContext.texts = &objects.commandLineTexts;
    lineContext.dataFolder = folder;
    lineContext.words = [folder] {
        // The firmware option comes first here, yet the configuration task runs first: the order
        // of the words does not set the order of the tasks.
        return QStringList{"-f", "fw", "-g", "missing.ini", "-o", folder + "out.txt"};
    };
    CIhmCommandLineInfo line(lineContext);

    StartupFrame frame;
    AppBatchHost host(frame);
    BatchTaskContext context;
    context.texts = &objects.commandLineTexts;
    context.dataFolder = folder;
    context.host = &host;
    context.timeStamp = [] { return QStringLiteral("STAMP"); };
    CBatchRoad road(context);
    StartupFiles files;

    ShellNeighbours neighbours;
    neighbours.commandLine = &line;
    neighbours.batchRoad = &road;
    neighbours.mainFrame = &frame;
    neighbours.sessionFiles = &files;
    objects.app->SetNeighbours(neighbours);

    // False because the batch run has already done the work and no window is to stay open.
    EXPECT_FALSE(objects.app->InitInstance());
    EXPECT_FALSE(objects.app->HasMainWindow());
    // The road's failure, 0 in its own terms, becomes the process exit code 1. The session files
    // are still written, as the two counters below show.
    EXPECT_EQ(objects.app->ExitInstance(), 1);
    EXPECT_EQ(frame.destroyed, 1) << "removed by the road only";
    EXPECT_EQ(objects.app->IsSilentMode(), 0);
    EXPECT_EQ(files.settingsSaved, 1);
    EXPECT_EQ(files.directorySaved, 1);
    const QString log = ReadAll(folder + "out.txt");
    EXPECT_TRUE(log.startsWith(Header("Mise à jour des configurations."))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(kFailure));
    EXPECT_FALSE(log.contains(QStringLiteral("firmware"))) << "the configuration runs first and fails";
}

}  // namespace
