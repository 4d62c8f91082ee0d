// The cam block's routine, one cycle at a time, over operands the test sets.
#include <gtest/gtest.h>

#include "PluginTestSupport.h"

namespace {

using plugintest::MetierModule;
using plugintest::Operands;
using plugintest::SimulatedInstance;

// Operand offsets, two apart, used as indexes into words and rawBits and for Word(). The eight up
// to kFollow are the block's inputs and the eleven from kCam to kAnticipationFault its outputs.
// The kPrev ones hold what the routine remembers from one cycle to the next.
enum : std::uint32_t {
    kEnable = 0, kWrite = 2, kStepNumber = 4, kNewHour = 6, kNewMinute = 8, kNewState = 10,
    kAnticipation = 12, kFollow = 14, kCam = 16, kShown = 18, kShownMask = 20, kAHour = 22,
    kAMinute = 24, kAState = 26, kBHour = 28, kBMinute = 30, kBState = 32, kOrderFault = 34,
    kAnticipationFault = 36, kPrevShown = 38, kPrevA = 40, kPrevB = 42, kPrevWrite = 44, kPrevStep = 46,
    kPrevFollow = 48,
};
// States of a step. kNa marks an unused step, which takes no part in switching the output.
constexpr std::uint8_t kOff = 0, kOn = 1, kNa = 2;

// Packs a step as the block stores it: minute from bit 0, hour from bit 8, state from bit 14.
// 08:00 with kOn gives 0x4000 + 0x0800 = 0x4800. Nothing is range-checked, so a test can build
// minute 75 on purpose.
std::uint16_t StepWord(int hour, int minute, int state)
{
    return static_cast<std::uint16_t>(minute | (hour << 8) | (state << 14));
}

struct Cam : Operands {
    // Starts enabled with a week of 42 unused steps, six for each of seven days, so a test sets
    // only the steps it is about.
    Cam()
    {
        for (int e = 0; e < 42; ++e)
            SetStep(e, 0, 0, kNa);
        words[kEnable] = 1;
    }
    // SetParamWord takes a byte offset and a step fills two bytes, hence 2 * e.
    void SetStep(int e, int hour, int minute, int state) { SetParamWord(2 * e, StepWord(hour, minute, state)); }
    void EveryDay(int step, int hour, int minute, int state)
    {
        // Steps are numbered through the week, so step 1 of day 2 is 2 * 6 + 1 = 13.
        for (int day = 0; day < 7; ++day)
            SetStep(day * 6 + step, hour, minute, state);
    }
    std::uint16_t Step(int e) const { return ParamWord(2 * e); }
    void Cycle(int hour, int minute, int weekday = 2)
    {
        // The clock is set before the run because the routine takes its time from it. Weekday 2
        // goes with steps 12 to 17, and weekday 6 with steps 36 to 41.
        SimulatedInstance::SetClock(hour, minute, weekday);
        SimulatedInstance::Run(MetierModule::Get("K7DC1A40422").SimuEntry(), *this);
    }
};

class CamSimulationTest : public ::testing::Test {
protected:
    SimulatedInstance m_instance;
};

TEST_F(CamSimulationTest, OutputFollowsTheStepsAroundTheirTimes)
{
    // The on step is at 08:00 and the off step at 18:00. At 00:00 the output is still off because
    // the previous day's 18:00 step holds over midnight. An anticipation of 30 moves both edges,
    // to 07:30 and 17:30.
    const struct {
        int anticipation, hour, minute, expected;
    } cases[] = {
        {0, 7, 59, 0}, {0, 8, 0, 1}, {0, 17, 59, 1}, {0, 18, 0, 0}, {0, 0, 0, 0},
        {30, 7, 29, 0}, {30, 7, 30, 1}, {30, 17, 30, 0},
    };
    for (const auto& c : cases) {
        // A new block for each case keeps the remembered words of one case out of the next.
        Cam cam;
        cam.EveryDay(0, 8, 0, kOn);
        cam.EveryDay(1, 18, 0, kOff);
        cam.words[kAnticipation] = static_cast<std::uint16_t>(c.anticipation);
        cam.Cycle(c.hour, c.minute);
        EXPECT_EQ(cam.Word(kCam), c.expected) << c.anticipation << " at " << c.hour << ":" << c.minute;
        EXPECT_EQ(cam.skipped, 54u);
        // The unused steps at 00:00 count too: any anticipation flags them.
        EXPECT_EQ(cam.Word(kAnticipationFault), c.anticipation > 0 ? 1 : 0);
    }
}

TEST_F(CamSimulationTest, AStepBeforeMidnightCountsFromOneOClockAndIsFlagged)
{
    for (const auto& [hour, expected] : {std::pair{0, 0}, {1, 1}}) {
        Cam cam;
        // With 30 minutes of anticipation this 00:10 step would fall on the day before. It takes
        // effect at 01:00 instead, and until then the 20:00 off step of day 1 holds.
        cam.SetStep(2 * 6 + 0, 0, 10, kOn);
        cam.SetStep(1 * 6 + 5, 20, 0, kOff);
        cam.words[kAnticipation] = 30;
        // The minute is worked out from the hour to land on both sides of the limit: hour 0 gives
        // 00:59 and hour 1 gives 01:00.
        cam.Cycle(hour, 59 * (1 - hour));
        EXPECT_EQ(cam.Word(kCam), expected) << hour;
        EXPECT_EQ(cam.Word(kAnticipationFault), 1);
    }
}

TEST_F(CamSimulationTest, AWeekOfUnusedStepsWritesTwo)
{
    Cam cam;
    cam.Cycle(12, 0);
    // With no step to follow, the output receives 2, the value of kNa, instead of 0 or 1.
    EXPECT_EQ(cam.rawBits[kCam], 2u);
}

TEST_F(CamSimulationTest, WriteRequests)
{
    // Expected is always the content of step 12, so the case with step 50 shows that this step
    // stays untouched. Minute 75 is ignored while hour and state are unchanged, but goes in with
    // the whole word once the hour differs. State 3 alone changes nothing.
    const struct {
        const char* name;
        int step, hour, minute, state;
        std::uint16_t expected;
    } cases[] = {
        {"step above 41", 50, 9, 30, kOn, StepWord(8, 0, kOn)},
        {"minute 75, hour and state equal", 12, 8, 75, kOn, StepWord(8, 0, kOn)},
        {"minute 75 with a new hour", 12, 9, 75, kOn, StepWord(9, 75, kOn)},
        {"a valid new time", 12, 9, 30, kOff, StepWord(9, 30, kOff)},
        {"state 3 only", 12, 8, 0, 3, StepWord(8, 0, kOn)},
    };
    for (const auto& c : cases) {
        Cam cam;
        cam.EveryDay(0, 8, 0, kOn);
        // With the previous step equal to the requested one, the cycle sees no step change and
        // only the write request is tested.
        cam.words[kPrevStep] = static_cast<std::uint16_t>(c.step);
        cam.words[kWrite] = 1;
        cam.words[kStepNumber] = static_cast<std::uint16_t>(c.step);
        cam.words[kNewHour] = static_cast<std::uint16_t>(c.hour);
        cam.words[kNewMinute] = static_cast<std::uint16_t>(c.minute);
        cam.words[kNewState] = static_cast<std::uint16_t>(c.state);
        cam.Cycle(12, 0);
        EXPECT_EQ(cam.Step(12), c.expected) << c.name;
        // The remembered input is what lets the next cycle tell a held request from a new one.
        EXPECT_EQ(cam.Word(kPrevWrite), 1) << c.name;
        // A second cycle with the input still high writes nothing more.
        cam.words[kNewHour] = 3;
        cam.Cycle(12, 0);
        EXPECT_EQ(cam.Step(12), c.expected) << c.name;
    }
}

TEST_F(CamSimulationTest, AStepChangeShowsTheStepAndTheOrderOfTheDays)
{
    Cam cam;
    cam.SetStep(36, 10, 0, kOn);
    cam.SetStep(37, 9, 0, kOff);  // day 6 out of order
    cam.words[kStepNumber] = 36;
    // A previous step different from 36 makes this cycle a step change, which triggers the display
    // and the order check.
    cam.words[kPrevStep] = 0;
    cam.Cycle(12, 0);
    // Days are reported as bits: day 6 is 1 << 6 = 64, here both in the fault word and in the mask
    // of the day shown.
    EXPECT_EQ(cam.Word(kOrderFault), 64);
    EXPECT_EQ(cam.Word(kShown), 36);
    EXPECT_EQ(cam.Word(kShownMask), 64);
    EXPECT_EQ(cam.Word(kAHour), 10);
    EXPECT_EQ(cam.Word(kAState), kOn);
    // The second group of outputs shows the step after the chosen one, here step 37.
    EXPECT_EQ(cam.Word(kBHour), 9);
    EXPECT_EQ(cam.Word(kPrevStep), 36);
}

TEST_F(CamSimulationTest, FollowModeAfterTheLastStepShowsWordFortyTwo)
{
    Cam cam;
    cam.SetStep(41, 22, 0, kOn);
    // Byte 84 is word 42, just past the 42 steps. Its odd time of 05:06 shows that the display
    // reads this word after step 41 and does not go round to step 0.
    cam.SetParamWord(84, StepWord(5, 6, kOff));
    cam.words[kFollow] = 1;
    // In follow mode the clock picks the step, so this number must not show up in kShown.
    cam.words[kStepNumber] = 0;
    cam.Cycle(23, 0, 6);
    EXPECT_EQ(cam.Word(kShown), 41);
    EXPECT_EQ(cam.Word(kShownMask), 64);
    EXPECT_EQ(cam.Word(kAHour), 22);
    EXPECT_EQ(cam.Word(kBHour), 5);
    EXPECT_EQ(cam.Word(kBMinute), 6);
    EXPECT_EQ(cam.Word(kPrevFollow), 1);
}

TEST_F(CamSimulationTest, DisabledOrClockNotSetKeepsTheOutputs)
{
    for (const bool clockNotSet : {false, true}) {
        Cam cam;
        cam.EveryDay(0, 8, 0, kOn);
        cam.words[kEnable] = clockNotSet ? 1 : 0;
        cam.words[kCam] = 1;
        // Values out of range are planted here because the routine still limits output 2 and
        // checks the anticipation when it leaves the other outputs alone.
        cam.words[kShown] = 60;
        cam.words[kAHour] = 7;
        cam.words[kAnticipation] = 300;
        if (clockNotSet) {
            // The longer SetClock call sets the clock state for this case; Cycle would set the
            // clock again without it, so the routine is run directly.
            SimulatedInstance::SetClock(3, 0, 2, 1, 1, 1);
            SimulatedInstance::Run(MetierModule::Get("K7DC1A40422").SimuEntry(), cam);
        } else {
            cam.Cycle(3, 0);
        }
        EXPECT_EQ(cam.Word(kCam), 1);
        EXPECT_EQ(cam.Word(kShown), 41) << "output 2 above 41 comes back as 41";
        EXPECT_EQ(cam.Word(kAHour), 7);
        EXPECT_EQ(cam.Word(kAnticipationFault), 1) << "input 7 above 255";
        EXPECT_EQ(cam.skipped, 54u);
    }
}

TEST_F(CamSimulationTest, InstancesDoNotShareState)
{
    Cam first, second;
    first.EveryDay(0, 8, 0, kOn);
    second.EveryDay(0, 6, 0, kOn);
    second.EveryDay(1, 8, 0, kOff);
    // The two blocks take turns for three cycles, so a state kept outside the operands would show
    // in the other's result. At 09:00 the first is on since 08:00 and the second off since 08:00.
    for (int minute : {0, 1, 2}) {
        first.Cycle(9, minute);
        second.Cycle(9, minute);
        EXPECT_EQ(first.Word(kCam), 1);
        EXPECT_EQ(second.Word(kCam), 0);
    }
}

}  // namespace
