// The application state that the object model and the project document read:
// the user folder, the language and the flags the shell raises around its
// commands. The shell fills it in; tests install a fake.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class IBaseAppState {
public:
    virtual ~IBaseAppState() = default;
    // The workshop's user folder ("K7User/" under the user's data folder),
    // ending with a separator; empty when not set.
    virtual QString GetUserFolder() const = 0;
    // Index of the interface language (0 to 9).
    virtual unsigned GetLanguageIndex() const = 0;
    // Raised by the read command while it opens the program read from the
    // controller: the file it compares, reopens or builds asks for no macro
    // password.
    virtual bool IsReadingFromController() const = 0;
    virtual void SetReadingFromController(bool reading) = 0;
    // Off while a program read from the controller is opened.
    virtual bool IsDirectoryCheckOn() const = 0;
    virtual bool IsAutomationMode() const = 0;
    // Preference "Lancer la simulation en pause".
    virtual bool GetStartSimulationPaused() const = 0;
    // Preference not to show the compile results in simulation and when loading.
    virtual bool GetHideCompileResults() const = 0;
    virtual void SetHideCompileResults(bool hide) = 0;
    // The redraw switch of the command line.
    virtual bool IsRedrawOn() const = 0;
    // The gauge flag of the main frame.
    virtual bool IsGaugeOn() const = 0;
    // The default print texts.
    virtual QStringList GetDefaultPrintTexts() const = 0;
    // The header and footer dialog's new defaults, six templates in token
    // form; kept with the session settings.
    virtual void SetDefaultPrintTexts(const QStringList& texts) = 0;
    // The next window id counter of macro views.
    virtual int NextMacroViewCounter() = 0;
};

// The process's application state (not owned); null before the shell sets it.
void SetBaseAppState(IBaseAppState* state);
IBaseAppState* GetBaseAppState();

// The user folder, empty without application state.
QString GetUserFolder();
