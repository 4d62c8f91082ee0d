// How long the window's loop goes without turning during each controller
// command chosen from the menu, against the emulated controller answering at
// once and slow to answer (150 ms before each answer). The tests only check
// that no stretch reaches a freeze; these are the figures to keep low (the
// window is meant to answer a person within 100 ms):
//   Time               the mean over the runs of each run's longest stretch
//   longest_ms         the longest stretch of all runs
//   without_dialog_ms  the longest stretch, past the wait dialog's first
//                      moments, with no dialog on screen
// A stretch counts the time the window's thread ran or slept, not the time
// it waited for a processor. Run by hand, never by CTest:
//   QT_QPA_PLATFORM=offscreen build/bin/loop_stretch_bench
#include <benchmark/benchmark.h>

#include <algorithm>

#include "WatchedControllerMenu.h"

namespace {

// The tests' workshop, set up outside a test's run.
struct BenchWorkshop : WatchedControllerMenu {
    void TestBody() override {}
};

void ControllerCommand(benchmark::State& state, std::uint32_t item, int answerDelayMs)
{
    BenchWorkshop workshop;
    workshop.SetUp();
    if (!workshop.described || !workshop.NewProject()) {
        state.SkipWithError("no workshop connected to the emulated controller");
        return;
    }
    if (answerDelayMs > 0)
        workshop.emulator->AddFault(OnEveryRequest(k52emu::Fault::Delay, answerDelayMs));
    double longest = 0;
    double withoutDialog = 0;
    for (auto _ : state) {
        ClosedDialogs dialogs;
        // A write asks whether the program in the controller is to be replaced.
        if (workshop.host.unused() == 0)
            workshop.host.Answer(k52::platform::kAnswerYes);
        if (!workshop.ChooseWatched(item)) {
            state.SkipWithError("the menu item is not there or not enabled");
            break;
        }
        const double stretch = workshop.watchdog.Longest().count();
        state.SetIterationTime(stretch / 1000.0);
        longest = std::max(longest, stretch);
        withoutDialog = std::max(withoutDialog, workshop.watchdog.LongestWithoutDialog().count());
        // The wait dialog goes once the loop runs again.
        QCoreApplication::processEvents();
    }
    state.counters["longest_ms"] = longest;
    state.counters["without_dialog_ms"] = withoutDialog;
}

void Register(const char* command, std::uint32_t item)
{
    for (const int delayMs : {0, 150}) {
        const std::string name = std::string("LoopStretch/") + command + (delayMs ? "/slow_controller" : "/prompt_controller");
        benchmark::RegisterBenchmark(name.c_str(), ControllerCommand, item, delayMs)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(8);
    }
}

const bool registered = [] {
    Register("clock", 35134);           // "L&ire/Ecrire date et heure"
    Register("diagnostic", 35066);      // "Dia&gnostic du contrôleur"
    Register("run_with_reset", 35144);  // "Marche du contrôleur avec RA&Z des valeurs sauvegardées"
    Register("stop", 35147);            // "Arrêt &du contrôleur"
    Register("write", 35146);           // "&Ecrire vers le contrôleur"
    return true;
}();

}  // namespace
