// Speed of the order passes and of a whole compilation. Targets: the
// accelerated order and renumbering of a 2048-block program well under
// 100 ms; command 5 on it well under 1 s, the library's resident memory during
// it under 16 MB; the standard order of the largest chained program (1008
// blocks) under 10 ms, growing linearly with the program.
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/ChainedProgram.h"
#include "../tests/ProgramBuilder.h"
#include "Passes.h"
#include "platform/Module.h"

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

// Chained groups of 8: the number of paths grows by a constant factor per group.
void BM_StandardOrderChained(benchmark::State& state)
{
    ProgramBuilder program(nullptr);
    compiler_test::BuildChainedProgram(program, static_cast<int>(state.range(0)));
    compiler::CompilationState compilation;
    compiler::RunLinkPass(program.table(), compilation);
    for (auto _ : state) {
        compiler::WalkControl control(25000, nullptr, nullptr);
        benchmark::DoNotOptimize(compiler::RunStandardOrder(compilation, control));
    }
    state.counters["ns_per_block"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_StandardOrderChained)->Arg(144)->Arg(504)->Arg(compiler_test::kLargestProgramBlocks)->Arg(2048)
    ->Unit(benchmark::kMillisecond);

// The same with a latch on the last block: a cycle, so the walks run, each
// block's walk not repeated for a number it already carried up.
void BM_StandardOrderChainedWithLatch(benchmark::State& state)
{
    ProgramBuilder program(nullptr);
    const int blocks = static_cast<int>(state.range(0));
    compiler_test::BuildChainedProgram(program, blocks);
    program.Link(blocks - 1, 0, blocks - 1, 3);
    compiler::CompilationState compilation;
    compiler::RunLinkPass(program.table(), compilation);
    for (auto _ : state) {
        compiler::WalkControl control(25000, nullptr, nullptr);
        benchmark::DoNotOptimize(compiler::RunStandardOrder(compilation, control));
    }
}
BENCHMARK(BM_StandardOrderChainedWithLatch)->Arg(144)->Arg(compiler_test::kLargestProgramBlocks)
    ->Unit(benchmark::kMillisecond);

std::string ProgramFile(const char* name)
{
    const char* folder = std::getenv("K52_PROGRAM_DIR");
    return std::string(folder ? folder : ".") + "/" + name;
}

// Resident set size of this process in KiB.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// 2048 logic blocks of the built-in models, each fed by two of the eight
// blocks before it, compiled for a controller with a key.
struct WholeCompilation {
    k52::platform::Module models;
    k52::platform::Module compiler;
    K5DC42_COMPILATEUR_FN compile = nullptr;
    std::unique_ptr<ProgramBuilder> program;
    std::unique_ptr<DES_K7> controller = std::make_unique<DES_K7>();
    std::vector<unsigned char> image = std::vector<unsigned char>(kDc42WorkAreaSize);
    std::vector<unsigned char> result = std::vector<unsigned char>(kDc42ResultSize);

    bool Load(std::string& error)
    {
        if (!models.Load(ProgramFile(kDc41ModuleFile)) || !LoadCompiler()) {
            error = models.error() + compiler.error();
            return false;
        }
        program = std::make_unique<ProgramBuilder>(models.EntryAs<decltype(K5DC41_MODELE_LOGIQUE)>("K5DC41_MODELE_LOGIQUE"));
        const std::uint16_t types[] = {2, 21, 22, 25, 31}; // AND4, NAND4, NOR4, OR4, XOR
        std::mt19937 rng(11);
        for (int b = 0; b < 2048; ++b) {
            program->Add(types[b % 5]);
            for (int input = 0; input < 2 && b > 0; ++input)
                program->Link(std::uniform_int_distribution<int>(std::max(0, b - 8), b - 1)(rng), 0, b, input);
        }
        controller->Compat = 1;
        controller->Memoire.VolAdrZoneVarProgBit = 2;
        return true;
    }

    bool LoadCompiler()
    {
        if (!compiler.Load(ProgramFile(kDc42ModuleFile)))
            return false;
        compile = compiler.EntryAs<decltype(K5DC42_COMPILATEUR)>("K5DC42_COMPILATEUR");
        return compile != nullptr;
    }

    int Run()
    {
        return compile(kDc42CompileAccelerated, nullptr, &program->table(), controller.get(), nullptr, nullptr,
                       nullptr, image.data(), result.data(), 25000, nullptr, nullptr, models.handle());
    }
};

void BM_Command5On2048Blocks(benchmark::State& state)
{
    WholeCompilation compilation;
    std::string error;
    if (!compilation.Load(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The first compilation touches every record; a fresh library is then
    // measured alone.
    compilation.Run();
    compilation.compiler.Unload();
    const long before = ResidentKiB();
    if (!compilation.LoadCompiler()) {
        state.SkipWithError(compilation.compiler.error().c_str());
        return;
    }
    int result = compilation.Run();
    state.counters["library_resident_KiB"] = static_cast<double>(ResidentKiB() - before);
    for (auto _ : state)
        result = compilation.Run();
    state.counters["result"] = result;
}
BENCHMARK(BM_Command5On2048Blocks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
