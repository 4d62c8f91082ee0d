// Speed of the simulator on the largest program the biggest controller holds:
// 1008 logic blocks in groups of eight (AND4, OR4, NAND4, NOR4, XOR, NOT,
// on-delay, counter), each input fed by the 8 inputs or an earlier block of its
// group, 30 ms cycle. Both walks are measured: the checked one (operands read
// and checked at every access) and the pre-decoded one the library uses.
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
#include "Memory.h"
#include "Predecoded.h"
#include "SimuEntries.h"

namespace {

using namespace simu;

constexpr std::uint16_t kCycleMs = 30;
constexpr int kGroups = 126;
constexpr int kBlocks = 8 * kGroups;
constexpr std::uint16_t kInputs = 0, kFirstOutput = 8, kNeverSet = 1023;
constexpr std::uint16_t kFirstEdge = 0;  // edge bits: 3 per group
constexpr std::uint16_t kDelayRecord = 0x0100, kCounterRecord = 0x0120, kPreset = 0x0140;
enum Opcode : std::uint16_t { kAnd4 = 2, kOr4 = 25, kNand4 = 21, kNor4 = 22, kXor = 31, kNot = 23, kDelay = 6, kCounter = 5 };
constexpr Opcode kGroupOrder[8] = {kAnd4, kOr4, kNand4, kNor4, kXor, kNot, kDelay, kCounter};

class Code {
public:
    void Add(std::uint16_t opcode, std::initializer_list<std::uint16_t> operands)
    {
        Word(opcode);
        Word(std::uint16_t(++block_));
        for (std::uint16_t w : operands)
            Word(w);
    }
    void Write(std::uint32_t at)
    {
        Word(0);
        std::copy(bytes_.begin(), bytes_.end(), Flash() + at);
    }

private:
    void Word(std::uint16_t w)
    {
        bytes_.push_back(std::uint8_t(w));
        bytes_.push_back(std::uint8_t(w >> 8));
    }
    std::vector<std::uint8_t> bytes_;
    unsigned block_ = 0;
};

std::uint16_t Output(int group, int j) { return std::uint16_t(kFirstOutput + 8 * group + j); }
// Input k of block j: the inputs for the first block, else earlier blocks.
std::uint16_t InputOf(int group, int j, int k)
{
    return j == 0 ? std::uint16_t(kInputs + (group + k) % 8) : Output(group, (j - 1 - k % j + j) % j);
}
// Twelve bytes of items per group, in the first data area then the second.
std::uint16_t Items(int group)
{
    return group < 85 ? std::uint16_t(0x6000 + 12 * group) : std::uint16_t(0xB000 + 12 * (group - 85));
}

void LoadLargestProgram()
{
    K52dc37_Initialisation_Interface();
    Code code;
    for (int g = 0; g < kGroups; ++g) {
        const std::uint16_t items = Items(g), edge = std::uint16_t(kFirstEdge + 3 * g);
        for (int j = 0; j < 8; ++j) {
            const auto in = [&](int k) { return InputOf(g, j, k); };
            switch (kGroupOrder[j]) {
            case kNot: code.Add(kNot, {in(0), Output(g, j)}); break;
            case kXor: code.Add(kXor, {in(0), in(1), Output(g, j)}); break;
            case kDelay:
                code.Add(kDelay, {in(0), kNeverSet, Output(g, j), items, std::uint16_t(items + 2), kPreset, kPreset,
                                  edge, std::uint16_t(items + 4), std::uint16_t(items + 6), kDelayRecord});
                break;
            case kCounter:
                code.Add(kCounter, {in(0), kNeverSet, kNeverSet, Output(g, j), std::uint16_t(items + 8),
                                    std::uint16_t(items + 10), kPreset, std::uint16_t(edge + 1), std::uint16_t(edge + 2),
                                    std::uint16_t(items + 7), kCounterRecord});
                break;
            default: code.Add(kGroupOrder[j], {in(0), in(1), in(2), in(3), Output(g, j)}); break;
            }
        }
    }
    code.Write(kCyclicSegment);
    Code().Write(kInitSegment);
    W16(kParameterZone + kPreset, 5);
    W8(kParameterZone + kDelayRecord + 1, 2);  // time base 100 ms
    W16(kParameterZone + kCounterRecord, 3);   // pulse length
    W8(kProgramLoaded, kProgramLoadedMark);
    W16(kCycleTime, kCycleMs);
    DC44_SIMUFBD(1, nullptr);
    SetStatusBits(kMonitor);
    if (ErrorCode() != 0 || !StatusHas(kRun))
        std::abort();  // the generated program must run cleanly
}

void SetForcingEntries(int count)
{
    std::fill(std::begin(IS164_ForcageVerrou), std::end(IS164_ForcageVerrou), 0);
    for (int i = 0; i < count; ++i) {
        const std::uint16_t entry[4] = {0x40, std::uint16_t(0x10 + 2 * i), 0x12, 0x34};
        std::copy(entry, entry + 4, IS164_ForcageVerrou + 4 * i);
    }
}

void ToggleInputs(unsigned step)
{
    Rec()[kBitArea + kInputs / 8] = std::uint8_t(step * 37);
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
    __attribute__((noinline)) void Cycle(bool tick)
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

// Whole entry calls of 100 cycles, as the workshop drives the library.
// Arguments: pre-decoded (0/1), forcing entries.
void BM_SimulatedCycles(benchmark::State& state)
{
    Set_Predecoding(state.range(0) != 0);
    LoadLargestProgram();
    SetForcingEntries(int(state.range(1)));
    NbrCycleSimu = 100;
    Coeff_Acceleration = 1;
    std::uint64_t cycles = 0;
    unsigned step = 0;
    for (auto _ : state) {
        ToggleInputs(++step);
        DC44_SIMUFBD(2, nullptr);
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
