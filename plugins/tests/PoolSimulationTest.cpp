// The pool-filtration routine over simulated days, minute by minute.
#include <gtest/gtest.h>

#include <vector>

#include "PluginTestSupport.h"

namespace {

using plugintest::MetierModule;
using plugintest::Operands;
using plugintest::SimulatedInstance;

// Drives the pool-filtration routine of the simulated module against a chosen clock and checks the
// operands it leaves behind. A Pool holds one block's words and parameters, and since the routine
// keeps its progress there, successive calls on one Pool behave as one continuous history. The
// tests set the clock before each call, then read back duration, pump state and completion mark.
enum : std::uint32_t {
    kEnable = 0, kLonger = 2, kShorter = 4, kHalf = 6, kStart = 8, kTemperature = 10, kPump = 12, kDuration = 14,
    kDone = 22,
};

struct Pool : Operands {
    Pool(int start, int temperature, int reference, int minimumHours = 0, int minimumMinutes = 0)
    {
        words[kEnable] = 1;
        words[kStart] = static_cast<std::uint16_t>(start);
        // Tenths of a degree, kept as a bit pattern: -40 is stored as 65496, so the routine has to
        // read it back as signed to arrive at the cold-water duration.
        words[kTemperature] = static_cast<std::uint16_t>(temperature);
        // Whole degrees, unlike the temperature word: a reference of 28 compares with 280 tenths.
        params[0] = static_cast<std::uint8_t>(reference);
        params[1] = static_cast<std::uint8_t>(minimumHours);
        params[2] = static_cast<std::uint8_t>(minimumMinutes);
    }
    // Runs every minute from (day, 00:00) for `days` days; answers the
    // (weekday, hhmm) at which the pump changed.
    std::vector<std::pair<int, int>> Run(int firstDay, int days)
    {
        std::vector<std::pair<int, int>> changes;
        // Starting from the present pump state keeps a pump that is already on from being reported
        // as a change.
        int previous = Word(kPump);
        for (int d = 0; d < days; ++d) {
            const int weekday = (firstDay + d) % 7;
            for (int minute = 0; minute < 24 * 60; ++minute) {
                SimulatedInstance::SetClock(minute / 60, minute % 60, weekday);
                SimulatedInstance::Run(MetierModule::Get("K7DC1A40421").SimuEntry(), *this);
                if (Word(kPump) != previous) {
                    previous = Word(kPump);
                    // Minute 1230 becomes 20 * 100 + 30 = 2030; half past midnight becomes plain
                    // 30.
                    changes.emplace_back(weekday, (minute / 60) * 100 + minute % 60);
                }
            }
        }
        return changes;
    }
};

using Changes = std::vector<std::pair<int, int>>;

TEST(PoolSimulationTest, DurationFollowsTheTemperature)
{
    SimulatedInstance instance;
    const struct {
        const char* name;
        // Durations are in minutes, half as many hours as degrees: 25.0 degrees give 12.5 h, or
        // 750. Very cold water still gets 120.
        int temperature, reference, half, minimumHours, duration;
    } cases[] = {
        {"25.0 degrees", 250, 28, 0, 0, 750},
        {"30.0 above 28: a whole day", 300, 28, 0, 0, 1440},
        {"above the reference, half has no effect", 300, 28, 1, 0, 1440},
        {"half of 600", 200, 28, 1, 0, 300},
        {"half raised to 6 h", 200, 28, 1, 6, 360},
        {"cold water", -40, 28, 0, 0, 120},
    };
    for (const auto& c : cases) {
        Pool pool(800, c.temperature, c.reference, c.minimumHours);
        pool.words[kHalf] = static_cast<std::uint16_t>(c.half);
        // 03:00 lies before the 08:00 start, so this also shows that the duration is worked out
        // outside the running period.
        SimulatedInstance::SetClock(3, 0, 1);
        SimulatedInstance::Run(MetierModule::Get("K7DC1A40421").SimuEntry(), pool);
        EXPECT_EQ(pool.Word(kDuration), c.duration) << c.name;
        EXPECT_EQ(pool.skipped, 26u);
    }
}

TEST(PoolSimulationTest, RunsOverSimulatedDays)
{
    SimulatedInstance instance;
    {
        Pool pool(800, 250, 28);
        EXPECT_EQ(pool.Run(1, 2), (Changes{{1, 800}, {1, 2030}, {2, 800}, {2, 2030}})) << "08:00 to 20:30";
    }
    {
        Pool crossing(2230, 40, 28);  // 120 minutes
        // The second night's stop would fall on day 5, after the simulated span, hence three
        // changes and not four.
        EXPECT_EQ(crossing.Run(3, 2), (Changes{{3, 2230}, {4, 30}, {4, 2230}})) << "crosses midnight";
    }
    {
        // 3.0 degrees would give 90 minutes, lifted to 120; the shorter option takes that to 96,
        // half makes 48, and the minimum of 1 h 1 min wins.
        Pool pool(800, 30, 28, 1, 1);  // half the shorter 96 minutes, raised to 61
        pool.words[kShorter] = 1;
        pool.words[kHalf] = 1;
        EXPECT_EQ(pool.Run(0, 1), (Changes{{0, 800}, {0, 900}})) << "61 minutes give one hour";
    }
}

TEST(PoolSimulationTest, ACompletedRunStaysOffThatDay)
{
    SimulatedInstance instance;
    Pool pool(800, 40, 28);  // 120 minutes
    EXPECT_EQ(pool.Run(2, 1).size(), 2u);
    // The weekday sits in the low three bits, and 8 marks its run as completed.
    EXPECT_EQ(pool.Word(kDone), 2 | 8);
    // A later start on the same weekday would open a new period at 15:00 if the completion mark
    // were ignored.
    pool.words[kStart] = 1500;
    for (int minute = 15 * 60; minute < 16 * 60; ++minute) {
        SimulatedInstance::SetClock(minute / 60, minute % 60, 2);
        SimulatedInstance::Run(MetierModule::Get("K7DC1A40421").SimuEntry(), pool);
        ASSERT_EQ(pool.Word(kPump), 0) << minute;
    }
    SimulatedInstance::SetClock(15, 10, 3);
    SimulatedInstance::Run(MetierModule::Get("K7DC1A40421").SimuEntry(), pool);
    EXPECT_EQ(pool.Word(kPump), 1) << "the next day runs again";
}

TEST(PoolSimulationTest, DisabledOrClockNotSetWritesNothing)
{
    SimulatedInstance instance;
    for (const bool disabled : {true, false}) {
        Pool pool(800, 250, 28);
        pool.words[kEnable] = disabled ? 0 : 1;
        // Outside the running period a working routine would clear the pump and store 750 as
        // duration, so a pump still at 1 and a duration still at 0 prove that nothing was written.
        pool.words[kPump] = 1;
        // The disabled pass gets a plausible date, leaving the enable word as the sole reason to
        // stop; the other pass uses all ones as the clock that was not set.
        SimulatedInstance::SetClock(3, 0, 1, disabled ? 12 : 1, disabled ? 12 : 1, disabled ? 26 : 1);
        SimulatedInstance::Run(MetierModule::Get("K7DC1A40421").SimuEntry(), pool);
        EXPECT_EQ(pool.Word(kPump), 1);
        EXPECT_EQ(pool.Word(kDuration), 0);
        EXPECT_EQ(pool.skipped, 26u);
    }
}

}  // namespace
