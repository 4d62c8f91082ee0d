// The SFC checks, one scenario per rule, and the reset links of the
// resettable initial step.
#include <functional>

#include "CompilerFixture.h"

namespace compiler_test {
namespace {

using CompilerSfcTest = CompilerTest;

// Pin indexes of the step blocks.
constexpr int kStepTokenIn1 = 1;  // I1U
// The two token inputs form a pair, and a link on either one is enough for the pair to count as
// connected.
constexpr int kStepTokenIn2 = 2;  // I2U
constexpr int kStepInv = 3;       // "INV" input of STEP and INITIAL_STEP
constexpr int kStepTokenOut = 1;  // O1D
// One pin further than on the other steps, so the constant has to match the type of the block
// being linked.
constexpr int kResettableTokenIn1 = 2;
constexpr int kResettableTokenOut = 1;
constexpr int kResettableInv = 2; // "INV" output

// `build` runs before the compilation and returns a check to run after it. That check captures the
// block indexes by value, since the locals of `build` are gone by then, and receives the builder
// again as its argument.
struct Scenario {
    const char* name;
    int expected;
    // Builds the program and answers the check after the run.
    std::function<std::function<void(ProgramBuilder&)>(ProgramBuilder&)> build;
};

// In the checks below, 1 means accepted and 0 rejected: Verif_sfc for a block, Verif for an input
// cell and SfcOk for an output cell. Most scenarios keep the rest of the chain correct so that a
// single rule decides the result.
const Scenario kScenarios[] = {
    {"a step that no initial step reaches", kDc42SfcUnreachable,
     [](ProgramBuilder& p) {
         const int initial = p.Add(kInitialStep);
         const int step = p.Add(kStep);
         p.Link(initial, kStepTokenOut, step, kStepTokenIn1);
         p.Link(step, kStepTokenOut, initial, kStepTokenIn1);
         // It has no links at all, so its token pair is open too, yet the result names just the
         // missing path from an initial step.
         const int lone = p.Add(kStep);
         return std::function<void(ProgramBuilder&)>([=](ProgramBuilder& q) {
             EXPECT_EQ(q.block(lone).Verif_sfc, 0);
             EXPECT_EQ(q.block(initial).Verif_sfc, 1);
             EXPECT_EQ(q.block(step).Verif_sfc, 1);
         });
     }},
    {"two resettable initial steps in one chain", kDc42SfcTwoResettable,
     [](ProgramBuilder& p) {
         const int r1 = p.Add(kResettableInitialStep);
         const int r2 = p.Add(kResettableInitialStep);
         const int step = p.Add(kStep);
         // The ring is r1, r2, step and back to r1. Both resettable steps are flagged, not just
         // the second one met, while the ordinary step stays accepted.
         p.Link(r1, kResettableTokenOut, r2, kResettableTokenIn1);
         p.Link(r2, kResettableTokenOut, step, kStepTokenIn1);
         p.Link(step, kStepTokenOut, r1, kResettableTokenIn1);
         return std::function<void(ProgramBuilder&)>([=](ProgramBuilder& q) {
             EXPECT_EQ(q.block(r1).Verif_sfc, 0);
             EXPECT_EQ(q.block(r2).Verif_sfc, 0);
             EXPECT_EQ(q.block(step).Verif_sfc, 1);
         });
     }},
    {"a token output feeding two steps", kDc42SfcFanOut,
     [](ProgramBuilder& p) {
         const int initial = p.Add(kInitialStep);
         const int s1 = p.Add(kStep);
         const int s2 = p.Add(kStep);
         p.Link(initial, kStepTokenOut, s1, kStepTokenIn1);
         p.Link(initial, kStepTokenOut, s2, kStepTokenIn1);
         p.Link(s1, kStepTokenOut, initial, kStepTokenIn1);
         // The return goes to the second token input because s1 holds the first. It leaves no
         // token output open, so the fan-out is the only rule broken.
         p.Link(s2, kStepTokenOut, initial, kStepTokenIn2);
         return std::function<void(ProgramBuilder&)>([=](ProgramBuilder& q) {
             EXPECT_EQ(q.block(initial).Verif_sfc, 0);
             EXPECT_EQ(q.block(initial).S_FCT[kStepTokenOut].Cnx->SfcOk, 0);
             // The rejection covers the output that fans out and the inputs it feeds. The steps'
             // own outputs have one destination each and stay accepted.
             for (int step : {s1, s2}) {
                 EXPECT_EQ(q.block(step).Verif_sfc, 0);
                 EXPECT_EQ(q.block(step).E_FCT[kStepTokenIn1].Cnx->Verif, 0);
                 EXPECT_EQ(q.block(step).S_FCT[kStepTokenOut].Cnx->SfcOk, 1);
             }
             EXPECT_EQ(q.block(initial).E_FCT[kStepTokenIn1].Cnx->Verif, 1);
         });
     }},
    {"a token output feeding two steps and an unconnected one", kDc42SfcWarnings,
     [](ProgramBuilder& p) {
         const int initial = p.Add(kInitialStep);
         const int s1 = p.Add(kStep);
         const int s2 = p.Add(kStep);
         p.Link(initial, kStepTokenOut, s1, kStepTokenIn1);
         p.Link(initial, kStepTokenOut, s2, kStepTokenIn1);
         // There is no matching return from s2. Its open output adds a second kind of finding to
         // the fan-out, and the result becomes kDc42SfcWarnings instead of kDc42SfcFanOut.
         p.Link(s1, kStepTokenOut, initial, kStepTokenIn1);
         return std::function<void(ProgramBuilder&)>([=](ProgramBuilder& q) {
             EXPECT_EQ(q.block(s2).Verif_sfc, 0);
             EXPECT_EQ(q.block(s2).S_FCT[kStepTokenOut].Cnx->SfcOk, 0);
         });
     }},
    {"an initial step with one of its two pairs connected", kDc42SfcUnconnected,
     [](ProgramBuilder& p) {
         // An initial step with four token inputs: two pairs.
         const int initial = p.AddSynthetic(kInitialStep, SyntheticPins{{3, 3, 3, 3}, {3}, {}});
         const int step = p.Add(kStep);
         // The synthetic block numbers its pins from its own lists, so its token output is 0 here
         // and not kStepTokenOut.
         p.Link(initial, 0, step, kStepTokenIn1);
         // Input 1 belongs to the first pair, inputs 0 and 1, which is accepted whole. Inputs 2
         // and 3 stay open and cause the rejection.
         p.Link(step, kStepTokenOut, initial, 1);
         return std::function<void(ProgramBuilder&)>([=](ProgramBuilder& q) {
             const BlockInstance& block = q.block(initial);
             EXPECT_EQ(block.Verif_sfc, 0);
             EXPECT_EQ(block.E_FCT[0].Cnx->Verif, 1); // the connected pair
             EXPECT_EQ(block.E_FCT[1].Cnx->Verif, 1);
             EXPECT_EQ(block.E_FCT[2].Cnx->Verif, 0);
             EXPECT_EQ(block.E_FCT[3].Cnx->Verif, 0);
             EXPECT_EQ(q.block(step).Verif_sfc, 1);
         });
     }},
    {"an initial step with none of its pairs connected", kDc42Ok,
     [](ProgramBuilder& p) {
         // The same block as in the previous scenario, but with every pair open it is accepted: an
         // initial step may start a chain that nothing leads back to, and only a partly connected
         // one is refused.
         const int initial = p.AddSynthetic(kInitialStep, SyntheticPins{{3, 3, 3, 3}, {3}, {}});
         const int step = p.Add(kStep);
         p.Link(initial, 0, step, kStepTokenIn1);
         const int back = p.Add(kStep); // keeps the step's token output connected
         p.Link(step, kStepTokenOut, back, kStepTokenIn1);
         // `step` already takes its first token input from the initial step, so the loop comes
         // back on the second.
         p.Link(back, kStepTokenOut, step, kStepTokenIn2);
         return std::function<void(ProgramBuilder&)>([=](ProgramBuilder& q) {
             EXPECT_EQ(q.block(initial).Verif_sfc, 1);
         });
     }},
    {"a convergence with one of its two pairs connected", kDc42SfcUnconnected,
     [](ProgramBuilder& p) {
         const int initial = p.Add(kInitialStep);
         // Its four token inputs form the pairs 0 and 1, and 2 and 3; with just input 0 linked the
         // first pair passes and the second does not.
         const int conv = p.Add(kConvOr2);
         p.Link(initial, kStepTokenOut, conv, 0); // I1U
         p.Link(conv, 0, initial, kStepTokenIn1);  // O1D
         return std::function<void(ProgramBuilder&)>([=](ProgramBuilder& q) {
             const BlockInstance& block = q.block(conv);
             EXPECT_EQ(block.Verif_sfc, 0);
             EXPECT_EQ(block.E_FCT[0].Cnx->Verif, 1);
             EXPECT_EQ(block.E_FCT[1].Cnx->Verif, 1);
             EXPECT_EQ(block.E_FCT[2].Cnx->Verif, 0);
             EXPECT_EQ(block.E_FCT[3].Cnx->Verif, 0);
         });
     }},
    {"a step with no pair connected", kDc42SfcUnconnected,
     [](ProgramBuilder& p) {
         const int initial = p.Add(kInitialStep);
         const int step = p.Add(kStep);
         // The step feeds the initial step but nothing feeds it. Links are followed against their
         // direction as well, so it counts as reached and the result is kDc42SfcUnconnected, not
         // kDc42SfcUnreachable.
         p.Link(step, kStepTokenOut, initial, kStepTokenIn1); // reached backwards
         const int next = p.Add(kStep);
         p.Link(initial, kStepTokenOut, next, kStepTokenIn1);
         // This closes the second branch on the input still free, so `next` stays correct and only
         // `step` is rejected.
         p.Link(next, kStepTokenOut, initial, kStepTokenIn2);
         return std::function<void(ProgramBuilder&)>([=](ProgramBuilder& q) {
             const BlockInstance& block = q.block(step);
             EXPECT_EQ(block.Verif_sfc, 0);
             EXPECT_EQ(block.E_FCT[kStepTokenIn1].Cnx->Verif, 0);
             EXPECT_EQ(block.E_FCT[kStepTokenIn2].Cnx->Verif, 0);
             EXPECT_EQ(q.block(next).Verif_sfc, 1);
         });
     }},
};

// The program is built afresh for each command, so flags written by one cannot satisfy the checks
// of the other.
TEST_F(CompilerSfcTest, EachRuleFlagsWhatItRejects)
{
    for (const Scenario& scenario : kScenarios) {
        for (std::uint32_t command : {kDc42Check, kDc42CheckAccelerated}) {
            SCOPED_TRACE(std::string(scenario.name) + ", command " + std::to_string(command));
            ProgramBuilder builder(ModelEntry());
            const auto verify = scenario.build(builder);
            const int result = compile_(command, nullptr, &builder.table(), nullptr, nullptr, nullptr, nullptr,
                                        workArea_.data(), result_.data(), 25000, nullptr, nullptr,
                                        models_.handle());
            EXPECT_EQ(result, scenario.expected);
            // It must get the builder that was just compiled, because the flags are read from its
            // blocks.
            verify(builder);
        }
    }
}

// In a chain with a resettable initial step, every other element's "INV" input
// takes the step's "INV" output as source, once each, in element order.
TEST_F(CompilerSfcTest, ResetLinksOfAChain)
{
    ProgramBuilder& p = program();
    const int resettable = p.Add(kResettableInitialStep);
    const int s1 = p.Add(kStep);
    const int s2 = p.Add(kStep);
    p.Link(resettable, kResettableTokenOut, s1, kStepTokenIn1);
    p.Link(s1, kStepTokenOut, s2, kStepTokenIn1);
    p.Link(s2, kStepTokenOut, resettable, kResettableTokenIn1);
    // A second chain without a resettable step.
    const int initial = p.Add(kInitialStep);
    const int s3 = p.Add(kStep);
    p.Link(initial, kStepTokenOut, s3, kStepTokenIn1);
    p.Link(s3, kStepTokenOut, initial, kStepTokenIn1);

    // The test itself never links this output; whatever appears in its destination list comes from
    // the compilation.
    S_CNX* reset = p.block(resettable).S_FCT[kResettableInv].Cnx;
    for (int run = 0; run < 2; ++run) { // the second compilation finds the links of the first
        EXPECT_EQ(Run(kDc42Check), kDc42Ok);
        // Two destinations after the second run as well show that existing reset links are not
        // added again. The assertion stops the test before the entries are compared against a
        // wrong count.
        ASSERT_EQ(reset->Nb_e, 2);
        EXPECT_EQ(reset->Dest[0], p.block(s1).E_FCT[kStepInv].Cnx);
        EXPECT_EQ(reset->Dest[1], p.block(s2).E_FCT[kStepInv].Cnx);
        EXPECT_EQ(reset->Dest[2], nullptr);
        EXPECT_EQ(p.block(s1).E_FCT[kStepInv].Cnx->SourceS, reset);
        EXPECT_EQ(p.block(s2).E_FCT[kStepInv].Cnx->SourceS, reset);
        // The chain without a resettable step gets no reset link, neither on its step nor on its
        // initial step.
        EXPECT_EQ(p.block(s3).E_FCT[kStepInv].Cnx->SourceS, nullptr);
        EXPECT_EQ(p.block(initial).E_FCT[kStepInv].Cnx->SourceS, nullptr);
    }

    // S2 moves to the other chain: its old reset link goes.
    S_CNX* s1Out = p.block(s1).S_FCT[kStepTokenOut].Cnx;
    // The cells are fetched before the rewiring, which then works on them directly.
    S_CNX* s2Out = p.block(s2).S_FCT[kStepTokenOut].Cnx;
    S_CNX* s3Out = p.block(s3).S_FCT[kStepTokenOut].Cnx;
    E_CNX* resettableIn = p.block(resettable).E_FCT[kResettableTokenIn1].Cnx;
    E_CNX* s2In = p.block(s2).E_FCT[kStepTokenIn1].Cnx;
    E_CNX* initialIn = p.block(initial).E_FCT[kStepTokenIn1].Cnx;
    // A link is stored at both ends, in Dest of the output and SourceS of the input, so each move
    // sets both. The rings become resettable, s1 and back, and initial, s3, s2 and back. Every
    // output swaps one destination for another, so no Nb_e changes.
    s1Out->Dest[0] = resettableIn;
    resettableIn->SourceS = s1Out;
    s3Out->Dest[0] = s2In;
    s2In->SourceS = s3Out;
    s2Out->Dest[0] = initialIn;
    initialIn->SourceS = s2Out;

    EXPECT_EQ(Run(kDc42Check), kDc42Ok);
    // The list shrinks from two entries to one, the freed slot is null again and the input of s2
    // loses its source, so the stale link is gone from both ends.
    ASSERT_EQ(reset->Nb_e, 1);
    EXPECT_EQ(reset->Dest[0], p.block(s1).E_FCT[kStepInv].Cnx);
    EXPECT_EQ(reset->Dest[1], nullptr);
    EXPECT_EQ(p.block(s2).E_FCT[kStepInv].Cnx->SourceS, nullptr);

    // S2 leaves the program: nothing points at it any more.
    p.RemoveFromTable(s2);
    // Bridges the gap left by s2, so the second ring is initial, s3 and back.
    s3Out->Dest[0] = initialIn;
    initialIn->SourceS = s3Out;
    EXPECT_EQ(Run(kDc42Check), kDc42Ok);
    // Removing a block of the other chain leaves the reset link of s1 as it was.
    EXPECT_EQ(reset->Nb_e, 1);
}

} // namespace
} // namespace compiler_test
