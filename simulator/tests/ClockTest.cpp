// The simulated clock: conversions, weekday, adjustments with carries,
// summer time, the panel's clock set and the comparison of date-times.
#include <array>
#include <cstring>

#include "CivilTime.h"
#include "Clock.h"
#include "SimTest.h"

namespace simu::test {
namespace {

using ClockBytes = std::array<std::uint8_t, 7>;  // s, min, h, weekday, day, month, year

// Copies the bytes without any check, so tests can also set impossible clocks such as 31 April or
// weekday 9.
void SetClock(const ClockBytes& c) { std::memcpy(Clock_Bytes(), c.data(), 7); }
ClockBytes ReadClock()
{
    ClockBytes c;
    std::memcpy(c.data(), Clock_Bytes(), 7);
    return c;
}

class ClockTest : public SimTest {};

TEST_F(ClockTest, WeekdaysFollowTheCalendar)
{
    struct Row {
        std::uint8_t day, month, year, weekday;
    };
    // Weekdays count from Monday = 0 to Sunday = 6, and the year byte counts from 2000, so 99 is
    // 2099. Year 0 is tested on 1 March, just after the leap day of 2000.
    for (const Row& row : {Row{1, 1, 1, 0}, Row{22, 10, 17, 6}, Row{29, 2, 24, 3}, Row{31, 12, 99, 3},
                           Row{1, 3, 0, 2}}) {
        // 9 is no weekday, so the check fails if Compute_Weekday leaves the byte untouched.
        SetClock({0, 0, 0, 9, row.day, row.month, row.year});
        Compute_Weekday();
        // The casts are needed because a std::uint8_t would be streamed as a character.
        EXPECT_EQ(ReadClock()[kWeekday], row.weekday) << int(row.day) << "/" << int(row.month) << "/" << int(row.year);
    }
}

TEST_F(ClockTest, LocalTimeAndClockBytesConvertBothWays)
{
    struct Row {
        ClockBytes clock;
        // Counted in units of 100 ns from 1601, hence the factor 10'000'000 per second. The last
        // row lies before 2001: from 1 March 2000 to 1 January 2001 are 306 days, and one second
        // less gives 29 February 23:59:59.
        std::uint64_t localTime;
    };
    const Row rows[] = {
        {{0, 0, 0, 0, 1, 1, 1}, 126227808000000000ull},
        // 2017-10-22 13:45:30, a Sunday, 6138 days after 2001-01-01.
        {{30, 45, 13, 6, 22, 10, 17}, 126227808000000000ull + (6138ull * 86400 + 13 * 3600 + 45 * 60 + 30) * 10'000'000},
        {{59, 59, 23, 1, 29, 2, 00}, 126227808000000000ull - 306ull * 86400 * 10'000'000 - 10'000'000},
    };
    for (const Row& row : rows) {
        SetClock(row.clock);
        std::uint64_t localTime = 0;
        ASSERT_TRUE(FileTime_From_Clock(localTime));
        EXPECT_EQ(localTime, row.localTime);
        // Clears the clock so that the bytes read back, weekday included, must come from the
        // conversion and not from the SetClock above.
        SetClock({});
        Clock_From_FileTime(row.localTime + 9'999'999);  // fractions of a second are dropped
        EXPECT_EQ(ReadClock(), row.clock);
    }
}

TEST_F(ClockTest, AClockWithoutAValidDateKeepsTheLocalTime)
{
    // An arbitrary value that no conversion of these clocks would give. The rows break one field
    // each: day 31 in April, month 13, second 60 and hour 24.
    NanoHeureLocale = 42;
    for (const ClockBytes& bad : {ClockBytes{0, 0, 0, 0, 31, 4, 17}, ClockBytes{0, 0, 0, 0, 1, 13, 17},
                                  ClockBytes{60, 0, 0, 0, 1, 1, 17}, ClockBytes{0, 0, 24, 0, 1, 1, 17}}) {
        SetClock(bad);
        Update_Local_Time();
        EXPECT_EQ(NanoHeureLocale, 42u);
    }
}

TEST_F(ClockTest, AdjustmentsCarryAcrossDaysMonthsAndYears)
{
    struct Row {
        const char* name;
        ClockBytes before;
        std::uint8_t n;
        AdjustKind kind;
        ClockBytes after;
    };
    // In the last row nothing is added, but 75 seconds are out of range: 15 remain and the carry
    // runs through minute, hour, day and month to 1 May, moving the weekday from 2 to 3.
    const Row rows[] = {
        {"-60 min over the end of February", {0, 30, 0, 2, 1, 3, 17}, 60, kSubtractMinutes, {0, 30, 23, 1, 28, 2, 17}},
        {"-60 min in a leap year", {0, 30, 0, 4, 1, 3, 16}, 60, kSubtractMinutes, {0, 30, 23, 3, 29, 2, 16}},
        {"+60 min over the new year", {10, 30, 23, 6, 31, 12, 17}, 60, kAddMinutes, {10, 30, 0, 0, 1, 1, 18}},
        {"-10 s over the new year", {5, 0, 0, 0, 1, 1, 18}, 10, kSubtractSeconds, {55, 59, 23, 6, 31, 12, 17}},
        {"+90 s", {45, 59, 10, 2, 5, 4, 17}, 90, kAddSeconds, {15, 1, 11, 2, 5, 4, 17}},
        {"normalise", {75, 59, 23, 2, 30, 4, 17}, 0, kNormalise, {15, 0, 0, 3, 1, 5, 17}},
    };
    for (const Row& row : rows) {
        SetClock(row.before);
        Adjust_Clock(row.n, row.kind);
        EXPECT_EQ(ReadClock(), row.after) << row.name;
        std::uint64_t expected = 0;
        // Update_Local_Time is not called here, so a match shows that Adjust_Clock itself brings
        // NanoHeureLocale in line with the new clock.
        ASSERT_TRUE(FileTime_From_Clock(expected));
        EXPECT_EQ(NanoHeureLocale, expected) << row.name;
    }
}

// Rules: shift 60 min, enabled, from the last Sunday of March to the last
// Sunday of October.
class SummerTimeTest : public ClockTest {
protected:
    void SetUp() override
    {
        ClockTest::SetUp();
        // 5 as the week means the last Sunday, not the fifth: March 2017 has only four, and the
        // switch falls on the 26th.
        const std::uint8_t rules[6] = {60, 1, 3, 5, 10, 5};
        std::memcpy(Rec() + kSummerRules, rules, 6);
    }
    // Clock and state must both be in place before the update, since it decides from the two
    // together. State 0 is summer time, 1 winter time and 2 undetermined.
    static void Evaluate(const ClockBytes& clock, std::uint32_t state)
    {
        SetClock(clock);
        W32(kSummerState, state);
        Update_Summer_Time();
    }
};

TEST_F(SummerTimeTest, TheClockSwitchesAtTheRulesMoments)
{
    struct Row {
        const char* name;
        ClockBytes before;
        std::uint32_t stateBefore;
        ClockBytes after;
        std::uint32_t stateAfter;
    };
    // The hour moves only when a known state changes. In July, state 1 becomes 0 and 12:00 becomes
    // 13:00, while state 2 becomes 0 with the clock left alone. After the October change the clock
    // shows 02:00 again, and state 1 keeps it from being set back twice.
    const Row rows[] = {
        {"March, last Sunday 02:00", {0, 0, 2, 6, 26, 3, 17}, 1, {0, 0, 3, 6, 26, 3, 17}, 0},
        {"March, last Sunday 01:59", {0, 59, 1, 6, 26, 3, 17}, 1, {0, 59, 1, 6, 26, 3, 17}, 1},
        {"March, the Sunday before", {0, 0, 12, 6, 19, 3, 17}, 1, {0, 0, 12, 6, 19, 3, 17}, 1},
        {"October, last Sunday 03:00", {0, 0, 3, 6, 29, 10, 17}, 0, {0, 0, 2, 6, 29, 10, 17}, 1},
        {"October, back at 02:00 stays", {0, 0, 2, 6, 29, 10, 17}, 1, {0, 0, 2, 6, 29, 10, 17}, 1},
        {"October, 02:59 in summer", {0, 59, 2, 6, 29, 10, 17}, 0, {0, 59, 2, 6, 29, 10, 17}, 0},
        {"July, unknown state", {0, 0, 12, 0, 10, 7, 17}, 2, {0, 0, 12, 0, 10, 7, 17}, 0},
        {"December, unknown state", {0, 0, 12, 0, 11, 12, 17}, 2, {0, 0, 12, 0, 11, 12, 17}, 1},
        {"July in winter time", {0, 0, 12, 0, 10, 7, 17}, 1, {0, 0, 13, 0, 10, 7, 17}, 0},
    };
    for (const Row& row : rows) {
        Evaluate(row.before, row.stateBefore);
        EXPECT_EQ(ReadClock(), row.after) << row.name;
        EXPECT_EQ(R32(kSummerState), row.stateAfter) << row.name;
    }
}

TEST_F(SummerTimeTest, DisabledRulesChangeNothing)
{
    W8(kSummerRules + 1, 0);
    // With the rules enabled, this same clock and state would give 13:00 and state 0.
    Evaluate({0, 0, 12, 0, 10, 7, 17}, 1);
    EXPECT_EQ(R32(kSummerState), 1u);
    EXPECT_EQ(ReadClock()[kHour], 12);
}

TEST_F(SummerTimeTest, FirstToFourthSundayRules)
{
    // From the second Sunday of March to the first Sunday of November.
    const std::uint8_t rules[6] = {60, 1, 3, 2, 11, 1};
    std::memcpy(Rec() + kSummerRules, rules, 6);
    Evaluate({0, 0, 2, 6, 12, 3, 17}, 1);  // 2017-03-12, the second Sunday
    EXPECT_EQ(R32(kSummerState), 0u);
    Evaluate({0, 0, 1, 6, 5, 11, 17}, 0);  // 2017-11-05 01:00, first Sunday, before 03:00
    EXPECT_EQ(R32(kSummerState), 0u);
    Evaluate({0, 0, 9, 0, 6, 11, 17}, 0);  // the Monday after
    EXPECT_EQ(R32(kSummerState), 1u);
}

TEST_F(ClockTest, APanelClockSetClampsTheDayAndReevaluates)
{
    SetClock({0, 15, 10, 0, 31, 4, 17});
    // Starts from a known state, so that the 2 expected below shows that Set_Clock discards it.
    W32(kSummerState, 1);
    Set_Clock();
    EXPECT_EQ(ReadClock()[kDay], 30);
    EXPECT_EQ(ReadClock()[kWeekday], 6);  // 2017-04-30 was a Sunday
    EXPECT_EQ(R32(kSummerState), 2u);     // no rules: the state stays undetermined
}

TEST_F(ClockTest, CompareDateTimeIgnoresSecondsAndWeekdays)
{
    struct Row {
        ClockBytes a, b;
        // 0 when a is later, 1 when both are equal, 2 when a is earlier.
        std::uint8_t result;
    };
    // The last row has the later hour in a but the later day in b, so the date must outweigh the
    // time.
    for (const Row& row : {Row{{5, 0, 10, 1, 2, 3, 17}, {59, 0, 10, 4, 2, 3, 17}, 1},
                           Row{{0, 1, 10, 0, 2, 3, 17}, {0, 0, 10, 0, 2, 3, 17}, 0},
                           Row{{0, 0, 10, 0, 2, 3, 17}, {0, 0, 10, 0, 2, 3, 18}, 2},
                           Row{{0, 0, 10, 0, 2, 3, 17}, {0, 0, 9, 0, 3, 3, 17}, 2}})
        EXPECT_EQ(Compare_Date_Time(row.a.data(), row.b.data()), row.result);
}

}  // namespace
}  // namespace simu::test
