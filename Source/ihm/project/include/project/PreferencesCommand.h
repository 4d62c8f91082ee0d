// The main frame's preferences command (32900): the preferences dialog on
// the session settings, then what changed takes effect: a new interface
// language is stored for the next start, a new controller language reloads
// the simulator build of that language.
#pragma once

#include <functional>

#include <QString>

struct CSessionSettings;
class CLanguages;
class IBaseAppState;
class CIhmMainFrame;
class QWidget;

inline constexpr unsigned kCmdPreferences = 32900;

// What the command works on; the frame's command takes the application's.
struct PreferencesContext {
    CSessionSettings* settings = nullptr;
    // Holds the default header and footer templates; without it the
    // preferences' header and footer button does nothing.
    IBaseAppState* appState = nullptr;
    // The interface language chosen for the next start, which the dialog
    // shows, and the one this run speaks: only a choice other than the
    // running one needs a restart.
    int interfaceLanguage = 0;
    int runningInterfaceLanguage = 0;
    // Stores the interface language for the next start.
    std::function<void(int)> writeInterfaceLanguage;
    // The simulator build of a controller language, loaded again.
    std::function<void(int)> reloadSimulator;
    // Tells the application's language object about the new languages.
    std::function<void(int controller, int third)> setLanguages;
    // The working folder chosen, for this run and the next start.
    std::function<void(const QString& folder)> setUserFolder;
    // Empty: the program folder.
    QString programFolder;
    std::function<QString(int)> languageNames;
};

// The context's languages from and to the application's language object.
void BindLanguages(PreferencesContext& context, CLanguages& languages);
// The dialog, then the changes; false when it was cancelled.
bool RunPreferences(QWidget* parent, PreferencesContext& context);
// The command and its state (enabled outside edition only without document).
void InstallPreferencesCommand(CIhmMainFrame& frame);
