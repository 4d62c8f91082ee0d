// Integer civil-date arithmetic (proleptic Gregorian calendar, no time zone)
// between a 64-bit count of 100-ns units since 1601-01-01 00:00 and a date
// and time of day.
#pragma once

#include <cstdint>

namespace simu {

struct CivilTime {
    std::int32_t year;
    std::uint32_t month, day, hour, minute, second;
    std::uint32_t weekday;  // 0 Sunday .. 6 Saturday
};

inline constexpr std::uint64_t kUnitsPerSecond = 10'000'000;
inline constexpr std::uint64_t kUnitsPerDay = kUnitsPerSecond * 86'400;

// Days from 1970-01-01 of a date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, std::uint32_t m, std::uint32_t d)
{
    // January and February are counted as the end of the year before, so a leap day falls on the
    // last day of the counted year.
    y -= m <= 2;
    // Whole 400-year blocks of 146097 days. The subtraction of 399 rounds down for negative years,
    // which keeps yoe in 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::uint32_t yoe = std::uint32_t(y - era * 400);
    // Days since 1 March: 1 April gives (153 + 2) / 5 = 31.
    const std::uint32_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::uint32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

// Negative (-134774), since 1601 lies before 1970.
inline constexpr std::int64_t kEpoch1601 = DaysFromCivil(1601, 1, 1);

constexpr bool IsLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr std::uint32_t DaysInMonth(std::int64_t y, std::uint32_t m)
{
    constexpr std::uint8_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table without a check.
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Runs DaysFromCivil backwards and takes the time of day from the rest. Fractions of a second are
// dropped.
constexpr CivilTime CivilFromUnits(std::uint64_t units)
{
    const std::int64_t days = std::int64_t(units / kUnitsPerDay) + kEpoch1601;
    const std::uint64_t seconds = units % kUnitsPerDay / kUnitsPerSecond;
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::uint32_t doe = std::uint32_t(z - era * 146097);
    const std::uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March, 0 to 11. Values 10 and 11 are January and February, which get
    // their year back below.
    const std::uint32_t mp = (5 * doy + 2) / 153;
    CivilTime t{};
    t.day = doy - (153 * mp + 2) / 5 + 1;
    t.month = mp < 10 ? mp + 3 : mp - 9;
    t.year = std::int32_t(std::int64_t(yoe) + era * 400 + (t.month <= 2));
    t.hour = std::uint32_t(seconds / 3600);
    t.minute = std::uint32_t(seconds / 60 % 60);
    t.second = std::uint32_t(seconds % 60);
    // The remainder is negative for days before 1970, so 7 is added first. Day 0 gives 11 % 7 = 4,
    // Thursday.
    t.weekday = std::uint32_t((days % 7 + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    return t;
}

// False, leaving `units` alone, when the fields are no valid date and time
// from 1601 on.
constexpr bool UnitsFromCivil(const CivilTime& t, std::uint64_t& units)
{
    // The month is tested before DaysInMonth uses it. The lower limit on the year keeps the day
    // count from going negative before the cast.
    if (t.year < 1601 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DaysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59)
        return false;
    const std::int64_t days = DaysFromCivil(t.year, t.month, t.day) - kEpoch1601;
    units = std::uint64_t(days) * kUnitsPerDay +
            (t.hour * 3600ull + t.minute * 60ull + t.second) * kUnitsPerSecond;
    return true;
}

static_assert(DaysFromCivil(2001, 1, 1) - kEpoch1601 == 146097);
static_assert(CivilFromUnits(126227808000000000ull).year == 2001);
static_assert(CivilFromUnits(126227808000000000ull).weekday == 1);

}  // namespace simu
