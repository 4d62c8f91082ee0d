// Simulated cycles per second of a large generated program, and the cost of
// one block evaluation. "sim_x_wall" is simulated time over wall time (aim:
// at least 10,000).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Cycle.h"
#include "Interpreter.h"
#include "Memory.h"
#include "SimuEntries.h"

namespace {

using namespace simu;

constexpr std::uint16_t kCycleMs = 10;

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

// Groups of eight mixed blocks, each group on its own bits, words and records.
void LoadMixedProgram(int groups)
{
    K52dc37_Initialisation_Interface();
    Code code;
    for (int g = 0; g < groups; ++g) {
        const std::uint16_t bit = std::uint16_t(16 * g), word = std::uint16_t(0x6000 + (32 * g) % 0x3E0);
        const std::uint16_t record = std::uint16_t(0x0100 + 32 * g);
        code.Add(50, {bit, word});                                               // IN_1_SEC
        code.Add(2, {bit, std::uint16_t(bit + 1), std::uint16_t(bit + 2), std::uint16_t(bit + 3), std::uint16_t(bit + 4)});
        code.Add(23, {std::uint16_t(bit + 4), std::uint16_t(bit + 5)});         // NOT
        code.Add(6, {bit, std::uint16_t(bit + 6), std::uint16_t(bit + 7), std::uint16_t(word + 2), std::uint16_t(word + 4),
                     std::uint16_t(word + 6), std::uint16_t(word + 8), bit, std::uint16_t(word + 10),
                     std::uint16_t(word + 12), record});                         // DELAY
        code.Add(80, {std::uint16_t(bit + 8), std::uint16_t(word + 14), std::uint16_t(word + 16),
                      std::uint16_t(word + 18), std::uint16_t(bit + 9), std::uint16_t(word + 14)});  // ADD_SUB
        code.Add(4, {std::uint16_t(bit + 7), std::uint16_t(word + 14), std::uint16_t(word + 16),
                     std::uint16_t(bit + 10), record});                          // COMPARE
        code.Add(44, {std::uint16_t(bit + 10), std::uint16_t(bit + 11), std::uint16_t(bit + 12),
                      std::uint16_t(bit + 13), std::uint16_t(bit + 14), std::uint16_t(bit + 15)});  // STEP
        code.Add(30, {std::uint16_t(bit + 1), std::uint16_t(bit + 2), std::uint16_t(bit + 3), std::uint16_t(bit + 5),
                      std::uint16_t(word + 20), std::uint16_t(bit + 6), std::uint16_t(word + 22),
                      std::uint16_t(bit + 1), std::uint16_t(bit + 2), 0});  // UP/DOWN COUNTER
    }
    code.Write(kCyclicSegment);
    Code().Write(kInitSegment);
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

void BM_SimulatedCycles(benchmark::State& state)
{
    LoadMixedProgram(int(state.range(0)) / 8);
    SetForcingEntries(int(state.range(1)));
    NbrCycleSimu = 100;
    Coeff_Acceleration = 1;
    std::uint64_t cycles = 0;
    for (auto _ : state) {
        DC44_SIMUFBD(2, nullptr);
        cycles += 100;
    }
    state.counters["cycles/s"] = benchmark::Counter(double(cycles), benchmark::Counter::kIsRate);
    state.counters["sim_x_wall"] =
        benchmark::Counter(double(cycles) * kCycleMs / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatedCycles)->Args({400, 0})->Args({400, 20})->Args({1000, 0})->Args({1000, 20});

void BM_BlockEvaluation(benchmark::State& state)
{
    const int blocks = 1000;
    LoadMixedProgram(blocks / 8);
    SetForcingEntries(0);
    SetStatus(kRun);
    for (auto _ : state)
        Execute_Segment(kCyclicSegment);
    state.counters["ns/block"] =
        benchmark::Counter(double(state.iterations()) * blocks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BlockEvaluation);

}  // namespace

BENCHMARK_MAIN();
