// A program of several block families compiled end to end against a
// controller described as the catalogue describes one.
#include <cstring>
#include <set>

#include "CompilerFixture.h"

namespace compiler_test {
namespace {

// Compiles one fixed program twice, along two command paths, and requires the same bytes from
// both. BuildProgram fills a ProgramBuilder with blocks and links, RegisterTimesOf gives the block
// types their execution times, and Compile runs one command on the builder's table with the
// fixture's controller, work area and result record. The first path is a single compile; the
// second is a check followed by an ordered compile. Both write into the same fixture buffers, so
// the first output is copied out before the second path starts. The last part holds the result
// record against the controller's limits and the program header.
enum : std::uint16_t {
    kAnd4 = 2,
    kCompare = 4,
    kCounter = 5,
    kDelay = 6,
    kGain = 9,
    kNot = 23,
    kOr4 = 25,
    kSetReset = 28,
    kUpDownCounter = 30,
    kXor = 31,
    kInTor = 35,
    kOutTor = 38,
    kResettableInitialStep = 42,
    kStep = 44,
    kInConst = 49,
    kTimerAc = 91,
    kTimerLi = 92,
    kCount32 = 133,
};

// A small controller: parameters "U16" 2048, internal bits "U8" 256, internal
// bytes "U16" 512, output bits "U16" 1024, output bytes "U16" 2048, 16384
// bytes of code and 8192 of initialisation, pages of 256, four plug-in slots,
// a 10 ms base cycle of which 1 ms is the controller's, times under key 1.
std::unique_ptr<DES_K7> CatalogueController()
{
    auto controller = std::make_unique<DES_K7>();
    controller->Compat = 7;
    // Exactly eight characters are copied, without the literal's terminating NUL.
    std::memcpy(controller->RefCtlg, "K52TEST1", 8);
    DES_MEM_K7& memory = controller->Memoire;
    // The values are positional: an area's size is followed by its element width, so 2048, 2 is
    // the U16 parameter area and 256, 1 the U8 internal bits. Swapping two of them still compiles
    // but describes another controller.
    memory = DES_MEM_K7{2048, 2, 256, 1, 512, 2, 1024, 2, 2048, 2, 16384, 8192, 256, 4, {0, 0}, 1};
    controller->Temps = DES_TEMPS_K7{10, 1, 10, 1, 0, 1000, 1, {0, 0, 0}};
    return controller;
}

// The helpers work on the fixture's members, so controller_ must be set before Compile is called.
class WholeProgramTest : public CompilerTest {
protected:
    // The blocks of an installation: inputs, logic, timers, counters, a
    // chain of three steps, analog comparison and outputs.
    void BuildProgram(ProgramBuilder& p)
    {
        // The order of the Add calls fixes the block numbers: the four inputs are 0 to 3, the
        // initial step is 18 and step 1 is 19. The test looks up 18 and 19 directly, so a block
        // added earlier in the list would shift them.
        const int in1 = p.Add(kInTor), in2 = p.Add(kInTor), in3 = p.Add(kInTor), in4 = p.Add(kInTor);
        const int and4 = p.Add(kAnd4), or4 = p.Add(kOr4), inverse = p.Add(kNot), exclusive = p.Add(kXor);
        const int latch = p.Add(kSetReset);
        const int timerAc = p.Add(kTimerAc), timerLi = p.Add(kTimerLi), delay = p.Add(kDelay);
        const int counter = p.Add(kCounter), upDown = p.Add(kUpDownCounter), count32 = p.Add(kCount32);
        const int compare = p.Add(kCompare), constant = p.Add(kInConst), gain = p.Add(kGain);
        const int initial = p.Add(kResettableInitialStep), step1 = p.Add(kStep), step2 = p.Add(kStep);
        std::vector<int> outputs;
        for (int i = 0; i < 6; ++i)
            outputs.push_back(p.Add(kOutTor));

        // Link takes the source block and its output, then the target block and its input.
        p.Link(in1, 0, and4, 0);
        p.Link(in2, 0, and4, 1);
        p.Link(in3, 0, or4, 0);
        p.Link(in4, 0, or4, 1);
        p.Link(in1, 0, inverse, 0);
        p.Link(and4, 0, exclusive, 0);
        p.Link(or4, 0, exclusive, 1);
        p.Link(exclusive, 0, latch, 0);
        p.Link(inverse, 0, latch, 1);
        p.Link(latch, 0, timerAc, 0);
        p.Link(in2, 0, timerLi, 0);
        p.Link(timerAc, 0, delay, 0);
        p.Link(timerLi, 0, counter, 0);
        // Input 1 of the counter stays unlinked, so the program also has an input without a source
        // between two linked ones.
        p.Link(in3, 0, counter, 2);
        p.Link(counter, 0, upDown, 0);
        p.Link(counter, 1, upDown, 4);   // current count, 16 bits
        p.LinkPs(counter, 0, compare, 1); // the preset, read from the parameter area
        p.Link(counter, 1, compare, 2);
        p.LinkPs(constant, 0, gain, 1);
        p.Link(delay, 0, count32, 0);
        // The chain: initial step -> step 1 -> step 2 -> initial step.
        p.Link(initial, 1, step1, 1);
        // Output 1 of a step carries the chain onward, while output 0 drives an output block
        // further down.
        p.Link(step1, 1, step2, 1);
        // This link closes a loop, so no block order can place each source ahead of its target.
        // The return enters the initial step at input 2, since input 1 takes the comparison.
        p.Link(step2, 1, initial, 2);
        p.Link(compare, 0, initial, 1);
        p.Link(upDown, 0, step1, 0);
        p.Link(in4, 0, step2, 0);
        p.Link(initial, 0, outputs[0], 0);
        p.Link(step1, 0, outputs[1], 0);
        p.Link(step2, 0, outputs[2], 0);
        p.Link(timerLi, 0, outputs[3], 0);
        p.Link(delay, 0, outputs[4], 0);
        p.Link(latch, 0, outputs[5], 0);
        // Two base cycles of 10 ms make a 20 ms program cycle, the 20000 from which the test's
        // expected time margin starts.
        p.table().Header.Cycle = 2;
    }

    void RegisterTimesOf(ProgramBuilder& p)
    {
        // The set keeps one entry per type: the four input blocks all have type 35 and give a
        // single time.
        std::set<std::uint16_t> types;
        for (int b = 0; b < p.size(); ++b)
            types.insert(p.block(b).NumGene);
        std::vector<TimeSpec> times;
        // Each type gets its own time, for example 42 for type 2 and 173 for type 133, so mixing
        // up two types would change the total.
        for (std::uint16_t type : types)
            times.push_back({type, 40u + type});
        RegisterTimes(1, times);
    }

    int Compile(ProgramBuilder& p, std::uint32_t command)
    {
        return compile_(command, nullptr, &p.table(), controller_.get(), nullptr, nullptr, nullptr, workArea_.data(),
                        result_.data(), 25000, nullptr, nullptr, models_.handle());
    }
};

TEST_F(WholeProgramTest, SameImageThroughBothPathsAndItFits)
{
    controller_ = CatalogueController();
    ProgramBuilder direct(ModelEntry());
    BuildProgram(direct);
    RegisterTimesOf(direct);
    ASSERT_EQ(Compile(direct, kDc42Compile), kDc42Ok);
    const std::vector<unsigned char> directImage = workArea_;
    const std::vector<unsigned char> directRecord = result_;

    // The chain's reset links are in place and drive the two steps.
    EXPECT_NE(direct.block(19).E_FCT[3].Cnx->SourceS, nullptr);
    // BuildProgram links nothing to input 3 of step 1, so this source does not come from its own
    // links.
    EXPECT_EQ(direct.block(19).E_FCT[3].Cnx->SourceS, direct.block(18).S_FCT[2].Cnx);

    ProgramBuilder checked(ModelEntry());
    BuildProgram(checked);
    // Clearing both buffers keeps bytes left by the first path from making the comparisons below
    // succeed.
    workArea_.assign(workArea_.size(), 0);
    result_.assign(result_.size(), 0);
    ASSERT_EQ(Compile(checked, kDc42Check), kDc42Ok);
    // The ordered compile works on the same table that the check has just gone through.
    ASSERT_EQ(Compile(checked, kDc42CompileOrdered), kDc42Ok);
    EXPECT_TRUE(workArea_ == directImage) << "the images differ";
    EXPECT_TRUE(result_ == directRecord) << "the result records differ";
    // Equal images could still hide different block data, so the rank and the input offsets are
    // compared too. Cnx is followed for unlinked inputs as well, so it must be set on each input.
    for (int b = 0; b < direct.size(); ++b) {
        EXPECT_EQ(checked.block(b).Rang_gene, direct.block(b).Rang_gene) << b;
        for (int i = 0; i < direct.block(b).Nb_e; ++i)
            EXPECT_EQ(checked.block(b).E_FCT[i].Cnx->Dplct, direct.block(b).E_FCT[i].Cnx->Dplct) << b << " " << i;
    }

    const CompileResultRecord& measured = result();
    for (std::uint32_t capacityClass : {measured.PERF_PARAM.IndPerf, measured.PERF_DATA_BIT.IndPerf,
                                        measured.PERF_DATA_BYTE.IndPerf, measured.PERF_PROG.IndPerf,
                                        measured.PERF_SLOTS.IndPerf, measured.PERF_TPS.IndPerf})
        EXPECT_TRUE(capacityClass == 1 || capacityClass == 2) << capacityClass;
    // 20000 is the 20 ms cycle and 1000 the controller's own 1 ms; the expected remainder is
    // 17140.
    EXPECT_EQ(measured.PERF_TPS.PerfK5, 20000u - 1000 - 1860);
    EXPECT_EQ(measured.IncrementCycleBaseK7, 10u);
    // The header sizes are those of the record.
    CodeSizes sizes{};
    // The sizes sit at a byte offset inside the header, and copying them out avoids relying on
    // alignment there.
    std::memcpy(&sizes, reinterpret_cast<const std::uint8_t*>(&checked.table().Header) + kCodeSizesOffset, sizeof sizes);
    const std::array<std::uint32_t, 7> headerSizes{sizes.TailleProg,    sizes.TailleInit,    sizes.TailleParam,
                                                   sizes.TailleBitProg, sizes.TailleMotProg, sizes.TailleBitInt,
                                                   sizes.TailleMotInt};
    // The two arrays are matched by position, so an entry moved in one must move in the other:
    // TailleBitProg pairs with the bit area's PerfESAppli, TailleBitInt with its PerfVIAppli.
    const std::array<std::uint32_t, 7> recordSizes{
        measured.PERF_PROG.PerfProgAppli,    measured.PERF_PROG.PerfInitAppli,   measured.PERF_PARAM.PerfAppli,
        measured.PERF_DATA_BIT.PerfESAppli,  measured.PERF_DATA_BYTE.PerfESAppli, measured.PERF_DATA_BIT.PerfVIAppli,
        measured.PERF_DATA_BYTE.PerfVIAppli};
    EXPECT_EQ(headerSizes, recordSizes);
    EXPECT_GT(image().parameterCount, 20);
}

} // namespace
} // namespace compiler_test
