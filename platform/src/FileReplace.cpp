#include "FileReplace.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace fs = std::filesystem;

namespace k52::platform::detail {
namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool WriteNewFile(const fs::path& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    if (!(written && closed))
        ::unlink(path.c_str());
    return written && closed;
}

}  // namespace

bool ReplaceFileContents(const fs::path& requested, std::string_view bytes)
{
    std::error_code error;
    // Write through a symbolic link to the file it names, not over the link.
    const fs::path path = fs::weakly_canonical(requested, error);
    if (error)
        return false;

    struct stat existing {};
    if (::stat(path.c_str(), &existing) != 0)
        return errno == ENOENT && WriteNewFile(path, bytes);
    if (!S_ISREG(existing.st_mode))
        return false;

    std::string temporary = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes) && ::fchmod(fd, existing.st_mode & 07777) == 0 &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

}  // namespace k52::platform::detail
