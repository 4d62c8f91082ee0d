// Start and exit of the built program as whole processes, offscreen and, when
// DISPLAY names an X server, on it (the xcb platform a person's start uses):
// spawned in a home of its own, told to close as a session does (SIGTERM) once it
// handles that signal, reaped. The yardstick is a minimal Qt Widgets program
// that shows its window and quits, run right after each run of the program so
// that both see the same state of a shared machine: "x_minimal" is the median
// of the pairs' ratios, "x_best" the best run's over the yardstick's best, and
// "best_ms" / "minimal_best_ms" those best runs (run by hand, never by CTest).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A scratch home shared by every run of one bench: the first run makes its
// settings, later runs read and rewrite them as a user's session does.
class Home {
public:
    explicit Home(std::string platform) : platform_(std::move(platform))
    {
        std::string pattern = (fs::temp_directory_path() / "k52-start-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
    }
    ~Home() { fs::remove_all(folder_); }
    std::vector<std::string> Environment() const
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("HOME=" + folder_.string());
        env.push_back("XDG_DATA_HOME=" + (folder_ / "data").string());
        env.push_back("XDG_CONFIG_HOME=" + (folder_ / "config").string());
        env.push_back("QT_QPA_PLATFORM=" + platform_);
        return env;
    }

private:
    std::string platform_;
    fs::path folder_;
};

// Whether a process handles SIGTERM yet, from its status file. The file is
// opened once and read again from its start at each look: the watcher shares
// the machine with the program it watches, and should take little of it.
class TermWatch {
public:
    explicit TermWatch(pid_t pid) : fd_(open(("/proc/" + std::to_string(pid) + "/status").c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~TermWatch()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    TermWatch(const TermWatch&) = delete;
    TermWatch& operator=(const TermWatch&) = delete;

    bool CatchesTerm()
    {
        if (fd_ < 0)
            return false;
        const ssize_t length = pread(fd_, buffer_, sizeof buffer_ - 1, 0);
        if (length <= 0)
            return false;
        buffer_[length] = '\0';
        const char* line = std::strstr(buffer_, "\nSigCgt:");
        return line && (std::strtoull(line + 8, nullptr, 16) >> (SIGTERM - 1)) & 1;
    }

private:
    int fd_;
    char buffer_[4096];
};

// One run: the seconds from spawn to reaping; negative when it failed.
double RunOnce(const std::string& program, const Home& home, bool tellToClose)
{
    std::vector<std::string> env = home.Environment();
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    if (tellToClose) {
        int status = 0;
        TermWatch watch(pid);
        while (!watch.CatchesTerm()) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return -1;  // ended before it could be told
            // The program installs its handler early in main and acts on the
            // signal at its first event-loop turn, tens of milliseconds later:
            // a look every 2 ms tells it in time and leaves it the processor
            // when both share one.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        kill(pid, SIGTERM);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? spent.count() : -1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The program and the yardstick in turn on Qt's `platform`; the iteration's
// time is the one of `program` (told to close when `tellToClose`).
void Measure(benchmark::State& state, const std::string& program, bool tellToClose, const std::string& platform)
{
    if (platform == "xcb" && !std::getenv("DISPLAY")) {
        state.SkipWithError("DISPLAY names no X server to start on");
        return;
    }
    const Home home(platform), minimalHome(platform);
    // The first runs make the settings.
    if (RunOnce(program, home, tellToClose) < 0 || RunOnce(K52_MINIMAL_WIDGETS, minimalHome, false) < 0) {
        state.SkipWithError(("cannot run " + program).c_str());
        return;
    }
    std::vector<double> ratios;
    double best = 0, minimalBest = 0;
    for (auto _ : state) {
        const double seconds = RunOnce(program, home, tellToClose);
        const double minimal = RunOnce(K52_MINIMAL_WIDGETS, minimalHome, false);
        if (seconds < 0 || minimal <= 0) {
            state.SkipWithError(("a run of " + program + " or of the yardstick failed").c_str());
            return;
        }
        state.SetIterationTime(seconds);
        ratios.push_back(seconds / minimal);
        best = best == 0 ? seconds : std::min(best, seconds);
        minimalBest = minimalBest == 0 ? minimal : std::min(minimalBest, minimal);
    }
    state.counters["x_minimal"] = Median(ratios);
    if (minimalBest > 0) {
        state.counters["x_best"] = best / minimalBest;
        state.counters["best_ms"] = best * 1000;
        state.counters["minimal_best_ms"] = minimalBest * 1000;
    }
}

void BM_MinimalWidgetsStartExit(benchmark::State& state)
{
    Measure(state, K52_MINIMAL_WIDGETS, false, "offscreen");
}
BENCHMARK(BM_MinimalWidgetsStartExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OstraneStartExit(benchmark::State& state)
{
    Measure(state, K52_OSTRANE, true, "offscreen");
}
BENCHMARK(BM_OstraneStartExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The same pair on the X server of DISPLAY: connecting to it, its fonts and
// the window's first mapping are part of what a person waits for.
void BM_MinimalWidgetsStartExitX(benchmark::State& state)
{
    Measure(state, K52_MINIMAL_WIDGETS, false, "xcb");
}
BENCHMARK(BM_MinimalWidgetsStartExitX)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OstraneStartExitX(benchmark::State& state)
{
    Measure(state, K52_OSTRANE, true, "xcb");
}
BENCHMARK(BM_OstraneStartExitX)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
