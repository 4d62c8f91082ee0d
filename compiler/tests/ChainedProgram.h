// The largest program a catalogue controller holds, as a graph of plain
// blocks for the order passes: groups of 8 blocks, each input fed by an
// earlier block of its group, each group's first block fed by the last block
// of the group before it. The number of paths grows by a constant factor per
// group, so a walk on every path never ends on it.
#pragma once

#include <random>

#include "ProgramBuilder.h"

namespace compiler_test {

inline constexpr int kLargestProgramBlocks = 1008;

inline void BuildChainedProgram(ProgramBuilder& program, int blocks, unsigned seed = 5)
{
    constexpr int kGroup = 8;
    std::mt19937 rng(seed);
    const int first = program.size();
    for (int b = 0; b < blocks; ++b) {
        const int index = program.AddPlain(4);
        const int inGroup = b % kGroup;
        if (inGroup == 0) {
            if (b > 0)
                program.Link(index - 1, 0, index, 0);
            continue;
        }
        for (int input = 0; input < 4; ++input) {
            const int earlier = std::uniform_int_distribution<int>(0, inGroup - 1)(rng);
            program.Link(first + b - inGroup + earlier, 0, index, input);
        }
    }
}

} // namespace compiler_test
