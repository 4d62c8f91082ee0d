// Renumbering keeps the order and closes the gaps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Passes.h"

namespace {

// Each distinct number becomes its place in ascending order and equal numbers stay equal: in {5,
// 3, 3, 9} the values 3, 5 and 9 turn into 1, 2 and 3, giving {2, 1, 1, 3}. Every block must also
// end with Comp_traite at 1.
TEST(CompilerRenumberTest, NumbersRunWithoutGaps)
{
    const std::vector<int> before = {5, 3, 3, 9};
    auto table = std::make_unique<ProgramTable>();
    std::vector<std::unique_ptr<BlockInstance>> blocks;
    for (std::size_t i = 0; i < before.size(); ++i) {
        blocks.push_back(std::make_unique<BlockInstance>());
        blocks.back()->Rang_gene = before[i];
        table->Instances[i] = blocks.back().get();
    }
    compiler::ProgramIndex index;
    index.Build(*table);
    compiler::Renumber(index);
    std::vector<int> after;
    for (const auto& block : blocks) {
        after.push_back(block->Rang_gene);
        EXPECT_EQ(block->Comp_traite, 1);
    }
    EXPECT_EQ(after, (std::vector<int>{2, 1, 1, 3}));
}

} // namespace
