// The passes of a compilation, in the order the commands run them. Each
// answers 0 or the result code that stops the command (Dc42Result).
#pragma once

#include <vector>

#include "ProgramView.h"
#include "WalkControl.h"

namespace compiler {

// An SFC element and the number of its chain (0: not reached from an initial step).
struct SfcElement {
    int block;
    int chain;
};

// Working state of one compilation; static in the library, reset by each call.
struct CompilationState {
    ProgramIndex index;
    std::vector<SfcElement> elements;
    int chainCount = 0;
};

// Link flags, and for programs with SFC elements the chains and the reset
// links of the resettable initial steps.
void RunLinkPass(ProgramTable& table, CompilationState& state);

// Link flags and chain numbering again, then the structure checks: 0, a fatal
// 60 or 61, or a warning 70, 71 or 72.
int RunSfcChecks(ProgramTable& table, CompilationState& state);

// Both orders answer kEmptyProgram for a table without blocks.
inline constexpr int kEmptyProgram = 51;
int RunStandardOrder(CompilationState& state, WalkControl& control);
// The walks of the standard order on every path, with no shortcut: the same
// numbers and loop count as RunStandardOrder, at a cost that grows with the
// number of paths (the tests hold one against the other).
int RunStandardOrderOnEveryPath(CompilationState& state, WalkControl& control);
int RunAcceleratedOrder(CompilationState& state, WalkControl& control);

// Takes the template blocks out of the table and out of their sources'
// destination lists; rebuilds the index.
int RemovePassThroughBlocks(ProgramTable& table, CompilationState& state);

// Order numbers become 1, 2, 3 ... without gaps, in the same order.
void Renumber(const ProgramIndex& index);

} // namespace compiler
