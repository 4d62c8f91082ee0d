// Writing a whole file so that a crash or a full disk leaves the old one as
// it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace k52::platform {

// The steps of a replacement that touch the disk, in the order they run.
// Tests put in a sink that fails a step, as a full disk would, or that
// throws out of one, as a kill ends the work there.
class FileReplaceSink {
public:
    virtual ~FileReplaceSink() = default;
    // Creates the temporary from a mkstemp pattern; its descriptor or -1.
    virtual int Create(std::string& pattern);
    virtual bool Write(int fd, std::string_view bytes);
    virtual bool Sync(int fd);
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to);
};

// Writes `bytes` as the new content of `path`: a temporary file beside it
// ("<name>.k52new-<process id>-XXXXXX"), flushed to disk and renamed over
// the target, and the folder flushed. An existing file keeps its access
// rights unless `mode` is given; a new one gets `mode`, else 0666 less the
// umask. Stale temporaries of the same file are removed first. False when
// anything fails, with errno saying why; then the old file is untouched and
// no temporary is left. A path naming something other than a regular file
// (a device) is refused.
bool ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes,
                         std::optional<mode_t> mode = std::nullopt, FileReplaceSink* sink = nullptr);

// Removes the temporaries that replacements of `path` left when their work
// ended before the rename (a kill, a power cut): those of a process that is
// gone, those of this process that no replacement is writing now, and any
// older than a minute. A temporary another running program is writing stays.
void RemoveStaleTemporaries(const std::filesystem::path& path);

}  // namespace k52::platform
