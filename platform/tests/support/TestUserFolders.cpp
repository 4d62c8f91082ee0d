// Built into every test program: the program runs in user folders of its own.
//
// Before anything else in the program runs, the user's home, configuration,
// data, cache and runtime folders are pointed at a fresh temporary tree, so
// that settings files, K52Comm.ini, the data folder and activation files that
// the code under test writes land there; the tree goes at exit. Child processes
// inherit the same folders.
//
// Code that finds the real folders another way (the password database, a path
// written in a test) would still reach them. After each case the real folders
// are looked at: a new entry in one of them, or an entry of the workshop's own
// names written since the case started, fails the case. Other programs write
// into the real folders at any time (compiler caches, desktop programs), so
// only new top-level entries and the workshop's own entries are judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

struct RealFolder {
    fs::path path;
    std::set<std::string> entriesAtStart;
    bool existedAtStart = false;
};

struct TestFolders {
    fs::path root;  // the temporary tree
    std::vector<RealFolder> real;
};

TestFolders& Folders()
{
    static TestFolders folders;
    return folders;
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// $<variable> when it holds an absolute path, else <home>/<fallback>.
fs::path XdgFolder(const char* variable, const fs::path& home, const char* fallback)
{
    const std::string value = Environment(variable);
    if (!value.empty() && value.front() == '/')
        return value;
    return home.empty() ? fs::path() : home / fallback;
}

std::set<std::string> EntryNames(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

void RemoveTree()
{
    std::error_code ignored;
    if (!Folders().root.empty())
        fs::remove_all(Folders().root, ignored);
}

// Runs before every other initialiser of the program, so that nothing reads a
// user folder before it has moved.
__attribute__((constructor(101))) void MoveUserFolders()
{
    const fs::path home = Environment("HOME");
    TestFolders& folders = Folders();
    for (const fs::path& real : {XdgFolder("XDG_CONFIG_HOME", home, ".config"),
                                 XdgFolder("XDG_DATA_HOME", home, ".local/share"),
                                 XdgFolder("XDG_CACHE_HOME", home, ".cache")}) {
        if (real.empty())
            continue;
        std::error_code error;
        const bool exists = fs::is_directory(real, error);
        folders.real.push_back({real, EntryNames(real), exists});
    }

    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    std::string pattern = ((error ? fs::path("/tmp") : temp) / "k52-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("k52 tests: cannot make the test user folders");
        std::_Exit(2);
    }
    folders.root = pattern;
    const struct {
        const char* variable;
        const char* folder;
    } moved[] = {{"HOME", "home"},
                 {"XDG_CONFIG_HOME", "config"},
                 {"XDG_DATA_HOME", "data"},
                 {"XDG_CACHE_HOME", "cache"},
                 {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [variable, folder] : moved) {
        const fs::path path = folders.root / folder;
        fs::create_directory(path, error);
        // The runtime folder must be the user's alone; the others as the desktop makes them.
        chmod(path.c_str(), 0700);
        setenv(variable, path.c_str(), 1);
    }
    std::atexit(RemoveTree);
    // The expectations are the workshop's French texts: the session's own
    // language must not choose another.
    setenv("LANG", "fr_FR.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANGUAGE");
}

bool IsWorkshopName(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* own : {"halvorn", "vexa", "ostrane", "k52", "k7dc"}) {
        if (name.find(own) != std::string::npos)
            return true;
    }
    return false;
}

void CollectWrittenSince(const fs::path& path, fs::file_time_type since, std::vector<fs::path>& written)
{
    std::error_code error;
    if (fs::last_write_time(path, error) >= since && !error)
        written.push_back(path);
    if (!fs::is_directory(fs::symlink_status(path, error)))
        return;
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        std::error_code timeError;
        if (fs::last_write_time(it->path(), timeError) >= since && !timeError)
            written.push_back(it->path());
    }
}

// What was written since `since`; new entries are then known, so that each is
// reported once.
std::vector<fs::path> WrittenIntoRealFolders(fs::file_time_type since)
{
    std::vector<fs::path> written;
    for (RealFolder& real : Folders().real) {
        std::error_code error;
        if (!real.existedAtStart) {
            if (fs::exists(real.path, error)) {
                written.push_back(real.path);
                real.existedAtStart = true;
                real.entriesAtStart = EntryNames(real.path);
            }
            continue;
        }
        const std::set<std::string> entries = EntryNames(real.path);
        for (const std::string& name : entries) {
            const fs::path entry = real.path / name;
            if (!real.entriesAtStart.contains(name))
                written.push_back(entry);
            else if (IsWorkshopName(name))
                CollectWrittenSince(entry, since, written);
        }
        // D-Bus activation files live in a shared folder of the data folder.
        const fs::path services = real.path / "dbus-1" / "services";
        for (const std::string& name : EntryNames(services)) {
            if (IsWorkshopName(name))
                CollectWrittenSince(services / name, since, written);
        }
        real.entriesAtStart = entries;
    }
    return written;
}

class RealFolderGuard : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        // File times come from a clock that may lag the one read here by a
        // tick; what the previous case wrote was its own failure.
        start_ = std::max(fs::file_time_type::clock::now() - std::chrono::milliseconds(20), lastCheck_);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        // Reported here, the failure still counts against the case that ends.
        for (const fs::path& path : WrittenIntoRealFolders(start_))
            ADD_FAILURE() << "the case wrote into the real user's folders: " << path.string();
        lastCheck_ = fs::file_time_type::clock::now();
    }

    fs::file_time_type start_;
    fs::file_time_type lastCheck_;
};

// The program moves into the user's folder at start-up: a case that starts
// it leaves the process in its own temporary folder, gone when it ends. The
// next case of the same process starts where the previous one started.
class WorkingFolderGuard : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        std::error_code error;
        start_ = fs::current_path(error);
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        std::error_code error;
        if (!start_.empty() && fs::current_path(error) != start_)
            fs::current_path(start_, error);
    }

    fs::path start_;
};

[[maybe_unused]] const bool kGuardInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new RealFolderGuard);
    testing::UnitTest::GetInstance()->listeners().Append(new WorkingFolderGuard);
    return true;
}();

}  // namespace
