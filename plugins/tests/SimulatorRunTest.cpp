// The cam library run by the simulator's interpreter: its routine registered
// by command 10, its index in the plug-in record of opcode 0x8000, and one
// hand-assembled instruction with the cam's 27 operands.
#include "PluginTestSupport.h"
#include "SimTest.h"

namespace {

using namespace simu;
using namespace simu::test;
using plugintest::MetierModule;

constexpr std::uint16_t kEnableBit = 10, kWriteBit = 11, kFollowBit = 12, kCamBit = 20, kFaultBit = 21;
constexpr std::uint16_t kParameters = 0x0100;
constexpr std::uint16_t kSetBit = 39;  // the interpreter's SET opcode

std::uint32_t RegisterCam()
{
    MetierInfoWords words{};
    MetierSimuRecord record{};
    MetierArgs args{};
    args.command = kMetierSimulation;
    args.infoWords = &words;
    args.simuRecord = &record;
    EXPECT_EQ(MetierModule::Get("K7DC1A40422").Call(args), kMetierOk);
    // The record's size value carries the operand bytes in its low byte.
    EXPECT_EQ(record.size & 0xFF, 54);
    return record.routine;
}

Operands CamOperands()
{
    Operands operands;
    operands.Words({kEnableBit, kWriteBit, 0x6000, 0x6002, 0x6004, 0x6006, 0x6008, kFollowBit});
    operands.Word(kCamBit);
    for (std::uint16_t address = 0x6010; address <= 0x6020; address += 2)
        operands.Word(address);  // outputs 2 to 10
    operands.Word(kFaultBit);
    // Variables: byte, word, word, edge bit, byte, edge bit, byte; then the parameters.
    operands.Words({0x6030, 0x6032, 0x6034, 30, 0x6036, 31, 0x6038, kParameters});
    return operands;
}

class CamInSimulatorTest : public SimTest {};

TEST_F(CamInSimulatorTest, TheOutputFollowsAStepAtTheSimulatedTime)
{
    const std::uint32_t routine = RegisterCam();
    ASSERT_NE(routine, 0u);
    std::uint8_t* record = Flash() + kPluginRecords;
    for (int i = 0; i < 4; ++i)
        record[kPluginRoutineIndex + i] = static_cast<std::uint8_t>(routine >> (8 * i));
    record[kPluginOperandLength] = 54;
    Segment().Add(0x8000, CamOperands()).Add(kSetBit, {40}).Write(kCyclicSegment);
    for (int day = 0; day < 7; ++day) {
        Set(Word(kParameters + 12 * day, (1 << 14) | (8 << 8)));      // 08:00 ON
        Set(Word(kParameters + 12 * day + 2, 18 << 8));               // 18:00 OFF
        for (int step = 2; step < 6; ++step)
            Set(Word(kParameters + 12 * day + 2 * step, 2 << 14));    // NA
    }
    Set(Bit(kEnableBit, 1));
    const struct {
        int hour, minute, expected;
    } times[] = {{7, 59, 0}, {8, 0, 1}, {17, 59, 1}, {18, 0, 0}};
    for (const auto& t : times) {
        plugintest::SimulatedInstance::SetClock(t.hour, t.minute, 3);
        RunCyclic();
        ExpectAll({Bit(kCamBit, t.expected), Bit(40, 1)}, std::to_string(t.hour) + ":" + std::to_string(t.minute));
        EXPECT_EQ(ErrorCode(), 0u);
    }
}

}  // namespace
