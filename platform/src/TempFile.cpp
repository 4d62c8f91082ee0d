/*
 * Picks the folder for temporary files and creates new, empty, uniquely named files in a given
 * folder. The caller gets only the path and has to delete the file.
 */
#include "platform/TempFile.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace k52::platform {

std::filesystem::path TempFolder()
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

std::optional<std::filesystem::path> CreateTempFile(std::string_view prefix,
                                                    const std::filesystem::path& folder)
{
    // The explicit length 3 keeps the NUL in the set; without it the literal would end after the
    // backslash. Separators would move the file to another folder.
    if (prefix.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos ||
        prefix == "." || prefix == "..")
        return std::nullopt;
    constexpr std::string_view kSuffix = ".tmp";
    std::string name = (folder / (std::string(prefix) + "XXXXXX")).string();
    name += kSuffix;
    // mkstemps overwrites the six X in place and needs the length of what follows them, here 4 for
    // ".tmp".
    const int fd = ::mkstemps(name.data(), static_cast<int>(kSuffix.size()));
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return std::filesystem::path(name);
}

}  // namespace k52::platform
