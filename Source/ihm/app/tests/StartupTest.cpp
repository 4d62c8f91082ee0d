/*
 * Runs the application's start-up and shut-down against fakes and compares the calls they receive.
 * The fakes append to one shared log, so an expected list checks the order between services too.
 * StartupTest joins the fakes to the log, All() gathers them as neighbours, and Objects() builds
 * the shell on temporary folders; a test then calls InitInstance and ExitInstance. Tests set
 * fields of the fakes to make a service fail or to choose a path. Two derived fixtures vary the
 * interface language and put real installers in place of the fake ones.
 */
#include <gtest/gtest.h>

#include <QRect>

#include <deque>
#include <optional>
#include <ostream>

#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QPushButton>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include "FakeProfile.h"
#include "RecordingPresenter.h"
#include "TestApplication.h"
#include "app/OstraneApp.h"
#include "app/PlatformServices.h"
#include "app/ShellObjects.h"
#include "app/SilentMode.h"
#include "app/CatalogueService.h"
#include "app/DevModelLibrary.h"
#include "app/StartupInstallers.h"
#include "dev/DevCatalogue.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"
#include "dll/DllDC41.h"
#include "dll/DllDC44.h"
#include "K52Entries.h"
#include "shell/ProgramFolders.h"
#include "platform/ProgramFolder.h"
#include "platform/ui/DataExchange.h"

namespace {

using Log = QStringList;

// Plays both the library holder and the bridges' display flags, so DisplayFlags() can hand out the
// object itself. The flags read as on and ignore changes, since these tests only look at the calls
// for loading and deleting.
struct FakeLibraries : ILibraryHolder, IBridgeDisplayFlags {
    Log* log;
    bool loads = true;
    bool LoadAll(const QString&, int language) override
    {
        // The language goes into the log so that a test sees which one arrives: the stored
        // controller language 4 must give "libraries.LoadAll(4)".
        log->append(QStringLiteral("libraries.LoadAll(%1)").arg(language));
        return loads;
    }
    IBridgeDisplayFlags* DisplayFlags() override { return this; }
    void Delete() override { log->append(QStringLiteral("libraries.Delete")); }
    bool GetErrorDisplay(int) const override { return true; }
    void SetErrorDisplay(int, bool) override {}
};

struct FakePlugins : IPluginBlocks {
    Log* log;
    // The comma operator logs the call and then yields the result. The answer is false, so the
    // expected start-up has no "plugins.RunUninstallDialog" after it; HasNewToInstall() below
    // works the same way for the install dialog.
    bool DeleteUninstallMarker() override { return log->append(QStringLiteral("plugins.DeleteUninstallMarker")), false; }
    void RunUninstallDialog() override { log->append(QStringLiteral("plugins.RunUninstallDialog")); }
    bool HasNewToInstall() override { return log->append(QStringLiteral("plugins.HasNewToInstall")), false; }
    void RunInstallDialog() override { log->append(QStringLiteral("plugins.RunInstallDialog")); }
    void LoadAll(int flag) override { log->append(QStringLiteral("plugins.LoadAll(%1)").arg(flag)); }
    void RemoveIncompatible() override { log->append(QStringLiteral("plugins.RemoveIncompatible")); }
};

// Used twice, for the new catalogue and for the new binaries. The name in front of each entry
// tells the two apart in the shared log.
struct FakeFolder : IPendingFolder {
    Log* log;
    QString name;
    bool waiting = false;
    bool installs = true;
    bool HasNewFolder() override { return log->append(name + QStringLiteral(".HasNewFolder")), waiting; }
    bool Install() override { return log->append(name + QStringLiteral(".Install")), installs; }
    void DeleteNewFolder() override { log->append(name + QStringLiteral(".DeleteNewFolder")); }
};

struct FakeCatalogue : ICatalogue {
    Log* log;
    bool loads = true;
    bool Load() override { return log->append(QStringLiteral("catalogue.Load")), loads; }
    // The two versions differ in both parts, so a mix-up with the function bar's version would
    // show in the test that reads 3 and 7.
    void GetVersion(int& major, int& minor) override { major = 3, minor = 7; }
    void GetFunctionBarVersion(int& major, int& minor) override { major = 2, minor = 1; }
    void Delete() override { log->append(QStringLiteral("catalogue.Delete")); }
};

struct FakeModels : IBlockModels {
    Log* log;
    void LoadWizards() override { log->append(QStringLiteral("models.LoadWizards")); }
    void ShowWizardReports() override { log->append(QStringLiteral("models.ShowWizardReports")); }
    void TakeOverWizards() override { log->append(QStringLiteral("models.TakeOverWizards")); }
    void BuildPalette() override { log->append(QStringLiteral("models.BuildPalette")); }
    void ReleaseAtExit() override { log->append(QStringLiteral("models.ReleaseAtExit")); }
};

struct FakeNames : IBlockNameCatalogue {
    Log* log;
    bool Load() override { return log->append(QStringLiteral("names.Load")), true; }
};

struct FakeTemplate : IDocTemplate {
    Log* log;
    void Create() override { log->append(QStringLiteral("template.Create")); }
    void CloseOpenDocuments() override { log->append(QStringLiteral("template.CloseOpenDocuments")); }
    void Delete() override { log->append(QStringLiteral("template.Delete")); }
};

struct FakeCommandLine : ICommandLine {
    Log* log;
    CommandLineInfo info;
    bool Parse_called = false;
    CommandLineInfo Parse() override { return log->append(QStringLiteral("commandLine.Parse")), info; }
    bool ProcessShellCommand() override { return log->append(QStringLiteral("commandLine.ProcessShellCommand")), true; }
};

// Write() keeps the value that Read() returns, so what one start records is found by a later start
// within the same test, as with a real profile.
struct FakeAutomation : IAutomation, IAutomationProfile {
    Log* log;
    QString value;
    bool registers = true;
    void Register() override { log->append(QStringLiteral("automation.Register")); }
    void Unregister() override { log->append(QStringLiteral("automation.Unregister")); }
    void LockApplication() override { log->append(QStringLiteral("automation.LockApplication")); }
    void UnlockApplication() override { log->append(QStringLiteral("automation.UnlockApplication")); }
    bool RegisterClassObjects() override { return log->append(QStringLiteral("automation.RegisterClassObjects")), registers; }
    // The reason is filled only when registration is set to fail; the message box of the failed
    // start quotes it word for word.
    QString RegistrationFailure() const override { return registers ? QString() : QStringLiteral("no session bus"); }
    void RevokeClassObjects() override { log->append(QStringLiteral("automation.RevokeClassObjects")); }
    QString Read() override { return value; }
    void Write(const QString& v) override { log->append(QStringLiteral("profile.Write(%1)").arg(v)), value = v; }
};

struct FakeFrame : IMainFrame {
    Log* log;
    bool exists = false;
    bool creates = true;
    // The last placement handed to the frame. GetPlacement() gives it back, as a window that
    // nobody has moved would.
    WindowPlacement applied;
    bool Create() override
    {
        log->append(QStringLiteral("frame.Create"));
        // The flag follows the outcome, so a frame that could not be created does not exist
        // afterwards. Destroy() and a failing batch road clear it.
        exists = creates;
        return creates;
    }
    void Destroy() override { log->append(QStringLiteral("frame.Destroy")), exists = false; }
    bool Exists() override { return exists; }
    void AcceptDroppedFiles() override { log->append(QStringLiteral("frame.AcceptDroppedFiles")); }
    void ApplyPlacement(const WindowPlacement& p) override
    {
        log->append(QStringLiteral("frame.ApplyPlacement(%1)").arg(p.showCommand));
        applied = p;
    }
    WindowPlacement GetPlacement() override { return applied; }
    bool InitBarLayout() override { return log->append(QStringLiteral("frame.InitBarLayout")), true; }
};

struct FakeSplash : ISplashWindow {
    Log* log;
    bool closesItself = false;  // its second went by before start-up ended
    void Show() override { log->append(QStringLiteral("splash.Show")); }
    void Hide() override { log->append(QStringLiteral("splash.Hide")); }
    // Answers true even before Show() is called. With closesItself set it answers false, and
    // start-up must then leave out its call of Hide().
    bool IsShowing() override { return !closesItself; }
};

struct FakeRecentFiles : IRecentFiles {
    Log* log;
    void Load(int size) override { log->append(QStringLiteral("recent.Load(%1)").arg(size)); }
    void Save() override { log->append(QStringLiteral("recent.Save")); }
};

struct FakeBatch : IBatchRoad {
    Log* log;
    FakeFrame* frame;
    int result = 1;
    bool compiles = true;
    int Run() override
    {
        log->append(QStringLiteral("batch.Run"));
        // A batch road that returns 0 has already removed the frame. The fake does the same, so a
        // test can check that start-up does not destroy the frame a second time.
        if (result == 0)
            frame->exists = false;
        return result;
    }
    bool CompileProjects(const QStringList& projects) override
    {
        log->append(QStringLiteral("batch.CompileProjects(%1)").arg(projects.join(u',')));
        return compiles;
    }
};

struct FakeConnections : IConnections {
    Log* log;
    void StartDiscovery() override { log->append(QStringLiteral("connections.StartDiscovery")); }
    void BroadcastFirstSearch() override { log->append(QStringLiteral("connections.BroadcastFirstSearch")); }
    void DeleteSessionManager() override { log->append(QStringLiteral("connections.DeleteSessionManager")); }
    void ShutdownEthernetList() override { log->append(QStringLiteral("connections.ShutdownEthernetList")); }
    void CloseDiscoveryClient() override { log->append(QStringLiteral("connections.CloseDiscoveryClient")); }
};

struct FakeFonts : IFonts {
    Log* log;
    bool Add(const QString& path) override
    {
        log->append(QStringLiteral("fonts.Add(%1)").arg(QFileInfo(path).fileName()));
        // One font is accepted and the other refused, so the shut-down list can show that a font
        // which was not added is not removed either.
        return path.endsWith(QStringLiteral("Vav1.ttf"));
    }
    bool Remove(const QString& path) override
    {
        log->append(QStringLiteral("fonts.Remove(%1)").arg(QFileInfo(path).fileName()));
        return true;
    }
};

// The member stored plays the settings file: SaveSettings() fills it and LoadSettings() copies it
// out, so values pass from one start to the next within a test. With read set to false the
// caller's settings stay untouched, which is how a first run is played.
struct FakeSessionFiles : ISessionFiles {
    Log* log;
    bool read = true;
    CSessionSettings stored;
    bool LoadSettings(CSessionSettings& settings) override
    {
        log->append(QStringLiteral("files.LoadSettings"));
        if (read)
            settings = stored;
        return read;
    }
    void SaveSettings(const CSessionSettings& settings) override
    {
        log->append(QStringLiteral("files.SaveSettings"));
        stored = settings;
    }
    void LoadRecipientDirectory() override { log->append(QStringLiteral("files.LoadRecipientDirectory")); }
    void SaveRecipientDirectory() override { log->append(QStringLiteral("files.SaveRecipientDirectory")); }
    void CreateDefaultUserTabs() override { log->append(QStringLiteral("files.CreateDefaultUserTabs")); }
};

class StartupTest : public ::testing::Test {
protected:
    StartupTest()
    {
        // The log pointers of the fakes have no initial value and are set here in one sweep. A
        // fake added to the fixture must join this list, or its first call goes through an unset
        // pointer.
        for (auto* fake : std::initializer_list<Log**>{&libraries.log, &plugins.log, &newCatalogue.log, &newBinaries.log,
                                                     &catalogue.log, &models.log, &names.log, &docTemplate.log,
                                                     &commandLine.log, &automation.log, &frame.log, &splash.log, &recentFiles.log,
                                                     &batch.log, &connections.log, &fonts.log, &files.log})
            *fake = &log;
        newCatalogue.name = QStringLiteral("newCatalogue");
        newBinaries.name = QStringLiteral("newBinaries");
        batch.frame = &frame;
        // The stored working folder lies inside the temporary data folder and is created a few
        // lines below, so start-up finds it and can make it the current folder.
        files.stored.userFolder = data.path() + QStringLiteral("/stored/");
        // These numbers come back in the log: 3 in "frame.ApplyPlacement(3)" and 4 in
        // "libraries.LoadAll(4)".
        files.stored.placement.showCommand = 3;
        files.stored.controllerLanguage = 4;
        QDir().mkpath(files.stored.userFolder);
        // The temporary program folder starts empty, so the language module is copied over from
        // the folder of the test program. A test that wants another language copies its module in
        // the same way.
        QFile::copy(QString::fromStdString((k52::platform::ProgramFolder() / "Lang_0.so").string()),
                    program.filePath(QStringLiteral("Lang_0.so")));
    }

    // Returns a set that points to every fake of the fixture. A test changes its own copy, for
    // example by setting an entry to null to play a service that is absent. The pointers lead to
    // members of the fixture, so nothing built from them may outlive it.
    ShellNeighbours All()
    {
        ShellNeighbours n;
        n.libraries = &libraries;
        n.plugins = &plugins;
        n.newCatalogue = &newCatalogue;
        n.newBinaries = &newBinaries;
        n.catalogue = &catalogue;
        n.blockModels = &models;
        n.blockNames = &names;
        n.docTemplate = &docTemplate;
        n.commandLine = &commandLine;
        n.automation = &automation;
        n.automationProfile = &automation;
        n.mainFrame = &frame;
        n.splash = &splash;
        n.recentFiles = &recentFiles;
        n.batchRoad = &batch;
        n.connections = &connections;
        n.fonts = &fonts;
        n.sessionFiles = &files;
        return n;
    }

    // Builds the shell objects and hands the neighbours to the application, but leaves
    // InitInstance to the test. Fakes and stored values should be arranged before this call,
    // because parts of the environment are already read during construction. The system language
    // is fixed to French, so the expected texts do not depend on the machine.
    std::unique_ptr<CShellObjects> Objects(const ShellNeighbours& neighbours)
    {
        ShellEnvironment env;
        env.programFolder = program.path() + u'/';
        env.dataFolder = data.path() + u'/';
        env.systemLanguage = QLocale::French;
        env.profileReader = profile.Reader();
        env.langModules = PlatformLangModuleLoader();
        // The lambda reads the member at each call, so an empty value means that no language was
        // chosen and the system language decides.
        env.languageRegistry.read = [this] { return storedLanguage; };
        env.presenter = &presenter;
        auto objects = std::make_unique<CShellObjects>(env);
        objects->app->SetNeighbours(neighbours);
        return objects;
    }

    // The log from the first call of `first` on.
    Log From(const QString& first) const { return log.mid(log.indexOf(first)); }

    QTemporaryDir program, data;
    // The interface language chosen for this start ("Lang"), if any.
    std::optional<QString> storedLanguage;
    FakeProfile profile;
    RecordingPresenter presenter;
    Log log;
    FakeLibraries libraries;
    FakePlugins plugins;
    FakeFolder newCatalogue, newBinaries;
    FakeCatalogue catalogue;
    FakeModels models;
    FakeNames names;
    FakeTemplate docTemplate;
    FakeCommandLine commandLine;
    FakeAutomation automation;
    FakeFrame frame;
    FakeSplash splash;
    FakeRecentFiles recentFiles;
    FakeBatch batch;
    FakeConnections connections;
    FakeFonts fonts;
    FakeSessionFiles files;
};

TEST_F(StartupTest, StartsAndStopsInOrder)
{
    auto objects = Objects(All());
    COstraneApp& app = *objects->app;
    ASSERT_TRUE(app.InitInstance());
    const Log startup = {
        QStringLiteral("files.LoadSettings"),
        QStringLiteral("files.LoadRecipientDirectory"),
        QStringLiteral("libraries.LoadAll(4)"),
        QStringLiteral("plugins.DeleteUninstallMarker"),
        QStringLiteral("plugins.HasNewToInstall"),
        QStringLiteral("newCatalogue.HasNewFolder"),
        QStringLiteral("splash.Show"),
        QStringLiteral("fonts.Add(K7PCnormalFont.ttf)"),
        QStringLiteral("fonts.Add(Vav1.ttf)"),
        QStringLiteral("plugins.LoadAll(1)"),
        QStringLiteral("plugins.RemoveIncompatible"),
        QStringLiteral("models.LoadWizards"),
        QStringLiteral("recent.Load(4)"),
        QStringLiteral("template.Create"),
        QStringLiteral("commandLine.Parse"),
        QStringLiteral("connections.StartDiscovery"),
        QStringLiteral("frame.Create"),
        QStringLiteral("catalogue.Load"),
        QStringLiteral("models.BuildPalette"),
        QStringLiteral("names.Load"),
        QStringLiteral("frame.AcceptDroppedFiles"),
        QStringLiteral("splash.Hide"),
        QStringLiteral("frame.ApplyPlacement(3)"),
        QStringLiteral("frame.InitBarLayout"),
        // The library's boxes stand over the window, once it shows.
        QStringLiteral("models.ShowWizardReports"),
        QStringLiteral("commandLine.ProcessShellCommand"),
        QStringLiteral("batch.Run"),
        QStringLiteral("connections.BroadcastFirstSearch"),
    };
    // Comparing whole lists also catches a call that is repeated, added or left out, which
    // separate checks with contains() would let pass.
    EXPECT_EQ(log, startup);
    EXPECT_TRUE(app.SettingsWereRead());
    EXPECT_TRUE(app.WritesSettingsAtExit());
    EXPECT_TRUE(app.GetMissingServices().isEmpty());
    EXPECT_EQ(objects->valueTextTrue, QStringLiteral("ON"));
    EXPECT_EQ(objects->valueTextFalse, QStringLiteral("OFF"));
    // The temporary folder may lie behind a symbolic link, while the current path is reported with
    // links resolved, so the expected path is resolved as well.
    EXPECT_EQ(QDir::currentPath() + u'/', QFileInfo(files.stored.userFolder).canonicalFilePath() + u'/');
    int major = 0, minor = 0;
    app.GetCatalogueVersion(major, minor);
    // Both parts are checked in one number: 3 * 10 + 7 = 37.
    EXPECT_EQ(major * 10 + minor, 37);

    log.clear();
    EXPECT_EQ(app.ExitInstance(), 0);
    // The settings and the recipients are written before anything is taken down. Open documents
    // close before the models, the catalogue and the libraries go, and the document template
    // itself is deleted last.
    const Log shutdown = {
        QStringLiteral("files.SaveSettings"),
        QStringLiteral("files.SaveRecipientDirectory"),
        QStringLiteral("template.CloseOpenDocuments"),
        QStringLiteral("models.ReleaseAtExit"),
        QStringLiteral("fonts.Remove(Vav1.ttf)"),  // only the font that was added
        QStringLiteral("connections.DeleteSessionManager"),
        QStringLiteral("connections.ShutdownEthernetList"),
        QStringLiteral("catalogue.Delete"),
        QStringLiteral("libraries.Delete"),
        QStringLiteral("connections.CloseDiscoveryClient"),
        QStringLiteral("recent.Save"),
        QStringLiteral("template.Delete"),
    };
    EXPECT_EQ(log, shutdown);
}

// A working folder chosen while the workshop runs is the one the workshop
// uses from then on and the one stored for the next start.
TEST_F(StartupTest, AWorkingFolderChosenIsUsedAndStoredAtExit)
{
    auto objects = Objects(All());
    COstraneApp& app = *objects->app;
    ASSERT_TRUE(app.InitInstance());
    // The folder is given without a closing slash, and both the shell's folder and the stored one
    // must come back with it, since file names are appended to the folder directly.
    const QString chosen = data.path() + QStringLiteral("/chosen");
    app.SetUserFolder(chosen);
    EXPECT_EQ(objects->userFolder, chosen + u'/');
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(files.stored.userFolder, chosen + u'/');
}

// A relative working folder stored by an older version is taken from the
// user's folder, whatever folder the workshop is started from; one that
// does not exist there gives the user's folder itself.
TEST_F(StartupTest, ARelativeStoredWorkingFolderIsTakenFromTheUsersFolder)
{
    const QString user = data.path() + QStringLiteral("/K7User");
    QTemporaryDir launch;
    ASSERT_TRUE(QDir().mkpath(user + QStringLiteral("/mine/deeper")));
    // The folder the program is launched from gets a "mine" of its own and an "only" that the
    // user's folder lacks. A path wrongly resolved against the current folder would find these and
    // give a different result.
    ASSERT_TRUE(QDir().mkpath(launch.path() + QStringLiteral("/mine")));
    ASSERT_TRUE(QDir().mkpath(launch.path() + QStringLiteral("/only")));
    const QString previous = QDir::currentPath();
    // With K7User as the user's folder, "mine" and "mine/" both give "K7User/mine/", and
    // "./mine/deeper/../deeper" is tidied to "K7User/mine/deeper/". "only" exists just in the
    // launch folder, so it falls back to "K7User/". The last row is absolute and stays as it is.
    const struct Case {
        QString stored;
        QString folder;
    } cases[] = {
        {QStringLiteral("mine/"), user + QStringLiteral("/mine/")},
        {QStringLiteral("mine"), user + QStringLiteral("/mine/")},
        {QStringLiteral("./mine/deeper/../deeper"), user + QStringLiteral("/mine/deeper/")},
        {QStringLiteral("only"), user + u'/'},
        {user + QStringLiteral("/mine/"), user + QStringLiteral("/mine/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // Start-up moves the current folder to the working folder, so each case has to go back to
        // the launch folder first.
        ASSERT_TRUE(QDir::setCurrent(launch.path()));
        files.stored.userFolder = c.stored;
        auto objects = Objects(All());
        COstraneApp& app = *objects->app;
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.Settings().userFolder, c.folder);
        EXPECT_EQ(objects->userFolder, c.folder);
        EXPECT_EQ(QDir::currentPath(), QFileInfo(c.folder).canonicalFilePath());
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(files.stored.userFolder, c.folder) << "stored absolute";
    }
    // The current folder belongs to the whole process, and the one in use now is about to be
    // deleted with the temporary folder.
    QDir::setCurrent(previous);
}

TEST_F(StartupTest, TheCursorsAreMadeAtTheirFirstUseAndTheBarPicturesSizeAtStart)
{
    TestApplication();
    auto objects = Objects(All());
    EXPECT_EQ(GetShellCursor(ShellCursor::Cursor226).shape(), Qt::ArrowCursor) << "the arrow before start-up";
    ASSERT_TRUE(objects->app->InitInstance());
    EXPECT_TRUE(objects->cursors.empty()) << "no cursor picture is decoded before the window shows";
    // The first cursor asked for makes them all, once.
    EXPECT_EQ(GetShellCursor(ShellCursor::Cross).shape(), Qt::CrossCursor);
    ASSERT_EQ(objects->cursors.size(), static_cast<std::size_t>(ShellCursor::Count));
    // The cache key names the pixmap's data. Finding the same key after many more calls shows that
    // the first set of cursors was kept and not built anew.
    const qint64 made = objects->cursors.front().pixmap().cacheKey();
    // The language's cursors are pictures of their own, the others the system's shapes.
    for (ShellCursor own : {ShellCursor::Cursor226, ShellCursor::Cursor306, ShellCursor::Cursor305, ShellCursor::Cursor907}) {
        // Qt reports BitmapCursor as the shape of a cursor made from a picture, so this tells the
        // language's own cursors from the system's shapes.
        EXPECT_EQ(GetShellCursor(own).shape(), Qt::BitmapCursor);
        EXPECT_FALSE(GetShellCursor(own).pixmap().isNull());
    }
    const std::pair<ShellCursor, Qt::CursorShape> system[] = {
        {ShellCursor::Cross, Qt::CrossCursor},         {ShellCursor::No, Qt::ForbiddenCursor},
        {ShellCursor::SizeWestEast, Qt::SizeHorCursor}, {ShellCursor::SizeNorthSouth, Qt::SizeVerCursor},
        {ShellCursor::SizeNorthWestSouthEast, Qt::SizeFDiagCursor},
        {ShellCursor::SizeNorthEastSouthWest, Qt::SizeBDiagCursor},
        {ShellCursor::SizeAll, Qt::SizeAllCursor},     {ShellCursor::Arrow, Qt::ArrowCursor},
        {ShellCursor::Wait, Qt::WaitCursor}};
    for (const auto& [cursor, shape] : system)
        EXPECT_EQ(GetShellCursor(cursor).shape(), shape) << static_cast<int>(cursor);
    EXPECT_EQ(objects->cursors.front().pixmap().cacheKey(), made) << "made again";
    EXPECT_EQ(objects->bitmap543Size, QSize(16, 16));
    objects->app->ExitInstance();
}

TEST_F(StartupTest, ASplashThatClosedItselfIsNotClosedAgain)
{
    // IsShowing() now answers false, so start-up has to ask before it hides the splash.
    splash.closesItself = true;
    auto objects = Objects(All());
    ASSERT_TRUE(objects->app->InitInstance());
    EXPECT_TRUE(log.contains(QStringLiteral("splash.Show")));
    EXPECT_FALSE(log.contains(QStringLiteral("splash.Hide")));
    objects->app->ExitInstance();
}

TEST_F(StartupTest, ShutDownDeletesTemporaryFilesAndSkipsMissingSingletons)
{
    ShellNeighbours neighbours = All();
    neighbours.connections = nullptr;
    neighbours.catalogue = nullptr;
    auto objects = Objects(neighbours);
    ASSERT_TRUE(objects->app->InitInstance());
    const QString temporary = data.filePath(QStringLiteral("K7c1234.tmp"));
    QFile(temporary).open(QIODevice::WriteOnly);
    // Shut-down deletes the files named in this list, so the file is both created on the disk and
    // entered here.
    objects->temporaryFiles.append(temporary);
    log.clear();
    objects->app->ExitInstance();
    EXPECT_FALSE(QFileInfo::exists(temporary));
    // The filter keeps the entries that contain "Delete". With the connections and the catalogue
    // absent, their entries must be missing while the libraries and the template are still
    // deleted: one null service does not stop the rest of the shut-down.
    EXPECT_EQ(log.filter(QStringLiteral("Delete")),
              (Log{QStringLiteral("libraries.Delete"), QStringLiteral("template.Delete")}));
}

TEST_F(StartupTest, FailingLibrariesEndStartUpWithoutWritingFiles)
{
    libraries.loads = false;
    auto objects = Objects(All());
    EXPECT_FALSE(objects->app->InitInstance());
    // The refusal is the last entry, so neither the plugins nor the splash nor the frame were
    // touched after it.
    EXPECT_EQ(log.last(), QStringLiteral("libraries.LoadAll(4)"));
    // ExitInstance is called even though InitInstance failed. It turns the failure into the exit
    // code and leaves the stored files as they were.
    EXPECT_EQ(objects->app->ExitInstance(), 1) << "a start that failed is no success";
    EXPECT_FALSE(log.contains(QStringLiteral("files.SaveSettings")));
    EXPECT_FALSE(log.contains(QStringLiteral("files.SaveRecipientDirectory")));
}

// With or without a batch compilation asked for: the script that started
// the run reads the failure in the exit status.
TEST_F(StartupTest, FailingCatalogueDestroysTheFrame)
{
    catalogue.loads = false;
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch compilation" : "window");
        log.clear();
        // The project list sends the start down the batch path, but the catalogue fails before any
        // compilation, so the named file is never compiled and need not exist.
        commandLine.info.compileProjects = batch ? QStringList{data.filePath(QStringLiteral("Essai.pk7"))} : QStringList{};
        auto objects = Objects(All());
        EXPECT_FALSE(objects->app->InitInstance());
        // TakeOverWizards comes where a good start has BuildPalette: without a catalogue no
        // palette is built, but the wizards' reports are still shown before the frame is
        // destroyed.
        EXPECT_EQ(From(QStringLiteral("catalogue.Load")),
                  (Log{QStringLiteral("catalogue.Load"), QStringLiteral("models.TakeOverWizards"),
                       QStringLiteral("models.ShowWizardReports"), QStringLiteral("frame.Destroy")}));
        EXPECT_FALSE(frame.exists);
        EXPECT_EQ(objects->app->ExitInstance(), 1);
        EXPECT_FALSE(log.contains(QStringLiteral("files.SaveSettings")));
    }
}

TEST_F(StartupTest, ComStartWithoutAutomationSettingEndsAfterTheCatalogues)
{
    commandLine.info.startedByCom = true;
    auto objects = Objects(All());
    // The result is true although the frame is destroyed: a start by COM that finds no automation
    // setting ends early but does not count as a failure. The fake's value is still empty here,
    // which is how the setting is absent.
    EXPECT_TRUE(objects->app->InitInstance());
    EXPECT_EQ(From(QStringLiteral("names.Load")),
              (Log{QStringLiteral("names.Load"), QStringLiteral("frame.AcceptDroppedFiles"), QStringLiteral("frame.Destroy")}));
    EXPECT_FALSE(log.contains(QStringLiteral("connections.StartDiscovery"))) << "no window, no discovery";
    EXPECT_FALSE(objects->app->HasMainWindow());
    objects->app->ExitInstance();
    EXPECT_FALSE(log.contains(QStringLiteral("files.SaveSettings")));
}

TEST_F(StartupTest, ComStartWithAutomationSettingRegistersClassObjects)
{
    commandLine.info.startedByCom = true;
    // This is the value that a start with the automation switch records. Finding it makes a start
    // by COM go on to register its class objects, where the fake then fails.
    automation.value = QStringLiteral("-INSTRU");
    automation.registers = false;
    auto objects = Objects(All());
    EXPECT_FALSE(objects->app->InitInstance());
    // The application is locked before the class objects are registered. When that fails, the
    // reports are still shown before the frame is destroyed.
    EXPECT_EQ(From(QStringLiteral("automation.LockApplication")),
              (Log{QStringLiteral("automation.LockApplication"), QStringLiteral("automation.RegisterClassObjects"),
                   QStringLiteral("models.ShowWizardReports"), QStringLiteral("frame.Destroy")}));
    EXPECT_FALSE(objects->app->WritesSettingsAtExit());
    // The person who started it learns why nothing came up, and so does a
    // script from the exit status.
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text,
              QString::fromUtf8("Le serveur d'automatisation n'a pas pu démarrer : no session bus."));
    log.clear();
    EXPECT_EQ(objects->app->ExitInstance(), 1);
    // The class objects are revoked at the start of shut-down even though registering them failed,
    // so RevokeClassObjects has to cope with a registration that did not succeed.
    EXPECT_EQ(log.first(), QStringLiteral("automation.RevokeClassObjects"));
    EXPECT_FALSE(log.contains(QStringLiteral("files.SaveSettings")));
}

TEST_F(StartupTest, AutomationSwitchRegistersAndUnregisterRecordsNo)
{
    commandLine.info.automationServer = true;
    auto objects = Objects(All());
    ASSERT_TRUE(objects->app->InitInstance());
    EXPECT_EQ(From(QStringLiteral("automation.Register")).mid(0, 2),
              (Log{QStringLiteral("automation.Register"), QStringLiteral("profile.Write(-INSTRU)")}));
    EXPECT_TRUE(log.contains(QStringLiteral("automation.RegisterClassObjects")));
    // The lock goes with a start by COM. A start with the switch registers the class objects but
    // takes no lock.
    EXPECT_FALSE(log.contains(QStringLiteral("automation.LockApplication")));

    log.clear();
    // The second start gets a command line of its own but shares the automation fake, which still
    // holds "-INSTRU" from the first. Unregistering must overwrite that value with "No".
    FakeCommandLine unregister;
    unregister.log = &log;
    unregister.info.unregister = true;
    ShellNeighbours neighbours = All();
    neighbours.commandLine = &unregister;
    auto second = Objects(neighbours);
    ASSERT_TRUE(second->app->InitInstance());
    EXPECT_EQ(From(QStringLiteral("automation.Unregister")).mid(0, 2),
              (Log{QStringLiteral("automation.Unregister"), QStringLiteral("profile.Write(No)")}));
}

TEST_F(StartupTest, MinimisedOrHiddenPlacementOpensNormal)
{
    for (int shown : {0, 2}) {
        files.stored.placement.showCommand = shown;
        auto objects = Objects(All());
        ASSERT_TRUE(objects->app->InitInstance());
        // A hidden or minimised window would leave the user with nothing to work in, so the frame
        // is given 1 in place of 0 or 2. The settings keep the number that was read, as the next
        // check shows.
        EXPECT_EQ(frame.applied.showCommand, 1) << shown;
        EXPECT_EQ(objects->app->Settings().placement.showCommand, shown) << "the stored value stays";
    }
}

// The frame opens at the rectangle of the last run; on a first run it gets
// none and chooses from the screen.
TEST_F(StartupTest, TheFrameGetsTheSavedRectangleOrNone)
{
    files.stored.placement.left = 100;
    files.stored.placement.top = 50;
    files.stored.placement.right = 900;
    files.stored.placement.bottom = 650;
    for (bool read : {true, false}) {
        files.read = read;
        auto objects = Objects(All());
        ASSERT_TRUE(objects->app->InitInstance());
        const WindowPlacement& p = frame.applied;
        // The placement's right and bottom lie one past the last pixel, while this QRect
        // constructor takes the last pixel itself, hence the - 1. From 100 to 899 makes a width of
        // 800, and from 50 to 649 a height of 600.
        if (read)
            EXPECT_EQ(QRect(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1)), QRect(100, 50, 800, 600));
        else
            EXPECT_TRUE(p.right <= p.left && p.bottom <= p.top) << "an empty rectangle";
    }
}

TEST_F(StartupTest, FailingBatchRoadGivesExitCodeOneAndStillWritesTheFiles)
{
    batch.result = 0;
    auto objects = Objects(All());
    EXPECT_FALSE(objects->app->InitInstance());
    EXPECT_FALSE(log.contains(QStringLiteral("frame.Destroy"))) << "the batch road removed it";
    EXPECT_FALSE(log.contains(QStringLiteral("connections.BroadcastFirstSearch")));
    EXPECT_EQ(objects->app->ExitInstance(), 1);
    // The batch road runs near the end of start-up, with the settings long read. Its failure
    // changes the exit code but does not keep the files from being written, unlike a failure of
    // the libraries or the catalogue.
    EXPECT_TRUE(log.contains(QStringLiteral("files.SaveSettings")));
}

// New binaries follow the new catalogue: installed with it, on a first run
// too; thrown away beside a refused one.
TEST_F(StartupTest, NewBinariesFollowTheNewCatalogue)
{
    files.read = false;
    newCatalogue.waiting = true;
    newBinaries.waiting = true;
    auto objects = Objects(All());
    ASSERT_TRUE(objects->app->InitInstance());
    // Entry 0 is the attempt to load the settings. On a first run the default user tabs are then
    // created before the recipient directory is read.
    EXPECT_EQ(log.mid(1, 2), (Log{QStringLiteral("files.CreateDefaultUserTabs"), QStringLiteral("files.LoadRecipientDirectory")}));
    // The binaries are looked at only after the catalogue's installation has returned, since its
    // result decides whether they are installed or deleted.
    EXPECT_EQ(From(QStringLiteral("newCatalogue.HasNewFolder")).mid(0, 4),
              (Log{QStringLiteral("newCatalogue.HasNewFolder"), QStringLiteral("newCatalogue.Install"),
                   QStringLiteral("newBinaries.HasNewFolder"), QStringLiteral("newBinaries.Install")}));
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].text, QString::fromUtf8("Détection d'un nouveau catalogue à installer."));
    // With no settings read, the working folder falls back to "K7User/" under the data folder.
    EXPECT_EQ(objects->app->Settings().userFolder, data.path() + QStringLiteral("/K7User/"));

    // Beside a refused catalogue, with the settings read, they are deleted.
    log.clear();
    files.read = true;
    // Only the catalogue is set to fail. The binaries could still be installed, so the missing
    // Install entry for them comes from start-up's own decision.
    newCatalogue.installs = false;
    auto later = Objects(All());
    ASSERT_TRUE(later->app->InitInstance());
    EXPECT_EQ(From(QStringLiteral("newCatalogue.HasNewFolder")).mid(0, 4),
              (Log{QStringLiteral("newCatalogue.HasNewFolder"), QStringLiteral("newCatalogue.Install"),
                   QStringLiteral("newBinaries.HasNewFolder"), QStringLiteral("newBinaries.DeleteNewFolder")}));
    EXPECT_FALSE(log.contains(QStringLiteral("newBinaries.Install")));
}

TEST_F(StartupTest, BatchCompilationRunsAfterTheBlockNamesAndEndsTheProgram)
{
    for (bool compiles : {true, false}) {
        log.clear();
        commandLine.info.compileProjects = {QStringLiteral("a.pk7"), QStringLiteral("b.pk7")};
        commandLine.info.batchOutput = true;
        batch.compiles = compiles;
        auto objects = Objects(All());
        // InitInstance returns false even when the compilation succeeds, because there is no
        // window left to run. The exit code alone tells the outcomes apart: 0 when the projects
        // compiled, 1 when they did not.
        EXPECT_FALSE(objects->app->InitInstance());
        // The list is the same for success and failure. The splash is hidden before the reports
        // are shown, and the frame goes last.
        EXPECT_EQ(From(QStringLiteral("names.Load")),
                  (Log{QStringLiteral("names.Load"), QStringLiteral("batch.CompileProjects(a.pk7,b.pk7)"),
                       QStringLiteral("splash.Hide"), QStringLiteral("models.ShowWizardReports"),
                   QStringLiteral("frame.Destroy")}));
        EXPECT_FALSE(log.contains(QStringLiteral("connections.StartDiscovery"))) << "a batch compilation is offline";
        EXPECT_EQ(objects->app->ExitInstance(), compiles ? 0 : 1);
        EXPECT_FALSE(log.contains(QStringLiteral("files.SaveSettings")));
    }

    // The error file was that run's: the next application's first box is shown.
    commandLine.info = {};
    newCatalogue.waiting = true;
    auto next = Objects(All());
    ASSERT_TRUE(next->app->InitInstance());
    ASSERT_FALSE(presenter.shown.empty());
    EXPECT_EQ(presenter.shown[0].text, QString::fromUtf8("Détection d'un nouveau catalogue à installer."));
}

TEST_F(StartupTest, MissingServicesAreSkippedAndNamedOnce)
{
    ShellNeighbours neighbours = All();
    neighbours.catalogue = nullptr;
    neighbours.libraries = nullptr;
    neighbours.connections = nullptr;
    auto objects = Objects(neighbours);
    ASSERT_TRUE(objects->app->InitInstance());
    // The names come in an order of the application's own, not in the order in which the pointers
    // were cleared above.
    EXPECT_EQ(objects->app->GetMissingServices(),
              (QStringList{QStringLiteral("library holder"), QStringLiteral("controller catalogue"),
                           QStringLiteral("controller connections")}));
    // Start-up only collects the names. The box appears with this call, so exactly one must have
    // been shown after it.
    objects->app->ReportMissingServices();
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text,
              QStringLiteral("Services absents de cette version : library holder, controller catalogue, "
                             "controller connections."));
    objects->app->ExitInstance();
}

TEST_F(StartupTest, SilentModeFromAnywhere)
{
    auto objects = Objects(All());
    // InitInstance is not called here: the free functions already work once the shell objects are
    // built.
    EXPECT_EQ(AppIsSilentMode(), 0);
    AppPushSilentMode(1);
    EXPECT_EQ(AppIsSilentMode(), 1);
    EXPECT_EQ(AppPopSilentMode(), 0);
}

// The interface language chosen, the language module the program folder
// holds for it, and what the workshop and the toolkit then say.
struct ToolkitLanguageRow {
    const char* label;
    // Empty when the user has chosen no language, so the fixture's French system language applies.
    std::optional<QString> stored;
    const char* module;  // copied into the program folder, beside Lang_0.so
    QString workshopClose;
    QString toolkitZoomIn;
    QString toolkitCancel;
    QString toolkitDate;  // 17 December in the clock's picker, month by name
};

// GoogleTest finds this overload through the row's namespace and prints the label when a test
// fails, instead of the raw bytes of the row. It therefore has to stay in the same namespace as
// ToolkitLanguageRow.
void PrintTo(const ToolkitLanguageRow& row, std::ostream* out)
{
    *out << row.label;
}

// StartupTest is already a test fixture, so only the parameter interface is added to it, which
// provides GetParam().
class ToolkitLanguageTest : public StartupTest, public ::testing::WithParamInterface<ToolkitLanguageRow> {};

// The print preview's own texts and the standard buttons, which the toolkit
// makes, and the dates its pickers show are in the language of the
// workshop's texts; without the module of the language chosen the workshop
// speaks its own French, and so does the toolkit.
TEST_P(ToolkitLanguageTest, ThePreviewSpeaksTheLanguageOfTheWorkshopsTexts)
{
    const ToolkitLanguageRow& row = GetParam();
    TestApplication();
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_fr.qm")))
        GTEST_SKIP() << "the toolkit's French translations are not installed";
    // Set before the objects are built, because the language registry's read function looks at
    // this member when it is asked.
    storedLanguage = row.stored;
    // A null module leaves the program folder with Lang_0.so alone, which is the case where the
    // chosen language has to give way to French.
    if (row.module) {
        ASSERT_TRUE(QFile::copy(QString::fromStdString((k52::platform::ProgramFolder() / row.module).string()),
                                program.filePath(QString::fromLatin1(row.module))));
    }
    auto objects = Objects(All());
    ASSERT_TRUE(objects->app->InitInstance());
    // This text belongs to the workshop, while those checked below come from Qt. Comparing both
    // sides shows that the two speak the same language.
    EXPECT_EQ(k52::ui::GetStandardTexts().closePreview, row.workshopClose);

    QPrinter printer;
    QPrintPreviewDialog preview(&printer);
    // The buttons of the preview are made inside Qt's dialog, so their tool tips are gathered from
    // all its actions and searched for the expected one.
    QStringList tips;
    for (const QAction* action : preview.findChildren<QAction*>())
        tips << action->toolTip();
    EXPECT_TRUE(tips.contains(row.toolkitZoomIn)) << tips.join(u'|').toStdString();
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), row.toolkitCancel);
    QDateEdit picker(QDate(2026, 12, 17));
    // The format asks for the month's short name, which depends on the locale: "17 déc." in French
    // and "17 Dec" in English.
    picker.setDisplayFormat(QStringLiteral("d MMM"));
    EXPECT_EQ(picker.text(), row.toolkitDate);
    objects->app->ExitInstance();
}

// The two rows that choose a language without its module expect exactly the texts of the French
// row. The labels become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToolkitLanguageTest,
    ::testing::Values(
        ToolkitLanguageRow{"FrenchSession", std::nullopt, nullptr, QStringLiteral("Fermer"), QStringLiteral("Zoom avant"),
                           QStringLiteral("Annuler"), QStringLiteral("17 déc.")},
        ToolkitLanguageRow{"EnglishChosen", QStringLiteral("1"), "Lang_1.so", QStringLiteral("Close"),
                           QStringLiteral("Zoom in"), QStringLiteral("Cancel"), QStringLiteral("17 Dec")},
        ToolkitLanguageRow{"GermanChosenWithoutItsModule", QStringLiteral("2"), nullptr, QStringLiteral("Fermer"),
                           QStringLiteral("Zoom avant"), QStringLiteral("Annuler"), QStringLiteral("17 déc.")},
        ToolkitLanguageRow{"ModuleOnlyLanguageWithoutItsModule", QStringLiteral("9"), nullptr,
                           QStringLiteral("Fermer"), QStringLiteral("Zoom avant"), QStringLiteral("Annuler"),
                           QStringLiteral("17 déc.")}),
    [](const ::testing::TestParamInfo<ToolkitLanguageRow>& info) { return std::string(info.param.label); });

// The real installers over the temporary program folder: the interface
// identity from the real simulator build, the list question answered from a
// script, the delivered catalogue as what is staged.
class InstallStartupTest : public StartupTest {
protected:
    InstallStartupTest()
    {
        const auto module = k52::platform::ProgramFolder() / "K7dc44_SimuFBD_0.so";
        // The outcome is only stored here, because a fatal assertion cannot leave a constructor.
        // The tests that need the simulator assert it as their first step.
        loaded = simulator.Load(QString::fromStdString(module.string())) == 1;
        // The override holds for the whole process, so the destructor withdraws it. It must not
        // change what k52::platform::ProgramFolder() gives, since the delivered catalogue is still
        // read from there afterwards.
        SetExeDirectoryOverride(program.path());
    }
    ~InstallStartupTest() override { SetExeDirectoryOverride(QString()); }

    ShellNeighbours WithInstallers()
    {
        ShellNeighbours n = All();
        // Wire() runs after All(), so the real installers it enters take the place of the fakes.
        installers.Wire(n);
        return n;
    }
    QString Folder(const char* name) const { return program.path() + u'/' + QString::fromLatin1(name) + u'/'; }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        // The result of opening is not checked: a file that cannot be opened reads as empty, and
        // the comparison of contents then fails.
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        // The folder is created along with the file, so a test can stage a file in a folder that
        // does not exist yet. A failed assertion below ends only this helper; the calling test
        // runs on with the failure recorded.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void StageDeliveredCatalogue()
    {
        const QString delivered = QString::fromStdString((k52::platform::ProgramFolder() / "K7Ctlg").string()) + u'/';
        // Only the files directly in the delivered folder are copied, without subfolders.
        for (const QString& name : QDir(delivered).entryList(QDir::Files))
            Write(Folder("K7CtlgNew") + name, Read(delivered + name));
    }
    // A controller firmware of four sections, `major`.`minor` in section 2.
    static QByteArray Firmware(char major, char minor)
    {
        QByteArray bytes;
        // Each section takes 7 + 4 + 6 = 17 bytes, so the four make 68. The lengths are passed
        // explicitly because the literals may hold zero bytes, at which a length found by scanning
        // would stop.
        for (int section = 1; section <= 4; ++section) {
            bytes += QByteArray("\x01\x02\x07\x02", 4) + (section == 2 ? major : '\x01') +
                     (section == 2 ? minor : '\x00') + '\x00';
            bytes += QByteArray("\x00\x00\x00\x06", 4) + QByteArray(6, '\x00');
        }
        return bytes;
    }
    // The file names of a folder, with their contents.
    static std::map<QString, QByteArray> Files(const QString& folder)
    {
        // The keys are paths relative to the folder, so two folders in different places compare
        // equal when they hold the same files with the same bytes. A folder that does not exist
        // gives an empty map.
        std::map<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[QDir(folder).relativeFilePath(path)] = Read(path);
        }
        return files;
    }
    QStringList ShownTexts() const
    {
        QStringList texts;
        for (const auto& box : presenter.shown)
            texts << box.text;
        return texts;
    }

    CDllDC44 simulator;
    bool loaded = false;
    std::deque<int> listAnswers;
    std::vector<QStringList> asked;
    // Records each question and answers from the script, front first. Once the script is used up,
    // or when a test gives none, the answer is 2.
    CStartupInstallHost host{[this](const QStringList& lines, std::uint32_t) {
                                 asked.push_back(lines);
                                 const int answer = listAnswers.empty() ? 2 : listAnswers.front();
                                 if (!listAnswers.empty())
                                     listAnswers.pop_front();
                                 return answer;
                             },
                             [this](DllIdentity& identity) { return simulator.GetInterfaceVersion(&identity) == 1; }};
    // Members are built in the order they are declared. The installers take the host, and the
    // host's functions use the simulator, the answers and the record, so this member has to stay
    // last.
    StartupInstallers installers{program.path(), host};
};

const QString kNewCatalogueText = QString::fromUtf8("Détection d'un nouveau catalogue à installer.");
const QString kNewBinariesText = QString::fromUtf8("Détection de nouveaux binaires cibles contrôleurs à installer.");

// The start-up sequence over the real installers: what is staged, what is
// shown, what is installed.
TEST_F(InstallStartupTest, StagedFoldersGoThroughTheStartUpSequence)
{
    ASSERT_TRUE(loaded);
    // The installed firmware is 1.2 and the staged one 1.4, under different file names, so the
    // contents of the folder show whether it was replaced.
    const QByteArray oldFirmware = Firmware(1, 2);
    enum class Catalogue { kNone, kEmpty, kDelivered, kBroken, kLink };
    struct Case {
        const char* name;
        Catalogue catalogue;
        QByteArray binary;  // staged as "K7dc27_a.bk7" when not empty
        // The beginnings of the boxes expected, in the order they appear.
        QStringList shown;
        bool catalogueStagingLeft;
        bool binariesStagingLeft;
        bool binariesInstalled;
    };
    // An empty catalogue staging is removed without a box, and binaries without a catalogue wait
    // untouched. Beside a refused catalogue both stagings are deleted and the old binaries stay;
    // beside an installed one the new binaries take over. A link in place of the staging folder
    // counts as no staging, so nothing is shown or moved.
    const Case cases[] = {
        {"empty stagings", Catalogue::kEmpty, {}, {}, false, true, false},
        {"binaries without a catalogue", Catalogue::kNone, Firmware(1, 4), {}, false, true, false},
        {"binaries beside a refused catalogue", Catalogue::kBroken, Firmware(1, 4),
         {kNewCatalogueText, QStringLiteral("K7dc15_ctlg.tk7 : Erreur ligne 0, chaîne lue : "),
          QStringLiteral("Erreur inconnue"), kNewBinariesText},
         false, false, false},
        {"binaries beside an installed catalogue", Catalogue::kDelivered, Firmware(1, 4),
         {kNewCatalogueText, kNewBinariesText}, false, false, true},
        {"a link named as the staging", Catalogue::kLink, Firmware(1, 4), {}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.shown.clear();
        for (const char* folder : {"K7Ctlg", "K7CtlgNew", "K7dc27", "K7dc27New", "elsewhere"}) {
            // Removing by file name takes away a link itself and leaves a real folder alone; the
            // next line then deletes the folder with its contents. Both are needed, since an
            // earlier case may have left either kind.
            QFile::remove(program.path() + u'/' + QString::fromLatin1(folder));  // a link
            QDir(Folder(folder)).removeRecursively();
        }
        Write(Folder("K7dc27") + QStringLiteral("K7dc27_old.bk7"), oldFirmware);
        QDir().mkpath(Folder("K7dc27New"));
        if (!c.binary.isEmpty())
            Write(Folder("K7dc27New") + QStringLiteral("K7dc27_a.bk7"), c.binary);
        switch (c.catalogue) {
        case Catalogue::kNone:
            break;
        case Catalogue::kEmpty:
            QDir().mkpath(Folder("K7CtlgNew"));
            break;
        case Catalogue::kDelivered:
            StageDeliveredCatalogue();
            break;
        case Catalogue::kBroken:
            StageDeliveredCatalogue();
            // One file is spoiled in an otherwise complete catalogue, so the refusal comes from
            // reading its contents and not from a file that is absent.
            Write(Folder("K7CtlgNew") + QStringLiteral("K7dc15_ctlg.ek7"), "not a catalogue");
            break;
        case Catalogue::kLink: {
            const QString elsewhere = program.path() + QStringLiteral("/elsewhere");
            StageDeliveredCatalogue();
            // The whole catalogue is moved aside and the link put in its place. Followed, the link
            // would lead to a catalogue that can be installed, so only the check for a link can
            // keep it out.
            ASSERT_TRUE(QDir().rename(Folder("K7CtlgNew"), elsewhere));
            ASSERT_EQ(::symlink(elsewhere.toUtf8().constData(), (program.path() + QStringLiteral("/K7CtlgNew")).toUtf8().constData()), 0);
            break;
        }
        }
        // Taken before start-up, because a successful installation or a refusal removes the
        // staging folder.
        const auto staged = Files(Folder("K7dc27New"));

        auto objects = Objects(WithInstallers());
        ASSERT_TRUE(objects->app->InitInstance());
        // Each text as shown begins with the one expected: a load's own text
        // ends with what it read, which is not the test's to spell.
        const QStringList shown = ShownTexts();
        // A fatal assertion, because the loop below uses the same index in both lists.
        ASSERT_EQ(shown.size(), c.shown.size()) << shown.join(u'|').toStdString();
        for (qsizetype i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i].startsWith(c.shown[i])) << shown[i].toStdString();
        // QFileInfo::exists follows links, so the link case counts as left only while the folder
        // it points to is there as well.
        EXPECT_EQ(QFileInfo::exists(program.path() + QStringLiteral("/K7CtlgNew")), c.catalogueStagingLeft);
        EXPECT_EQ(QFileInfo::exists(Folder("K7dc27New")), c.binariesStagingLeft);
        if (c.binariesStagingLeft) {
            EXPECT_EQ(Files(Folder("K7dc27New")), staged) << "untouched";
        }
        const std::map<QString, QByteArray> old{{QStringLiteral("K7dc27_old.bk7"), oldFirmware}};
        // An installation replaces the folder as a whole: it must equal what was staged, without
        // K7dc27_old.bk7. In the other cases that old file alone remains.
        EXPECT_EQ(Files(Folder("K7dc27")), c.binariesInstalled ? staged : old);
        EXPECT_EQ(QFileInfo::exists(Folder("K7Ctlg")), c.catalogue == Catalogue::kDelivered);
        EXPECT_FALSE(objects->app->GetMissingServices().contains(QStringLiteral("catalogue installer")));
        objects->app->ExitInstance();
    }
}

// The delivered catalogue staged in the program folder is installed at
// start-up and then loads from "K7Ctlg/" with registration on against the
// real block-model library; binaries staged beside it replace "K7dc27/" on
// a first run too.
TEST_F(InstallStartupTest, TheDeliveredCatalogueIsInstalledThenLoaded)
{
    ASSERT_TRUE(loaded);
    CDllDC41 models;
    ASSERT_EQ(models.Load(QString::fromStdString((k52::platform::ProgramFolder() / kDc41ModuleFile).string())), 1);
    // The library gets at the models through this function, so models is declared first and
    // outlives it. The catalogue service and the shell objects follow, and are destroyed before
    // both.
    CDevModelLibrary library([&models] { return &models; });
    CDevModelLibraryScope scope(library);
    CCatalogueService realCatalogue;

    files.read = false;
    StageDeliveredCatalogue();
    // Recorded before start-up, since the staging folder is gone once the catalogue is installed.
    const auto staged = Files(Folder("K7CtlgNew"));
    Write(Folder("K7dc27New") + QStringLiteral("K7dc27_a.bk7"), Firmware(1, 4));
    ShellNeighbours neighbours = WithInstallers();
    // Replaces the fake, so the catalogue just installed is really read from the disk in the same
    // start.
    neighbours.catalogue = &realCatalogue;
    auto objects = Objects(neighbours);
    ASSERT_TRUE(objects->app->InitInstance());

    EXPECT_EQ(ShownTexts(), (QStringList{kNewCatalogueText, kNewBinariesText}));
    EXPECT_TRUE(asked.empty()) << "every controller fits the simulator's interface";
    EXPECT_FALSE(QFileInfo::exists(Folder("K7CtlgNew")));
    EXPECT_EQ(Files(Folder("K7Ctlg")), staged);
    EXPECT_TRUE(QFileInfo::exists(Folder("K7dc27") + QStringLiteral("K7dc27_a.bk7")));
    int controllers = 0;
    for (CBaseObjet* object : GetDevCatalogue()->Elements())
        if (auto* controller = dynamic_cast<CDevVexa*>(object)) {
            ++controllers;
            // Each controller read from the catalogue must find its block model in the library
            // under its catalogue number.
            EXPECT_TRUE(library.GetModeleK5(controller->GetCatalogueNumber()));
        }
    CDevCatalogueK52 delivered;
    // A second reading of the same file, kept apart from the one start-up made and with
    // registration off, gives the number of controllers to expect.
    ASSERT_TRUE(delivered.Load(Folder("K7Ctlg") + QStringLiteral("K7dc15_ctlg.tk7"), false));
    int deliveredControllers = 0;
    for (CBaseObjet* object : delivered.Elements())
        deliveredControllers += dynamic_cast<CDevVexa*>(object) != nullptr;
    // Without this check, two empty catalogues would satisfy the comparison that follows.
    EXPECT_GT(controllers, 0);
    EXPECT_EQ(controllers, deliveredControllers) << "each description once";
    objects->app->ExitInstance();
}

}  // namespace
