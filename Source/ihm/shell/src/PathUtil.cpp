/*
 * Tests, resolves, creates and deletes paths, mostly through std::filesystem with error codes, so
 * that failures come back as results. Both separators are accepted by turning '\' into '/' before
 * the system is asked. Deletion and folder creation check the path before they touch the disk.
 */
#include "shell/PathUtil.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/TempFile.h"

namespace fs = std::filesystem;

namespace {

fs::path ToFsPath(const QString& path)
{
    return fs::path(QString(path).replace(u'\\', u'/').toStdString());
}

bool IsSeparator(QChar ch)
{
    return ch == u'/' || ch == u'\\';
}

}  // namespace

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    std::error_code error;
    return fs::exists(ToFsPath(path), error);
}

bool IsAbsolutePath(const QString& path)
{
    return !path.isEmpty() && IsSeparator(path.front());
}

QString FolderFromBase(const QString& base, const QString& name)
{
    // With base "/data", the name "a/../b/" gives "/data/b" and an empty name gives "/data".
    return QDir::cleanPath(QDir(base).absoluteFilePath(name.trimmed()));
}

QString GetFullLongPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QFileInfo(QString(path).replace(u'\\', u'/')).canonicalFilePath();
}

void TruncateToFolder(QString& path)
{
    qsizetype last = path.size() - 1;
    while (last >= 0 && !IsSeparator(path.at(last)))
        --last;
    // Without a separator the loop ends at -1, so the text is cut to length 0.
    path.truncate(last + 1);
}

bool ShellDeletePath(const QString& path, bool permanent)
{
    if (path.trimmed().isEmpty())
        return false;
    const fs::path target = ToFsPath(path);
    std::error_code error;
    // The resolved form serves for the root test alone: "/tmp/.." or a link to the root is refused
    // here, while the deletion below uses the path as given.
    const fs::path absolute = fs::weakly_canonical(fs::absolute(target, error), error);
    if (error || absolute == absolute.root_path())
        return false;
    // symlink_status looks at the link itself, so a link whose target is gone can still be
    // deleted.
    if (!fs::exists(fs::symlink_status(target, error)))
        return false;
    if (!permanent)
        return QFile::moveToTrash(QString::fromStdString(target.string()));
    // remove_all deletes a symbolic link itself, never what it points at.
    fs::remove_all(target, error);
    return !error;
}

bool CreateFolderPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (FileExists(path))
        return true;
    const QStringList pieces = QString(path).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    if (pieces.contains(QStringLiteral("..")))
        return false;
    QString accumulated = IsAbsolutePath(path) ? QStringLiteral("/") : QString();
    bool created = false;
    for (const QString& piece : pieces) {
        accumulated += piece;
        if (piece != u'.') {
            // An existing folder also makes mkdir fail, so errors other than EACCES do not stop
            // the walk: with "/a" present, "/a/b/c" still creates b and c.
            if (::mkdir(QFile::encodeName(accumulated).constData(), 0777) == 0)
                created = true;
            else if (errno == EACCES)
                break;
        }
        accumulated += u'/';
    }
    return created;
}

bool MakeTempFileName(const QString& prefix, QString& name)
{
    // Cleared first, so a failed call leaves no old path in the caller's string.
    name.clear();
    fs::path folder = k52::platform::TempFolder();
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        folder = ".";
    const std::optional<fs::path> file = k52::platform::CreateTempFile(prefix.toStdString(), folder);
    if (!file)
        return false;
    name = QString::fromStdString(file->string());
    return true;
}
