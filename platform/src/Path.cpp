/*
 * Finds files on a case-sensitive file system from stored names that may use backslashes and
 * different letter case. Each name has its separators turned into '/', is split into components,
 * and is then walked one folder level at a time, taking the real spelling of each entry from the
 * disk. The functions that take a folder first refuse names that could lead out of it, while
 * FindPath accepts absolute paths and "..".
 */
#include "platform/Path.h"

#include <algorithm>
#include <vector>

#include "CaseFold.h"

namespace fs = std::filesystem;

namespace k52::platform {
namespace {

// True for "C:/data" and also for "C:data", which has no separator after the colon.
bool HasDriveLetter(std::string_view name)
{
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The components of a '/'-separated name, without empty and "." ones.
std::vector<std::string> Components(std::string_view name)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

bool Exists(const fs::path& path)
{
    // symlink_status does not follow links, so a dangling link counts as existing. A status that
    // cannot be read counts as missing.
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// The entry of `folder` named `component` ignoring case: the exact name when
// it exists, else the first match in byte order (a case-sensitive file system
// may hold several).
std::optional<std::string> FindEntry(const fs::path& folder, const std::string& component)
{
    // Folder iteration does not list "..", so it is answered here. Only FindPath lets it get this
    // far.
    if (component == "..")
        return Exists(folder / component) ? std::optional(component) : std::nullopt;
    // The exact name saves reading the folder and wins over other spellings.
    if (Exists(folder / component))
        return component;
    std::optional<std::string> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        // Keeping the smallest name makes the result independent of the order of iteration: for
        // "readme", "README" wins over "Readme".
        if (detail::EqualIgnoringCase(name, component) && (!found || name < *found))
            found = std::move(name);
    }
    return found;
}

// Walks `components` from `start`; with `keepMissing`, a component that does
// not exist ends the search and it and the rest are appended as given.
std::optional<fs::path> Walk(fs::path current, const std::vector<std::string>& components,
                             bool keepMissing)
{
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::optional<std::string> entry = FindEntry(current, components[i]);
        if (!entry) {
            if (!keepMissing)
                return std::nullopt;
            // Goes on with the same index, so the missing component itself is appended too. With
            // only "Data" in /g, "data/new/x" becomes /g/Data/new/x.
            for (; i < components.size(); ++i)
                current /= components[i];
            return current;
        }
        current /= *entry;
    }
    return current;
}

}  // namespace

std::string SlashSeparators(std::string_view storedName)
{
    std::string name(storedName);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// Does no containment check: a name starting with '/' replaces the folder altogether, so check it
// with IsContainedName first.
fs::path JoinPath(const fs::path& folder, std::string_view storedName)
{
    return folder / SlashSeparators(storedName);
}

// Judges the text alone, without the disk. Any ".." is refused, even in "a/../b", which would end
// inside the folder; an empty name is accepted and stands for the folder itself.
bool IsContainedName(std::string_view storedName)
{
    const std::string name = SlashSeparators(storedName);
    if (name.find('\0') != std::string::npos || name.starts_with('/') || HasDriveLetter(name))
        return false;
    const std::vector<std::string> parts = Components(name);
    return std::find(parts.begin(), parts.end(), "..") == parts.end();
}

std::optional<fs::path> FindInFolder(const fs::path& folder, std::string_view storedName)
{
    if (!IsContainedName(storedName) || !Exists(folder))
        return std::nullopt;
    return Walk(folder, Components(SlashSeparators(storedName)), false);
}

// Unlike FindInFolder, this also gives a path for something yet to be created: existing components
// take their spelling from the disk, the rest stay as given.
std::optional<fs::path> ResolveInFolder(const fs::path& folder, std::string_view storedName)
{
    if (!IsContainedName(storedName))
        return std::nullopt;
    return Walk(folder, Components(SlashSeparators(storedName)), true);
}

std::optional<fs::path> FindPath(std::string_view storedPath)
{
    const std::string name = SlashSeparators(storedPath);
    if (name.empty() || name.find('\0') != std::string::npos)
        return std::nullopt;
    // The path as written is tried first, so the walk is needed only when some component differs
    // in case or is missing.
    if (Exists(name))
        return fs::path(name);
    if (name.starts_with('/'))
        return Walk(fs::path("/"), Components(name), false);
    // A relative name walks from the working folder and stays relative.
    std::optional<fs::path> found = Walk(fs::path("."), Components(name), false);
    // Removes the "." the walk started from: "./Data/x" becomes "Data/x".
    if (found)
        found = found->lexically_relative(".");
    return found;
}

}  // namespace k52::platform
