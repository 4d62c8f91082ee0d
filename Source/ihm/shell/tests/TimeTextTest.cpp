/*
 * Checks the split of seconds into hours, minutes and seconds with its way back, and the date
 * layouts with their blank form.
 */
#include <gtest/gtest.h>

#include "shell/TimeText.h"

namespace {

TEST(SecondsToHmsTest, TruncatesTowardZero)
{
    struct Case {
        // Each part carries the sign of the total, which lets the sum below return to it.
        int total, hours, minutes, seconds;
    } cases[] = {{3661, 1, 1, 1}, {-61, 0, -1, -1}, {0, 0, 0, 0}, {-3661, -1, -1, -1}};
    for (const Case& c : cases) {
        int h = 99, m = 99, s = 99;
        SecondsToHms(c.total, h, m, s);
        EXPECT_EQ(h, c.hours) << c.total;
        EXPECT_EQ(m, c.minutes) << c.total;
        EXPECT_EQ(s, c.seconds) << c.total;
        int back = 0;
        HmsToSeconds(h, m, s, back);
        EXPECT_EQ(back, c.total);
    }
}

TEST(FormatDateTextTest, LaysOutEachKind)
{
    // 45292.5 is 1 January 2024 at noon.
    EXPECT_EQ(FormatDateText(45292.5, 0, false), QStringLiteral("01/01/2024 12:00:00"));
    // Kind 1 puts the month first: this is 2 January.
    EXPECT_EQ(FormatDateText(45293.75, 1, false), QStringLiteral("01/02/2024 18:00:00"));
    // The fraction has no exact binary form, so the seconds depend on rounding to the nearest.
    EXPECT_EQ(FormatDateText(45292.0 + 3661.0 / 86400.0, 2, false), QStringLiteral("2024/01/01 01:01:01"));
    EXPECT_EQ(FormatDateText(45292.5, 7, false), QStringLiteral("12:00:00"));
    EXPECT_EQ(FormatDateText(0.0, 0, false), QStringLiteral("30/12/1899 00:00:00"));
}

TEST(FormatDateTextTest, BlankOrInvalidGivesMinusOnes)
{
    EXPECT_EQ(FormatDateText(45292.5, 0, true), QStringLiteral("-1/-1/-1 -1:-1:-1"));
    // The minus sign counts in the width, so four places give "-001" and two give "-1".
    EXPECT_EQ(FormatDateText(1e12, 2, false), QStringLiteral("-001/-1/-1 -1:-1:-1"));
}

}  // namespace
