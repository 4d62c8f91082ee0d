// One cycle of one pool-filtration instance: a daily pump run from a start
// time for a duration that follows the water temperature. Mirrors the
// controller's routine, odd cases included (61 minutes run one hour; a run
// moved while it crosses midnight is not latched).
#include "PoolSimulation.h"

#include <algorithm>
#include <array>

#include "metier/MetierSimu.h"

namespace pool {
namespace {

using namespace metier::simu_ops;

// Byte offsets of the operands, two bytes apart in the order inputs, outputs, internal variables,
// parameters, as the library's traits list them.
enum Operand : std::uint32_t {
    kEnable = 0, kLonger = 2, kShorter = 4, kHalf = 6, kStart = 8, kTemperature = 10, kPump = 12, kDuration = 14,
    kEndDay = 16, kStartDay = 18, kPrevStart = 20, kDone = 22, kParameters = 24,
};
constexpr std::uint32_t kOperandBytes = 26;
// Sits above the weekday, which takes the low three bits of the same byte.
constexpr std::uint8_t kDoneBit = 0x08;
constexpr int kHottest = kTableSize - 1;

using Table = std::array<std::uint16_t, kTableSize>;

std::array<Table, 3> MakeTables()
{
    std::array<Table, 3> tables{};
    for (int i = 0; i < kTableSize; ++i) {
        // Minutes by tenths of a degree: 120 up to 8.0, then a steep rise to 300 at 10.0, where 3
        // * i takes over without a jump. 27.0 degrees gives 810 and 48.0 gives 1440, a full day.
        const int nominal = i <= 80 ? 120 : i <= 100 ? 120 + 9 * (i - 80) : 3 * i;
        tables[0][static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(nominal);
        // x 0.8 and x 1.2 rounded to the nearest (never a half: the
        // products are fifths).
        tables[1][static_cast<std::size_t>(i)] = static_cast<std::uint16_t>((nominal * 4 + 2) / 5);
        // Above 40.0 degrees the longer run would pass 24 hours, so it is held at 1440.
        tables[2][static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(std::min((nominal * 6 + 2) / 5, 1440));
    }
    return tables;
}

}  // namespace

// Both arguments are clamped, so an out-of-range table or index gives the nearest valid entry.
std::uint16_t Duration(int table, int index)
{
    static const std::array<Table, 3> tables = MakeTables();
    return tables[static_cast<std::size_t>(std::clamp(table, 0, 2))][static_cast<std::size_t>(std::clamp(index, 0, kHottest))];
}

void Simulate()
{
    // A disabled block keeps its outputs and internal variables, but its operands must still be
    // skipped, as on each way out.
    if (ReadBit(kEnable) != 1) {
        SkipOperands(kOperandBytes);
        return;
    }
    const std::uint8_t longer = ReadBit(kLonger);
    const std::uint8_t shorter = ReadBit(kShorter);
    const std::uint8_t half = ReadBit(kHalf);
    const int start = ReadNumber(kStart);
    // The cast makes temperatures below zero negative; they then clamp to index 0.
    const int temperature = static_cast<std::int16_t>(ReadNumber(kTemperature));
    std::uint8_t pump = ReadBit(kPump);
    // Read before the new duration is written to the same operand, so that a change can be noticed
    // below.
    const std::uint16_t previousDuration = ReadNumber(kDuration);
    std::uint8_t endDay = ReadByteVar(kEndDay);
    std::uint8_t startDay = ReadByteVar(kStartDay);
    const std::uint16_t previousStart = ReadWordVar(kPrevStart);
    std::uint8_t done = ReadByteVar(kDone);
    const int reference = ReadParamByte(kParameters, 0) * 10;
    const int minimum = ReadParamByte(kParameters, 1) * 60 + ReadParamByte(kParameters, 2);

    const Clock clock = ReadClock();
    if (!clock.IsSet()) {
        SkipOperands(kOperandBytes);
        return;
    }
    const std::uint8_t weekday = clock.weekday;
    // Times are hour * 100 + minute, so 14:05 is 1405. They compare correctly but cannot be
    // subtracted to get minutes.
    const int now = clock.hour * 100 + clock.minute;
    // The latch holds for the weekday stored with it; on another day it is dropped so that the
    // pump can run again.
    if ((done & 0x07) != weekday)
        done &= static_cast<std::uint8_t>(~kDoneBit);
    // A moved start time ties the run to today, unless today is already its end day.
    if (previousStart != start && weekday != endDay)
        startDay = endDay = weekday;
    WriteWordVar(kPrevStart, static_cast<std::uint32_t>(start));

    int index = std::clamp(temperature, 0, kHottest);
    // Above the reference temperature the last table entry applies: 1440 minutes nominal, 1152
    // shorter.
    if (temperature > reference)
        index = kHottest;
    // With both or neither of the two inputs set, the nominal table is used.
    const int table = longer == 1 && shorter == 0 ? 2 : longer == 0 && shorter == 1 ? 1 : 0;
    int duration = Duration(table, index);
    if (half == 1 && temperature <= reference)
        duration >>= 1;
    // Comes after the halving, so a halved run cannot fall below the minimum either.
    if (duration <= minimum)
        duration = minimum;
    WriteNumber(kDuration, static_cast<std::uint32_t>(duration));

    // The controller converts the duration through thousandths of an hour.
    const int startHour = start / 100, startMinute = start - 100 * startHour;
    // Both divisions cut off: 95 minutes give 1583, then 1 hour and 583 * 6 / 100 = 34 minutes.
    const int thousandths = duration * 1000 / 60;
    const int durationHours = thousandths / 1000, durationMinutes = ((thousandths % 1000) * 6) / 100;
    int endMinute = startMinute + durationMinutes;
    int carry = 0;
    if (endMinute > 59) {
        endMinute -= 60;
        carry = 1;
    }
    int endHour = startHour + durationHours + carry;
    bool crossesMidnight = false;
    // A start at 2200 with 300 minutes reaches hour 27, which becomes 3 on the next day. The end
    // day is set while the pump is off, so a run in progress keeps its end day after midnight.
    if (endHour > 23) {
        endHour -= 24;
        crossesMidnight = true;
        if (pump == 0)
            endDay = static_cast<std::uint8_t>((startDay + 1) % 7);
    }
    const int end = endHour * 100 + endMinute;
    // A changed duration restarts the decision for today. If the time is inside the new window and
    // the latch is clear, the pump comes back on in this same cycle.
    if (duration != previousDuration && !crossesMidnight) {
        pump = 0;
        startDay = endDay = weekday;
    }

    const auto reset = [&] {
        pump = 0;
        startDay = endDay = weekday;
    };
    // The pump state must be read before reset() clears it: the latch is set when a running pump
    // reaches its end, not when the time is merely past it.
    const auto ended = [&] {
        if (pump == 1)
            done = static_cast<std::uint8_t>(weekday | kDoneBit);
        reset();
    };
    if (startDay == endDay) {
        if (now >= start && now < end) {
            if (!(done & kDoneBit))
                pump = 1;
        } else if (now >= end) {
            ended();
        } else {
            reset();
        }
    } else if (weekday == startDay) {
        if (now < start)
            reset();
        else
            pump = 1;
    } else if (weekday == endDay) {
        // No latch here, so a run that ended this morning does not block the one starting this
        // evening. Before the end time the pump stays as it is.
        if (now >= end)
            reset();
    }

    WriteBit(kPump, pump);
    WriteByteVar(kEndDay, endDay);
    WriteByteVar(kStartDay, startDay);
    WriteByteVar(kDone, done);
    SkipOperands(kOperandBytes);
}

}  // namespace pool
