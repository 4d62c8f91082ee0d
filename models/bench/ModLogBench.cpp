// Speed and memory of K7dc41_ModLog: loading (registration of the built-in
// models), one model get, and the resident memory the loaded library adds.
// Targets: load under 5 ms, get under 50 us, under 4 MB resident.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "K52Entries.h"
#include "platform/Module.h"

namespace {

// Falls back to the current directory when K52_PROGRAM_DIR is unset.
std::string ModLogPath()
{
    const char* folder = std::getenv("K52_PROGRAM_DIR");
    return std::string(folder ? folder : ".") + "/" + kDc41ModuleFile;
}

// Resident set size of this process in KiB.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number starts after the six characters of the label, and strtol skips the blanks
        // before it. Without such a line the result is -1.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The unload sits inside the timed loop so that each pass loads the library afresh. The reported
// time therefore covers both steps.
void BM_LoadAndUnload(benchmark::State& state)
{
    const std::string path = ModLogPath();
    k52::platform::Module module;
    for (auto _ : state) {
        if (!module.Load(path)) {
            state.SkipWithError(module.error().c_str());
            return;
        }
        module.Unload();
    }
}
BENCHMARK(BM_LoadAndUnload)->Unit(benchmark::kMillisecond);

// Loading happens once, before the loop, so only the call itself is timed. The module must stay
// loaded as long as `get` is used.
void BM_GetModel(benchmark::State& state)
{
    k52::platform::Module module;
    if (!module.Load(ModLogPath())) {
        state.SkipWithError(module.error().c_str());
        return;
    }
    auto get = module.EntryAs<decltype(K5DC41_MODELE_LOGIQUE)>("K5DC41_MODELE_LOGIQUE");
    auto record = std::make_unique<BlockModelRecord>();
    std::uint16_t type = 144;
    for (auto _ : state) {
        // The result and the filled record are not used afterwards. These two calls keep the
        // compiler from dropping the work being measured.
        benchmark::DoNotOptimize(get(kDc41GetModel, nullptr, &type, record.get()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GetModel)->Unit(benchmark::kMicrosecond);

void BM_ResidentMemoryOfLoadedLibrary(benchmark::State& state)
{
    const std::string path = ModLogPath();
    k52::platform::Module module;
    for (auto _ : state) {
        const long before = ResidentKiB();
        if (!module.Load(path)) {
            state.SkipWithError(module.error().c_str());
            return;
        }
        state.counters["resident_KiB"] = static_cast<double>(ResidentKiB() - before);
        module.Unload();
    }
}
// Limited to one pass because memory kept by the process after an unload would make the growth of
// a second load look smaller.
BENCHMARK(BM_ResidentMemoryOfLoadedLibrary)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
