// What start-up and shut-down ask of the other subsystems, one small
// interface each. A neighbour that is not there is a null pointer: its steps
// are skipped and start-up names it once.
#pragma once

#include <QString>
#include <QStringList>

#include "app/SessionSettings.h"

class IBridgeDisplayFlags;

// The holder of the back-end libraries and their bridges.
class ILibraryHolder {
public:
    virtual ~ILibraryHolder() = default;
    // Loads and initialises every library in its fixed order; false when one
    // fails (the holder has said why).
    virtual bool LoadAll(const QString& programFolder, int controllerLanguage) = 0;
    // The error-display flags of the nine bridges of silent mode.
    virtual IBridgeDisplayFlags* DisplayFlags() = 0;
    // Every bridge unloads its library.
    virtual void Delete() = 0;
};

// Plug-in block libraries: pending installs and removals, then loading.
class IPluginBlocks {
public:
    virtual ~IPluginBlocks() = default;
    // Deletes the uninstall marker; true when it was there.
    virtual bool DeleteUninstallMarker() = 0;
    virtual void RunUninstallDialog() = 0;
    virtual bool HasNewToInstall() = 0;
    virtual void RunInstallDialog() = 0;
    virtual void LoadAll(int flag) = 0;
    virtual void RemoveIncompatible() = 0;
};

// A waiting folder of new files: a catalogue, or controller binaries.
class IPendingFolder {
public:
    virtual ~IPendingFolder() = default;
    virtual bool HasNewFolder() = 0;
    // True when the new folder replaced the live one (the installed flag).
    virtual bool Install() = 0;
    virtual void DeleteNewFolder() = 0;
};

// The controller catalogue and the function-bar catalogue.
class ICatalogue {
public:
    virtual ~ICatalogue() = default;
    virtual bool Load() = 0;
    virtual void GetVersion(int& major, int& minor) = 0;
    virtual void GetFunctionBarVersion(int& major, int& minor) = 0;
    virtual void Delete() = 0;
};

// The model palette, its wizards and the macro list.
class IBlockModels {
public:
    virtual ~IBlockModels() = default;
    // Reads the macro library; what it has to say of its folders waits for
    // ShowWizardReports.
    virtual void LoadWizards() = 0;
    // Once the main window shows (or the run ends before it would): each
    // box of the library's folders, once.
    virtual void ShowWizardReports() = 0;
    // Start-up stopped before the palette took the wizards over: it takes
    // them now, so that the exit frees them.
    virtual void TakeOverWizards() = 0;
    virtual void BuildPalette() = 0;
    virtual void ReleaseAtExit() = 0;  // subscriptions, macro list, palette and wizards
};

class IBlockNameCatalogue {
public:
    virtual ~IBlockNameCatalogue() = default;
    virtual bool Load() = 0;
};

class IShellDocument;

// The document template of project documents and the document manager that
// owns it.
class IDocTemplate {
public:
    virtual ~IDocTemplate() = default;
    // Creates the template and registers it (the manager is made then).
    virtual void Create() = 0;
    // A new empty document through the template (no file, visible); null
    // without template.
    virtual IShellDocument* CreateNewDocument() { return nullptr; }
    // Ends the simulation or debugging session of every open document that
    // is in one: its monitor thread, which reads the target through the
    // libraries, stops and is joined, then the target stops monitoring.
    // Called before anything the thread reads is released.
    virtual void LeaveSessions() {}
    // Closes every document still open, without the save question (the
    // session is ending): their blocks call the block models and the
    // plug-in libraries as they go, which shut-down releases next.
    virtual void CloseOpenDocuments() {}
    // Deletes the document manager with its templates, closing what is open.
    virtual void Delete() {}
};

// What the command line asked for.
struct CommandLineInfo {
    bool batchOutput = false;       // option C: messages to "Erreur.txt"
    bool automationServer = false;  // "INSTRU"
    bool startedByCom = false;      // "-Embedding" (the automation service's start)
    bool unregister = false;        // the unregister switch
    QStringList compileProjects;    // projects of option C, compiled in batch
    QStringList errors;             // each message of a switch without its value, as given
};

class ICommandLine {
public:
    virtual ~ICommandLine() = default;
    virtual CommandLineInfo Parse() = 0;
    // Opens or prints the file named on the command line, and so on.
    virtual bool ProcessShellCommand() = 0;
};

// The automation server.
class IAutomation {
public:
    virtual ~IAutomation() = default;
    virtual void Register() = 0;
    virtual void Unregister() = 0;
    virtual void LockApplication() = 0;
    // Unlocks the application once, when automation objects are alive.
    virtual void UnlockApplication() = 0;
    virtual bool RegisterClassObjects() = 0;
    // Why the last RegisterClassObjects failed, for the person who started
    // the server; empty when nothing more is known.
    virtual QString RegistrationFailure() const { return {}; }
    virtual void RevokeClassObjects() = 0;
};

class IMainFrame {
public:
    virtual ~IMainFrame() = default;
    virtual bool Create() = 0;
    virtual void Destroy() = 0;
    virtual bool Exists() = 0;
    virtual void AcceptDroppedFiles() = 0;
    virtual void ApplyPlacement(const WindowPlacement& placement) = 0;
    virtual WindowPlacement GetPlacement() = 0;
    virtual bool InitBarLayout() = 0;
};

class ISplashWindow {
public:
    virtual ~ISplashWindow() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // False once it closed itself.
    virtual bool IsShowing() { return true; }
};

// The recent-file list of the per-user settings.
class IRecentFiles {
public:
    virtual ~IRecentFiles() = default;
    virtual void Load(int size) = 0;
    virtual void Save() = 0;
};

// Batch tasks and batch compilation.
class IBatchRoad {
public:
    virtual ~IBatchRoad() = default;
    // Runs the batch tasks when some were given; 0 when a task failed.
    virtual int Run() = 0;
    // Compiles each project; true when all compiled.
    virtual bool CompileProjects(const QStringList& projects) = 0;
};

// Connections: the session manager, the Ethernet controller list and the
// discovery client.
class IConnections {
public:
    virtual ~IConnections() = default;
    // Creates the list, whose discovery service starts listening; no search yet.
    virtual void StartDiscovery() = 0;
    virtual void BroadcastFirstSearch() = 0;  // creates the list and its discovery when not yet done
    virtual void DeleteSessionManager() = 0;
    virtual void ShutdownEthernetList() = 0;
    virtual void CloseDiscoveryClient() = 0;
};

// The fonts of the program folder.
class IFonts {
public:
    virtual ~IFonts() = default;
    virtual bool Add(const QString& path) = 0;
    virtual bool Remove(const QString& path) = 0;
};

// The profile string "Instru_Ostrane"/"value" of the settings key.
class IAutomationProfile {
public:
    virtual ~IAutomationProfile() = default;
    virtual QString Read() = 0;
    virtual void Write(const QString& value) = 0;
};

// The session files: "Infos.env" and the recipient directory.
class ISessionFiles {
public:
    virtual ~ISessionFiles() = default;
    // Reads "Infos.env" into `settings`; true when it was read.
    virtual bool LoadSettings(CSessionSettings& settings) = 0;
    virtual void SaveSettings(const CSessionSettings& settings) = 0;
    virtual void LoadRecipientDirectory() = 0;
    virtual void SaveRecipientDirectory() = 0;
    // The user bar gets its six default tabs.
    virtual void CreateDefaultUserTabs() = 0;
};

struct ShellNeighbours {
    ILibraryHolder* libraries = nullptr;
    IPluginBlocks* plugins = nullptr;
    IPendingFolder* newCatalogue = nullptr;
    IPendingFolder* newBinaries = nullptr;
    ICatalogue* catalogue = nullptr;
    IBlockModels* blockModels = nullptr;
    IBlockNameCatalogue* blockNames = nullptr;
    IDocTemplate* docTemplate = nullptr;
    ICommandLine* commandLine = nullptr;
    IAutomation* automation = nullptr;
    IAutomationProfile* automationProfile = nullptr;
    IMainFrame* mainFrame = nullptr;
    ISplashWindow* splash = nullptr;
    IRecentFiles* recentFiles = nullptr;
    IBatchRoad* batchRoad = nullptr;
    IConnections* connections = nullptr;
    IFonts* fonts = nullptr;
    ISessionFiles* sessionFiles = nullptr;
};
