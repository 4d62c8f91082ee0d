// The standard and accelerated orders through commands 4 and 6.
#include <climits>
#include <functional>
#include <numeric>
#include <random>
#include <thread>

#include "ChainedProgram.h"
#include "CompilerFixture.h"
#include "Passes.h"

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

// The standard order computed in one pass against its walks on every path,
// kept as the oracle: the same numbers, the same loop count (and so the same
// callback decisions) and the same code image.
class StandardOrderOracle : public CompilerTest {
protected:
    struct Outcome {
        int result;
        std::vector<int> ranks;
        std::int64_t loops;
        bool operator==(const Outcome&) const = default;
    };

    Outcome Order(bool onEveryPath, std::int32_t limit = INT32_MAX, void (*callback)(void) = nullptr)
    {
        compiler::CompilationState state;
        compiler::RunLinkPass(program().table(), state);
        compiler::WalkControl control(limit, callback, nullptr);
        const int result = onEveryPath ? compiler::RunStandardOrderOnEveryPath(state, control)
                                       : compiler::RunStandardOrder(state, control);
        return {result, program().Ranks(), control.Loops()};
    }

    // The image of command 2 against the image of the program ordered by the
    // oracle and compiled with the orders as they stand.
    void ExpectSameImage()
    {
        const int compiled = Run(kDc42Compile);
        ASSERT_TRUE(compiled == kDc42Ok || (compiled >= 70 && compiled < 80)) << compiled; // or a warning
        const std::vector<unsigned char> ordered = workArea_;
        compiler::CompilationState state;
        compiler::RunLinkPass(program().table(), state);
        compiler::WalkControl control(INT32_MAX, nullptr, nullptr);
        ASSERT_EQ(compiler::RunStandardOrderOnEveryPath(state, control), kDc42Ok);
        compiler::Renumber(state.index);
        ASSERT_EQ(compiler::RunSfcChecks(program().table(), state), compiled);
        workArea_.assign(workArea_.size(), 0);
        ASSERT_EQ(Run(kDc42CompileOrdered), kDc42Ok);
        EXPECT_TRUE(ordered == workArea_) << "code images differ";
    }

    void ExpectAsOracle(bool compareImage = true)
    {
        const Outcome oracle = Order(true);
        const Outcome fast = Order(false);
        EXPECT_EQ(fast.result, oracle.result);
        EXPECT_EQ(fast.ranks, oracle.ranks);
        EXPECT_EQ(fast.loops, oracle.loops);
        // The callback runs exactly when the oracle's counter passes the limit.
        for (const std::int64_t limit : {std::int64_t{0}, oracle.loops - 1, oracle.loops}) {
            if (limit < 0)
                continue;
            callbacks_ = 0;
            Order(false, static_cast<std::int32_t>(limit), [] { ++callbacks_; });
            EXPECT_EQ(callbacks_, oracle.loops > limit ? 1 : 0) << "limit " << limit;
        }
        if (compareImage && oracle.result == kDc42Ok)
            ExpectSameImage();
    }

    // A chain of SFC steps from an initial step back into its token input.
    std::vector<int> AddSfcCycle(int steps)
    {
        std::vector<int> chain{program().Add(kInitialStep)};
        for (int s = 0; s < steps; ++s) {
            chain.push_back(program().Add(kStep));
            program().Link(chain[chain.size() - 2], 1, chain.back(), 1);
        }
        program().Link(chain.back(), 1, chain.front(), 1);
        return chain;
    }

    static inline int callbacks_ = 0;
};

// Diamonds stacked `levels` high, the bottom block of level `latched` (if
// any) feeding itself.
void StackedDiamonds(ProgramBuilder& p, int levels, int latched = -1)
{
    int top = p.AddPlain();
    for (int level = 0; level < levels; ++level) {
        const int left = p.AddPlain();
        const int right = p.AddPlain();
        const int bottom = p.AddPlain();
        p.Link(top, 0, left, 0);
        p.Link(top, 0, right, 1);
        p.Link(left, 0, bottom, 2);
        p.Link(right, 0, bottom, 3);
        if (level == latched)
            p.Link(bottom, 0, bottom, 0);
        top = bottom;
    }
}

// A chain of four blocks feeding branches of the given lengths, made one
// after the other, each ending in a block that feeds itself.
void LatchedBranches(ProgramBuilder& p, std::initializer_list<int> lengths)
{
    for (int b = 0; b < 4; ++b) {
        p.AddPlain();
        if (b > 0)
            p.Link(b - 1, 0, b, 0);
    }
    for (const int length : lengths) {
        int previous = 3;
        for (int b = 0; b < length; ++b) {
            const int block = p.AddPlain();
            p.Link(previous, 0, block, 0);
            previous = block;
        }
        p.Link(previous, 0, previous, 1);
    }
}

TEST_F(StandardOrderOracle, TableOfPrograms)
{
    const std::vector<std::pair<const char*, std::function<void(ProgramBuilder&)>>> programs = {
        {"chain",
         [](ProgramBuilder& p) {
             for (int b = 0; b < 6; ++b) {
                 p.AddPlain();
                 if (b > 0)
                     p.Link(b - 1, 0, b, b % 4);
             }
         }},
        {"stacked diamonds", [](ProgramBuilder& p) { StackedDiamonds(p, 10); }},
        {"fan of 8 into one block",
         [](ProgramBuilder& p) {
             const int root = p.AddPlain();
             const int sink = p.AddPlain();
             const int left = p.AddPlain();
             const int right = p.AddPlain();
             for (int i = 0; i < 8; ++i) {
                 const int source = p.AddPlain();
                 p.Link(root, 0, source, 0);
                 p.Link(source, 0, i < 4 ? left : right, i % 4);
             }
             p.Link(left, 0, sink, 0);
             p.Link(right, 0, sink, 1);
             p.Link(root, 0, sink, 2);
             p.Link(root, 0, sink, 3);
         }},
        {"unlinked blocks", [](ProgramBuilder& p) {
             for (int b = 0; b < 3; ++b)
                 p.AddPlain();
         }},
        {"stacked diamonds with a latch at the bottom", [](ProgramBuilder& p) { StackedDiamonds(p, 12, 11); }},
        {"stacked diamonds with a latch in the middle", [](ProgramBuilder& p) { StackedDiamonds(p, 12, 5); }},
        {"stacked diamonds with a latch at the top", [](ProgramBuilder& p) { StackedDiamonds(p, 12, 0); }},
        {"a shared chain under latched branches of 2 and 3 blocks", [](ProgramBuilder& p) { LatchedBranches(p, {2, 3}); }},
        {"a shared chain under latched branches of 5, 1 and 6 blocks",
         [](ProgramBuilder& p) { LatchedBranches(p, {5, 1, 6}); }},
        {"a loop of two fed by and feeding chains",
         [](ProgramBuilder& p) {
             for (int b = 0; b < 9; ++b)
                 p.AddPlain();
             for (int b = 1; b < 4; ++b)
                 p.Link(b - 1, 0, b, 0);
             p.Link(3, 0, 4, 0);
             p.Link(4, 0, 5, 0);
             p.Link(5, 0, 4, 1);
             for (int b = 6; b < 9; ++b)
                 p.Link(b - 1, 0, b, 0);
             p.Link(2, 0, 8, 1);
         }},
        {"data loop",
         [](ProgramBuilder& p) {
             const int a = p.AddPlain();
             const int b = p.AddPlain();
             const int c = p.AddPlain();
             p.Link(a, 0, b, 0);
             p.Link(b, 0, c, 0);
             p.Link(c, 0, a, 0);
             p.Link(c, 0, b, 1);
         }},
    };
    for (const auto& [name, build] : programs) {
        SCOPED_TRACE(name);
        program_ = std::make_unique<ProgramBuilder>(ModelEntry());
        build(program());
        ExpectAsOracle();
    }
}

// SFC cycles: the token link back into the initial step is counted as a loop
// on every path that reaches the initial step from its source.
TEST_F(StandardOrderOracle, SfcCyclesAndTheirLoops)
{
    for (int steps : {1, 2, 5}) {
        SCOPED_TRACE(steps);
        program_ = std::make_unique<ProgramBuilder>(ModelEntry());
        AddSfcCycle(steps);
        const std::vector<int> second = AddSfcCycle(3);
        // Logic fed by a step and feeding nothing: a sink whose walk crosses the cycle.
        const int logic = program().AddPlain();
        program().Link(second[2], 0, logic, 0);
        ExpectAsOracle();
        EXPECT_GT(Order(true).loops, 0);
    }
    // Two token inputs of one initial step fed from two branches.
    program_ = std::make_unique<ProgramBuilder>(ModelEntry());
    const std::vector<int> chain = AddSfcCycle(4);
    program().Link(chain[2], 1, chain[0], 1);
    ExpectAsOracle(false);
}

// Random acyclic programs of up to 60 blocks, in any table order.
TEST_F(StandardOrderOracle, RandomAcyclicPrograms)
{
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const int blocks = std::uniform_int_distribution<int>(1, 60)(rng);
        std::vector<int> position(static_cast<std::size_t>(blocks)); // topological place of each block
        std::iota(position.begin(), position.end(), 0);
        std::shuffle(position.begin(), position.end(), rng);
        std::vector<int> atPosition(position.size());
        for (int b = 0; b < blocks; ++b)
            atPosition[static_cast<std::size_t>(position[static_cast<std::size_t>(b)])] = b;
        program_ = std::make_unique<ProgramBuilder>(ModelEntry());
        for (int b = 0; b < blocks; ++b)
            program().AddPlain();
        std::bernoulli_distribution linked(0.3);
        std::vector<int> fed(position.size(), 0);
        for (int b = 0; b < blocks; ++b) {
            const int place = position[static_cast<std::size_t>(b)];
            for (int input = 0; input < 4 && place > 0; ++input) {
                if (!linked(rng))
                    continue;
                const int source = atPosition[static_cast<std::size_t>(std::uniform_int_distribution<int>(0, place - 1)(rng))];
                if (fed[static_cast<std::size_t>(source)] == kInstanceMaxDestinations)
                    continue;
                ++fed[static_cast<std::size_t>(source)];
                program().Link(source, 0, b, input);
            }
        }
        ExpectAsOracle(seed % 10 == 0);
    }
}

// The largest program, chained: the walks on every path would never end.
TEST_F(CompilerOrderTest, LargestChainedProgramInStandardOrder)
{
    BuildChainedProgram(program(), kLargestProgramBlocks);
    int callbacks = 0;
    static int* counter = nullptr;
    counter = &callbacks;
    EXPECT_EQ(Run(kDc42Compile, 25000, [] { ++*counter; }), kDc42Ok);
    EXPECT_EQ(callbacks, 0) << "no loop, no slow-compilation question";
    EXPECT_EQ(program().block(kLargestProgramBlocks - 1).Rang_gene, 1);
    EXPECT_GT(program().block(0).Rang_gene, program().block(8).Rang_gene);

    // A latch on the last block: the loop is walked, the rest is not walked twice.
    program().Link(kLargestProgramBlocks - 1, 0, kLargestProgramBlocks - 1, 3);
    EXPECT_EQ(Run(kDc42Compile, 25000, [] { ++*counter; }), kDc42Ok);
    EXPECT_EQ(callbacks, 0) << "two walks meet the latch";
}

} // namespace
} // namespace compiler_test
