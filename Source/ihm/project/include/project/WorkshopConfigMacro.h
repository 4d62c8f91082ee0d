// The macro configuration dialog behind the seams of the views (paste and
// drop, macro creation, the macro view's properties) and of the function
// bar (a library macro's reconfiguration), while the workshop's window
// exists.
#pragma once

class CFctMacroDef;
class IFctDocument;

// The dialog on the definition over the main window; true on OK. With
// `reconfiguring` the macro goes into the library, so its identifier may be
// another macro's of the program; with `silent` as well, nothing is shown:
// the fields are taken from the definition and the help-file step runs.
bool RunConfigMacroDialog(IFctDocument* document, CFctMacroDef& definition, bool reconfiguring = false,
                          bool silent = false);

void InstallConfigMacroDialogs();
void UninstallConfigMacroDialogs();
