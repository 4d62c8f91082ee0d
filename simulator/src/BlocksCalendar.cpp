// The time switch: its output is the state of the most recent switching
// moment of its table that is not in the future.
#include <cstdint>

#include "BlockSupport.h"
#include "Blocks.h"
#include "Clock.h"

namespace simu::blocks::K52_BLOCK_VARIANT {
namespace {

// A moment to the minute, ordered as the clock compares date-times.
using Moment = std::uint64_t;
constexpr Moment At(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute)
{
    return Moment(year) << 32 | Moment(month) << 24 | Moment(day) << 16 | Moment(hour) << 8 | minute;
}

std::uint8_t MonthLength(unsigned year, unsigned month)
{
    if (month < 1 || month > 12)
        return 31;
    return year % 4 == 0 ? TabNbrJourBissex[month] : TabNbrJour[month];
}

struct Search {
    Moment now;
    unsigned year, month, day;  // today
    std::uint8_t weekday;
    Moment best = At(1, 1, 1, 0, 0);  // 2001-01-01 00:00, output 0
    bool output = false;

    void Offer(Moment candidate, std::uint8_t flags)
    {
        if (candidate > best) {
            best = candidate;
            output = (flags >> 6) & 1;
        }
    }

    // {flags, year - 2000, month, day, hour, minute}; year or month 0 repeat
    // every year or month, day 0 disables the entry.
    void Dated(const std::uint8_t* e)
    {
        const unsigned y = e[1], m = e[2], d = e[3], h = e[4], mi = e[5];
        if (d == 0 || y > year)
            return;
        for (unsigned Y = y ? y : year; Y >= 1; --Y) {
            const unsigned last = Y == year ? month : 12;
            for (unsigned M = m ? m : last; M >= 1 && M <= last; M = m ? 0 : M - 1) {
                const Moment candidate = At(Y, M, d, h, mi);
                if (candidate <= now) {
                    Offer(candidate, e[0]);
                    return;
                }
            }
            if (y)
                return;
        }
    }

    // {flags, week-of-month mask, weekday mask, hour, minute}: today, then
    // each day before, until a day qualifies or none could beat the best.
    void Weekly(const std::uint8_t* e)
    {
        const std::uint8_t weeks = e[1] & 0x1F, days = e[2] & 0x7F, h = e[3], mi = e[4];
        if (weeks == 0 || days == 0 || day < 1 || day > 31 || month < 1 || month > 12)
            return;
        unsigned Y = year, M = month, D = day;
        std::uint8_t W = weekday;
        while (Y >= 1 && At(Y, M, D, 23, 59) > best) {
            const Moment candidate = At(Y, M, D, h, mi);
            const bool inWeek = (weeks >> ((D - 1) / 7 % 8)) & 1;
            const bool onDay = W < 7 && ((days >> W) & 1);
            if (candidate <= now && inWeek && onDay) {
                Offer(candidate, e[0]);
                return;
            }
            W = W == 0 || W > 6 ? 6 : std::uint8_t(W - 1);
            if (--D == 0) {
                if (--M == 0) {
                    M = 12;
                    --Y;
                }
                D = MonthLength(Y, M);
            }
        }
    }
};

}  // namespace

K52_BLOCK(TimeSwitch)
{
    const std::uint8_t* c = Clock_Bytes();
    Search search{At(c[kYear], c[kMonth], c[kDay], c[kHour], c[kMinute]),
                  c[kYear], c[kMonth], c[kDay], c[kWeekday]};
    // The table lies in the parameter zone at the offset held in operand 2:
    // {unused, n6, n6 × 6 bytes, n5, n5 × 5 bytes}. A table that would leave
    // the zone counts as empty.
    const std::uint32_t offset = Operand_Word(2);
    const std::uint8_t* zone = Rec() + kParameterZone;
    const auto fits = [offset](std::uint32_t bytes) { return offset + bytes <= kParameterZoneSize; };
    if (fits(2)) {
        const std::uint32_t dated = zone[offset + 1];
        const std::uint32_t weeklyCountAt = 2 + 6 * dated;
        if (fits(weeklyCountAt + 1)) {
            const std::uint32_t weekly = zone[offset + weeklyCountAt];
            if (fits(weeklyCountAt + 1 + 5 * weekly)) {
                for (std::uint32_t i = 0; i < dated; ++i)
                    search.Dated(zone + offset + 2 + 6 * i);
                for (std::uint32_t i = 0; i < weekly; ++i)
                    search.Weekly(zone + offset + weeklyCountAt + 1 + 5 * i);
            }
        }
    }
    Write_Bit(0, search.output);
}

}  // namespace simu::blocks::K52_BLOCK_VARIANT
