// The standard and accelerated orders through commands 4 and 6.
#include <thread>

#include "CompilerFixture.h"

namespace compiler_test {
namespace {

using CompilerOrderTest = CompilerTest;

constexpr std::uint32_t kBothChecks[] = {kDc42Check, kDc42CheckAccelerated};

TEST_F(CompilerOrderTest, AChainRunsFromItsSource)
{
    const int a = program().AddPlain();
    const int b = program().AddPlain();
    const int c = program().AddPlain();
    program().Link(a, 0, b, 0);
    program().Link(b, 0, c, 2);
    for (std::uint32_t command : kBothChecks) {
        EXPECT_EQ(Run(command), kDc42Ok) << command;
        EXPECT_EQ(program().Ranks(), (std::vector<int>{3, 2, 1})) << command;
    }
}

TEST_F(CompilerOrderTest, ALoopEndsAndIsNotFollowed)
{
    const int a = program().AddPlain();
    const int b = program().AddPlain();
    program().Link(a, 0, b, 0);
    program().Link(b, 0, a, 0);
    for (std::uint32_t command : kBothChecks) {
        EXPECT_EQ(Run(command), kDc42Ok) << command;
        EXPECT_EQ(program().Ranks(), (std::vector<int>{2, 1})) << command;
    }
}

// Initial step -> S1 -> S2 -> back into the initial step's token input,
// which the walks never follow.
TEST_F(CompilerOrderTest, AnSfcCycleRunsFromItsInitialStep)
{
    const int initial = program().Add(kInitialStep);
    const int s1 = program().Add(kStep);
    const int s2 = program().Add(kStep);
    program().Link(initial, 1, s1, 1); // O1D -> I1U
    program().Link(s1, 1, s2, 1);
    program().Link(s2, 1, initial, 1);
    for (std::uint32_t command : kBothChecks) {
        EXPECT_EQ(Run(command), kDc42Ok) << command;
        EXPECT_EQ(program().Ranks(), (std::vector<int>{3, 2, 1})) << command;
    }
}

// Cycles that no sink reaches and token cycles without an initial step end.
TEST_F(CompilerOrderTest, CyclesWithoutSinkOrInitialStepEnd)
{
    const int a = program().AddPlain(1);
    const int b = program().AddPlain(1);
    program().Link(a, 0, b, 0);
    program().Link(b, 0, a, 0);
    const int s1 = program().Add(kStep);
    const int s2 = program().Add(kStep);
    program().Link(s1, 1, s2, 1);
    program().Link(s2, 1, s1, 1);
    for (std::uint32_t command : kBothChecks) {
        EXPECT_EQ(Run(command), kDc42SfcUnreachable) << command;
        for (int rank : program().Ranks())
            EXPECT_GE(rank, 1);
    }
}

// The callback runs once, when the loop counter first passes the limit.
int g_callbacks = 0;
int* g_stopFlagToRaise = nullptr;

void CountCallback()
{
    ++g_callbacks;
}

void RaiseStopFlag()
{
    ++g_callbacks;
    *g_stopFlagToRaise = 1;
}

TEST_F(CompilerOrderTest, WalkLimitCallbackAndStopFlag)
{
    // Two separate loops: the counter passes 0 at the first one.
    for (int loop = 0; loop < 2; ++loop) {
        const int a = program().AddPlain();
        const int b = program().AddPlain();
        program().Link(a, 0, b, 0);
        program().Link(b, 0, a, 0);
    }
    g_callbacks = 0;
    EXPECT_EQ(Run(kDc42Check, 0, CountCallback), kDc42Ok);
    EXPECT_EQ(g_callbacks, 1);
    g_callbacks = 0;
    EXPECT_EQ(Run(kDc42Check, 1000, CountCallback), kDc42Ok);
    EXPECT_EQ(g_callbacks, 0);

    int stop = 0;
    g_stopFlagToRaise = &stop;
    g_callbacks = 0;
    EXPECT_EQ(Run(kDc42Check, 0, RaiseStopFlag, &stop), kDc42Stopped);
    EXPECT_EQ(g_callbacks, 1);

    stop = 1;
    for (std::uint32_t command : {2u, 3u, 4u, 5u, 6u})
        EXPECT_EQ(Run(command, 25000, nullptr, &stop), kDc42Stopped) << command;
    stop = 0;
    EXPECT_EQ(Run(kDc42CheckAccelerated, 0, nullptr, &stop), kDc42Ok);
}

// A chain of 2048 blocks orders on a worker thread with the default stack.
TEST_F(CompilerOrderTest, LongChainOnAWorkerThread)
{
    constexpr int kBlocks = kProgramTableSlots;
    for (int i = 0; i < kBlocks; ++i) {
        program().AddPlain(1);
        if (i > 0)
            program().Link(i - 1, 0, i, 0);
    }
    for (std::uint32_t command : kBothChecks) {
        int result = -1;
        std::thread worker([&] { result = Run(command); });
        worker.join();
        EXPECT_EQ(result, kDc42Ok) << command;
        EXPECT_EQ(program().block(0).Rang_gene, kBlocks) << command;
        EXPECT_EQ(program().block(kBlocks - 1).Rang_gene, 1) << command;
    }
}

} // namespace
} // namespace compiler_test
