#include "platform/FileReplace.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace k52::platform {
namespace {

constexpr std::string_view kTemporaryMark = ".k52new-";
constexpr std::size_t kTemporarySuffix = 6;  // mkstemp's XXXXXX
// A temporary this old belongs to no save still running.
constexpr auto kStaleAfter = std::chrono::minutes(1);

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

mode_t CurrentUmask()
{
    // umask() can only be read by changing it, which races with other
    // threads; the kernel shows it here.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

bool IsTemporaryOf(const std::string& name, const std::string& target)
{
    const std::size_t prefix = target.size() + kTemporaryMark.size();
    if (name.size() != prefix + kTemporarySuffix || name.compare(0, target.size(), target) != 0
        || name.compare(target.size(), kTemporaryMark.size(), kTemporaryMark) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

void RemoveStaleTemporaries(const fs::path& path)
{
    std::error_code error;
    const std::string target = path.filename().string();
    const auto now = fs::file_time_type::clock::now();
    for (const auto& entry : fs::directory_iterator(path.parent_path(), error)) {
        if (!IsTemporaryOf(entry.path().filename().string(), target) || !entry.is_regular_file(error))
            continue;
        const auto written = entry.last_write_time(error);
        if (!error && now - written > kStaleAfter)
            fs::remove(entry.path(), error);
    }
}

void SyncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool ReplaceFileContents(const fs::path& requested, std::string_view bytes, std::optional<mode_t> mode)
{
    std::error_code error;
    // Write through a symbolic link to the file it names, not over the link.
    const fs::path path = fs::weakly_canonical(requested, error);
    if (error)
        return false;

    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            return false;
        if (!mode)
            mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    } else if (!mode) {
        mode = 0666 & ~CurrentUmask();
    }

    RemoveStaleTemporaries(path);
    std::string temporary = path.string() + std::string(kTemporaryMark) + "XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes) && ::fchmod(fd, *mode) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(path.parent_path());
    return true;
}

}  // namespace k52::platform
