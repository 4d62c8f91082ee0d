// The program's folders. The program folder holds the program, its modules
// and its read-only data; it may be read-only. What the program writes
// between runs goes to the user's data folder instead.
#pragma once

#include <QString>

// The program file's full path; `position` receives the index of its file
// name, -1 (and an empty result) when it cannot be found.
QString GetModuleFilePath(int& position);

// The program folder, ending in '/'.
QString GetExeDirectory();

// The catalogue folder: the program folder + "K7Ctlg/".
QString GetCatalogueFolder();

// The user's data folder, ending in '/': $XDG_DATA_HOME (default
// ~/.local/share) + company + product. Not created here.
QString GetUserDataFolder();

// Creates the user's data folder (readable only by the user) when missing.
bool EnsureUserDataFolder();

// The company and product names that name the data folder (the branding of
// the customisation file). Names that could leave the folder are refused.
void SetUserDataFolderNames(const QString& company, const QString& product);

// Tests and embedders point the folders elsewhere; an empty text restores
// the default.
void SetExeDirectoryOverride(const QString& folder);
void SetUserDataFolderOverride(const QString& folder);
