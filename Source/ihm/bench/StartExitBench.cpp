// Start and exit of the built program, offscreen, as whole processes: spawned
// in a home of its own, told to close as a session does (SIGTERM) once it
// handles that signal, reaped. The yardstick is a minimal Qt Widgets program
// that shows its window and quits; "x_minimal" is the ratio of their mean
// times (run by hand, never by CTest).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A scratch home shared by every run of one bench: the first run makes its
// settings, later runs read and rewrite them as a user's session does.
class Home {
public:
    Home()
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
        env.push_back("QT_QPA_PLATFORM=offscreen");
        return env;
    }

private:
    fs::path folder_;
};

bool CatchesTerm(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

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
        while (!CatchesTerm(pid)) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return -1;  // ended before it could be told
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        kill(pid, SIGTERM);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? spent.count() : -1;
}

double g_minimalSeconds = 0;

void Measure(benchmark::State& state, const std::string& program, bool tellToClose, double* keep)
{
    const Home home;
    if (RunOnce(program, home, tellToClose) < 0) {  // the first run makes the settings
        state.SkipWithError(("cannot run " + program).c_str());
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double seconds = RunOnce(program, home, tellToClose);
        if (seconds < 0) {
            state.SkipWithError(("a run of " + program + " failed").c_str());
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double mean = total / double(state.iterations());
    if (keep)
        *keep = mean;
    if (g_minimalSeconds > 0)
        state.counters["x_minimal"] = mean / g_minimalSeconds;
}

void BM_MinimalWidgetsStartExit(benchmark::State& state)
{
    Measure(state, K52_MINIMAL_WIDGETS, false, &g_minimalSeconds);
}
BENCHMARK(BM_MinimalWidgetsStartExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OstraneStartExit(benchmark::State& state)
{
    Measure(state, K52_OSTRANE, true, nullptr);
}
BENCHMARK(BM_OstraneStartExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
