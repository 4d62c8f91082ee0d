// Speed of the simulator on the largest program the biggest controller holds
// (LargestProgram.h: 1008 logic blocks, 30 ms cycle). Both walks are
// measured: the checked one (operands read and checked at every access) and
// the pre-decoded one the library uses.
// "x_plain_loop" is the cost per block over a plain C loop doing the same
// block work; "sim_x_wall" is simulated time over the process's time (the
// target is 10,000). On a shared machine run it pinned to one core with
// repetitions and read the medians:
//   taskset -c 7 simulator_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "Cycle.h"
#include "Interpreter.h"
#include "LargestProgram.h"
#include "Memory.h"
#include "Predecoded.h"
#include "SimuEntries.h"

namespace {

using namespace simu;
using namespace simu::largest;

void LoadLargestProgram()
{
    largest::Load();
    if (!Running())
        std::abort();  // the generated program must run cleanly
}

void ToggleInputs(unsigned step)
{
    SetInputs(std::uint8_t(step * 37));
}

// ---- The anchor: the same block work in a plain loop over plain arrays ---------
struct PlainBlock {
    Opcode type;
    std::uint16_t in[4];
    std::uint16_t out;
    std::int16_t count = 0;
    bool previous = false;
};

struct PlainProgram {
    std::vector<PlainBlock> blocks;
    std::uint8_t bits[1024] = {};
    std::int16_t preset = 5;
    PlainProgram()
    {
        for (int g = 0; g < kGroups; ++g)
            for (int j = 0; j < 8; ++j)
                blocks.push_back({kGroupOrder[j], {InputOf(g, j, 0), InputOf(g, j, 1), InputOf(g, j, 2), InputOf(g, j, 3)},
                                  Output(g, j)});
    }
    // On a boundary of its own: placed wherever the link put it, the same loop
    // ran from 1.8 to 2.7 ns a block as the rest of the program changed.
    __attribute__((noinline, aligned(64))) void Cycle(bool tick)
    {
        for (PlainBlock& b : blocks) {
            const bool a = bits[b.in[0]], c = bits[b.in[1]], d = bits[b.in[2]], e = bits[b.in[3]];
            bool out;
            switch (b.type) {
            case kAnd4: out = a && c && d && e; break;
            case kOr4: out = a || c || d || e; break;
            case kNand4: out = !(a && c && d && e); break;
            case kNor4: out = !(a || c || d || e); break;
            case kXor: out = a != c; break;
            case kNot: out = !a; break;
            case kDelay:
                b.count = a ? std::int16_t(b.count + (tick && b.count < preset)) : 0;
                out = a && b.count >= preset;
                break;
            default:
                b.count = std::int16_t(b.count + (a && !b.previous));
                b.previous = a;
                out = b.count >= preset;
                break;
            }
            bits[b.out] = out;
        }
    }
};

double PlainNanosecondsPerBlock()
{
    static const double measured = [] {
        PlainProgram program;
        const int cycles = 20000;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < cycles; ++i) {
            program.bits[i % 8] = std::uint8_t(i & 1);
            program.Cycle(i % 4 == 0);
        }
        benchmark::DoNotOptimize(program.bits);
        const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
        return spent.count() / (double(cycles) * kBlocks);
    }();
    return measured;
}

void BM_PlainLoop(benchmark::State& state)
{
    PlainProgram program;
    unsigned i = 0;
    for (auto _ : state) {
        ++i;
        program.bits[i % 8] = std::uint8_t(i & 1);
        program.Cycle(i % 4 == 0);
    }
    state.counters["ns/block"] =
        benchmark::Counter(double(state.iterations()) * kBlocks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainLoop);

// ---- The simulator ----------------------------------------------------------------

// One entry call of 100 cycles with the inputs changed before it, as the
// workshop drives the library.
void SimulatedStep(unsigned step)
{
    ToggleInputs(step);
    DC44_SIMUFBD(2, nullptr);
}
// The timed calls: out of line, so that an instruction count can name them
// (README).
[[gnu::noinline]] void TimedStep(unsigned step)
{
    SimulatedStep(step);
}

// Calls run before the timed ones. The program's counters count the delays'
// edges and reach their preset after about 80 calls; from then on every
// counter holds it, a dearer cycle than before. Run into that steady state
// first, the timed calls cost the same whatever their number, so a short
// instruction count and a long timed run measure the same cycle.
constexpr unsigned kSteadyStateSteps = 100;

// Arguments: pre-decoded (0/1), forcing entries.
void BM_SimulatedCycles(benchmark::State& state)
{
    Set_Predecoding(state.range(0) != 0);
    LoadLargestProgram();
    SetForcingEntries(int(state.range(1)));
    NbrCycleSimu = 100;
    Coeff_Acceleration = 1;
    unsigned step = 0;
    while (step < kSteadyStateSteps)
        SimulatedStep(++step);
    std::uint64_t cycles = 0;
    for (auto _ : state) {
        TimedStep(++step);
        cycles += 100;
    }
    if (!StatusHas(kRun))
        state.SkipWithError("the program stopped");
    state.counters["cycles/s"] = benchmark::Counter(double(cycles), benchmark::Counter::kIsRate);
    state.counters["sim_x_wall"] =
        benchmark::Counter(double(cycles) * kCycleMs / 1000.0, benchmark::Counter::kIsRate);
    Set_Predecoding(true);
}
BENCHMARK(BM_SimulatedCycles)->ArgNames({"predecoded", "forced"})->Args({0, 0})->Args({1, 0})->Args({0, 20})->Args({1, 20});

// The program's segment alone. Argument: pre-decoded (0/1).
void BM_BlockEvaluation(benchmark::State& state)
{
    Set_Predecoding(state.range(0) != 0);
    LoadLargestProgram();
    SetForcingEntries(0);
    SetStatus(kRun);
    std::chrono::duration<double, std::nano> spent{};
    {
        const PreparedProgram program;
        unsigned step = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            ToggleInputs(++step);
            Execute_Segment(kCyclicSegment);
        }
        spent = std::chrono::steady_clock::now() - start;
    }
    const double perBlock = spent.count() / (double(std::max<std::int64_t>(state.iterations(), 1)) * kBlocks);
    state.counters["ns/block"] = perBlock;
    state.counters["x_plain_loop"] = perBlock / PlainNanosecondsPerBlock();
    Set_Predecoding(true);
}
BENCHMARK(BM_BlockEvaluation)->ArgName("predecoded")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
