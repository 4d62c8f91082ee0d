#include "platform/FileReplace.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace k52::platform {
namespace {

constexpr std::string_view kTemporaryMark = ".k52new-";
constexpr std::size_t kTemporarySuffix = 6;  // mkstemp's XXXXXX
// A temporary this old belongs to no save still running.
constexpr auto kStaleAfter = std::chrono::minutes(1);

// The temporaries this process is writing now.
struct InFlight {
    std::mutex lock;
    std::set<std::string> paths;
};

InFlight& Writing()
{
    static InFlight inFlight;
    return inFlight;
}

// Creates a temporary and marks it as being written in one step, so that
// another thread's clean-up never sees it unmarked; unmarks it when the
// replacement ends, finished or not.
class WritingScope {
public:
    WritingScope(FileReplaceSink& steps, std::string& temporary)
    {
        std::lock_guard guard(Writing().lock);
        m_fd = steps.Create(temporary);
        if (m_fd >= 0) {
            m_path = temporary;
            Writing().paths.insert(m_path);
        }
    }
    ~WritingScope()
    {
        if (m_path.empty())
            return;
        std::lock_guard guard(Writing().lock);
        Writing().paths.erase(m_path);
    }
    WritingScope(const WritingScope&) = delete;
    WritingScope& operator=(const WritingScope&) = delete;
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
    std::string m_path;
};

bool IsWrittenNow(const std::string& path)
{
    std::lock_guard guard(Writing().lock);
    return Writing().paths.count(path) != 0;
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

bool AllAlphanumeric(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// What a temporary's name says of it: not ours at all, ours from a process
// (by its id), or ours in the older form without one.
struct TemporaryName {
    bool ours = false;
    std::optional<pid_t> process;
};

// The temporary's name starts with the target's, cut so that the mark, the
// process and mkstemp's letters still fit in a name: a target whose name is
// near the limit is saved too. The cut falls between characters.
std::string TemporaryStem(const std::string& target)
{
    constexpr std::size_t kLongestProcessId = 10;
    constexpr std::size_t kRoom = NAME_MAX - kTemporaryMark.size() - kLongestProcessId - 1 - kTemporarySuffix;
    if (target.size() <= kRoom)
        return target;
    std::size_t cut = kRoom;
    while (cut > 0 && (static_cast<unsigned char>(target[cut]) & 0xC0) == 0x80)
        --cut;
    return target.substr(0, cut);
}

TemporaryName ParseTemporaryName(const std::string& name, const std::string& targetName)
{
    const std::string target = TemporaryStem(targetName);
    const std::size_t prefix = target.size() + kTemporaryMark.size();
    if (name.size() < prefix + kTemporarySuffix || name.compare(0, target.size(), target) != 0
        || name.compare(target.size(), kTemporaryMark.size(), kTemporaryMark) != 0)
        return {};
    const std::string_view rest = std::string_view(name).substr(prefix);
    if (rest.size() == kTemporarySuffix)
        return {AllAlphanumeric(rest), std::nullopt};
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != kTemporarySuffix
        || !AllAlphanumeric(rest.substr(dash + 1)))
        return {};
    const std::string_view digits = rest.substr(0, dash);
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return {};
    return {true, static_cast<pid_t>(std::stol(std::string(digits)))};
}

bool ProcessIsGone(pid_t process)
{
    return ::kill(process, 0) != 0 && errno == ESRCH;
}

std::string TemporaryTemplate(const fs::path& path)
{
    const std::string name =
        TemporaryStem(path.filename().string()) + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-XXXXXX";
    return (path.parent_path() / name).string();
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

int FileReplaceSink::Create(std::string& pattern)
{
    return ::mkostemp(pattern.data(), O_CLOEXEC);
}

bool FileReplaceSink::Write(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool FileReplaceSink::Sync(int fd)
{
    return ::fsync(fd) == 0;
}

bool FileReplaceSink::Rename(const fs::path& from, const fs::path& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void RemoveStaleTemporaries(const fs::path& path)
{
    std::error_code error;
    const std::string target = path.filename().string();
    const auto now = fs::file_time_type::clock::now();
    const pid_t self = ::getpid();
    for (const auto& entry : fs::directory_iterator(path.parent_path(), error)) {
        const TemporaryName name = ParseTemporaryName(entry.path().filename().string(), target);
        if (!name.ours || !entry.is_regular_file(error))
            continue;
        const auto written = entry.last_write_time(error);
        bool stale = !error && now - written > kStaleAfter;
        if (name.process && *name.process == self)
            stale = !IsWrittenNow(entry.path().string());
        else if (name.process)
            stale = stale || ProcessIsGone(*name.process);
        if (stale)
            fs::remove(entry.path(), error);
    }
}

bool ReplaceFileContents(const fs::path& requested, std::string_view bytes, std::optional<mode_t> mode,
                         FileReplaceSink* sink)
{
    FileReplaceSink direct;
    FileReplaceSink& steps = sink ? *sink : direct;
    std::error_code error;
    // Write through a symbolic link to the file it names, not over the link.
    const fs::path path = fs::weakly_canonical(requested, error);
    if (error) {
        errno = error.value();
        return false;
    }

    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            errno = EINVAL;
            return false;
        }
        if (!mode)
            mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    } else if (!mode) {
        mode = 0666 & ~CurrentUmask();
    }

    RemoveStaleTemporaries(path);
    std::string temporary = TemporaryTemplate(path);
    // Until the rename, the temporary is ours to finish: a kill in between
    // leaves it for the next replacement or start to remove.
    const WritingScope writing(steps, temporary);
    const int fd = writing.Descriptor();
    if (fd < 0)
        return false;
    bool ok = steps.Write(fd, bytes) && ::fchmod(fd, *mode) == 0 && steps.Sync(fd);
    int reason = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    if (ok && !steps.Rename(temporary, path)) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        errno = reason;
        return false;
    }
    SyncFolder(path.parent_path());
    return true;
}

}  // namespace k52::platform
