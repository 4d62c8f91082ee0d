// The application object: starts every subsystem in a fixed order, keeps
// the silent-mode stack, the messages and the session settings, and shuts
// everything down in the reverse dependency order.
#pragma once

#include <memory>

#include <QStringList>

#include "app/ActiveDocument.h"
#include "app/AppMessages.h"
#include "app/Languages.h"
#include "app/MessageRoutine.h"
#include "app/SessionSettings.h"
#include "app/ShellNeighbours.h"
#include "app/ShellUserInteraction.h"
#include "app/SilentMode.h"

class CShellObjects;

class COstraneApp {
public:
    explicit COstraneApp(CShellObjects& objects);
    ~COstraneApp();

    // The neighbours wired by `main` (or a test) before start-up.
    void SetNeighbours(const ShellNeighbours& neighbours) { m_neighbours = neighbours; }

    // Start-up; false ends the program (ExitInstance still runs).
    bool InitInstance();
    // Shut-down; the process exit code.
    int ExitInstance();

    // True when start-up left a main window to run the program with.
    bool HasMainWindow() const;

    // Silent mode, which the platform's message routine follows.
    void PushSilentMode(int silent);
    int PopSilentMode();
    int IsSilentMode() const { return m_silent.IsSilentMode(); }

    CAppMessages& Messages() { return *m_messages; }
    CShellMessageHost& MessageHost() { return *m_messageHost; }
    bool IsBatchOutput() const { return m_batchOutput; }
    CLanguages* Languages() { return m_languages.get(); }
    CSessionSettings& Settings() { return m_settings; }
    // The working folder the user chose: the workshop's files go there from
    // now on, and it is stored for the next start.
    void SetUserFolder(const QString& folder);
    // The active document and the refresh settings that follow it.
    CActiveDocuments& Documents() { return m_documents; }
    bool SettingsWereRead() const { return m_settingsRead; }
    bool WritesSettingsAtExit() const { return m_writeSettingsAtExit; }
    bool IsAutomationServer() const { return m_automationServer; }
    const QString& GetAppTitle() const;
    void GetCatalogueVersion(int& major, int& minor) const;
    void GetFunctionBarVersion(int& major, int& minor) const;

    // A new empty project document through the document template; null
    // without one.
    IShellDocument* CreateNewDocument();

    // The main window's placement goes into the settings.
    void RememberMainWindowPlacement();
    // Automation: the lock taken at start-up, the registered class objects.
    void ReleaseInstruOleLock();
    void RevokeInstruClassObjects();

    // Neighbours that start-up needed and did not find, each named once.
    const QStringList& GetMissingServices() const { return m_missing; }
    // One message naming them, when there are any.
    void ReportMissingServices();

    // The splash window is the main window while it shows.
    void SetSplashShowing(bool showing) { m_splashShowing = showing; }
    // Closes the splash window when it shows (a dialog that must be seen).
    void HideSplashScreen();

private:
    template <typename Service>
    Service* Need(Service* service, const char* name);
    bool SplashShowing() const;
    void LoadCursors();
    void DestroyMainFrame();
    bool FailAfterMainFrame();
    bool FailStart();
    // Without a display only a batch run goes on, and only from a command
    // line without error; otherwise says why on the standard error.
    bool GoesOnWithoutDisplay(const CommandLineInfo& commandLine);
    void RunPendingInstallations();
    void AddFonts();
    void RemoveFonts();

    CShellObjects& m_objects;
    ShellNeighbours m_neighbours;
    std::unique_ptr<IMessagePresenter> m_ownPresenter;
    std::unique_ptr<CShellMessageHost> m_messageHost;
    CShellUserInteraction m_userInteraction;
    std::unique_ptr<CAppMessages> m_messages;
    std::unique_ptr<CLanguages> m_languages;
    CSilentMode m_silent;
    CSessionSettings m_settings;
    CActiveDocuments m_documents{m_settings};
    QStringList m_missing;
    bool m_settingsRead = false;
    bool m_batchOutput = false;
    bool m_writeSettingsAtExit = false;
    bool m_exitCodeFlag = false;
    bool m_automationServer = false;
    bool m_oleLock = false;
    bool m_mainWindow = false;
    bool m_splashShowing = false;
    bool m_recentFilesLoaded = false;
    bool m_unregistered = false;
    bool m_firstFontAdded = false;
    bool m_secondFontAdded = false;
    int m_catalogueMajor = 0, m_catalogueMinor = 0;
    int m_functionBarMajor = 0, m_functionBarMinor = 0;
};

// The process's application object, null outside `main`.
COstraneApp* GetOstraneApp();

// What the rest of the program calls.
int AppIsSilentMode();
void AppPushSilentMode(int silent);
int AppPopSilentMode();
