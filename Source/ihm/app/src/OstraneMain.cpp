#include "app/OstraneMain.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <QApplication>
#include <QRandomGenerator>
#include <QTimer>

#include "app/AppRecipientDirectory.h"
#include "app/AppStateService.h"
#include "app/BatchDisplay.h"
#include "app/BlockLibraryRegistration.h"
#include "app/BlockModelsService.h"
#include "app/CatalogueService.h"
#include "app/ConnexionStartup.h"
#include "app/DevModelLibrary.h"
#include "app/IhmCommandLineInfo.h"
#include "app/LibraryHolderService.h"
#include "app/OstraneApp.h"
#include "app/PlatformServices.h"
#include "app/PluginBlocksService.h"
#include "app/PrintTokensAdapter.h"
#include "app/SerialPortAdapter.h"
#include "app/QtFctHost.h"
#include "app/QtLibraryHost.h"
#include "app/QtMessagePresenter.h"
#include "app/WindowPlacement.h"
#include "app/QtShellServices.h"
#include "app/QtWaitHost.h"
#include "app/QuitWithMainWindow.h"
#include "app/SessionFiles.h"
#include "app/UserBarAdapter.h"
#include "app/StartupInstallers.h"
#include "app/StartupWarmUp.h"
#include "app/ShellFctResources.h"
#include "app/ShellObjects.h"
#include "base/BaseAppState.h"
#include "dev/DevServices.h"
#include "instru/cmd/InstruCmdUser.h"
#include "instru/elements/InstruTraceInstall.h"
#include "instru/exec/IInstruFrame.h"
#include "instru/exec/InstruExec.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/SystemLanguage.h"
#include "shell/ProgramFolders.h"

namespace {

// The per-user settings key, opened once the branding is known.
class SettingsKey : public IAutomationProfile {
public:
    void Open(const QString& company, const QString& product)
    {
        m_registry = OpenSettingsKey(company, product);
    }

    LanguageRegistry Language()
    {
        return {[this]() -> std::optional<QString> {
                    if (!m_registry)
                        return std::nullopt;
                    return ReadLanguageChoice(*m_registry);
                },
                [this](const QString& value) {
                    // Rewritten at once: a failure is shown to the user who chose the language.
                    return m_registry && m_registry->WriteString(QString(), QStringLiteral("Lang"), value) &&
                           m_registry->Flush();
                }};
    }

    // Scenarios may run shell commands only when the user set this to 1.
    bool AllowsScenarioCommands() const
    {
        return m_registry && m_registry->GetInt(QStringLiteral("Instru_Ostrane"), QStringLiteral("AllowExecute"), 0) == 1;
    }

    QString Read() override
    {
        return m_registry ? m_registry->GetString(QStringLiteral("Instru_Ostrane"), QStringLiteral("value")) : QString();
    }
    void Write(const QString& value) override
    {
        if (m_registry)
            m_registry->WriteString(QStringLiteral("Instru_Ostrane"), QStringLiteral("value"), value);
    }

private:
    std::unique_ptr<k52::platform::Registry> m_registry;
};

}  // namespace

int RunOstrane(const MainFrameFactory& makeFrame, const BlockDialogs& blockDialogs)
{
    // Made while the shell's objects, the settings and the libraries load:
    // the font database, which the splash's text needs first, and the session
    // bus connection, which the first window's show needs.
    CStartupWarmUp fontDatabase(&CStartupWarmUp::BuildFontDatabase);
    CStartupWarmUp sessionBus(CStartupWarmUp::OpenSessionBusForAccessibility());
    SettingsKey settingsKey;
    // Every dialog opens inside the screen and shows its caption whole.
    CWindowPlacement placement;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(&placement);
    std::unique_ptr<IMainWindowFrame> frame;
    CQtMessagePresenter presenter([&frame]() -> QWidget* { return frame ? frame->Window() : nullptr; });

    ShellEnvironment env;
    env.programFolder = GetExeDirectory();
    env.systemLanguage = k52::platform::SystemLanguage();
    env.profileReader = PlatformProfileReader();
    env.langModules = PlatformLangModuleLoader();
    env.languageRegistry = settingsKey.Language();
    env.presenter = &presenter;
    env.withoutDisplay = RunsWithoutDisplay();

    CShellObjects objects(env);
    COstraneApp& app = *objects.app;
    const CBaseRessources& ressources = *objects.ressources;
    SetUserDataFolderNames(ressources.GetCompanyName(), ressources.GetProductName());
    settingsKey.Open(ressources.GetCompanyName(), ressources.GetProductName());
    EnsureUserDataFolder();

    MainFrameContext frameContext{[&app] { return app.GetAppTitle(); }, ressources.GetCompanyName(),
                                  ressources.GetProductName(), env.programFolder,
                                  [&ressources] { return ressources.GetLanguageIndex(); }};
    if (makeFrame)
        frame = makeFrame(frameContext);
    if (!frame)
        frame = std::make_unique<CStandInMainFrame>(frameContext.title);
    CQtFonts fonts;
    CSplashWindowService splash([&fontDatabase] { fontDatabase.Join(); });
    SessionFilesConfig files;
    files.settingsPath = GetUserDataFolder() + QStringLiteral("Infos.env");
    files.directoryPath = GetUserDataFolder() + QStringLiteral("K7User/PhoneBook.ak7");
    files.programFolder = env.programFolder;
    files.message = [](const QString& text, unsigned type) { return k52::platform::AppMessageBox(text, type); };
    files.texts = [](std::uint32_t number) { return LoadShellString(number); };
    files.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    files.random = [] { return static_cast<int>(QRandomGenerator::global()->bounded(150)); };
    CAppRecipientDirectory phoneBook(GetAppRecipientDirectory());
    files.directory = &phoneBook;
    CPrintTokensAdapter printTokens;
    files.printTokens = &printTokens;
    // Without the user bar the settings file is never written.
    CUserBarAdapter userBar;
    files.userBar = &userBar;
    CSerialPortAdapter serialPort;
    files.serialPort = &serialPort;
    CSessionFiles sessionFiles(files);
    // The wait dialog outlives the libraries, whose orders show it.
    CQtWaitHost waitHost([&frame]() -> QWidget* { return frame ? frame->Window() : nullptr; });
    CDllWaitHostScope waitHostScope(waitHost);
    // The connections go before the libraries whose bridges they use.
    CConnexionStartup connexion;
    CLibraryHolderService libraries;
    // The command trace, reached by the bridges and the blocks; it goes
    // before the holder whose bridges it names. It records by default into
    // the user's working folder, as it stands when the session first asks.
    auto commandTrace = std::make_unique<CInstruTraceInstall>([&objects] {
        const std::lock_guard lock(objects.userFolderLock);
        return objects.userFolder;
    });
    // The scenario executor, after the trace session its recording commands drive.
    auto scenarioExecutor = std::make_unique<CInstruExec>();
    CInstruExec::Install(scenarioExecutor.get());
    SetInstruExecuteAllowed([&settingsKey] { return settingsKey.AllowsScenarioCommands(); });
    CCatalogueService catalogue;
    // The catalogue registers its descriptions with the model library.
    CDevModelLibrary modelLibrary;
    CDevModelLibraryScope modelLibraryScope(modelLibrary);
    CBlockLibraryRegistration blockLibrary;
    // The macro library's pictures and dialogs, needed from the wizards' load on.
    CQtLibraryHost libraryHost;
    CFctLibraryHostScope libraryHostScope(libraryHost);
    // The blocks' pictures by number and their picture files.
    CShellFctResources blockResources(ressources);
    CQtFctHost blockHost(blockDialogs.makeDialog, blockDialogs.makeMetierPage);
    CFctHostScope blockHostScope(blockHost);
    CFctPageFactoryScope blockPagesScope(blockDialogs.pages);
    CBlockModelsService blockModels;
    CBlockNameCatalogueService blockNames;
    CPluginBlocksService plugins(env.programFolder, [&ressources] { return ressources.GetLanguageIndex(); });
    CAppStateService appState(objects);
    SetBaseAppState(&appState);

    // The installers of a new catalogue and new binaries ask their list
    // question through the frame, whose window does not exist yet.
    CStartupInstallHost installHost(
        [&frame](const QStringList& lines, std::uint32_t question) { return frame->ShowList(lines, question); });
    StartupInstallers installers(env.programFolder, installHost);

    ShellNeighbours neighbours;
    installers.Wire(neighbours);
    neighbours.mainFrame = frame.get();
    neighbours.fonts = &fonts;
    neighbours.splash = &splash;
    neighbours.recentFiles = frame->RecentFiles();
    neighbours.docTemplate = frame->DocTemplate();
    neighbours.sessionFiles = &sessionFiles;
    neighbours.libraries = &libraries;
    neighbours.plugins = &plugins;
    neighbours.catalogue = &catalogue;
    neighbours.blockModels = &blockModels;
    neighbours.blockNames = &blockNames;
    neighbours.automationProfile = &settingsKey;
    neighbours.automation = frame->Automation();
    neighbours.connections = &connexion.Connections();
    IhmCommandLineContext commandLineContext{&objects.commandLineTexts, &objects.clipboardDump,
                                             &objects.executionOrderShown, SetDevCatalogueAuthoring,
                                             GetUserDataFolder(), {},
                                             [&frame](const QString& path) { return frame->OpenDocumentFile(path); }};
    CIhmCommandLineInfo commandLine(commandLineContext);
    neighbours.commandLine = &commandLine;
    neighbours.batchRoad = frame->BatchRoad();
    app.SetNeighbours(neighbours);

    if (app.InitInstance() && app.HasMainWindow()) {
        scenarioExecutor->SetFrame(frame->InstruFrame());
        SetInstruConnexionServices(dynamic_cast<IInstruConnexionServices*>(frame->InstruFrame()));
        QTimer::singleShot(0, QApplication::instance(), [&app] { app.ReportMissingServices(); });
        // Only the main window's close ends the program: not a floating
        // window closed while the main window is hidden.
        std::optional<CQuitWithMainWindow> quitWithMainWindow;
        if (QWidget* window = frame->Window())
            quitWithMainWindow.emplace(*window);
        QApplication::exec();
    }
    // Stops a run still going (its worker released from the window, then joined).
    scenarioExecutor.reset();
    SetInstruExecuteAllowed(nullptr);
    SetInstruConnexionServices(nullptr);
    commandTrace.reset();
    const int exitCode = app.ExitInstance();
    SetBaseAppState(nullptr);
    frame.reset();
    return exitCode;
}
