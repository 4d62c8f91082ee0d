// The level block's routine over the cases of its formulas.
#include <gtest/gtest.h>

#include "PluginTestSupport.h"

namespace {

using plugintest::MetierModule;
using plugintest::Operands;
using plugintest::SimulatedInstance;

// Operand offsets of the level block: four inputs up to kB, then three outputs.
enum : std::uint32_t { kEnable = 0, kMeasure = 2, kA = 4, kB = 6, kLow = 8, kFault = 10, kResult = 12 };

struct Level : Operands {
    // The casts keep the 16-bit pattern, so a negative measure such as -5 is stored as 65531,
    // while a P2 of 50000 still fits.
    Level(int type, int p1, int p2, int x, int a = 0, int b = 0)
    {
        words[kEnable] = 1;
        words[kMeasure] = static_cast<std::uint16_t>(x);
        words[kA] = static_cast<std::uint16_t>(a);
        words[kB] = static_cast<std::uint16_t>(b);
        params[0] = static_cast<std::uint8_t>(type);
        // The type takes a single byte, so the two parameter words follow at the odd byte offsets
        // 1 and 3.
        SetParamWord(1, static_cast<std::uint16_t>(p1));
        SetParamWord(3, static_cast<std::uint16_t>(p2));
    }
    void Cycle()
    {
        SimulatedInstance::SetClock(12, 0, 1);
        SimulatedInstance::Run(MetierModule::Get("K7DC1A40415").SimuEntry(), *this);
    }
};

TEST(LevelSimulationTest, FormulasFaultsAndThreshold)
{
    SimulatedInstance instance;
    // Type A with P1 1000 gives 100 x 1000000 / 981000 = 101.9, shown as 102; that is under P2
    // 150, so low is 1. Type C with P1 7, x 50 and b 49 gives 7 x 50 / 1 = 350. In the case
    // compared before the clamp, 100 x 400 / 1 = 40000 is under 50000 and shows as 32767. With x
    // -5 and a -3, x becomes 0 and the difference 3 remains.
    const struct {
        const char* name;
        int type, p1, p2, x, a, b;
        int low, fault, result;
    } cases[] = {
        {"type A, P1 1000, x 100", 0, 1000, 150, 100, 0, 0, 1, 0, 102},
        {"type A second range", 0, 1000, 0, 5000, 0, 0, 0, 0, 5100},
        // q(20000 x 10000, 981000) = 204 (203.87 rounded up) x 100, shown as 32767.
        {"type A third range clamped", 0, 1000, 0, 20000, 0, 0, 0, 0, 20400},
        {"type A above 32767", 0, 100, 32767, 20000, 0, 0, 0, 0, 32767},
        {"result compared before the clamp", 2, 100, 50000, 400, 0, 399, 1, 0, 32767},
        {"type B with a >= x", 1, 1000, 0, 100, 100, 0, 0, 1, 0},
        {"type B", 1, 1000, 0, 1100, 100, 0, 0, 0, 1020},
        {"type C with b >= x", 2, 10, 0, 50, 0, 60, 0, 1, 0},
        {"type C with b = x - 1", 2, 7, 0, 50, 0, 49, 0, 0, 350},
        {"type D with a > b", 3, 10, 0, 50, 30, 20, 0, 1, 0},
        {"type D", 3, 100, 0, 50, 10, 30, 0, 0, 200},
        {"x -5 and a -3: only x cleared", 1, 1000, 0, -5, -3, 0, 0, 0, 3},
        {"a negative only", 1, 1000, 0, 1000, -3, 0, 0, 0, 1020},
        {"unknown type keeps the result", 7, 1000, 0, 100, 0, 0, 0, 0, 0},
        {"zero divisor counts as 1", 0, 0, 0, 5, 0, 0, 0, 0, 32767},
    };
    for (const auto& c : cases) {
        // New operands for each case start with a result of 0, which is also what the unknown type
        // is expected to keep.
        Level level(c.type, c.p1, c.p2, c.x, c.a, c.b);
        level.Cycle();
        EXPECT_EQ(level.Word(kLow), c.low) << c.name;
        EXPECT_EQ(level.Word(kFault), c.fault) << c.name;
        EXPECT_EQ(level.Word(kResult), c.result) << c.name;
        EXPECT_EQ(level.skipped, 16u) << c.name;
    }
}

TEST(LevelSimulationTest, DisabledClearsOnlyTheResult)
{
    SimulatedInstance instance;
    Level level(0, 1000, 150, 100);
    level.words[kEnable] = 0;
    // The three outputs start with values other than zero, so that clearing one and keeping two
    // can be told apart.
    level.words[kLow] = 1;
    level.words[kFault] = 1;
    level.words[kResult] = 77;
    level.Cycle();
    EXPECT_EQ(level.Word(kLow), 1);
    EXPECT_EQ(level.Word(kFault), 1);
    EXPECT_EQ(level.Word(kResult), 0);
}

}  // namespace
