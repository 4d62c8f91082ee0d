// Writing a whole file so that a failure leaves the old one as it was.
#pragma once

#include <filesystem>
#include <string_view>

namespace k52::platform::detail {

// Writes `bytes` as the new content of `path`. An existing file is replaced in
// one step (a temporary file beside it, renamed over it) and keeps its access
// rights; false when anything fails, and then the old file is untouched.
bool ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes);

}  // namespace k52::platform::detail
