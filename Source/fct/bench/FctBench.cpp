// Speed of opening and saving the largest program a controller holds, as a
// project: 1008 blocks, 992 of them in four macros of 248 (a list holds at
// most 255 blocks), chained through the program. Targets: open and save each
// under 20 ms, growing linearly. "x_reading_bytes" compares an open with one
// pass over the file's bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <numeric>

#include "FctMacroTestSupport.h"
#include "FctStreamTestSupport.h"

#include "base/BaseBuffer.h"
#include "base/BaseLoader.h"

namespace {

// The fixture of the macro tests, made and torn down by hand.
class LargeProject : public FctMacroTest {
public:
    explicit LargeProject(int macros)
    {
        SetUp();
        CFctGestFonction::RegisterLoaderCreators();
        std::vector<CFctMacro*> made;
        for (int m = 1; m <= macros; ++m)
            made.push_back(AddMacro(MakeChainedDefinition(static_cast<std::uint16_t>(m), 248), static_cast<std::uint8_t>(m)));
        for (int b = 0; b < 16; ++b) {
            CFctBase* block = NewBlock(31, static_cast<std::uint16_t>(b));
            graph->InsertFonction(block, false, 0);
            if (b < macros - 1) {
                Connect(made[static_cast<std::size_t>(b)], 0, block, 0);
                Connect(block, 0, made[static_cast<std::size_t>(b) + 1], 0);
            }
        }
        graph->InitProgramTable(&document);
    }
    ~LargeProject() override { TearDown(); }
    void TestBody() override {}

    QByteArray Save() { return WriteStream(Medium::kFile, [&](CBaseBuffer& s) { graph->Serialize(s); }); }

    std::unique_ptr<CFctGraphe> Open(const QByteArray& bytes)
    {
        auto loaded = std::make_unique<CFctGraphe>();
        loaded->SetDocument(&document);
        loaded->CreateProgramTable();
        GraphDocument target(loaded.get());
        document.blockList = loaded.get();
        ReadStream(bytes, {Medium::kFile, 4, 71}, [&](CBaseBuffer& s) {
            LoadObjects(s, 0, &target);
            PostLoadObjects(s);
        });
        document.blockList = graph;
        return loaded;
    }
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
        std::unique_ptr<CFctGraphe> loaded = project.Open(bytes);
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ns / 1e9);
        openNs += ns;
    }
    state.counters["file_KiB"] = bytes.size() / 1024.0;
    state.counters["x_reading_bytes"] = openNs / static_cast<double>(state.iterations()) / ReadingNs(bytes);
}
BENCHMARK(BM_OpenLargeProject)->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveLargeProject(benchmark::State& state)
{
    LargeProject project(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(project.Save());
}
BENCHMARK(BM_SaveLargeProject)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
