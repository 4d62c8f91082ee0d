// Speed of opening, closing and saving the largest program a controller
// holds, as a project: 1008 blocks, 992 of them in four macros of 248 (a list
// holds at most 255 blocks), chained through the program. Targets: open in
// 10 ms and save in 5 ms on a quiet machine, growing linearly.
// "x_reading_bytes" compares an open with one pass over the file's bytes;
// "us_per_block" (the program's blocks, macros' inner ones included) stays
// flat from one size to the next while the work grows linearly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <numeric>

#include "FctMacroTestSupport.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctMacro.h"

namespace {

// The program's blocks: a macro counts as the blocks inside it.
int CountProgramBlocks(CFctGraphe& graph)
{
    int count = 0;
    for (CFctBase* block : BlocksOf(graph)) {
        auto* macro = dynamic_cast<CFctMacro*>(block);
        count += macro ? macro->GetInnerList().GetCount() : 1;
    }
    return count;
}

// The fixture of the macro tests, made and torn down by hand.
class LargeProject : public FctMacroTest {
public:
    explicit LargeProject(int macros)
    {
        SetUp();
        CFctGestFonction::RegisterLoaderCreators();
        BuildChainedMacros(macros, 248);
        for (int b = macros - 1; b < 16; ++b)
            graph->InsertFonction(NewBlock(31, static_cast<std::uint16_t>(16 + b)), false, 0);
        graph->InitProgramTable(&document);
    }
    ~LargeProject() override { TearDown(); }
    void TestBody() override {}
    using FctMacroTest::ReadProgram;

    QByteArray Save() { return WriteStream(Medium::kFile, [&](CBaseBuffer& s) { graph->Serialize(s); }); }
    int Blocks() { return CountProgramBlocks(*graph); }
};

// Nanoseconds of one pass over the bytes (the anchor of the open).
double ReadingNs(const QByteArray& bytes)
{
    constexpr int kPasses = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPasses; ++i) {
        QByteArray copy = bytes;
        copy.detach();
        benchmark::DoNotOptimize(std::accumulate(copy.begin(), copy.end(), 0));
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kPasses;
}

void BM_OpenLargeProject(benchmark::State& state)
{
    LargeProject project(static_cast<int>(state.range(0)));
    const QByteArray bytes = project.Save();
    // The open alone is timed: the program read is closed outside it.
    double openNs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CFctGraphe> loaded = project.ReadProgram(bytes);
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ns / 1e9);
        openNs += ns;
    }
    const double meanNs = openNs / static_cast<double>(state.iterations());
    state.counters["file_KiB"] = bytes.size() / 1024.0;
    state.counters["x_reading_bytes"] = meanNs / ReadingNs(bytes);
    state.counters["us_per_block"] = meanNs / 1000.0 / project.Blocks();
}
BENCHMARK(BM_OpenLargeProject)->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

// The close of a project just read: its blocks, records and cells freed.
void BM_CloseLargeProject(benchmark::State& state)
{
    LargeProject project(static_cast<int>(state.range(0)));
    const QByteArray bytes = project.Save();
    double closeNs = 0;
    for (auto _ : state) {
        std::unique_ptr<CFctGraphe> loaded = project.ReadProgram(bytes);
        const auto start = std::chrono::steady_clock::now();
        loaded.reset();
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ns / 1e9);
        closeNs += ns;
    }
    state.counters["us_per_block"] = closeNs / static_cast<double>(state.iterations()) / 1000.0 / project.Blocks();
}
BENCHMARK(BM_CloseLargeProject)->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveLargeProject(benchmark::State& state)
{
    LargeProject project(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(project.Save());
}
BENCHMARK(BM_SaveLargeProject)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
