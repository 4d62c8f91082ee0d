// Speed of the order passes. Target: the accelerated order and renumbering of
// a 2048-block program well under 100 ms. The standard order follows every
// path, so it is measured on small programs only.
#include <random>

#include <benchmark/benchmark.h>

#include "../tests/ProgramBuilder.h"
#include "Passes.h"

namespace {

using compiler_test::ProgramBuilder;

// Blocks with two inputs, each fed by one of the `reach` blocks created just
// before it: a wide program with many paths.
void BuildProgram(ProgramBuilder& program, int blocks, int reach)
{
    std::mt19937 rng(7);
    for (int b = 0; b < blocks; ++b) {
        program.AddPlain(2);
        for (int input = 0; input < 2 && b > 0; ++input) {
            const int first = std::max(0, b - reach);
            program.Link(std::uniform_int_distribution<int>(first, b - 1)(rng), 0, b, input);
        }
    }
}

void BM_AcceleratedOrderAndRenumbering(benchmark::State& state)
{
    ProgramBuilder program(nullptr);
    BuildProgram(program, static_cast<int>(state.range(0)), 8);
    compiler::CompilationState compilation;
    compiler::RunLinkPass(program.table(), compilation);
    for (auto _ : state) {
        compiler::WalkControl control(25000, nullptr, nullptr);
        benchmark::DoNotOptimize(compiler::RunAcceleratedOrder(compilation, control));
        compiler::Renumber(compilation.index);
    }
}
BENCHMARK(BM_AcceleratedOrderAndRenumbering)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_StandardOrderSmall(benchmark::State& state)
{
    ProgramBuilder program(nullptr);
    BuildProgram(program, static_cast<int>(state.range(0)), 4);
    compiler::CompilationState compilation;
    compiler::RunLinkPass(program.table(), compilation);
    for (auto _ : state) {
        compiler::WalkControl control(25000, nullptr, nullptr);
        benchmark::DoNotOptimize(compiler::RunStandardOrder(compilation, control));
        compiler::Renumber(compilation.index);
    }
}
BENCHMARK(BM_StandardOrderSmall)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
