// Writing a whole file so that a crash or a full disk leaves the old one as
// it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <sys/types.h>

namespace k52::platform {

// Writes `bytes` as the new content of `path`: a temporary file beside it
// ("<name>.k52new-XXXXXX"), flushed to disk and renamed over the target, and
// the folder flushed. An existing file keeps its access rights unless `mode`
// is given; a new one gets `mode`, else 0666 less the umask. Temporaries that
// an earlier crash left of the same file are removed. False when anything
// fails, and then the old file is untouched and no temporary is left.
// A path naming something other than a regular file (a device) is refused.
bool ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes,
                         std::optional<mode_t> mode = std::nullopt);

}  // namespace k52::platform
