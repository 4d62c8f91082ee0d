// Temporary files.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace k52::platform {

// The user's temporary folder ($TMPDIR, else /tmp).
std::filesystem::path TempFolder();

// Creates a new, empty file "<prefix>XXXXXX.tmp" with a unique middle part in
// `folder` and returns its path; the caller deletes it. Empty when the file
// cannot be created or the prefix is not a plain file name part.
std::optional<std::filesystem::path> CreateTempFile(std::string_view prefix,
                                                    const std::filesystem::path& folder = TempFolder());

}  // namespace k52::platform
