// File-system tests and operations of the program. Paths use '/'; a '\'
// found in a stored name counts as a separator too.
#pragma once

#include <QString>

// The path names an existing file or folder.
bool FileExists(const QString& path);
bool IsAbsolutePath(const QString& path);

// The folder that a typed or stored name stands for: an absolute name as
// it is, an empty or relative one taken from `base`, never from the folder
// the program was started from. Clean, without a trailing separator.
QString FolderFromBase(const QString& base, const QString& name);

// The absolute, canonical form of an existing path; empty when it does not
// exist or cannot be resolved.
QString GetFullLongPath(const QString& path);

// Keeps the path up to and including its last separator; empties a bare name.
void TruncateToFolder(QString& path);

// Deletes a file, or a folder with its contents, without asking. Refuses an
// empty path and the root. Not `permanent`: moved to the user's trash.
// Never runs a shell. True on success.
bool ShellDeletePath(const QString& path, bool permanent);

// Creates every missing folder of the path. True when the path existed or at
// least one folder was made; a ".." piece is refused; stops at the first
// folder it has no right to create.
bool CreateFolderPath(const QString& path);

// Creates a new empty file, readable only by the user, with a unique name
// that starts with `prefix`, in the temporary folder (the current folder when
// there is none). `name` receives its path; false when nothing was created
// (a prefix that is not a plain file-name part is refused).
bool MakeTempFileName(const QString& prefix, QString& name);
