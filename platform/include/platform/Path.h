// Paths of the system's files on a case-sensitive file system.
//
// Stored names use '\' separators and were written for a file system that
// ignores case. These helpers map the separators, join with '/', and find the
// file or folder that exists under whatever case it was created with; they
// always hand back the name as it is on disk, never a re-cased one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace k52::platform {

// "Catalogue\K7DC15_CTLG.TK7" -> "Catalogue/K7DC15_CTLG.TK7".
std::string SlashSeparators(std::string_view storedName);

// `folder` / `storedName`, with the stored name's separators mapped.
std::filesystem::path JoinPath(const std::filesystem::path& folder, std::string_view storedName);

// True when `storedName` stays inside the folder it is resolved in: not
// absolute, no drive letter, no ".." component, no NUL byte.
bool IsContainedName(std::string_view storedName);

// The existing file or folder `folder` / `storedName`, each component matched
// ignoring case (an exact match wins over others). Empty when the name is not
// contained (see IsContainedName) or something along it does not exist.
std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder,
                                                  std::string_view storedName);

// Where `storedName` lives or would be created inside `folder`: the existing
// components matched ignoring case, the rest as given. Empty only when the
// name is not contained.
std::optional<std::filesystem::path> ResolveInFolder(const std::filesystem::path& folder,
                                                     std::string_view storedName);

// An existing file or folder named by a full (or working-folder relative)
// path, each component matched ignoring case. Empty when there is none.
std::optional<std::filesystem::path> FindPath(std::string_view storedPath);

}  // namespace k52::platform
