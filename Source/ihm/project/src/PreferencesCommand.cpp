/*
 * Runs the preferences dialog and applies what the user accepts. Each time the command fires, a
 * fresh context is gathered from the application, its languages and the simulator library, then
 * handed to the function that fills the dialog, runs it modally and stores the results. The
 * context carries callbacks instead of direct calls, and a missing one skips its step. Controller
 * and third languages are compared with the session settings before those are overwritten, because
 * the later steps depend on what changed.
 */
#include "project/PreferencesCommand.h"

#include "app/Languages.h"
#include "app/OstraneApp.h"
#include "app/SessionSettings.h"
#include "base/BaseAppState.h"
#include "base/BaseUserInteraction.h"
#include "dialogs/IhmDlgPreferences.h"
#include "dll/DllGestDll.h"
#include "frame/IhmMainFrame.h"
#include "print/IhmDlgPrintEnTete.h"
#include "shell/ProgramFolders.h"

namespace {

constexpr std::uint32_t kTextRestart = 38126;
constexpr std::uint32_t kTextUpdateBinary = 38232;

// The application's settings and languages.
PreferencesContext ApplicationContext()
{
    PreferencesContext context;
    COstraneApp* app = GetOstraneApp();
    // Without an application the settings pointer is left unset, which makes RunPreferences return
    // false before it builds a dialog.
    if (!app)
        return context;
    context.settings = &app->Settings();
    context.appState = GetBaseAppState();
    context.setUserFolder = [app](const QString& folder) { app->SetUserFolder(folder); };
    if (CLanguages* languages = app->Languages())
        BindLanguages(context, *languages);
    context.reloadSimulator = [](int index) {
        // The library holder is looked up when the reload happens, not when the context is built,
        // so a null holder then simply means no reload.
        if (CDllGestDll* holder = GetGestDll()) {
            const QString folder = GetExeDirectory();
            holder->LoadSimulator(folder, static_cast<int>(folder.size()), index);
        }
    };
    return context;
}

// The factory templates the program starts with, which the header and
// footer dialog's restore button shows.
PrintCells FactoryHeaderFooter(const QString& programFolder)
{
    PrintCells factory;
    for (int i = 0; i < kPrintCellCount; ++i)
        GetDefaultHeaderFooter(factory[static_cast<std::size_t>(i)], i, programFolder, nullptr);
    return factory;
}

}  // namespace

// The callbacks keep a reference to the languages object, so it must outlive the context. Two
// indexes are kept apart: the language chosen for the next start, which the dialog shows, and the
// one running now, which decides whether a restart message is needed.
void BindLanguages(PreferencesContext& context, CLanguages& languages)
{
    // A choice made earlier in this run is what the next start takes: the
    // dialog shows it, and choosing the running language again takes it back.
    context.interfaceLanguage = languages.NextStartInterfaceLanguage();
    context.runningInterfaceLanguage = languages.GetInterfaceLanguage();
    context.writeInterfaceLanguage = [&languages](int index) { languages.LanguageSetting(true, index); };
    context.setLanguages = [&languages](int controller, int third) {
        languages.SetControllerLanguage(controller);
        languages.SetThirdLanguage(third);
    };
    context.languageNames = [&languages](int index) { return languages.GetLanguageName(index); };
}

bool RunPreferences(QWidget* parent, PreferencesContext& context)
{
    if (!context.settings)
        return false;
    CSessionSettings& settings = *context.settings;
    CIhmDlgPreferences dialog(settings, parent);
    dialog.interfaceLanguage = context.interfaceLanguage;
    dialog.controllerLanguage = static_cast<int>(settings.controllerLanguage);
    dialog.controllerLanguageOption = settings.controllerLanguageOption;
    dialog.thirdLanguage = static_cast<int>(settings.thirdLanguage);
    dialog.thirdLanguageOption = settings.thirdLanguageOption;
    dialog.workingFolder = settings.userFolder;
    dialog.SetProgramFolder(context.programFolder);
    dialog.SetLanguageNames(context.languageNames);
    // An empty program folder falls back to the executable's directory for the factory templates,
    // while the dialog itself receives the context's value unchanged.
    const QString programFolder = context.programFolder.isEmpty() ? GetExeDirectory() : context.programFolder;
    if (IBaseAppState* state = context.appState) {
        // The callback refers to the local dialog, so it may only run while this call is active;
        // the folder is copied into it.
        dialog.SetHeaderFooterRun([state, &dialog, programFolder] {
            EditDefaultHeaderFooter(*state, &dialog, FactoryHeaderFooter(programFolder));
        });
    }
    // Leaving the dialog any other way than OK skips all the steps below and reports false.
    if (dialog.DoModal() != k52::ui::kIdOk)
        return false;
    if (context.setUserFolder)
        context.setUserFolder(dialog.workingFolder);

    // Compared with the choice for the next start, not with the running language. With 0 running
    // and 0 pending, choosing 2 writes 2 and shows the restart message. Choosing 0 the next time
    // writes 0 back, but shows nothing because 0 is already running.
    if (dialog.interfaceLanguage != context.interfaceLanguage) {
        if (context.writeInterfaceLanguage)
            context.writeInterfaceLanguage(dialog.interfaceLanguage);
        // The running program keeps its language until it starts again.
        if (dialog.interfaceLanguage != context.runningInterfaceLanguage)
            MessageBoxId(kTextRestart, kBaseMbOk | kBaseMbIconInformation);
    }
    // Both flags must be worked out before the assignments below, since afterwards the settings
    // would equal the dialog's values and no change could be seen.
    const bool controllerChanged = dialog.controllerLanguage != static_cast<int>(settings.controllerLanguage) ||
                                   dialog.controllerLanguageOption != settings.controllerLanguageOption;
    const bool thirdChanged = dialog.thirdLanguage != static_cast<int>(settings.thirdLanguage) ||
                              dialog.thirdLanguageOption != settings.thirdLanguageOption;
    if (controllerChanged) {
        settings.controllerLanguage = static_cast<std::uint32_t>(dialog.controllerLanguage);
        settings.controllerLanguageOption = dialog.controllerLanguageOption;
    }
    if (thirdChanged) {
        settings.thirdLanguage = static_cast<std::uint32_t>(dialog.thirdLanguage);
        settings.thirdLanguageOption = dialog.thirdLanguageOption;
    }
    // Called after the settings are stored, so it passes the new value of whichever language
    // changed and the current value of the other.
    if ((controllerChanged || thirdChanged) && context.setLanguages)
        context.setLanguages(static_cast<int>(settings.controllerLanguage), static_cast<int>(settings.thirdLanguage));
    // A change of the option alone also counts, so the simulator is then reloaded with the same
    // language index and the message still appears.
    if (controllerChanged) {
        if (context.reloadSimulator)
            context.reloadSimulator(dialog.controllerLanguage);
        MessageBoxId(kTextUpdateBinary, kBaseMbOk | kBaseMbIconInformation);
    }
    return true;
}

void InstallPreferencesCommand(CIhmMainFrame& frame)
{
    frame.OnCommand(kCmdPreferences, [&frame] {
        PreferencesContext context = ApplicationContext();
        RunPreferences(&frame, context);
    });
}
