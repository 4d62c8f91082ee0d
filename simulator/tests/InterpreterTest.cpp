// The interpreter: forcing, the operand map, plug-in routines and the walk's
// bounds.
#include <string>
#include <vector>

#include "OpcodeTable.h"
#include "Predecoded.h"
#include "SimTest.h"

namespace simu::test {
namespace {

constexpr std::uint16_t kSetBit = 39, kInitConstB = 12, kInitConstD = 14;

class InterpreterTest : public SimTest {
protected:
    static void Force(std::initializer_list<std::uint8_t> lowBytes, std::uint32_t word = 0)
    {
        for (std::uint8_t b : lowBytes)
            IS164_ForcageVerrou[word++] = std::uint16_t(0xAB00 | b);  // high bytes carry nothing
        Decode_Forcing_List();
    }
};

// Bit 1 forced to 0; NOT writes it to 1, the next block copies it to bit 2.
TEST_F(InterpreterTest, AForcedBitHoldsForEveryLaterBlockOnlyWhileMonitoringARunningProgram)
{
    struct Row {
        const char* name;
        std::uint32_t status;
        bool inInitSegment;
        std::int64_t copied;
    };
    const Row rows[] = {
        {"monitoring", kRun | kMonitor, false, 0},
        {"not monitoring", kRun, false, 1},
        {"start requested", kRun | kMonitor | kStart, false, 1},
        {"init segment", kMonitor | kStart, true, 1},
    };
    for (const Row& row : rows) {
        SetUp();
        Segment().Add(kNot, {0, 1}).Add(kCopyBit, {1, 2}).Write(row.inInitSegment ? kInitSegment : kCyclicSegment);
        Force({0xE0, 0x01, 0x00, 0x00});
        if (row.inInitSegment) {
            W8(kProgramLoaded, 'U');
            SetStatus(row.status);
            Run_Cycle();
        } else {
            RunCyclic(row.status);
        }
        ExpectAll({Bit(2, row.copied)}, row.name);
    }
}

TEST_F(InterpreterTest, AForcedWordIsCorrectedBeforeTheNextBlockReadsIt)
{
    // Block 1 writes 5 into the forced word, block 2 copies it, a plug-in
    // routine (through the operation table) writes it again, block 4 copies it.
    struct Writer {
        static void Routine()
        {
            K52dc37_Table_Operations[kSlotWriteWordVar](0, 7, 0);
            K52dc37_Table_Operations[kSlotSkipOperands](2, 0, 0);
        }
    };
    std::uint8_t* record = Flash() + kPluginRecords;
    Put32(record, K52dc37_Enregistrer_Routine(Writer::Routine));
    record[kPluginOperandLength] = 2;
    Segment()
        .Add(kInitConstB, {0x6010, 5})
        .Add(67, {0x6010, 0x6020})
        .Add(0x8000, {0x6010})
        .Add(67, {0x6010, 0x6022})
        .Write(kCyclicSegment);
    Force({0x40, 0x10, 0x12, 0x34});
    RunCyclic(kRun | kMonitor);
    ExpectAll({Word(0x6010, 0x1234), Word(0x6020, 0x1234), Word(0x6022, 0x1234)}, "forced word");
    SetUp();
    Segment().Add(kInitConstB, {0x6010, 5}).Add(67, {0x6010, 0x6020}).Write(kCyclicSegment);
    Force({0x40, 0x10, 0x12, 0x34});
    RunCyclic(kRun);
    ExpectAll({Word(0x6020, 5)}, "not monitoring");
}

// A double word written over a forced byte, at every alignment of the write
// and with the forced byte at each of its four bytes, on both walks: the
// forcing is applied again before the next block copies the double word.
TEST_F(InterpreterTest, ADoubleWordOverAForcedByteIsCorrectedBeforeTheNextBlock)
{
    constexpr std::uint16_t kInitConstDword = 69, kCopyDword = 126;
    for (bool predecoded : {false, true}) {
        for (std::uint16_t at = 0x6010; at < 0x6018; ++at) {
            for (std::uint16_t k = 0; k < 4; ++k) {
                SetUp();
                Segment()
                    .Add(kInitConstDword, {at, 0x2211, 0x4433})
                    .Add(kCopyDword, {at, 0x6040})
                    .Write(kCyclicSegment);
                Force({0x20, std::uint8_t(at + k - 0x6000), 0x00, 0x5A});
                Set_Predecoding(predecoded);
                {
                    const PreparedProgram prepared;  // the decoded walk runs while it is held
                    if (predecoded) {
                        EXPECT_TRUE(Predecode_Report().runnable);
                    }
                    RunCyclic(kRun | kMonitor);
                }
                Set_Predecoding(true);
                std::uint32_t expected = 0x44332211;
                expected = (expected & ~(0xFFu << 8 * k)) | 0x5Au << 8 * k;
                ExpectAll({Dword(0x6040, std::int32_t(expected))},
                          (predecoded ? "decoded, at " : "checked, at ") + std::to_string(at) + "+" + std::to_string(k));
            }
        }
    }
}

TEST_F(InterpreterTest, ForcingEntriesCarryTheirValueMostSignificantByteFirst)
{
    // word 0x1234 at 0x6010; double word 0xDEADBEEF at 0x6020 (six words);
    // byte 0x77 at 0x6030 right after it; an empty entry; bit 13 set.
    Force({0x40, 0x10, 0x12, 0x34, 0x60, 0x20, 0xDE, 0xAD, 0xBE, 0xEF, 0x20, 0x30, 0x00, 0x77,
           0x00, 0x00, 0x00, 0x00, 0xE0, 0x0D, 0x00, 0x05});
    RunCyclic(kRun | kMonitor);
    ExpectAll({Word(0x6010, 0x1234), Dword(0x6020, 0xDEADBEEF), Byte(0x6030, 0x77), Bit(13, 1)}, "list");
    // The 13-bit target of a byte entry reaches past the first data area.
    SetUp();
    Force({0x3F, 0xFF, 0x00, 0x42});
    RunCyclic(kRun | kMonitor);
    EXPECT_EQ(R8(kFirstDataArea + 0x1FFF), 0x42);
}

TEST_F(InterpreterTest, TheOneShotEntryActsForOneCyclicRun)
{
    Segment().Add(kInitConstD, Operands{0x6005}.Byte(1)).Write(kCyclicSegment);
    W8(kProgramLoaded, 'U');
    const std::uint8_t oneShot[6] = {0x20, 0x05, 0x00, 0x99, 0, 0};
    std::copy(std::begin(oneShot), std::end(oneShot), IS164_ForcageFuj);
    SetStatus(kRun | kMonitor);
    Run_Cycle();
    EXPECT_EQ(Get(Byte(0x6005, 0)), 0x99);
    EXPECT_EQ(IS164_ForcageFuj[0], 0);
    Run_Cycle();
    EXPECT_EQ(Get(Byte(0x6005, 0)), 1);
}

TEST_F(InterpreterTest, OperandMapPlacesEachAreaAndCatchesStrayAddresses)
{
    struct Row {
        std::uint16_t address;
        std::uint32_t place;
        bool error;
    };
    const Row rows[] = {
        {0x0000, kParameterZone, false},   {0x3FFF, kParameterZone + 0x3FFF, false},
        {0x4000, kConfiguration, false},   {0x4001, kParameterZone, true},
        {0x5000, kParameterZone, true},    {0x6000, kFirstDataArea, false},
        {0x6010, 331, false},              {0x6400, kEdgeArea, false},
        {0x6401, kFirstDataArea, true},    {0xAFFF, kFirstDataArea, true},
        {0xB000, kSecondDataArea, false},  {0xB3FF, 2490, false},
        {0xB401, kSecondDataArea, true},   {0xFFFF, kSecondDataArea, true},
    };
    for (const Row& row : rows) {
        SetErrorCode(0);
        EXPECT_EQ(Operand_Pointer(row.address) - Rec(), row.place) << std::hex << row.address;
        EXPECT_EQ(ErrorCode(), row.error ? kBadAddress : 0u) << std::hex << row.address;
    }
}

TEST_F(InterpreterTest, AStrayAddressLetsTheBlockGoOnAndStopsTheProgramAtTheCycleEnd)
{
    Segment().Add(kInitConstB, {0x5000, 7}).Add(kSetBit, {9}).Write(kCyclicSegment);
    W8(kProgramLoaded, 'U');
    SetStatus(kRun);
    Run_Cycle();
    EXPECT_EQ(R16(kParameterZone), 7);
    ExpectAll({Bit(9, 1)}, "the next block still runs");
    EXPECT_EQ(ErrorCode(), kBadAddress);
    EXPECT_EQ(Status() & (kRun | kFault), kFault);
}

// A delay with nothing to time and a counter below its preset leave most of
// their items unread; a stray address among them still raises.
TEST_F(InterpreterTest, ASteadyDelayOrCounterStillRaisesForAStrayItemItLeavesUnread)
{
    constexpr std::uint16_t kDelay = 6, kCounter = 5, kStray = 0x4001;
    struct Row {
        const char* name;
        std::uint16_t opcode;
        int strayOperand;
    };
    const Row rows[] = {
        {"delay, on count", kDelay, 3},       {"delay, off count", kDelay, 4},
        {"delay, on preset", kDelay, 5},      {"delay, off preset", kDelay, 6},
        {"counter, pulse count", kCounter, 5}, {"counter, stamp", kCounter, 9},
    };
    for (const Row& row : rows) {
        // Delay: input, reset, output, on, off, on preset, off preset, edge,
        // ms stamp, second stamp, record. Counter: up, down, reset, output,
        // value, pulses, preset, edges, stamp, record.
        std::vector<std::uint16_t> words =
            row.opcode == kDelay
                ? std::vector<std::uint16_t>{0, 1, 2, 0x6000, 0x6002, 0x6004, 0x6006, 3, 0x6008, 0x600A, 0x0100}
                : std::vector<std::uint16_t>{0, 1, 2, 3, 0x6000, 0x6002, 0x6004, 4, 5, 0x6006, 0x0100};
        words[std::size_t(row.strayOperand)] = kStray;
        Operands operands;
        for (std::uint16_t w : words)
            operands.Word(w);
        K52dc37_Initialisation_Interface();
        SetAll({Word(0x6004, 5)});  // the counter's preset, out of reach
        Segment().Add(row.opcode, operands).Write(kCyclicSegment);
        RunCyclic();  // not a first cycle, every input off
        EXPECT_EQ(ErrorCode(), kBadAddress) << row.name;
    }
}

void RegisteredRoutine()
{
    // Operands: input bit, output bit, parameter record, word variable.
    SimuOperation* op = K52dc37_Table_Operations;
    const std::uint32_t in = op[kSlotReadBit](0, 0, 0);
    op[kSlotWriteBit](2, !in, 0);
    const std::uint32_t parameter = op[kSlotReadParamWord](4, 2, 0);
    op[kSlotWriteWordVar](6, parameter + 1, 0);
    op[kSlotSkipOperands](8, 0, 0);
}

void RunawayRoutine()
{
    K52dc37_Table_Operations[kSlotSkipOperands](255, 0, 0);
    W32(kInstructionPosition, R32(kInstructionPosition) + kSegmentSize);
}

void InstallPlugin(std::uint32_t k, SimuRoutine routine, std::uint8_t length)
{
    std::uint8_t* record = Flash() + kPluginRecords + kPluginRecordSize * k;
    Put32(record, K52dc37_Enregistrer_Routine(routine));
    record[kPluginOperandLength] = length;
}

TEST_F(InterpreterTest, PluginRoutinesUseTheOperationTableAndAdvance)
{
    InstallPlugin(3, RegisteredRoutine, 8);
    Set(Word(0x0102, 41));
    Segment().Add(0x8003, {5, 6, 0x0100, 0x6008}).Add(kSetBit, {9}).Write(kCyclicSegment);
    RunCyclic();
    ExpectAll({Bit(6, 1), Word(0x6008, 42), Bit(9, 1)}, "plug-in");
    EXPECT_EQ(ErrorCode(), 0u);
    EXPECT_EQ(Operand_Length(0x8003), 8);
}

TEST_F(InterpreterTest, EmptyOpcodesSkipTheOperandsTheCompilerEncodes)
{
    Operands sixteen;
    for (int i = 0; i < 8; ++i)
        sixteen.Word(0xFFFF);
    Segment().Add(84, sixteen).Add(kNot, {0, 3}).Write(kCyclicSegment);
    RunCyclic();
    ExpectAll({Bit(3, 1)}, "NOT after HIGH SPEED COUNTER");
    EXPECT_EQ(ErrorCode(), 0u);
}

// Each broken segment raises 0x400001FA and ends the walk: a later
// instruction that sets bit 9 does not run.
TEST_F(InterpreterTest, ABrokenSegmentNeverDerails)
{
    struct Row {
        const char* name;
        void (*build)();
    };
    const Row rows[] = {
        {"invalid opcode", [] { Segment().Raw({0xFF, 0x7F, 1, 0}).Add(kSetBit, {9}).Write(kCyclicSegment); }},
        {"opcode 200", [] { Segment().Add(200).Add(kSetBit, {9}).Write(kCyclicSegment); }},
        {"plug-in record 300", [] { Segment().Add(0x8000 + 300).Add(kSetBit, {9}).Write(kCyclicSegment); }},
        {"unregistered routine", [] { Segment().Add(0x8005).Add(kSetBit, {9}).Write(kCyclicSegment); }},
        {"routine past the end",
         [] {
             InstallPlugin(7, RunawayRoutine, 0);
             Segment().Add(0x8007).Add(kSetBit, {9}).Write(kCyclicSegment);
         }},
        {"operands past the end",
         [] {
             // Empty instructions up to 6 bytes before the end, then "ADD_SUB"
             // whose 12 operand bytes would cross it.
             Segment s;
             for (int i = 0; i < 5115; ++i)
                 s.Add(34);
             s.Add(75, Operands{}.Byte(0).Byte(0).Byte(0)).Add(75, Operands{}.Byte(0).Byte(0).Byte(0));
             s.Add(80, Operands{}.Word(0));
             ASSERT_EQ(s.Size(), kSegmentSize);
             s.Write(kCyclicSegment, false);
         }},
        {"no end, whole headers",
         [] {
             Segment s;
             for (std::uint32_t i = 0; i < kSegmentSize / 4; ++i)
                 s.Add(34);
             s.Write(kCyclicSegment, false);
         }},
        {"no end, cut header",
         [] {
             Segment s;
             for (std::uint32_t i = 0; i < kSegmentSize / 6; ++i)
                 s.Add(kSetBit, {10});
             s.Raw({kSetBit, 0}).Write(kCyclicSegment, false);
         }},
    };
    for (const Row& row : rows) {
        SetUp();
        std::fill(Flash() + kCyclicSegment, Flash() + kCyclicSegment + kSegmentSize, 0xEE);
        row.build();
        RunCyclic();
        EXPECT_EQ(ErrorCode(), kBadInstruction) << row.name;
        ExpectAll({Bit(9, 0)}, row.name);
    }
}

TEST_F(InterpreterTest, AnEmptySegmentStillAppliesTheForcingOnce)
{
    Segment().Write(kCyclicSegment);
    Force({0x20, 0x01, 0x00, 0x5A});
    RunCyclic(kRun | kMonitor);
    EXPECT_EQ(Get(Byte(0x6001, 0)), 0x5A);
    EXPECT_EQ(ErrorCode(), 0u);
}

TEST_F(InterpreterTest, OperandLengthsServeTheBlockScan)
{
    struct Row {
        std::uint16_t opcode;
        std::uint8_t length;
    };
    for (const Row& row : {Row{6, 22}, Row{79, 5}, Row{75, 3}, Row{76, 5}, Row{84, 16}, Row{95, 18},
                           Row{107, 20}, Row{131, 0}, Row{144, 32}, Row{145, 0}, Row{0x7FFF, 0}})
        EXPECT_EQ(Operand_Length(row.opcode), row.length) << row.opcode;
}

}  // namespace
}  // namespace simu::test
