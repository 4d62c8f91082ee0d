/*
 * Keeps a calendar clock as seven single bytes inside the record and carries changes through them
 * from seconds up to years. The year byte counts from 2000 and the weekday runs from 0 for Monday
 * to 6 for Sunday, unlike CivilTime. NanoHeureLocale holds the same time as a 64-bit count and is
 * refreshed after an adjustment. Summer time depends on the weekday to find the switching Sunday,
 * so Set_Clock corrects the day and computes the weekday before it applies the rules.
 */
#include "Clock.h"

#include <algorithm>

#include "CivilTime.h"
#include "Memory.h"

namespace simu {
namespace {

void NextDay(std::uint8_t* c)
{
    c[kWeekday] = c[kWeekday] >= 6 ? 0 : std::uint8_t(c[kWeekday] + 1);
    // Days_In_Month reads the shared clock, not c, so c must point to Clock_Bytes(). The month
    // must still be the old one at this test.
    if (++c[kDay] > Days_In_Month()) {
        c[kDay] = 1;
        if (++c[kMonth] > 12) {
            c[kMonth] = 1;
            ++c[kYear];
        }
    }
}

void PreviousDay(std::uint8_t* c)
{
    c[kWeekday] = c[kWeekday] == 0 || c[kWeekday] > 6 ? 6 : std::uint8_t(c[kWeekday] - 1);
    if (--c[kDay] == 0) {
        if (--c[kMonth] == 0) {
            c[kMonth] = 12;
            --c[kYear];
        }
        // Comes after the month change because the length of the new month is needed: going back
        // from 1 March gives the last day of February.
        c[kDay] = Days_In_Month();
    }
}

}  // namespace

std::uint8_t* Clock_Bytes()
{
    return Rec() + kClock;
}

void Clock_From_FileTime(std::uint64_t localTime)
{
    const CivilTime t = CivilFromUnits(localTime);
    std::uint8_t* c = Clock_Bytes();
    c[kSecond] = std::uint8_t(t.second);
    c[kMinute] = std::uint8_t(t.minute);
    c[kHour] = std::uint8_t(t.hour);
    // Turns Sunday = 0 into Monday = 0: Sunday becomes 6 and Monday 0.
    c[kWeekday] = std::uint8_t(t.weekday == 0 ? 6 : t.weekday - 1);
    c[kDay] = std::uint8_t(t.day);
    c[kMonth] = std::uint8_t(t.month);
    c[kYear] = std::uint8_t(t.year - 2000);
}

bool FileTime_From_Clock(std::uint64_t& localTime)
{
    const std::uint8_t* c = Clock_Bytes();
    CivilTime t{};
    t.year = 2000 + c[kYear];
    t.month = c[kMonth];
    t.day = c[kDay];
    t.hour = c[kHour];
    t.minute = c[kMinute];
    t.second = c[kSecond];
    return UnitsFromCivil(t, localTime);
}

void Update_Local_Time()
{
    // A clock that holds no valid date keeps the last local time.
    std::uint64_t localTime;
    if (FileTime_From_Clock(localTime))
        NanoHeureLocale = localTime;
}

void Save_Clock()
{
    std::copy_n(Clock_Bytes(), 7, IS133_HorlogeSave);
}

bool Clock_Changed()
{
    return !std::equal(IS133_HorlogeSave, IS133_HorlogeSave + 7, Clock_Bytes());
}

std::uint8_t Days_In_Month()
{
    const std::uint8_t* c = Clock_Bytes();
    const std::uint8_t month = c[kMonth];
    // Checked before the tables are indexed, so a bad month yields 31 and no read outside them.
    if (month < 1 || month > 12)
        return 31;
    // Division by 4 is enough for years 2000 to 2099, because 2000 itself is a leap year.
    return c[kYear] % 4 == 0 ? TabNbrJourBissex[month] : TabNbrJour[month];
}

void Compute_Weekday()
{
    std::uint8_t* c = Clock_Bytes();
    const int month = c[kMonth];
    // a is 1 for January and February, which then count as months 11 and 12 of the year before.
    const int a = (14 - month) / 12;
    const int y = c[kYear] + 2000 - a;
    const int m = month + 12 * a - 2;
    // The 15 stands for the century terms, 20 - 5 for 2000 to 2099. For 1 January 2001: 1 + 2000 +
    // 500 - 15 + 28 = 2514, remainder 1, a Monday, stored as 0.
    const int d = (c[kDay] + y + y / 4 - 15 + 31 * m / 12) % 7;  // 0 = Sunday
    c[kWeekday] = std::uint8_t(d == 0 ? 6 : d - 1);
}

void Adjust_Clock(std::uint8_t n, AdjustKind kind)
{
    std::uint8_t* c = Clock_Bytes();
    // Held as int so that a subtraction can go below 0 before the loops carry it. 23:59:50 plus 20
    // seconds becomes 70 seconds, then minute 60, then hour 24, and ends as 00:00:10 with one
    // NextDay.
    int second = c[kSecond], minute = c[kMinute], hour = c[kHour];
    switch (kind) {
    case kAddSeconds: second += n; break;
    case kAddMinutes: minute += n; break;
    case kSubtractSeconds: second -= n; break;
    case kSubtractMinutes: minute -= n; break;
    case kNormalise: break;
    }
    for (; second > 59; second -= 60)
        ++minute;
    for (; second < 0; second += 60)
        --minute;
    for (; minute > 59; minute -= 60)
        ++hour;
    for (; minute < 0; minute += 60)
        --hour;
    c[kSecond] = std::uint8_t(second);
    c[kMinute] = std::uint8_t(minute);
    for (; hour > 23; hour -= 24)
        NextDay(c);
    for (; hour < 0; hour += 24)
        PreviousDay(c);
    c[kHour] = std::uint8_t(hour);
    Update_Local_Time();
}

// Tells whether the clock is still before the given hour on the n-th Sunday of a month, where 5
// means the last one. Months are compared within the current year.
bool Before_Switch(std::uint8_t month, std::uint8_t sunday, std::uint8_t hour)
{
    const std::uint8_t* c = Clock_Bytes();
    if (c[kMonth] != month)
        return c[kMonth] < month;
    const int today = c[kDay];
    const bool isSunday = c[kWeekday] == 6;
    // Sundays from day 1 to today, and in the whole month.
    const int lastSunday = today - (c[kWeekday] + 1) % 7;
    // On Wednesday the 18th the last Sunday was the 15th, so three have come. If it works out
    // below 1, the month has had no Sunday yet.
    const int upToToday = lastSunday >= 1 ? (lastSunday - 1) / 7 + 1 : 0;
    const int nextSunday = lastSunday + 7;
    const int days = Days_In_Month();
    const int inMonth = upToToday + (nextSunday <= days ? (days - nextSunday) / 7 + 1 : 0);
    const int target = sunday == 5 ? inMonth : sunday;
    if (upToToday < target)
        return true;
    if (upToToday > target)
        return false;
    // The count has just reached the target. On the Sunday itself the hour decides, and on the
    // days after it the moment has passed.
    return isSunday && c[kHour] < hour;
}

void Update_Summer_Time()
{
    const std::uint8_t* rules = Rec() + kSummerRules;
    const std::uint8_t shift = rules[0], startMonth = rules[2], startSunday = rules[3];
    const std::uint8_t endMonth = rules[4], endSunday = rules[5];
    if (rules[1] == 0)
        return;
    // State 0 is summer time and 1 is winter time. Another value, such as the 2 from Set_Clock,
    // takes on the season without moving the clock.
    std::uint32_t state = R32(kSummerState);
    const bool started = !Before_Switch(startMonth, startSunday, 2);
    // Once turned back, the end moment counts from 00:00 of that Sunday, so
    // the clock is not turned forward again during the repeated hour.
    const bool beforeEnd = Before_Switch(endMonth, endSunday, state == 1 ? 0 : 3);
    // When the end month comes before the start month, summer spans the new year, so one of the
    // two conditions is enough. Equal months give no summer time.
    const bool summer = endMonth > startMonth   ? started && beforeEnd
                        : endMonth < startMonth ? started || beforeEnd
                                                : false;
    bool shifted = false;
    if (summer) {
        if (state == 1) {
            Adjust_Clock(shift, kAddMinutes);
            shifted = true;
        }
        state = 0;
    } else {
        if (state == 0) {
            Adjust_Clock(shift, kSubtractMinutes);
            shifted = true;
        }
        state = 1;
    }
    W32(kSummerState, state);
    if (shifted) {
        Compute_Weekday();
        Update_Local_Time();
    }
}

void Set_Clock()
{
    std::uint8_t* c = Clock_Bytes();
    // Brings a day such as 31 April back to 30 before the weekday is worked out from it.
    c[kDay] = std::min(c[kDay], Days_In_Month());
    Compute_Weekday();
    // A time just set already includes summer time, so state 2 lets the rules record the season
    // without shifting it.
    W32(kSummerState, 2);
    Update_Summer_Time();
    Update_Local_Time();
}

// Returns 0 when b is earlier than a, 2 when it is later and 1 when they agree to the minute.
// Fields go from year down, so the first difference decides. Seconds are not compared.
std::uint8_t Compare_Date_Time(const std::uint8_t* a, const std::uint8_t* b)
{
    for (const ClockField field : {kYear, kMonth, kDay, kHour, kMinute}) {
        if (b[field] < a[field])
            return 0;
        if (b[field] > a[field])
            return 2;
    }
    return 1;
}

}  // namespace simu
