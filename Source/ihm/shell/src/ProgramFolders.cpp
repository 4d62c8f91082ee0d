/*
 * Works out where the program's own files and the user's data live. The executable's folder comes
 * from an override or the /proc/self/exe link, and the catalogue folder is built on it; the data
 * folder comes from an override, XDG_DATA_HOME or the home folder. The overrides and names sit in
 * one process-wide record behind a mutex, so a setter affects only later calls.
 */
#include "shell/ProgramFolders.h"

#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

struct Folders {
    std::mutex lock;
    QString exeOverride;
    QString dataOverride;
    QString company = QStringLiteral("Halvorn");
    QString product = QStringLiteral("vexa");
};

Folders& State()
{
    static Folders folders;
    return folders;
}

QString WithSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

bool IsSafeFolderName(const QString& name)
{
    return !name.isEmpty() && name != u'.' && name != QStringLiteral("..") && !name.contains(u'/')
           && !name.contains(u'\\') && !name.contains(QChar(0));
}

}  // namespace

QString GetModuleFilePath(int& position)
{
    QString path;
    {
        Folders& state = State();
        std::lock_guard guard(state.lock);
        // The appended file name gives the split below something to cut off: "/opt/k52" becomes
        // "/opt/k52/Ostrane" with position 9.
        if (!state.exeOverride.isEmpty())
            path = WithSlash(state.exeOverride) + QStringLiteral("Ostrane");
    }
    if (path.isEmpty())
        path = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const qsizetype slash = path.lastIndexOf(u'/');
    if (path.isEmpty() || slash < 0) {
        // GetExeDirectory reads -1 as "no folder known" and returns an empty text.
        position = -1;
        return {};
    }
    position = static_cast<int>(slash + 1);
    return path;
}

QString GetExeDirectory()
{
    int position = -1;
    const QString path = GetModuleFilePath(position);
    return position < 0 ? QString() : path.left(position);
}

QString GetCatalogueFolder()
{
    return GetExeDirectory() + QStringLiteral("K7Ctlg/");
}

QString GetUserDataFolder()
{
    Folders& state = State();
    std::lock_guard guard(state.lock);
    if (!state.dataOverride.isEmpty())
        return WithSlash(state.dataOverride);
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, otherwise the folder would depend on the current
    // directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return WithSlash(base) + state.company + u'/' + state.product + u'/';
}

bool EnsureUserDataFolder()
{
    const QString folder = GetUserDataFolder();
    // A folder that already exists keeps its permissions; only one created here is narrowed to its
    // owner.
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void SetUserDataFolderNames(const QString& company, const QString& product)
{
    Folders& state = State();
    std::lock_guard guard(state.lock);
    // Each name falls back on its own. A separator or ".." would lead out of the base folder.
    state.company = IsSafeFolderName(company) ? company : QStringLiteral("Halvorn");
    state.product = IsSafeFolderName(product) ? product : QStringLiteral("vexa");
}

void SetExeDirectoryOverride(const QString& folder)
{
    Folders& state = State();
    std::lock_guard guard(state.lock);
    state.exeOverride = folder;
}

void SetUserDataFolderOverride(const QString& folder)
{
    Folders& state = State();
    std::lock_guard guard(state.lock);
    state.dataOverride = folder;
}
