// The pre-decoded walk against the checked one: the same program, inputs and
// forcing give the same record, cycle after cycle, for every block type; an
// address outside its area is found at load and keeps today's result; a
// program rewritten between calls is decoded again.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "OpcodeTable.h"
#include "Predecoded.h"
#include "SimTest.h"

namespace simu::test {
namespace {

constexpr int kSteps = 100;          // entry calls of a run
constexpr int kCyclesPerStep = 10;   // program cycles of each: 1000 in all
constexpr std::uint16_t kCopyWord = 67;

// Display and text registrations, which name flash positions.
class RegistrationLog : public PanelHooks {
public:
    void Register_Display_Block(std::uint32_t operand) override { log.push_back(operand); }
    void Register_Text_Block(std::uint32_t operand, std::uint8_t block) override
    {
        log.push_back(operand << 8 | block);
    }
    std::vector<std::uint32_t> log;
};

// Operand words every block reading can take safely: bit numbers 0-63, words
// of the first data area, records of the parameter zone.
std::uint16_t PoolWord(std::mt19937& rng)
{
    switch (rng() % 3) {
    case 0: return std::uint16_t(rng() % 64);
    case 1: return std::uint16_t(0x6000 + 2 * (rng() % 32));
    default: return std::uint16_t(0x0100 + 32 * (rng() % 8));
    }
}

Segment Instances(std::uint16_t opcode, int count, std::mt19937& rng, Segment segment = {})
{
    const std::uint8_t length = kOpcodeTable[opcode].length;
    for (int i = 0; i < count; ++i) {
        Operands operands;
        while (operands.Bytes().size() + 2 <= length)
            operands.Word(PoolWord(rng));
        if (operands.Bytes().size() < length)
            operands.Byte(std::uint8_t(rng() % 2));
        segment.Add(opcode, operands, std::uint16_t(i + 1));
    }
    return segment;
}

// What a run leaves: a digest of the whole record after every step, the
// last record, and the panel's log.
struct Trace {
    std::vector<std::size_t> digests;
    std::vector<std::uint8_t> last;
    std::vector<std::uint32_t> panelLog;
};

struct Program {
    std::string name;
    Segment init, cyclic;
};

class PredecodedTest : public SimTest {
protected:
    void TearDown() override
    {
        Set_Predecoding(true);
        SimTest::TearDown();
    }

    static void ForceSome()
    {
        // Bit 3 to 1, bit 40 to 0, word 0x6004 to 1234, byte 0x6011 to 0x5A.
        const std::uint8_t entries[] = {0xE0, 3, 0, 1, 0xE0, 40, 0, 0, 0x40, 4, 0x04, 0xD2, 0x20, 0x11, 0, 0x5A};
        for (std::size_t i = 0; i < std::size(entries); ++i)
            IS164_ForcageVerrou[i] = entries[i];
    }

    static void Scramble(std::mt19937& rng, int bits, int words, int recordBytes)
    {
        for (int i = 0; i < bits; ++i)
            WriteBitAt(kBitArea, std::uint16_t(rng() % 64), rng() % 2);
        for (int i = 0; i < words; ++i)
            W16(Place(0x6000 + 2 * (rng() % 32)), std::uint16_t(int(rng() % 101) - 50));
        for (int i = 0; i < recordBytes; ++i)
            W8(Place(0x0100 + rng() % 256), rng() % 8);
        W16(kBaseInputWord, rng());
    }

    // The program simulated through the library's entry, as the workshop
    // drives it, with inputs changed between steps from a fixed seed.
    static Trace Simulate(const Program& program, bool predecoded, bool forcing)
    {
        K52dc37_Initialisation_Interface();
        Library_State() = LibraryState{};
        RegistrationLog panel;
        Set_Panel(&panel);
        Set_Predecoding(predecoded);
        std::mt19937 rng(52);
        program.init.Write(kInitSegment);
        program.cyclic.Write(kCyclicSegment);
        Scramble(rng, 64, 32, 256);
        if (forcing)
            ForceSome();
        W8(kProgramLoaded, kProgramLoadedMark);
        W16(kCycleTime, 10);
        DC44_SIMUFBD(1, nullptr);
        if (forcing)
            SetStatusBits(kMonitor);
        NbrCycleSimu = kCyclesPerStep;
        Coeff_Acceleration = 1;
        Trace trace;
        for (int step = 0; step < kSteps; ++step) {
            Scramble(rng, 3, 2, step % 10 == 0 ? 4 : 0);
            DC44_SIMUFBD(2, nullptr);
            trace.digests.push_back(
                std::hash<std::string_view>()({reinterpret_cast<const char*>(Rec()), kRecordSize}));
        }
        trace.last.assign(Rec(), Rec() + kRecordSize);
        trace.panelLog = panel.log;
        Set_Panel(nullptr);
        return trace;
    }

    static void ExpectSameRuns(const Program& program)
    {
        for (bool forcing : {false, true}) {
            const std::string context = program.name + (forcing ? ", forcing" : "");
            const Trace checked = Simulate(program, false, forcing);
            const Trace decoded = Simulate(program, true, forcing);
            ASSERT_EQ(Predecode_Report().runnable, true) << context;
            const auto step = std::mismatch(checked.digests.begin(), checked.digests.end(), decoded.digests.begin());
            EXPECT_EQ(step.first - checked.digests.begin(), kSteps) << context << ": the records part at this step";
            const auto byte = std::mismatch(checked.last.begin(), checked.last.end(), decoded.last.begin());
            EXPECT_EQ(byte.first - checked.last.begin(), kRecordSize) << context << ": last records, this byte";
            EXPECT_EQ(checked.panelLog, decoded.panelLog) << context;
        }
    }
};

TEST_F(PredecodedTest, EveryBlockTypeGivesTheCheckedWalksRecordOverAThousandCyclesWithAndWithoutForcing)
{
    std::mt19937 rng(7);
    Segment everything;
    for (std::uint16_t opcode = 1; opcode < kOpcodeCount; ++opcode) {
        if (!kOpcodeTable[opcode].function)
            continue;
        ExpectSameRuns({"opcode " + std::to_string(opcode), Instances(opcode, 1, rng),
                        Instances(opcode, 4, rng)});
        everything = Instances(opcode, 2, rng, everything);
    }
    // Every block type at once, writing into each other's inputs.
    ExpectSameRuns({"every block type", Segment(), everything});
}

TEST_F(PredecodedTest, SegmentEndsLeaveTheSameErrorAndPosition)
{
    Segment full;  // NOT blocks to the last byte: no opcode 0 before the end
    while (full.Size() + 8 <= kSegmentSize)
        full.Add(kNot, {1, 2});
    const Program programs[] = {
        {"empty program", Segment(), Segment()},
        {"invalid opcode after a block", Segment(), Segment().Add(kNot, {0, 1}).Add(200).Add(kNot, {1, 2})},
        {"operands cut by the segment end", Segment(), full},
        {"blocks without a function", Segment(), Segment().Add(34).Add(49, {0x6000}).Add(kNot, {0, 1}).Add(71, {1, 2})},
    };
    for (const Program& program : programs)
        ExpectSameRuns(program);
    Simulate(programs[2], true, false);
    EXPECT_EQ(Predecode_Report().runnable, true);
    EXPECT_EQ(ErrorCode(), kBadInstruction);
}

TEST_F(PredecodedTest, AnAddressOutsideItsAreaIsFoundAtLoadAndRaisesAsTheCycleAlwaysDid)
{
    struct Row {
        const char* name;
        std::uint16_t address;
    };
    const Row rows[] = {
        {"above the parameter zone", 0x4001},
        {"above the first data area", 0x6401},
        {"above the second data area", 0xB401},
    };
    for (const Row& row : rows) {
        const Program program{row.name, Segment(),
                              Segment().Add(kNot, {0, 1}).Add(kCopyWord, {row.address, 0x6002}).Add(kCopyBit, {1, 2})};
        const Trace checked = Simulate(program, false, false);
        const std::uint32_t checkedError = ErrorCode();
        const Trace decoded = Simulate(program, true, false);
        EXPECT_EQ(ErrorCode(), kBadAddress) << row.name;
        EXPECT_EQ(checkedError, kBadAddress) << row.name;
        EXPECT_TRUE(checked.digests == decoded.digests && checked.last == decoded.last) << row.name;
        // Refused at load: only that instruction keeps the checked operations.
        EXPECT_EQ(Predecode_Report().refused, 1u) << row.name;
        EXPECT_TRUE(Predecode_Report().runnable) << row.name;
    }
}

TEST_F(PredecodedTest, AProgramRewrittenBetweenCallsIsDecodedAgainBeforeItsNextCycle)
{
    // NOT from bit 0 to bit 1; then the same instruction writing bit 2.
    for (bool predecoded : {true, false}) {
        K52dc37_Initialisation_Interface();
        Set_Predecoding(predecoded);
        Segment().Add(kNot, {0, 1}).Write(kCyclicSegment);
        W8(kProgramLoaded, kProgramLoadedMark);
        W16(kCycleTime, 10);
        DC44_SIMUFBD(1, nullptr);
        NbrCycleSimu = 1;
        Coeff_Acceleration = 1;
        DC44_SIMUFBD(2, nullptr);
        const unsigned decodes = Predecode_Report().decodes;
        DC44_SIMUFBD(2, nullptr);
        EXPECT_EQ(Predecode_Report().decodes, decodes) << "unchanged program";
        ExpectAll({Bit(1, 1), Bit(2, 0)}, "before");

        Segment().Add(kNot, {0, 2}).Write(kCyclicSegment);  // one operand byte differs
        WriteBitAt(kBitArea, 1, false);
        DC44_SIMUFBD(2, nullptr);
        ExpectAll({Bit(1, 0), Bit(2, 1)}, predecoded ? "after, pre-decoded" : "after, checked");
        if (predecoded) {
            EXPECT_EQ(Predecode_Report().decodes, decodes + 1);
        }
    }
}

TEST_F(PredecodedTest, APluginInstructionKeepsTheWholeProgramOnTheCheckedWalk)
{
    const Program program{"plug-in", Segment(), Segment().Add(kNot, {0, 1}).Add(0x8000).Add(kNot, {1, 2})};
    const Trace checked = Simulate(program, false, false);
    const Trace decoded = Simulate(program, true, false);
    EXPECT_FALSE(Predecode_Report().runnable);
    EXPECT_TRUE(checked.digests == decoded.digests && checked.last == decoded.last);
}

TEST_F(PredecodedTest, ExecuteSegmentOutsideAnEntryCallReadsTheFlashAsItIsNow)
{
    const Program program{"NOT", Segment(), Segment().Add(kNot, {0, 1})};
    Simulate(program, true, false);
    Segment().Add(kNot, {0, 2}).Write(kCyclicSegment);
    WriteBitAt(kBitArea, 0, false);
    WriteBitAt(kBitArea, 2, false);
    RunCyclic();
    ExpectAll({Bit(2, 1)}, "the rewritten program");
}

}  // namespace
}  // namespace simu::test
