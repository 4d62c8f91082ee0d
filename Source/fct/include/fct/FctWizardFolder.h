// The macro library's folders: one folder "K7Wizard<identifier>" per macro
// under the library root "K7Wizard/" of the user's data folder (the program
// folder is read-only), with its documentation sheet "<identifier>.pdf".
// Identifiers come from project files, the clipboard and wizard texts, so a
// path is only ever built from an identifier that passes
// IsValidMacroIdentifier, and folders are only ever deleted through
// RemoveWizardFolder.
#pragma once

#include <QString>

#include <cstdint>

inline constexpr std::uint32_t kTextFileAccessError = 37095;  // "Erreur lors de l'accès au fichier : %s"
inline constexpr std::uint32_t kTextPdfFilter = 41782;        // "Fichier Adobe pdf (.pdf)"
inline constexpr std::uint32_t kTextAttachFile = 41783;       // "Associer un fichier"
inline constexpr int kMaxMacroIdentifier = 10;

// The identifier without its CR and LF characters.
QString StripLineBreaks(QString identifier);
// Not empty once CR and LF are removed, at most 10 characters, none of
// / \ * ? " < > | : . & and no control character.
bool IsValidMacroIdentifier(const QString& identifier);

// The library root, ending in '/'; the root itself is never re-cased.
QString GetWizardLibraryRoot();
// The folder name of a macro: "K7Wizard" + identifier (CR and LF removed).
QString GetWizardFolderName(const QString& identifier);
// root + "K7Wizard" + identifier, without final separator; empty for an
// invalid identifier.
QString GetWizardFolder(const QString& identifier);
// The sheet `identifier`.pdf in the folder of `folderIdentifier` (of the
// identifier when it is empty); empty when either is invalid.
QString GetDocPdfPath(const QString& identifier, const QString& folderIdentifier = {});
bool HasDocPdf(const QString& identifier);
// Opens the sheet; a failure shows 37095 with its path.
bool OpenDocPdf(const QString& identifier);
// Asks for a PDF file; `folder` becomes the chosen file's folder. Empty when
// cancelled.
QString ChooseDocPdf(QString& folder);

// Copies the file, replacing the destination. With `move`, the source is
// deleted once the copy succeeded (a failed copy keeps it).
bool CopyFileReplace(const QString& source, const QString& destination, bool move);
bool DeleteFileIfAny(const QString& path);
// Opens the file for appending and closes it (a missing file is created).
bool CanAppendFile(const QString& path);

// Deletes a macro folder and everything in it, only when its canonical path
// lies directly inside the library root, it is a real folder (not a
// symbolic link) and it is named "K7Wizard" + a valid identifier.
bool RemoveWizardFolder(const QString& folder);
