/*
 * Derives file and folder names for macro packages from paths and compares two files by content.
 * TempFolderName builds on LastPathComponent, and both look at the disk: the same text can give
 * another name when a regular file stands there.
 */
#include "package/MacroPackagePaths.h"

#include <QFile>
#include <QFileInfo>

namespace k52::package {

QString PackageFileName(const QString& identifier) { return u'/' + identifier + QStringLiteral(".mk7"); }

QString LastPathComponent(const QString& path)
{
    const QFileInfo info(path);
    // Otherwise trailing separators go first: "a/b/" gives "b", and a path of separators alone
    // gives an empty name.
    if (info.isFile())
        return info.fileName();
    QString trimmed = path;
    while (trimmed.endsWith(u'/') || trimmed.endsWith(u'\\'))
        trimmed.chop(1);
    const qsizetype cut = std::max(trimmed.lastIndexOf(u'/'), trimmed.lastIndexOf(u'\\'));
    return trimmed.mid(cut + 1);
}

QString TempFolderName(const QString& packagePath)
{
    const QFileInfo info(packagePath);
    QString name = LastPathComponent(packagePath);
    // For a file "My Macro.v2.mk7" the cut at the first dot leaves "My Macro", and the result is
    // "K7WizardMyMacro".
    if (info.isFile())
        name = name.section(u'.', 0, 0);
    name.remove(u' ');
    name = QStringLiteral("K7Wizard") + name;
    name.replace(QStringLiteral("K5Wizard"), QStringLiteral("K7Wizard"));
    // The name becomes a folder of ours: nothing in it may climb or split it.
    name.remove(u'/');
    name.remove(u'\\');
    return name;
}

FileComparison CompareFiles(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return FileComparison::kUnreadable;
    if (a.size() != b.size())
        return FileComparison::kDifferent;
    while (!a.atEnd()) {
        if (a.read(1 << 16) != b.read(1 << 16))
            return FileComparison::kDifferent;
    }
    return FileComparison::kEqual;
}

}  // namespace k52::package
