// Names and small file checks of macro packages.
#pragma once

#include <QString>

namespace k52::package {

// "/" + identifier + ".mk7": the package's name in the export folder.
QString PackageFileName(const QString& identifier);
// The extraction folder's name for a package path: "K7Wizard" and the part
// of the file name before its first point, spaces removed ("My Macro.old.mk7"
// gives "K7WizardMyMacro"); for a folder or a missing path its last
// component. "K5Wizard" becomes "K7Wizard". Never a separator in it.
QString TempFolderName(const QString& packagePath);
// The file name of an existing file, else the last component of the path.
QString LastPathComponent(const QString& path);

enum class FileComparison { kEqual = 0, kDifferent = 1, kUnreadable = 2 };
// Same length and same bytes; kUnreadable when either cannot be opened.
FileComparison CompareFiles(const QString& first, const QString& second);

}  // namespace k52::package
