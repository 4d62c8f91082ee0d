// The last step of a compilation: the program measured against its
// controller's memories, plug-in slots and cycle time.
#pragma once

#include <cstdint>

#include "CodeImage.h"
#include "Generation.h"

namespace compiler {

// Class of a capacity `available` used by `used`: 1 well inside, 2 nearly full
// or full, 3 slightly over, 4 well over (never 0).
std::uint32_t CapacityClass(std::uint32_t available, std::uint32_t used);

// Time in microseconds the controller needs for itself in a cycle of `cycleMs`.
std::uint32_t CycleOverhead(std::uint64_t cycleMs);

struct CapacityContext {
    ProgramTable& table;
    const ProgramIndex& index;
    const DES_K7& controller;
    const DES_X_K5* extensions[3];
    K5DC41_MODELE_PERF_FN perf;
    CodeImage& image;
    CompileResultRecord& result;
};

// What the generated program uses.
struct ProgramFigures {
    StorageCounters counters;
    std::uint32_t encodedCyclic = 0;
    std::uint32_t encodedInitialisation = 0;
};

// Fills the result record; writes the sizes into both headers when the
// memories, code and slots fit. Answers 0, 90 (a capacity exceeded or a
// figure unknown), 10 (a plug-in type without execution time) or 84 (more
// than 99 plug-in types).
int MeasureCapacities(const CapacityContext& context, const ProgramFigures& figures);

} // namespace compiler
