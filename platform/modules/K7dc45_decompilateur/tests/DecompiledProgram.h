// Comparing a program rebuilt from a code image with the program that was
// compiled: blocks found by number, inputs named by their source.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "BlockModelRecord.h"
#include "ProgramTable.h"

namespace decompiler_test {

// "number:S:index", "number:PS:index" for the source of an input, "none" without one.
inline std::string SourceOf(const ProgramTable& table, const E_CNX& input)
{
    for (const BlockInstance* block : table.Instances) {
        if (!block)
            break;
        const std::string number = std::to_string(block->Id_IHM);
        for (int i = 0; i < block->Nb_s; ++i)
            if (input.SourceS && block->S_FCT[i].Cnx == input.SourceS)
                return number + ":S:" + std::to_string(i);
        for (int i = 0; i < block->Nb_ps; ++i)
            if (input.SourcePs && block->PS_FCT[i].Cnx == input.SourcePs)
                return number + ":PS:" + std::to_string(i);
    }
    return "none";
}

inline const BlockInstance* Numbered(const ProgramTable& table, std::uint16_t number)
{
    for (const BlockInstance* block : table.Instances)
        if (block && block->Id_IHM == number)
            return block;
    return nullptr;
}

// The rebuilt program holds the original's blocks, with their types, numbers,
// pin counts, input sources and parameter values (parameters the original
// left without a value excepted).
inline void ExpectSameBlocks(const ProgramTable& copied, const ProgramTable& original)
{
    const auto count = [](const ProgramTable& table) {
        int blocks = 0;
        while (blocks < kProgramTableSlots && table.Instances[blocks])
            ++blocks;
        return blocks;
    };
    EXPECT_EQ(count(copied), count(original));
    for (int b = 0; b < count(original); ++b) {
        const BlockInstance& block = *original.Instances[b];
        SCOPED_TRACE(block.Id_IHM);
        const BlockInstance* copy = Numbered(copied, block.Id_IHM);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->NumGene, block.NumGene);
        EXPECT_EQ(copy->TypeDirective, block.TypeDirective);
        ASSERT_EQ(copy->Nb_e, block.Nb_e);
        ASSERT_EQ(copy->Nb_s, block.Nb_s);
        ASSERT_EQ(copy->Nb_ps, block.Nb_ps);
        ASSERT_EQ(copy->Nb_p, block.Nb_p);
        for (int i = 0; i < block.Nb_e; ++i)
            EXPECT_EQ(SourceOf(copied, *copy->E_FCT[i].Cnx), SourceOf(original, *block.E_FCT[i].Cnx)) << "input " << i;
        for (int i = 0; i < block.Nb_ps; ++i)
            EXPECT_EQ(copy->PS_FCT[i].Cnx->ValInit, block.PS_FCT[i].Cnx->ValInit) << "PS " << i;
        for (int i = 0; i < block.Nb_p; ++i)
            if (block.P_FCT[i].Cnx->ValInit != kBlockModelNoValue) {
                EXPECT_EQ(copy->P_FCT[i].Cnx->ValInit, block.P_FCT[i].Cnx->ValInit) << "parameter " << i;
            }
    }
}

}  // namespace decompiler_test
