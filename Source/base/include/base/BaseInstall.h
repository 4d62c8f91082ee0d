// What the installers of catalogues, firmware binaries and plug-in
// libraries share: their base, and the folder operations that empty or
// move a whole tree, stopping at the first failure with its message.
#pragma once

#include <QString>

#include <functional>
#include <string>

class CBaseInstall {
public:
    virtual ~CBaseInstall();
};

// The file-system steps of the folder operations, each answering 0 or the
// system error number. Tests inject failures through it; the default is
// the system's own.
struct BaseFolderSystem {
    std::function<int(const std::string& path)> removeFile;    // a file or a link, never followed
    std::function<int(const std::string& path)> removeFolder;  // an empty folder
    std::function<int(const std::string& path)> makeFolder;    // an existing folder is fine
    // Never replaces an existing destination.
    std::function<int(const std::string& from, const std::string& to)> moveFile;
    // Renames a folder to a name that does not exist.
    std::function<int(const std::string& from, const std::string& to)> renameFolder;
    // Swaps two folders in one step; EINVAL where the file system cannot.
    std::function<int(const std::string& first, const std::string& second)> exchangeFolders;
};
const BaseFolderSystem& DefaultBaseFolderSystem();
// Null restores the default.
void SetBaseFolderSystem(const BaseFolderSystem* system);

// Deletes the folder with everything under it, depth first. Links are
// removed as links; a folder of ours gets its owner write bit back first.
// A failure below the top shows 37204 with the error number and the path
// and stops (what was deleted stays deleted); the top folder's own removal
// fails silently. False after a failure.
bool DeleteDirectoryTree(const QString& folder);
// Moves every file of the source tree to the same relative place under the
// destination, creating its folders, and removes the emptied source
// folders. An existing destination file is a failure: 37203 with the error
// number and the destination path, and the move stops (earlier moves stay).
bool MoveDirectoryTree(const QString& source, const QString& destination);

// Puts the staged folder in place of the live one, which is complete at
// every moment: the staging is first renamed aside (so that an interrupted
// swap never leaves something that looks staged), then swapped with the
// live folder in one step (or, where the file system cannot, by renames
// undone on failure); the old tree is deleted only then. On failure 37203
// is shown, the live folder is as it was and the staging is back in its
// place for the next start. Leftovers of an interrupted swap are deleted.
bool ReplaceFolderTree(const QString& live, const QString& staging);
// The names a swap uses beside the live folder.
QString IncomingFolderName(const QString& live);
QString RetiredFolderName(const QString& live);
