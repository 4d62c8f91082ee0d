// Both orders on random small programs: plain blocks with two inputs and an
// SFC chain whose initial step closes it.
#include <algorithm>
#include <random>
#include <set>

#include "CompilerFixture.h"

namespace compiler_test {
namespace {

using CompilerPropertyTest = CompilerTest;

// Token pins of the step blocks, on the initial step as on plain steps: a chain links output 1 of
// one element to input 1 of the next. Input 0 is left for the transition, and output 0 is the one
// wired into plain blocks.
constexpr int kPropertyStepTokenIn1 = 1;
constexpr int kPropertyStepTokenIn2 = 2;
constexpr int kPropertyStepTokenOut = 1;

// `from` and `to` are block indexes of the builder, and `input` is the pin on the reading block.
// The pin is kept because it tells a token link into the initial step from a transition link into
// it.
struct Link {
    int from;
    int to;
    int input;
};

// Builds a random program; with `acyclic` every plain link goes from a higher
// level to a lower one, so the only cycle is the SFC chain through its
// initial step's token input.
std::vector<Link> BuildRandomProgram(ProgramBuilder& p, std::mt19937& rng, bool acyclic, int maxPlain)
{
    // Every call advances `rng`, so adding or reordering draws changes the program that each later
    // seed builds. The distributions are not specified bit for bit by the standard, so a seed
    // repeats a program only with the same standard library.
    auto chance = [&](double probability) { return std::bernoulli_distribution(probability)(rng); };
    const int plainCount = std::uniform_int_distribution<int>(1, maxPlain)(rng);
    const int stepCount = std::uniform_int_distribution<int>(0, 5)(rng);
    // A permutation of 0 to plainCount - 1: levels never tie, and after the shuffle the order owes
    // nothing to the order in which blocks were added.
    std::vector<int> level(static_cast<std::size_t>(plainCount));
    for (int i = 0; i < plainCount; ++i)
        level[static_cast<std::size_t>(i)] = i;
    std::shuffle(level.begin(), level.end(), rng);

    std::vector<Link> links;
    std::vector<int> plain;
    for (int i = 0; i < plainCount; ++i)
        plain.push_back(p.AddPlain(2));
    for (int d = 0; d < plainCount; ++d) {
        for (int input = 0; input < 2; ++input) {
            std::vector<int> sources;
            for (int s = 0; s < plainCount; ++s) {
                // With levels {2, 0, 1}, block 1 may read blocks 0 and 2, block 2 only block 0,
                // and block 0 nothing. Without `acyclic` every block qualifies, the reader itself
                // included.
                if (!acyclic || level[static_cast<std::size_t>(s)] > level[static_cast<std::size_t>(d)])
                    sources.push_back(s);
            }
            // The empty case must leave before the draw below, where `sources.size() - 1` would
            // wrap around.
            if (sources.empty() || !chance(0.6))
                continue;
            const int s = sources[std::uniform_int_distribution<std::size_t>(0, sources.size() - 1)(rng)];
            p.Link(plain[static_cast<std::size_t>(s)], 0, plain[static_cast<std::size_t>(d)], input);
            links.push_back({plain[static_cast<std::size_t>(s)], plain[static_cast<std::size_t>(d)], input});
        }
    }
    if (stepCount > 0) {
        std::vector<int> chain{p.Add(kInitialStep)};
        for (int i = 0; i < stepCount; ++i)
            chain.push_back(p.Add(kStep));
        for (std::size_t i = 0; i < chain.size(); ++i) {
            // The modulo closes the ring: with two steps the links are 0 to 1, 1 to 2 and 2 to 0,
            // the last one entering the initial step.
            const int next = chain[(i + 1) % chain.size()];
            p.Link(chain[i], kPropertyStepTokenOut, next, kPropertyStepTokenIn1);
            links.push_back({chain[i], next, kPropertyStepTokenIn1});
            if (chance(0.5)) { // a transition fed by a plain block
                const int s = plain[std::uniform_int_distribution<std::size_t>(0, plain.size() - 1)(rng)];
                // This cannot close a cycle in an acyclic program, because there no plain block
                // reads from the chain.
                p.Link(s, 0, chain[i], 0);
                links.push_back({s, chain[i], 0});
            }
            if (!acyclic && chance(0.3)) { // a step output back into the plain blocks
                const int d = plain[std::uniform_int_distribution<std::size_t>(0, plain.size() - 1)(rng)];
                // Input 1 may already have a source from the plain links or from an earlier chain
                // element. An input holds one source, so the link is skipped and not recorded.
                if (!p.block(d).E_FCT[1].Cnx->SourceS) {
                    p.Link(chain[i], 0, d, 1);
                    links.push_back({chain[i], d, 1});
                }
            }
            if (!acyclic && chance(0.2)) { // a second token link
                const int other = chain[std::uniform_int_distribution<std::size_t>(0, chain.size() - 1)(rng)];
                // `other` may be the element itself. The extra link also gives the token output a
                // second destination, which the SFC checks can report.
                if (!p.block(other).E_FCT[kPropertyStepTokenIn2].Cnx->SourceS) {
                    p.Link(chain[i], kPropertyStepTokenOut, other, kPropertyStepTokenIn2);
                    links.push_back({chain[i], other, kPropertyStepTokenIn2});
                }
            }
        }
    }
    return links;
}

// Blocks may share a number, so duplicates are dropped first. Distinct integers that start at 1
// and end at their own count leave no gap: {2, 1, 1, 3} passes, while {1, 3} fails because 3 is
// not 2.
void ExpectDenseNumbers(const std::vector<int>& ranks)
{
    std::set<int> distinct(ranks.begin(), ranks.end());
    ASSERT_FALSE(distinct.empty());
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), static_cast<int>(distinct.size()));
}

// Both commands run on the same program, the second starting from the numbers the first left, and
// must agree. A source must carry a higher number than its reader, except over the link that
// closes the chain.
TEST_F(CompilerPropertyTest, GraphsWhoseOnlyCyclesCloseAtInitialSteps)
{
    auto models = ModelEntry();
    for (unsigned seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        ProgramBuilder p(models);
        const std::vector<Link> links = BuildRandomProgram(p, rng, true, 24);
        std::vector<std::vector<int>> ranks;
        for (std::uint32_t command : {kDc42Check, kDc42CheckAccelerated}) {
            const int result = compile_(command, nullptr, &p.table(), nullptr, nullptr, nullptr, nullptr,
                                        workArea_.data(), result_.data(), 25000, nullptr, nullptr,
                                        models_.handle());
            EXPECT_TRUE(result == kDc42Ok || result >= kDc42SfcWarnings) << result;
            ranks.push_back(p.Ranks());
        }
        EXPECT_EQ(ranks[0], ranks[1]);
        ExpectDenseNumbers(ranks[0]);
        for (const Link& link : links) {
            // A transition link into the initial step arrives at input 0 and is still held to the
            // order; just the token link is exempt.
            const bool closesChain = p.block(link.to).NumGene == kInitialStep && link.input != 0;
            if (!closesChain) {
                EXPECT_GT(ranks[0][static_cast<std::size_t>(link.from)], ranks[0][static_cast<std::size_t>(link.to)])
                    << link.from << " -> " << link.to;
            }
        }
    }
}

// With cycles anywhere, no link has a direction that could be checked, and the two commands are
// not compared. What remains is that each run ends and numbers the blocks without gaps.
TEST_F(CompilerPropertyTest, GraphsWithArbitraryCyclesEndNumbered)
{
    auto models = ModelEntry();
    for (unsigned seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        ProgramBuilder p(models);
        BuildRandomProgram(p, rng, false, 14);
        for (std::uint32_t command : {kDc42Check, kDc42CheckAccelerated}) {
            // Numbers left by the first command could satisfy the density check even if the second
            // wrote none.
            for (int b = 0; b < p.size(); ++b)
                p.block(b).Rang_gene = 0;
            const int result = compile_(command, nullptr, &p.table(), nullptr, nullptr, nullptr, nullptr,
                                        workArea_.data(), result_.data(), 25000, nullptr, nullptr,
                                        models_.handle());
            EXPECT_TRUE(result == kDc42Ok || result >= kDc42SfcUnreachable) << result;
            ExpectDenseNumbers(p.Ranks());
        }
    }
}

} // namespace
} // namespace compiler_test
