#include "app/OstraneApp.h"
#include "app/ToolkitTranslations.h"

#include <cstdio>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "app/BaseRessources.h"
#include "app/BatchDisplay.h"
#include "app/CatalogueService.h"
#include "app/MessageRoutine.h"
#include "app/RessourcePictures.h"
#include "app/ShellObjects.h"
#include "dev/DevServices.h"
#include "platform/ZeroedPages.h"
#include "shell/PathUtil.h"
#include "shell/ProgramFolders.h"

namespace {

constexpr std::uint32_t kValueTextTrue = 38119;
constexpr std::uint32_t kValueTextFalse = 38120;
constexpr std::uint32_t kNewPlugins = 38122;
constexpr std::uint32_t kNewCatalogue = 38123;
constexpr std::uint32_t kNewBinaries = 38124;
constexpr std::uint32_t kMissingServices = 61000;
constexpr std::uint32_t kAutomationFailed = 61001;
constexpr std::uint32_t kBarPicture = 543;
constexpr int kRecentFileCount = 4;
const QString kFirstFont = QStringLiteral("K7PCnormalFont.ttf");
const QString kSecondFont = QStringLiteral("Vav1.ttf");
const QString kAutomationOn = QStringLiteral("-INSTRU");
const QString kAutomationOff = QStringLiteral("No");
// The output file's place among the five texts of the command line.
constexpr std::size_t kOutputFileText = 3;

// A presenter for when no one gave one: nothing can be shown, the answer
// changes nothing.
class SilentPresenter : public IMessagePresenter {
public:
    int Show(const Box& box) override { return k52::platform::CautiousAnswer(box.type); }
};

}  // namespace

COstraneApp* GetOstraneApp()
{
    CShellObjects* objects = GetShellObjects();
    return objects ? objects->app.get() : nullptr;
}

int AppIsSilentMode()
{
    COstraneApp* app = GetOstraneApp();
    return app ? app->IsSilentMode() : 0;
}

void AppPushSilentMode(int silent)
{
    if (COstraneApp* app = GetOstraneApp())
        app->PushSilentMode(silent);
}

int AppPopSilentMode()
{
    COstraneApp* app = GetOstraneApp();
    return app ? app->PopSilentMode() : 0;
}

void COstraneApp::SetUserFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // Kept with its separator, as the start-up folder is.
    const QString withSeparator = folder.endsWith(u'/') ? folder : folder + u'/';
    {
        const std::lock_guard lock(m_objects.userFolderLock);
        m_objects.userFolder = withSeparator;
    }
    m_settings.userFolder = withSeparator;
}

COstraneApp::COstraneApp(CShellObjects& objects) : m_objects(objects)
{
    IMessagePresenter* presenter = objects.Environment().presenter;
    if (!presenter) {
        m_ownPresenter = std::make_unique<SilentPresenter>();
        presenter = m_ownPresenter.get();
    }
    m_messageHost = std::make_unique<CShellMessageHost>(
        *presenter, MessageRoutineContext{[this] { return HasMainWindow() || SplashShowing(); },
                                          [this] { return SplashShowing() && !HasMainWindow(); },
                                          [this] { return GetAppTitle(); }});
    k52::platform::SetMessageHost(m_messageHost.get());
    SetBaseUserInteraction(&m_userInteraction);
    m_messages = std::make_unique<CAppMessages>([](std::uint32_t number) { return LoadShellString(number); });
    m_messages->SetTitle([this] { return GetAppTitle(); });
    // Notices show where boxes show: not where no one sees a box.
    if (objects.Environment().presenter)
        m_userInteraction.SetNoticeRunner(
            [this](std::uint32_t number, int milliseconds) { m_messages->ShowSplashMessage(number, milliseconds); });
    // The five batch-task values start empty for every run.
    for (QString& text : m_objects.commandLineTexts)
        text.clear();
}

COstraneApp::~COstraneApp()
{
    // Boxes asked after the application object is gone go to the standard error.
    if (k52::platform::CurrentMessageHost() == m_messageHost.get())
        k52::platform::SetMessageHost(nullptr);
    if (GetBaseUserInteraction() == &m_userInteraction)
        SetBaseUserInteraction(nullptr);
    k52::platform::SetSilentMode(false);
    // Batch output came with this run's command line: boxes asked later are
    // not appended to its error file.
    k52::platform::SetBatchOutput(false);
    if (m_batchOutput)
        k52::platform::SetUnattended({});
}

void COstraneApp::PushSilentMode(int silent)
{
    m_silent.PushSilentMode(silent);
    k52::platform::SetSilentMode(m_silent.IsSilentMode() != 0);
}

int COstraneApp::PopSilentMode()
{
    const int silent = m_silent.PopSilentMode();
    k52::platform::SetSilentMode(silent != 0);
    return silent;
}

template <typename Service>
Service* COstraneApp::Need(Service* service, const char* name)
{
    if (!service && !m_missing.contains(QString::fromLatin1(name)))
        m_missing.append(QString::fromLatin1(name));
    return service;
}

void COstraneApp::HideSplashScreen()
{
    if (m_neighbours.splash && SplashShowing())
        m_neighbours.splash->Hide();
    m_splashShowing = false;
}

bool COstraneApp::SplashShowing() const
{
    // The splash also closes itself a second after it showed.
    return m_splashShowing && (!m_neighbours.splash || m_neighbours.splash->IsShowing());
}

void COstraneApp::LoadCursors()
{
    // Cursors and pixmaps need the windowing system (not there in batch tests).
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Made when a view first asks for one, in the language chosen now.
    m_objects.cursors.clear();
    m_objects.makeCursors = [&objects = m_objects]() -> std::vector<QCursor> {
        if (!objects.ressources)
            return {};
        const CRessourcePictures pictures(*objects.ressources);
        return {pictures.LoadCursorById(226),   QCursor(Qt::CrossCursor),
                QCursor(Qt::ForbiddenCursor),   QCursor(Qt::SizeHorCursor),
                QCursor(Qt::SizeVerCursor),     QCursor(Qt::SizeFDiagCursor),
                QCursor(Qt::SizeBDiagCursor),   QCursor(Qt::SizeAllCursor),
                QCursor(Qt::ArrowCursor),       pictures.LoadCursorById(306),
                pictures.LoadCursorById(305),   QCursor(Qt::WaitCursor),
                pictures.LoadCursorById(907)};
    };
}

bool COstraneApp::HasMainWindow() const
{
    return m_mainWindow && m_neighbours.mainFrame && m_neighbours.mainFrame->Exists();
}

const QString& COstraneApp::GetAppTitle() const
{
    static const QString kProgramName = QStringLiteral("Ostrane");
    return m_languages ? m_languages->GetAppTitle() : kProgramName;
}

void COstraneApp::GetCatalogueVersion(int& major, int& minor) const
{
    major = m_catalogueMajor;
    minor = m_catalogueMinor;
}

void COstraneApp::GetFunctionBarVersion(int& major, int& minor) const
{
    major = m_functionBarMajor;
    minor = m_functionBarMinor;
}

void COstraneApp::DestroyMainFrame()
{
    if (m_neighbours.mainFrame)
        m_neighbours.mainFrame->Destroy();
    m_mainWindow = false;
}

bool COstraneApp::FailStart()
{
    // A start that could not be made is no success: the script that asked
    // for a batch compilation, or whoever started the program, reads 1.
    m_exitCodeFlag = true;
    return FailAfterMainFrame();
}

bool COstraneApp::FailAfterMainFrame()
{
    // The library's boxes are not lost with the window that never showed.
    if (m_neighbours.blockModels)
        m_neighbours.blockModels->ShowWizardReports();
    DestroyMainFrame();
    return false;
}

void COstraneApp::RunPendingInstallations()
{
    if (IPluginBlocks* plugins = Need(m_neighbours.plugins, "plug-in blocks")) {
        if (plugins->DeleteUninstallMarker())
            plugins->RunUninstallDialog();
        if (plugins->HasNewToInstall()) {
            m_messages->MessageBoxId(kNewPlugins, k52::platform::kMbOk | k52::platform::kMbIconInformation);
            plugins->RunInstallDialog();
        }
    }
    IPendingFolder* catalogue = Need(m_neighbours.newCatalogue, "catalogue installer");
    if (catalogue && catalogue->HasNewFolder()) {
        m_messages->MessageBoxId(kNewCatalogue, k52::platform::kMbOk | k52::platform::kMbIconInformation);
        const bool installed = catalogue->Install();
        // New binaries are only taken together with the new catalogue they
        // were delivered with: beside a refused one they are thrown away.
        IPendingFolder* binaries = Need(m_neighbours.newBinaries, "controller binaries installer");
        if (binaries && binaries->HasNewFolder()) {
            m_messages->MessageBoxId(kNewBinaries, k52::platform::kMbOk | k52::platform::kMbIconInformation);
            if (installed)
                binaries->Install();
            else
                binaries->DeleteNewFolder();
        }
    }
}

void COstraneApp::AddFonts()
{
    IFonts* fonts = Need(m_neighbours.fonts, "fonts");
    if (!fonts)
        return;
    const QString folder = m_objects.Environment().programFolder;
    m_firstFontAdded = fonts->Add(folder + kFirstFont);
    m_secondFontAdded = fonts->Add(folder + kSecondFont);
}

void COstraneApp::RemoveFonts()
{
    if (!m_neighbours.fonts)
        return;
    const QString folder = m_objects.Environment().programFolder;
    if (m_firstFontAdded)
        m_firstFontAdded = !m_neighbours.fonts->Remove(folder + kFirstFont);
    if (m_secondFontAdded)
        m_secondFontAdded = !m_neighbours.fonts->Remove(folder + kSecondFont);
}

bool COstraneApp::InitInstance()
{
    const ShellEnvironment& env = m_objects.Environment();
    CBaseRessources& ressources = *m_objects.ressources;

    // The branding names the settings key and the data folder.
    SetUserDataFolderNames(ressources.GetCompanyName(), ressources.GetProductName());

    // Languages, the language module and the application title.
    m_languages = std::make_unique<CLanguages>(ressources, env.langModules, env.languageRegistry);
    m_languages->SetMessageSink([this](const QString& text, std::uint32_t type) { m_messages->AppMessageBox(text, type); });
    m_languages->InitSystemLanguage(env.systemLanguage);
    m_languages->LanguageSetting(false);
    m_languages->LoadLanguageDll();
    // The toolkit's own texts (message box buttons, choosers, the print
    // preview) in the language of the workshop's.
    InstallToolkitTranslations(m_languages->TextsLanguage());
    SetDevLanguageIndex(CatalogueLanguageIndex(m_languages->GetInterfaceLanguage(), GetCatalogueFolder()));
    LoadCursors();
    m_languages->LoadLanguageNames();

    // Folders: the user's work lives in the data folder.
    const QString dataFolder = env.dataFolder.isEmpty() ? GetUserDataFolder() : env.dataFolder;
    m_objects.userFolder = dataFolder + QStringLiteral("K7User/");
    m_objects.lastMacroImportFolder = m_objects.userFolder;
    m_objects.lastMacroExportFolder = m_objects.userFolder;

    // The settings of the last run.
    m_settings = CSessionSettings{};
    m_settings.userFolder = m_objects.userFolder;
    m_settings.controllerLanguage = static_cast<std::uint32_t>(m_languages->GetControllerLanguage());
    m_settings.thirdLanguage = static_cast<std::uint32_t>(m_languages->GetThirdLanguage());
    ISessionFiles* files = Need(m_neighbours.sessionFiles, "session files");
    m_settingsRead = files && files->LoadSettings(m_settings);
    // An older version stored the folder as typed: a relative one is taken
    // from the user's folder, never from the folder the workshop was started
    // from.
    if (!m_settings.userFolder.trimmed().isEmpty() && QDir::isRelativePath(m_settings.userFolder.trimmed()))
        m_settings.userFolder = FolderFromBase(m_objects.userFolder, m_settings.userFolder) + u'/';
    if (m_settings.userFolder.isEmpty() || !QFileInfo(m_settings.userFolder).isDir())
        m_settings.userFolder = m_objects.userFolder;
    m_objects.userFolder = m_settings.userFolder;
    m_languages->SetControllerLanguage(static_cast<int>(m_settings.controllerLanguage));
    m_languages->SetThirdLanguage(static_cast<int>(m_settings.thirdLanguage));
    if (files && !m_settingsRead)
        files->CreateDefaultUserTabs();
    if (files)
        files->LoadRecipientDirectory();

    // The back-end libraries; the holder reports its own failure.
    if (ILibraryHolder* libraries = Need(m_neighbours.libraries, "library holder")) {
        if (!libraries->LoadAll(env.programFolder, m_languages->GetControllerLanguage())) {
            m_exitCodeFlag = true;
            return false;
        }
        m_silent.SetBridges(libraries->DisplayFlags());
    }

    RunPendingInstallations();

    if (ISplashWindow* splash = Need(m_neighbours.splash, "splash window")) {
        splash->Show();
        m_splashShowing = true;
    }
    AddFonts();
    if (m_neighbours.plugins) {
        m_neighbours.plugins->LoadAll(1);
        m_neighbours.plugins->RemoveIncompatible();
    }
    IBlockModels* models = Need(m_neighbours.blockModels, "block models");
    if (models)
        models->LoadWizards();

    m_objects.valueTextTrue = ressources.LoadResString(kValueTextTrue);
    m_objects.valueTextFalse = ressources.LoadResString(kValueTextFalse);

    if (IRecentFiles* recent = Need(m_neighbours.recentFiles, "recent files")) {
        recent->Load(kRecentFileCount);
        m_recentFilesLoaded = true;
    }
    if (IDocTemplate* docTemplate = Need(m_neighbours.docTemplate, "document template"))
        docTemplate->Create();
    // Only its size is kept, for the bars and the pictogram maker.
    m_objects.bitmap543Size = CRessourcePictures(ressources).GetBitmapSizeById(kBarPicture);

    CommandLineInfo commandLine;
    // Without a display nobody sees a box: the command line's errors go to
    // "Erreur.txt", as a batch's messages do.
    if (env.withoutDisplay)
        k52::platform::SetBatchOutput(true);
    if (ICommandLine* parser = Need(m_neighbours.commandLine, "command line"))
        commandLine = parser->Parse();
    // Set once, never cleared: "Erreur.txt" of the current folder.
    m_batchOutput = commandLine.batchOutput;
    k52::platform::SetBatchOutput(m_batchOutput);
    // A batch compilation runs without a user: its questions go to the
    // batch file too, with the answer that changes nothing.
    if (m_batchOutput)
        k52::platform::SetUnattended([](const QString&) {});
    if (env.withoutDisplay && !GoesOnWithoutDisplay(commandLine))
        return false;
    m_automationServer = commandLine.automationServer;
    m_unregistered = commandLine.unregister;

    IAutomation* automation = m_neighbours.automation;
    IAutomationProfile* profile = m_neighbours.automationProfile;
    if (m_automationServer || commandLine.unregister || commandLine.startedByCom) {
        Need(automation, "automation server");
        Need(profile, "automation settings");
    }
    if (m_automationServer && automation) {
        automation->Register();
        if (profile)
            profile->Write(kAutomationOn);
    }
    if (commandLine.unregister && automation) {
        automation->Unregister();
        if (profile)
            profile->Write(kAutomationOff);
    }
    if (commandLine.startedByCom && profile && profile->Read() == kAutomationOn) {
        m_automationServer = true;
        m_oleLock = true;
    }

    // A run that goes on to show the window starts LAN discovery now: the
    // service's threads start beside the making of the window, and the
    // first search goes once the window is up.
    const bool endsBeforeTheWindow = !commandLine.compileProjects.isEmpty() ||
                                     (commandLine.startedByCom && !m_automationServer);
    if (m_neighbours.connections && !endsBeforeTheWindow)
        m_neighbours.connections->StartDiscovery();

    IMainFrame* frame = Need(m_neighbours.mainFrame, "main frame");
    if (frame && !frame->Create()) {
        if (models)
            models->TakeOverWizards();
        return FailStart();
    }
    m_mainWindow = frame != nullptr;

    if (ICatalogue* catalogue = Need(m_neighbours.catalogue, "controller catalogue")) {
        if (!catalogue->Load()) {
            if (models)
                models->TakeOverWizards();
            return FailStart();
        }
        catalogue->GetVersion(m_catalogueMajor, m_catalogueMinor);
        catalogue->GetFunctionBarVersion(m_functionBarMajor, m_functionBarMinor);
    }
    if (models)
        models->BuildPalette();
    if (IBlockNameCatalogue* names = Need(m_neighbours.blockNames, "block-name catalogue")) {
        if (!names->Load())
            return FailStart();
    }

    // Batch compilation needs the catalogues and models: it runs now and
    // ends the program without showing the frame.
    if (!commandLine.compileProjects.isEmpty()) {
        IBatchRoad* road = Need(m_neighbours.batchRoad, "batch tasks");
        const bool compiled = road && road->CompileProjects(commandLine.compileProjects);
        m_exitCodeFlag = !compiled;
        HideSplashScreen();
        return FailAfterMainFrame();
    }

    if (frame)
        frame->AcceptDroppedFiles();

    if (commandLine.startedByCom && !m_automationServer) {
        DestroyMainFrame();
        return true;
    }

    HideSplashScreen();

    if (frame) {
        WindowPlacement placement = m_settings.placement;
        if (placement.showCommand == 0 || placement.showCommand == 2)
            placement.showCommand = 1;
        // No last run to take it from: an empty rectangle lets the frame
        // take most of the screen.
        if (!m_settingsRead) {
            placement.right = placement.left;
            placement.bottom = placement.top;
        }
        frame->ApplyPlacement(placement);
        if (!frame->InitBarLayout())
            return FailStart();
    }
    if (models)
        models->ShowWizardReports();
    if (m_neighbours.commandLine && !m_neighbours.commandLine->ProcessShellCommand())
        return FailStart();

    if (CreateFolderPath(m_settings.userFolder))
        QDir::setCurrent(m_settings.userFolder);
    m_writeSettingsAtExit = true;

    if (m_automationServer && automation) {
        if (m_oleLock)
            automation->LockApplication();
        if (!automation->RegisterClassObjects()) {
            m_writeSettingsAtExit = false;
            // A server nobody can reach is a failed start, not a quiet one.
            m_exitCodeFlag = true;
            const bool failed = FailAfterMainFrame();
            m_messages->MessageBoxIdStr(kAutomationFailed, automation->RegistrationFailure(),
                                        k52::platform::kMbOk | k52::platform::kMbIconStop);
            return failed;
        }
    }

    m_exitCodeFlag = false;
    if (IBatchRoad* road = Need(m_neighbours.batchRoad, "batch tasks")) {
        if (road->Run() == 0) {
            // The batch road has already removed the main frame.
            m_exitCodeFlag = true;
            m_mainWindow = false;
            return false;
        }
        if (frame && !frame->Exists())
            return true;  // the tasks ran and ended the program
    }

    if (IConnections* connections = Need(m_neighbours.connections, "controller connections"))
        connections->BroadcastFirstSearch();
    return true;
}

bool COstraneApp::GoesOnWithoutDisplay(const CommandLineInfo& commandLine)
{
    // The output file alone selects no task.
    bool tasks = false;
    for (std::size_t index = 0; index < m_objects.commandLineTexts.size(); ++index)
        tasks = tasks || (index != kOutputFileText && !m_objects.commandLineTexts[index].isEmpty());
    if (commandLine.errors.isEmpty() && (tasks || !commandLine.compileProjects.isEmpty()))
        return true;
    // Nobody can see the window, nor agree that part of the command line be
    // ignored: the script that started the run reads why on its terminal.
    QString said = commandLine.errors.join(QString());
    said += LoadShellString(commandLine.errors.isEmpty() ? kTextNeedsDisplay : kTextNothingRun) + u'\n';
    const QByteArray bytes = said.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    m_exitCodeFlag = true;
    HideSplashScreen();
    return false;
}

int COstraneApp::ExitInstance()
{
    // The program ends: the records freed below (block models, libraries)
    // are no longer zeroed for records that will not come.
    k52::platform::BeginProgramEnd();

    // A document may still simulate or debug when the loop ends without the
    // window's close (the automation interface, the end of the desktop's
    // session): its monitor thread reads through the libraries and the
    // models that the steps below release, so it stops first.
    if (m_neighbours.docTemplate)
        m_neighbours.docTemplate->LeaveSessions();

    if (m_automationServer)
        RevokeInstruClassObjects();

    for (const QString& file : std::as_const(m_objects.temporaryFiles))
        QFile::remove(file);
    m_objects.temporaryFiles.clear();

    if (m_writeSettingsAtExit && m_neighbours.sessionFiles) {
        RememberMainWindowPlacement();
        m_settings.userFolder = m_objects.userFolder;
        m_neighbours.sessionFiles->SaveSettings(m_settings);
        m_neighbours.sessionFiles->SaveRecipientDirectory();
    }

    // Documents still open when the loop ended without the window's close
    // go before what their blocks call (block models, plug-in libraries).
    if (m_neighbours.docTemplate)
        m_neighbours.docTemplate->CloseOpenDocuments();
    if (m_neighbours.blockModels)
        m_neighbours.blockModels->ReleaseAtExit();
    RemoveFonts();

    // Singletons, in dependency order: sessions close their connections, the
    // discovery thread stops, then the catalogue and the libraries go.
    if (m_neighbours.connections) {
        m_neighbours.connections->DeleteSessionManager();
        m_neighbours.connections->ShutdownEthernetList();
    }
    if (m_neighbours.catalogue)
        m_neighbours.catalogue->Delete();
    if (m_neighbours.libraries) {
        m_silent.SetBridges(nullptr);
        m_neighbours.libraries->Delete();
    }
    if (m_neighbours.connections)
        m_neighbours.connections->CloseDiscoveryClient();

    // The application's profile settings: the recent files; then the
    // document manager goes.
    if (m_recentFilesLoaded && !m_unregistered)
        m_neighbours.recentFiles->Save();
    if (m_neighbours.docTemplate)
        m_neighbours.docTemplate->Delete();

    return m_exitCodeFlag ? 1 : 0;
}

IShellDocument* COstraneApp::CreateNewDocument()
{
    return m_neighbours.docTemplate ? m_neighbours.docTemplate->CreateNewDocument() : nullptr;
}

void COstraneApp::RememberMainWindowPlacement()
{
    if (HasMainWindow())
        m_settings.placement = m_neighbours.mainFrame->GetPlacement();
}

void COstraneApp::ReleaseInstruOleLock()
{
    if (m_oleLock && m_neighbours.automation) {
        m_neighbours.automation->UnlockApplication();
        m_oleLock = false;
    }
}

void COstraneApp::RevokeInstruClassObjects()
{
    if (m_neighbours.automation)
        m_neighbours.automation->RevokeClassObjects();
}

void COstraneApp::ReportMissingServices()
{
    // Batch output keeps "Erreur.txt" for the tasks' own errors.
    if (m_missing.isEmpty() || m_batchOutput)
        return;
    m_messages->MessageBoxIdStr(kMissingServices, m_missing.join(QStringLiteral(", ")),
                                k52::platform::kMbOk | k52::platform::kMbIconInformation);
}
