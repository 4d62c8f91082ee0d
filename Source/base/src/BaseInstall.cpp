/*
 * Deletes, moves and replaces whole folder trees on disk. The changes to files and folders go
 * mostly through a table of functions that a caller can swap, each giving zero or an errno value.
 * Trees are walked with an explicit stack that looks up the first remaining entry on each pass, so
 * the walk goes on as entries disappear. A replacement first gives the new tree a name beside the
 * live folder, then swaps the two, and deletes the old tree last. Failures are shown in a message
 * box and come back as false.
 */
#include "base/BaseInstall.h"

#include "base/BaseUserInteraction.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kTextMoveFailed = 37203;
constexpr uint32_t kTextDeleteFailed = 37204;

int Result(int status)
{
    // errno means something only right after a failed call, so nothing may run between that call
    // and this one.
    return status == 0 ? 0 : errno;
}

int MoveWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Saved at once, because the calls below can change errno.
    const int error = errno;
    if (error == EXDEV) {
        // Another file system: a copy that never overwrites, then the source.
        if (!QFile::copy(QString::fromStdString(from), QString::fromStdString(to)))
            return fs::exists(fs::symlink_status(to)) ? EEXIST : EIO;
        // The source goes only after a complete copy; if this unlink fails, the file exists in
        // both places and the error is returned.
        return Result(::unlink(from.c_str()));
    }
    // EINVAL and ENOSYS say that the flag or the call is not supported; other errors are real
    // failures of the move.
    if (error != EINVAL && error != ENOSYS)
        return error;
    // File systems without the flag: test first.
    struct stat existing {};
    // A plain rename would replace an existing file. lstat also sees a link whose target is gone.
    if (::lstat(to.c_str(), &existing) == 0)
        return EEXIST;
    return Result(::rename(from.c_str(), to.c_str()));
}

// The functions are matched to the members by position, so their order must follow the declaration
// of BaseFolderSystem.
const BaseFolderSystem g_default{
    [](const std::string& path) { return Result(::unlink(path.c_str())); },
    [](const std::string& path) { return Result(::rmdir(path.c_str())); },
    [](const std::string& path) {
        if (::mkdir(path.c_str(), 0755) == 0)
            return 0;
        // A folder that is already there counts as success, which MoveDirectoryTree needs: it asks
        // for the same destination folder again on each pass. A link to a folder does not count,
        // since lstat looks at the link itself.
        const int error = errno;
        struct stat existing {};
        return error == EEXIST && ::lstat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode) ? 0 : error;
    },
    MoveWithoutReplacing,
    [](const std::string& from, const std::string& to) {
        return Result(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
    },
    [](const std::string& first, const std::string& second) {
        return Result(::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE));
    },
};
const BaseFolderSystem* g_system = &g_default;

// A folder without its owner write bit cannot be emptied.
void MakeWritable(const std::string& folder)
{
    struct stat status {};
    // The search bit is added too, as entries cannot be removed from a folder without it. Links
    // are left out because chmod would change their target.
    if (::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && !(status.st_mode & S_IWUSR))
        ::chmod(folder.c_str(), status.st_mode | S_IWUSR | S_IXUSR);
}

// The first entry of a folder, sub-folders (real ones, not links) told apart.
struct Entry {
    fs::path path;
    bool folder = false;
};
// False stands for an empty folder and for a failed listing alike; only the error code tells them
// apart. Each call opens the folder anew, so entries may be removed between calls.
bool FirstEntry(const fs::path& folder, Entry& entry, std::error_code& error)
{
    fs::directory_iterator it(folder, error);
    if (error || it == fs::directory_iterator())
        return false;
    entry.path = it->path();
    // A link to a folder counts as a plain file, so a deletion removes the link and does not
    // descend into its target.
    entry.folder = it->symlink_status(error).type() == fs::file_type::directory;
    return !error;
}

bool ReportFailure(uint32_t text, int error, const fs::path& path)
{
    MessageBoxId2(text, error, QString::fromStdString(path.string()), kBaseMbOk | kBaseMbIconError);
    // The constant false lets callers report and leave in one statement.
    return false;
}

}  // namespace

CBaseInstall::~CBaseInstall() = default;

const BaseFolderSystem& DefaultBaseFolderSystem()
{
    return g_default;
}

void SetBaseFolderSystem(const BaseFolderSystem* system)
{
    // Only the pointer is kept, so the table must outlive its use; null brings the default back.
    g_system = system ? system : &g_default;
}

bool DeleteDirectoryTree(const QString& folder)
{
    // The stack holds the path from the root down to the current folder. For a root with a/x the
    // passes are: push a, delete x, delete a, then delete the root.
    std::vector<fs::path> stack{fs::path(folder.toStdString())};
    while (!stack.empty()) {
        const fs::path current = stack.back();
        MakeWritable(current.string());
        Entry entry;
        std::error_code error;
        if (FirstEntry(current, entry, error)) {
            if (entry.folder) {
                stack.push_back(entry.path);
                continue;
            }
            if (const int failure = g_system->removeFile(entry.path.string()))
                return ReportFailure(kTextDeleteFailed, failure, entry.path);
            continue;
        }
        // The result for the root itself is not checked, so a folder that was not there counts as
        // deleted.
        if (stack.size() == 1) {
            g_system->removeFolder(current.string());
            return true;
        }
        if (const int failure = g_system->removeFolder(current.string()))
            return ReportFailure(kTextDeleteFailed, failure, current);
        stack.pop_back();
    }
    return true;
}

bool MoveDirectoryTree(const QString& source, const QString& destination)
{
    const fs::path sourceRoot(source.toStdString());
    const fs::path destinationRoot(destination.toStdString());
    std::vector<fs::path> relative{fs::path()};
    while (!relative.empty()) {
        // The empty path stands for the root; joining it would add a trailing slash to the name.
        const fs::path from = relative.back().empty() ? sourceRoot : sourceRoot / relative.back();
        const fs::path to = relative.back().empty() ? destinationRoot : destinationRoot / relative.back();
        if (const int failure = g_system->makeFolder(to.string()))
            return ReportFailure(kTextMoveFailed, failure, to);
        Entry entry;
        std::error_code error;
        if (FirstEntry(from, entry, error)) {
            const fs::path name = entry.path.filename();
            if (entry.folder) {
                relative.push_back(relative.back() / name);
                continue;
            }
            // A failure ends the move where it stands: files moved earlier stay in the
            // destination.
            if (const int failure = g_system->moveFile(entry.path.string(), (to / name).string()))
                return ReportFailure(kTextMoveFailed, failure, to / name);
            continue;
        }
        g_system->removeFolder(from.string());
        relative.pop_back();
    }
    return true;
}

QString IncomingFolderName(const QString& live)
{
    QString name = live;
    // With the slashes gone, "/opt/app/" gives "/opt/app.incoming", a sibling; otherwise the name
    // would lie inside the live folder.
    while (name.endsWith(u'/'))
        name.chop(1);
    return name + QStringLiteral(".incoming");
}

QString RetiredFolderName(const QString& live)
{
    QString name = live;
    // Same trimming as in IncomingFolderName, so that this folder is a sibling of the live one
    // too.
    while (name.endsWith(u'/'))
        name.chop(1);
    return name + QStringLiteral(".retired");
}

bool ReplaceFolderTree(const QString& live, const QString& staging)
{
    const QString incoming = IncomingFolderName(live);
    const QString retired = RetiredFolderName(live);
    const std::string liveName = QDir::cleanPath(live).toStdString();
    const std::string stagingName = QDir::cleanPath(staging).toStdString();
    std::error_code error;
    // The default renames refuse an existing target, so either leftover would block the steps
    // below.
    for (const QString& leftover : {incoming, retired})
        if (fs::exists(fs::symlink_status(leftover.toStdString(), error)))
            DeleteDirectoryTree(leftover);

    // The staging leaves its name first.
    int failure = g_system->renameFolder(stagingName, incoming.toStdString());
    // A rename cannot cross file systems, so the tree is then moved file by file.
    // MoveDirectoryTree has already reported its failure.
    if (failure == EXDEV && !MoveDirectoryTree(staging, incoming))
        return false;
    if (failure && failure != EXDEV)
        return ReportFailure(kTextMoveFailed, failure, fs::path(liveName));
    // Tries to give the staging its old name back, then reports the error that stopped the
    // replacement.
    const auto putBack = [&](int why) {
        g_system->renameFolder(incoming.toStdString(), stagingName);
        return ReportFailure(kTextMoveFailed, why, fs::path(liveName));
    };

    // With no live folder there is nothing to swap or to delete afterwards.
    if (!fs::exists(fs::symlink_status(liveName, error))) {
        if (const int step = g_system->renameFolder(incoming.toStdString(), liveName))
            return putBack(step);
        return true;
    }
    // After a swap the incoming name holds the former live tree, which is why old starts as
    // incoming.
    failure = g_system->exchangeFolders(incoming.toStdString(), liveName);
    QString old = incoming;
    if (failure == EINVAL || failure == ENOSYS) {
        // No swap in one step: the live folder aside, the new one in, and
        // the old one back when that fails.
        if (const int step = g_system->renameFolder(liveName, retired.toStdString()))
            return putBack(step);
        if (const int step = g_system->renameFolder(incoming.toStdString(), liveName)) {
            // The old tree gets the live name back before the staging is dealt with.
            g_system->renameFolder(retired.toStdString(), liveName);
            return putBack(step);
        }
        old = retired;
    } else if (failure) {
        return putBack(failure);
    }
    // The new tree is already live, so the outcome of this clean-up does not change the result.
    // What remains is tried again at the start of the next replacement.
    DeleteDirectoryTree(old);
    return true;
}
