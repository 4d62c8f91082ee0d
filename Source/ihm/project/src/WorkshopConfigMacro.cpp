/*
 * Runs the macro configuration dialog and plugs it into the entry points through which other
 * modules ask for it. Each installed entry settles which program the definition belongs to, then
 * calls the same function, which returns true when the configuration is accepted.
 */
#include "project/WorkshopConfigMacro.h"

#include "dialogs/IhmDlgConfigMacro.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctMacroDef.h"
#include "fct/FctServices.h"
#include "frame/IhmMainFrame.h"
#include "toolbars/IhmPaletteSource.h"
#include "views/IhmBaseView.h"
#include "views/IhmEditViewMacroCreate.h"
#include "views/IhmMacroView.h"

namespace {

// The program a definition belongs to, else the active one.
IFctDocument* ProgramOf(CFctMacroDef& definition)
{
    IFctDocument* document = definition.GetDocument();
    // May still be null when no project is active.
    return document ? document : GetActiveProjetDoc();
}

}  // namespace

bool RunConfigMacroDialog(IFctDocument* document, CFctMacroDef& definition, bool reconfiguring, bool silent)
{
    CIhmDlgConfigMacro dialog(document, GetAppMainWnd());
    dialog.SetSkipUniqueness(reconfiguring);
    dialog.SetMacroDef(definition);
    // Silent counts only for a reconfiguration: the dialog object loads the definition and checks
    // it without being shown. In all other cases the person must confirm with OK.
    if (reconfiguring && silent) {
        dialog.LoadFromMacroDef();
        return dialog.IsValid();
    }
    return dialog.DoModal() == k52::ui::kIdOk;
}

void InstallConfigMacroDialogs()
{
    SetMacroConfigRunner([](CIhmProjetDoc* document, CFctMacroDef& definition) {
        // The document given comes first, then the definition's own, then the active project.
        return RunConfigMacroDialog(document ? document : ProgramOf(definition), definition);
    });
    SetMacroConfigDialogEntry(
        [](CFctMacroDef& definition) { return RunConfigMacroDialog(ProgramOf(definition), definition); });
    SetMacroPropertiesEntry(
        [](CFctMacroDef& definition) { return RunConfigMacroDialog(ProgramOf(definition), definition); });
    SetMacroReconfigurationDialog([](IFctDocument* document, CFctMacroDef& definition, bool silent) {
        // The document is passed on as received here, with no fallback to the definition's
        // program.
        return RunConfigMacroDialog(document, definition, true, silent);
    });
}

void UninstallConfigMacroDialogs()
{
    // Clears the same four entries that the installation sets; an entry added there needs its line
    // here.
    SetMacroConfigRunner(nullptr);
    SetMacroConfigDialogEntry(nullptr);
    SetMacroPropertiesEntry(nullptr);
    SetMacroReconfigurationDialog(nullptr);
}
