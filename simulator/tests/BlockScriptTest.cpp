// Blocks that keep state, count time or touch the I/O images, each driven
// over a scripted run: every row sets what changed, runs the block once and
// checks its results.
#include <cstring>
#include <string>
#include <vector>

#include "Clock.h"
#include "OpcodeTable.h"
#include "SimTest.h"

namespace simu::test {
namespace {

// One step of a script. Blocks keep their state from one run to the next, so `given` lists only
// what changes before this run, and `expected` only the results worth checking after it. An empty
// list changes or checks nothing.
struct Run {
    std::vector<Item> given;
    std::vector<Item> expected;
};

// A row of the script table: one block, its operands and the runs it goes through. The last two
// members have defaults, so a row can end after its runs.
struct Script {
    const char* name;
    std::uint16_t opcode;
    // May be shorter than the opcode's operand length; the test fills the rest with zero bytes.
    Operands operands;
    // Applied once, before the first run, for presets and parameter records that stay the same
    // over the script.
    std::vector<Item> setup;
    std::vector<Run> runs;  // the first run is the program's first cycle
    // Passed to RunCyclic in each run of the script. ETAT_MODULE needs more than kRun because its
    // outputs report these status bits.
    std::uint32_t status = kRun;
    void (*prepare)() = nullptr;
};

// Sets the millisecond counter that time bases read, so that a script moves time by exact steps
// instead of waiting.
Item Ms(std::int64_t v) { return Rec16(kMilliseconds, v); }
// Sets only the seconds of the clock, for the blocks that count changes of the second instead of
// milliseconds.
Item Second(std::int64_t v) { return Rec8(kClock + kSecond, v); }

// Common operand lists (records at 0x0100).
const Operands kDelay{0, 1, 2, 0x6000, 0x6002, 0x6004, 0x6006, 3, 0x6008, 0x600A, 0x0100};
// Bit 0 starts the blinker and bit 1 is its output. The words from 0x6006 are the two phase times
// and the limit, 0x6004 is the count held against that limit, and byte 0x600E is the stage: 1
// while blinking, 2 once finished, 0 after the input falls. With a limit of 1 period the stage
// reaches 2 on the third run. In mode 2 the limit is a duration, so 0x6004 climbs from 0 to 3 and
// then stays there.
const Operands kFlicker{0, 1, 0x6000, 0x6002, 0x6004, 0x6006, 0x6008, 0x600A, 0x600C, 0x600D, 0x600E, 0x0100};
// Bit 0 triggers, bit 2 is the output, 0x6000 the elapsed units and 0x6002 the preset. With a
// preset of 2 and base 6, the run of the edge switches the output on, the next brings the elapsed
// word to 1, and the one after ends the pulse and clears the word. In base 3, byte 0x6005 counts
// the ticks inside a unit: two steps of 100 ms bring it to 2 while the output stays on.
const Operands kOneShot{0, 1, 2, 0x6000, 0x6002, 3, 0x6004, 0x6005, 0x0100};
// 0x6000 is the total, 0x6002 the preset and 0x6006 the milliseconds not yet counted. In base 2 a
// unit is counted only once more than 100 ms have gathered: at 100 the total is still 0 and the
// rest 100, at 110 the total is 1 and the rest 10. Carrying the rest keeps uneven run times from
// losing time.
const Operands kTotaliser{0, 1, 2, 0x6000, 0x6002, 3, 0x6004, 0x6006, 0x0100};
// Bits 0 and 1 count up and down, bit 2 resets and bit 3 is the output. 0x6000 is the count,
// 0x6002 the pulse's progress, 0x6004 the preset and word 0x0100 the pulse length. Byte 0x6006 is
// a time stamp that keeps only the low byte of the milliseconds, which is why the scripts expect
// 44 at 300 ms (300 - 256) and 88 at 600 ms (600 - 512).
const Operands kCounter{0, 1, 2, 3, 0x6000, 0x6002, 0x6004, 4, 5, 0x6006, 0x0100};
// 0x6000 holds hours, 0x6002 minutes and 0x6009 seconds, while 0x6004 and 0x6006 are the limits in
// hours and minutes. Time counts when the clock's second differs from the one last seen: starting
// at 58, second 11 gives 59, a second run in the same second changes nothing, and second 12 rolls
// over to 0 and adds a minute. At 32767 hours the count stops, even with 59 minutes and 59 seconds
// waiting to roll over.
const Operands kHourMeter{0, 1, 2, 0x6000, 0x6002, 0x6004, 0x6006, 0x6008, 0x6009, 3};
// Bits 10 to 17 are the eight outputs and 0x6000 is the position. Byte 0x0101 gives the number of
// steps, and one pattern byte per step follows it, bit n driving output 10 + n: 0x82 at step 1
// switches on 11 and 17. With 3 steps, an edge on bit 0 moves the position 0, 1, 2, 0 and bit 1
// moves it back from 0 to 2. The stored position 60 lies outside the steps and becomes 0 in the
// first run.
const Operands kCam = Operands{0, 1, 2}.Words({10, 11, 12, 13, 14, 15, 16, 17}).Words({0x6000, 3, 4, 0x0100});
// The output bit and the offset of the event table. 0x0200 has to match the default of
// TimeSwitchTable, or the block would read its events from another place than the one written.
const Operands kTimeSwitch{0, 0x0200};

// Lays out an event table as bytes: a 0, the number of dated events, those events at 6 bytes each,
// the number of weekly events, and those at 5 bytes each. A dated event is {state, year, month,
// day, hour, minute}, where year 0 or month 0 matches any and day 0 disables it. A weekly one is
// {state, week mask, weekday mask, hour, minute}, with Monday as bit 0 of the weekday mask. State
// 0x40 switches on and 0x00 switches off.
std::vector<Item> TimeSwitchTable(std::vector<std::uint8_t> dated, std::vector<std::uint8_t> weekly,
                                  std::uint32_t at = 0x0200)
{
    std::vector<Item> items;
    // The counts come from the list lengths, so each list has to hold whole events: 12 dated bytes
    // give 2, while 13 would also give 2 and shift what is read after them.
    std::vector<std::uint8_t> bytes = {0, std::uint8_t(dated.size() / 6)};
    bytes.insert(bytes.end(), dated.begin(), dated.end());
    bytes.push_back(std::uint8_t(weekly.size() / 5));
    bytes.insert(bytes.end(), weekly.begin(), weekly.end());
    // One item per byte, at consecutive offsets. A single weekly event takes 8 bytes, 0x0200 to
    // 0x0207, with its state at 0x0203.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        items.push_back(Byte(std::uint32_t(at + i), bytes[i]));
    return items;
}

// Tuesday 2017-10-24 07:00:00.
std::vector<Item> Tuesday0700()
{
    // Weekdays count from Monday as 0, so Tuesday is 1, and the year has two digits. The seconds
    // are left as they are.
    return {Rec8(kClock + kMinute, 0), Rec8(kClock + kHour, 7), Rec8(kClock + kWeekday, 1),
            Rec8(kClock + kDay, 24), Rec8(kClock + kMonth, 10), Rec8(kClock + kYear, 17)};
}

// Takes the first list by value and appends the second, so the items of b come last. ARCHIVE_S
// relies on that order: its minute 45 has to be set after the minute 0 of Tuesday0700.
std::vector<Item> Join(std::vector<Item> a, const std::vector<Item>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The table that the test walks through, grouped by kind of block. Small operand numbers are bits,
// as in Bit(2, 1), those from 0x6000 are places in the data area, and 0x0100 is the block's
// parameter record. Where a record holds a time base, 6 counts one unit per run, which lets a row
// predict its results without setting any time. With on delay 2 and off delay 1, DELAY therefore
// switches on two runs after the rising edge and off one run after the falling one.
const std::vector<Script>& Scripts()
{
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid while the test walks through it.
    static const std::vector<Script> scripts = {
        // ---- On/off delays ----------------------------------------------------------
        {"DELAY every run: on after 2, off after 1", 6, kDelay,
         {Word(0x6004, 2), Word(0x6006, 1), Byte(0x0101, 6)},
         {{{}, {Bit(2, 0)}},
          {{Bit(0, 1)}, {Bit(2, 0), Word(0x6000, 0)}},
          {{}, {Bit(2, 0), Word(0x6000, 1)}},
          {{}, {Bit(2, 1)}},
          {{Bit(0, 0)}, {Bit(2, 1)}},
          {{}, {Bit(2, 0), Word(0x6000, 0), Word(0x6002, 0)}}}},
        {"DELAY presets 0 switch in the run of the edge", 6, kDelay, {Byte(0x0101, 6)},
         {{{}, {Bit(2, 0)}}, {{Bit(0, 1)}, {Bit(2, 1)}}, {{Bit(0, 0)}, {Bit(2, 0)}}}},
        {"DELAY base 2: a 300 ms step counts no unit", 6, kDelay, {Word(0x6004, 1), Byte(0x0101, 2)},
         {{{Ms(0)}, {Bit(2, 0)}},
          {{Bit(0, 1)}, {Bit(2, 0)}},
          {{Ms(300)}, {Bit(2, 0), Word(0x6000, 0)}},
          {{Ms(400)}, {Bit(2, 1)}}}},
        {"DELAY base 3 counts clock seconds", 6, kDelay, {Word(0x6004, 2), Byte(0x0101, 3)},
         {{{Second(0)}, {}},
          {{Bit(0, 1)}, {Bit(2, 0)}},
          {{}, {Word(0x6000, 0)}},
          {{Second(1)}, {Word(0x6000, 1), Bit(2, 0)}},
          {{Second(5)}, {Bit(2, 1)}}}},
        {"DELAY reset", 6, kDelay, {Byte(0x0101, 6)},
         {{{Bit(0, 1)}, {Bit(2, 1)}}, {{Bit(1, 1)}, {Bit(2, 0)}}}},
        {"TIMER AC 2 takes its presets from pins", 91, Operands{0, 1, 0x6004, 0x6006, 2, 0x6000, 0x6002, 3, 0x6008, 0x600A, 0x0100},
         {Word(0x6004, 1), Byte(0x0101, 6)},
         {{{}, {Bit(2, 0)}}, {{Bit(0, 1)}, {Bit(2, 0)}}, {{}, {Bit(2, 1)}}, {{Bit(0, 0)}, {Bit(2, 0)}}}},

        // ---- Blinkers -------------------------------------------------------------------
        {"FLICKER stops after its periods", 8, kFlicker,
         {Word(0x6006, 1), Word(0x6008, 1), Word(0x600A, 1), Byte(0x0102, 6), Byte(0x0103, 1)},
         {{{Bit(0, 1)}, {Bit(1, 1), Byte(0x600E, 1), Word(0x6004, 1)}},
          {{}, {Bit(1, 0)}},
          {{}, {Bit(1, 0), Byte(0x600E, 2), Word(0x6004, 1)}},
          {{}, {Bit(1, 0), Byte(0x600E, 2)}},
          {{Bit(0, 0)}, {Bit(1, 0), Byte(0x600E, 0)}}}},
        {"FLICKER mode 3 never ends", 8, kFlicker,
         {Word(0x6006, 1), Word(0x6008, 1), Word(0x600A, 1), Byte(0x0100, 3), Byte(0x0102, 6), Byte(0x0103, 1)},
         {{{Bit(0, 1)}, {Bit(1, 1)}},
          {{}, {Bit(1, 0)}},
          {{}, {Bit(1, 1)}},
          {{}, {Bit(1, 0)}},
          {{}, {Bit(1, 1), Byte(0x600E, 1)}}}},
        {"FLICKER mode 2 limits the duration", 8, kFlicker,
         {Word(0x6006, 1), Word(0x6008, 1), Word(0x600A, 3), Byte(0x0100, 2), Byte(0x0102, 6), Byte(0x0103, 1)},
         {{{Bit(0, 1)}, {Bit(1, 1), Word(0x6004, 0)}},
          {{}, {Bit(1, 0), Word(0x6004, 1)}},
          {{}, {Bit(1, 1), Word(0x6004, 2)}},
          {{}, {Bit(1, 0), Word(0x6004, 3)}},
          {{}, {Bit(1, 0), Byte(0x600E, 2), Word(0x6004, 3)}}}},
        {"TIMER Li 2 takes its times from pins", 92,
         Operands{0, 0x6006, 0x6008, 0x600A, 1, 0x6000, 0x6002, 0x6004, 0x600C, 0x600D, 0x600E, 0x0100},
         {Word(0x6006, 2), Word(0x6008, 1), Word(0x600A, 5), Byte(0x0102, 6), Byte(0x0103, 1)},
         {{{Bit(0, 1)}, {Bit(1, 1)}}, {{}, {Bit(1, 1)}}, {{}, {Bit(1, 0)}}, {{}, {Bit(1, 1)}}}},

        // ---- Monostables --------------------------------------------------------------
        {"ONE SHOT lasts its preset", 24, kOneShot, {Word(0x6002, 2), Byte(0x0102, 6)},
         {{{}, {Bit(2, 0)}},
          {{Bit(0, 1)}, {Bit(2, 1)}},
          {{}, {Bit(2, 1), Word(0x6000, 1)}},
          {{Bit(0, 0)}, {Bit(2, 0), Word(0x6000, 0)}}}},
        {"ONE SHOT mode 1 ends when the trigger falls", 24, kOneShot,
         {Word(0x6002, 10), Byte(0x0100, 1), Byte(0x0102, 6)},
         {{{}, {}}, {{Bit(0, 1)}, {Bit(2, 1)}}, {{}, {Bit(2, 1)}}, {{Bit(0, 0)}, {Bit(2, 0)}}}},
        {"ONE SHOT base 3 counts ten ticks a unit", 24, kOneShot, {Word(0x6002, 1), Byte(0x0102, 3)},
         {{{Ms(0)}, {}},
          {{Bit(0, 1)}, {Bit(2, 1)}},
          {{Ms(100)}, {Bit(2, 1), Byte(0x6005, 1)}},
          {{Ms(200)}, {Bit(2, 1), Byte(0x6005, 2)}}}},
        {"TIMER BH 2 takes its preset from a pin", 93, Operands{0, 1, 0x6002, 2, 0x6000, 3, 0x6004, 0x6005, 0x0100},
         {Word(0x6002, 1), Byte(0x0102, 6)},
         {{{}, {}}, {{Bit(0, 1)}, {Bit(2, 1)}}, {{}, {Bit(2, 0)}}}},

        // ---- Totalisers, hour meter, one-second clock ----------------------------------
        {"TOTALISATEUR base 2 counts past 100 ms", 90, kTotaliser,
         {Word(0x6002, 5), Byte(0x0101, 2)},
         {{{Ms(0), Bit(0, 1)}, {Word(0x6000, 0), Bit(2, 0)}},
          {{Ms(60)}, {Word(0x6000, 0)}},
          {{Ms(100)}, {Word(0x6000, 0), Word(0x6006, 100)}},
          {{Ms(110)}, {Word(0x6000, 1), Word(0x6006, 10)}}}},
        {"TOTALISATEUR stops at its preset and inverts", 90, kTotaliser,
         {Word(0x6002, 2), Byte(0x0101, 6)},
         {{{Bit(0, 1)}, {Word(0x6000, 1), Bit(2, 0)}},
          {{}, {Word(0x6000, 2), Bit(2, 1)}},
          {{}, {Word(0x6000, 2), Bit(2, 1)}},
          {{Bit(1, 1)}, {Word(0x6000, 0), Bit(2, 0)}}}},
        {"TOTALISATEUR 2 mode 2: an edge starts it, another resets it", 94, Operands{0, 1, 0x6002, 2, 0x6000, 3, 0x6004, 0x6006, 0x0100},
         {Word(0x6002, 3), Byte(0x0100, 2), Byte(0x0101, 6)},
         {{{}, {Word(0x6000, 0)}},
          {{Bit(0, 1)}, {Word(0x6000, 1), Bit(2, 1)}},
          {{}, {Word(0x6000, 2), Bit(2, 1)}},
          {{Bit(0, 0)}, {Word(0x6000, 3), Bit(2, 0)}},
          {{Bit(0, 1)}, {Word(0x6000, 1), Bit(2, 1)}},
          {{Bit(0, 0)}, {Word(0x6000, 2), Bit(2, 1)}},
          {{Bit(0, 1)}, {Word(0x6000, 0), Bit(2, 0)}}}},
        {"H_METER counts minutes of clock seconds", 10, kHourMeter,
         {Word(0x6006, 1), Byte(0x6009, 58)},
         {{{Bit(0, 1), Second(10)}, {Bit(2, 0), Byte(0x6009, 58)}},
          {{Second(11)}, {Byte(0x6009, 59)}},
          {{Second(11)}, {Byte(0x6009, 59)}},
          {{Second(12)}, {Byte(0x6009, 0), Word(0x6002, 1), Bit(2, 1)}}}},
        {"H_METER rolls minutes into hours and stops at 32767", 10, kHourMeter,
         {Word(0x6000, 32766), Word(0x6002, 59), Byte(0x6009, 59), Word(0x6004, 32767), Edge(3, 1), Byte(0x6008, 1)},
         {{{Bit(0, 1), Second(2)}, {Word(0x6000, 32767), Word(0x6002, 0), Bit(2, 1)}},
          {{Word(0x6002, 59), Byte(0x6009, 59), Second(3)}, {Word(0x6000, 32767), Word(0x6002, 59)}},
          {{Bit(1, 1)}, {Word(0x6000, 0), Word(0x6002, 0), Bit(2, 0)}}}},
        {"IN_1_SEC", 50, Operands{0, 0x6000}, {},
         {{{Ms(1000)}, {Bit(0, 0), Word(0x6000, 1000)}},
          {{Ms(1400)}, {Bit(0, 0)}},
          {{Ms(1500)}, {Bit(0, 1), Word(0x6000, 1500)}},
          {{Ms(2100)}, {Bit(0, 0), Word(0x6000, 2000)}}}},

        // ---- Counters ------------------------------------------------------------------
        {"COUNTER up to its preset", 5, kCounter, {Word(0x6004, 2), Word(0x0100, 5)},
         {{{}, {Bit(3, 0)}},
          {{Bit(0, 1)}, {Word(0x6000, 1), Bit(3, 0)}},
          {{Bit(0, 0)}, {}},
          {{Bit(0, 1)}, {Word(0x6000, 2), Bit(3, 1)}},
          {{Bit(0, 0)}, {Bit(3, 1)}},
          {{Bit(2, 1)}, {Word(0x6000, 0), Bit(3, 0)}}}},
        // Held at its preset, every run arms the pulse again: the count back to 0,
        // the stamp to the present time, the output on while the pulse has a length.
        {"COUNTER held at its preset arms its pulse on every run", 5, kCounter, {Word(0x6004, 2), Word(0x0100, 5)},
         {{{Ms(0)}, {Bit(3, 0)}},
          {{Bit(0, 1), Ms(10)}, {Word(0x6000, 1)}},
          {{Bit(0, 0), Ms(20)}, {}},
          {{Bit(0, 1), Ms(30)}, {Word(0x6000, 2), Bit(3, 1), Byte(0x6006, 30)}},
          {{Ms(250)}, {Word(0x6000, 2), Bit(3, 1), Word(0x6002, 0), Byte(0x6006, 250)}},
          {{Word(0x6002, 7), Ms(300)}, {Word(0x6002, 0), Bit(3, 1), Byte(0x6006, 44)}},
          {{Word(0x0100, 0), Ms(310)}, {Word(0x6000, 2), Bit(3, 0), Byte(0x6006, 54)}},
          {{Word(0x0100, -1)}, {Bit(3, 0)}},
          {{Word(0x0100, 1)}, {Bit(3, 1)}},
          {{Bit(2, 1)}, {Word(0x6000, 0), Bit(3, 0)}}}},
        {"COUNTER counting down held at 0", 5, kCounter, {Word(0x6004, 1), Byte(0x0102, 1), Word(0x0100, 3)},
         {{{}, {Word(0x6000, 1)}},
          {{Bit(1, 1), Ms(100)}, {Word(0x6000, 0), Bit(3, 1), Byte(0x6006, 100)}},
          {{Word(0x6002, 2), Ms(500)}, {Word(0x6000, 0), Bit(3, 1), Word(0x6002, 0), Byte(0x6006, 244)}},
          {{Bit(1, 0)}, {Word(0x6000, 0), Bit(3, 1)}},
          {{Word(0x6000, -3), Ms(600)}, {Word(0x6000, -3), Bit(3, 1), Byte(0x6006, 88)}}}},
        {"COUNTER in pulse mode is not held at its preset", 5, kCounter,
         {Word(0x6004, 1), Word(0x0100, 5), Byte(0x0103, 1)},
         {{{}, {}},
          {{Bit(0, 1)}, {Word(0x6000, 0), Bit(3, 1)}},
          {{Word(0x6000, 1)}, {Word(0x6000, 0), Bit(3, 1)}}}},
        {"COUNTER counting down loads its preset on a cold start", 5, kCounter,
         {Word(0x6004, 3), Byte(0x0102, 1)},
         {{{}, {Word(0x6000, 3)}}, {{Bit(1, 1)}, {Word(0x6000, 2)}}}},
        {"COUNTER pulse mode", 5, kCounter, {Word(0x6004, 1), Word(0x0100, 2), Byte(0x0103, 1)},
         {{{Ms(0)}, {}},
          {{Bit(0, 1)}, {Word(0x6000, 0), Bit(3, 1)}},
          {{Ms(100)}, {Bit(3, 1), Word(0x6002, 1)}},
          {{Ms(200)}, {Bit(3, 1), Word(0x6002, 2)}},
          {{Ms(300)}, {Bit(3, 0)}}}},
        {"UP/DOWN COUNTER stops at its limits", 30, Operands{0, 1, 2, 3, 0x6000, 4, 0x6002, 5, 6},
         {Word(0x6002, 32767), Word(0x6000, 100)},
         {{{Bit(0, 1)}, {Word(0x6002, 32767), Bit(4, 1)}},
          {{Bit(0, 0), Word(0x6002, -32768), Bit(1, 1)}, {Word(0x6002, -32768), Bit(4, 0)}},
          {{Bit(3, 1)}, {Word(0x6002, 100), Bit(4, 1)}},
          {{Bit(2, 1)}, {Word(0x6002, 0)}}}},
        {"COUNT_32", 133, Operands{0, 1, 2, 0x6000, 0x6004, 3}, {Dword(0x6000, 70000)},
         {{{Bit(0, 1)}, {Dword(0x6004, 0)}},
          {{Bit(0, 0)}, {Dword(0x6004, 0)}},
          {{Bit(0, 1)}, {Dword(0x6004, 1)}},
          {{Bit(2, 1)}, {Dword(0x6004, 70000)}},
          {{Bit(1, 1)}, {Dword(0x6004, 0)}}}},
        {"CAM_BLOC_S", 82, kCam,
         {Word(0x6000, 60), Bit(10, 1), Byte(0x0101, 3), Byte(0x0102, 0x01), Byte(0x0103, 0x82), Byte(0x0104, 0xFF)},
         {{{}, {Word(0x6000, 0), Bit(10, 1)}},
          {{Bit(0, 1)}, {Word(0x6000, 1), Bit(10, 0), Bit(11, 1), Bit(17, 1)}},
          {{Bit(0, 0)}, {Word(0x6000, 1)}},
          {{Bit(0, 1)}, {Word(0x6000, 2), Bit(10, 1), Bit(13, 1)}},
          {{Bit(0, 0)}, {}},
          {{Bit(0, 1)}, {Word(0x6000, 0), Bit(10, 1), Bit(11, 0)}},
          {{Bit(1, 1)}, {Word(0x6000, 2)}}}},
        {"ARCHIVE_S", 83,
         Operands{0, 1, 0x6000, 0x6002, 2, 0x6004, 0x6006, 0x6008, 0x600A, 0x600C, 0x600E, 0x6010, 3},
         Join(Tuesday0700(), {Word(0x6000, 11), Word(0x6002, -12), Rec8(kClock + kMinute, 45)}),
         {{{Bit(0, 1)}, {Bit(2, 0)}},
          {{Bit(0, 0)}, {Bit(2, 0)}},
          {{Bit(0, 1)},
           {Bit(2, 1), Word(0x6004, 45), Word(0x6006, 7), Word(0x6008, 24), Word(0x600A, 10), Word(0x600C, 17),
            Word(0x600E, 11), Word(0x6010, -12)}},
          {{Bit(1, 1)}, {Bit(2, 0)}}}},

        // ---- Time switch ----------------------------------------------------------------
        {"TIME_SW Monday 08:00 read on Tuesday 07:00", 29, kTimeSwitch,
         Join(Tuesday0700(), TimeSwitchTable({}, {0x40, 0x1F, 0x01, 8, 0})), {{{}, {Bit(0, 1)}}}},
        {"TIME_SW with no event in the past", 29, kTimeSwitch,
         Join(Tuesday0700(), TimeSwitchTable({0x40, 17, 12, 25, 8, 0}, {})), {{{Bit(0, 1)}, {Bit(0, 0)}}}},
        {"TIME_SW yearly event of last year", 29, kTimeSwitch,
         Join(Tuesday0700(), TimeSwitchTable({0x40, 0, 12, 25, 8, 0}, {})), {{{}, {Bit(0, 1)}}}},
        {"TIME_SW monthly event earlier this month", 29, kTimeSwitch,
         Join(Tuesday0700(), TimeSwitchTable({0x40, 0, 0, 24, 6, 59}, {})), {{{}, {Bit(0, 1)}}}},
        {"TIME_SW the most recent moment wins", 29, kTimeSwitch,
         Join(Tuesday0700(), TimeSwitchTable({0x00, 17, 10, 24, 6, 0, 0x40, 17, 10, 23, 9, 0}, {0x40, 0x1F, 0x01, 8, 0})),
         {{{}, {Bit(0, 0)}}}},
        {"TIME_SW an event this very minute counts", 29, kTimeSwitch,
         Join(Tuesday0700(), TimeSwitchTable({}, {0x40, 0x1F, 0x02, 7, 0})), {{{}, {Bit(0, 1)}}}},
        {"TIME_SW day 0 disables a dated event", 29, kTimeSwitch,
         Join(Tuesday0700(), TimeSwitchTable({0x40, 0, 0, 0, 0, 0}, {})), {{{Bit(0, 1)}, {Bit(0, 0)}}}},
        {"TIME_SW weekly masks without a valid bit", 29, kTimeSwitch,
         Join(Tuesday0700(), TimeSwitchTable({}, {0x40, 0xE0, 0x01, 8, 0, 0x40, 0x1F, 0x80, 8, 0})),
         {{{Bit(0, 1)}, {Bit(0, 0)}}}},
        {"TIME_SW on a clock without a date", 29, kTimeSwitch,
         Join(TimeSwitchTable({0x40, 0, 0, 1, 0, 0}, {0x40, 0x1F, 0x7F, 0, 0}), {Rec8(kClock + kDay, 0), Rec8(kClock + kMonth, 0)}),
         {{{Bit(0, 1)}, {Bit(0, 0)}}}},
        {"TIME_SW a table leaving the parameter zone is empty", 29, Operands{0, 0x3FF0},
         Join(Tuesday0700(), TimeSwitchTable({0x40, 0, 0, 1, 0, 0, 0x40, 0, 0, 2, 0, 0, 0x40, 0, 0, 3, 0, 0}, {}, 0x3FF0)),
         {{{Bit(0, 1)}, {Bit(0, 0)}}}},

        // ---- Inputs ------------------------------------------------------------------------
        {"IN_TOR filter 3 follows on the fourth run", 35, Operands{0, 0x6000, 0x0100},
         {Byte(0x0100, 0x03), Byte(0x0101, 3)},
         {{{}, {Bit(0, 0), Byte(0x6000, 1)}},
          {{Rec16(kBaseInputWord, 0x0004)}, {Bit(0, 0), Byte(0x6000, 2)}},
          {{}, {Bit(0, 0)}},
          {{}, {Bit(0, 0)}},
          {{}, {Bit(0, 1), Byte(0x6000, 1)}}}},
        {"IN_TOR inverted, filter 3", 35, Operands{0, 0x6000, 0x0100},
         {Byte(0x0100, 0x03), Byte(0x0101, 3), Byte(0x0102, 1)},
         {{{}, {Bit(0, 1)}},
          {{Rec16(kBaseInputWord, 0x0004)}, {Bit(0, 1)}},
          {{}, {Bit(0, 1)}},
          {{}, {Bit(0, 1)}},
          {{}, {Bit(0, 0)}}}},
        {"IN_TOR unfiltered on the first extension", 35, Operands{0, 0x6000, 0x0100}, {Byte(0x0100, 0x43)},
         {{{Rec16(kFirstExtensionInputWord, 0x0004)}, {Bit(0, 1)}}, {{Rec16(kFirstExtensionInputWord, 0)}, {Bit(0, 0)}}}},
        {"IN_TOR unknown module reads 0", 35, Operands{0, 0x6000, 0x0100}, {Byte(0x0100, 0x23)},
         {{{Rec16(kBaseInputWord, 0xFFFF), Bit(0, 1)}, {Bit(0, 0)}}}},
        {"IN_ANA_F scaled from an extension", 33, Operands{0x6000, 0x0100},
         {Byte(0x0100, 0x42), Byte(0x0104, 1), Word(0x0105, 0), Word(0x0107, 1000)},
         {{{Rec16(kFirstExtensionInputWord + 4, 4095)}, {Word(0x6000, 1000)}},
          {{Rec16(kFirstExtensionInputWord + 4, 2048)}, {Word(0x6000, 500)}}}},
        {"IN_ANA_F with its maximum below its minimum", 33, Operands{0x6000, 0x0100},
         {Byte(0x0100, 0x42), Byte(0x0104, 1), Word(0x0105, 1000), Word(0x0107, 0)},
         {{{Rec16(kFirstExtensionInputWord + 4, 4095)}, {Word(0x6000, 0)}},
          {{Rec16(kFirstExtensionInputWord + 4, 0)}, {Word(0x6000, 1000)}}}},
        {"IN_ANA_F filter", 33, Operands{0x6000, 0x0100}, {Byte(0x0100, 0x42), Byte(0x0101, 128)},
         {{{Rec16(kFirstExtensionInputWord + 4, 1000)}, {Word(0x6000, 1000)}},
          {{Rec16(kFirstExtensionInputWord + 4, 0)}, {Word(0x6000, 500)}},
          {{Rec16(kFirstExtensionInputWord + 4, 1000)}, {Word(0x6000, 750)}}}},
        {"IN_ANA_I 4-20 mA below 390 is a fault", 106, Operands{0x6000, 5, 0x0100},
         {Byte(0x0100, 0x42), Byte(0x0103, 3)},
         {{{Rec16(kFirstExtensionInputWord + 4, 300)}, {Word(0x6000, 0), Bit(5, 1)}},
          {{Rec16(kFirstExtensionInputWord + 4, 1200), Byte(0x0104, 1), Word(0x0107, 100)},
           {Word(0x6000, 49), Bit(5, 0)}},
          {{Rec16(kFirstExtensionInputWord + 4, 2400)}, {Word(0x6000, 0), Bit(5, 0)}},
          {{Rec32(kErrorCode, 0x04000007)}, {Word(0x6000, 2400), Bit(5, 1)}}}},
        {"IN_ANA_I 0-20 mA scaled", 106, Operands{0x6000, 5, 0x0100},
         {Byte(0x0100, 0x42), Byte(0x0103, 1), Byte(0x0104, 1), Word(0x0105, -100), Word(0x0107, 100)},
         {{{Rec16(kFirstExtensionInputWord + 4, 1000)}, {Word(0x6000, 0), Bit(5, 0)}}}},

        // ---- Outputs -----------------------------------------------------------------------
        {"OUT_TOR channel 9 is bit 8 of the base word", 38, Operands{0, 0x6000},
         {Byte(0x6000, 9), Rec16(kBaseOutputWord, 0x0001)},
         {{{Bit(0, 1)}, {Rec16(kBaseOutputWord, 0x0101)}}, {{Bit(0, 0)}, {Rec16(kBaseOutputWord, 0x0001)}}}},
        {"OUT_TOR first extension", 38, Operands{0, 0x6000}, {Byte(0x6000, 0x43)},
         {{{Bit(0, 1)}, {Rec16(kFirstExtensionOutputWord, 0x0004)}}}},
        {"OUT_TOR second extension, channel out of the word", 38, Operands{0, 0x6000}, {Byte(0x6000, 0x71)},
         {{{Bit(0, 1)}, {Rec16(kSecondExtensionOutputWord, 0)}}}},
        {"OUT_PWM base output 1", 37, Operands{0x6000, 0x0100}, {Byte(0x0100, 1), Word(0x0101, 1000)},
         {{{Word(0x6000, 500)}, {Rec16(kBaseOutputWord + 2, 2048)}},
          {{Word(0x6000, 5000)}, {Rec16(kBaseOutputWord + 2, 4096)}},
          {{Word(0x6000, -5)}, {Rec16(kBaseOutputWord + 2, 0)}}}},
        {"OUT_PWM maximum 0 writes 0", 37, Operands{0x6000, 0x0100}, {Byte(0x0100, 2), Rec16(kBaseOutputWord + 4, 9)},
         {{{Word(0x6000, 500)}, {Rec16(kBaseOutputWord + 4, 0)}}}},
        {"OUT_PWM extension output", 37, Operands{0x6000, 0x0100}, {Byte(0x0100, 66), Word(0x0101, 1000)},
         {{{Word(0x6000, 1500)}, {Rec16(kFirstExtensionOutputWord + 4, 1000)}}}},
        {"INTEGER_OUT limits to 1000", 61, Operands{0x6000, 0x6002}, {Byte(0x6002, 0x62)},
         {{{Word(0x6000, 1500)}, {Rec16(kSecondExtensionOutputWord + 4, 1000)}}}},

        // ---- Status -----------------------------------------------------------------------
        {"IN_ETE_HIVER", 59, Operands{5}, {},
         {{{Rec32(kSummerState, 0)}, {Bit(5, 1)}}, {{Rec32(kSummerState, 1)}, {Bit(5, 0)}}}},
        {"ETAT_MODULE", 143, Operands{0, 1, 2, 3, 4, 5, 0x6000, 6},
         {Rec32(kErrorCode, 0x04000C31), Rec8(kModuleStatusFlag, 1)},
         {{{}, {Bit(0, 1), Bit(1, 1), Bit(2, 0), Bit(3, 0), Bit(4, 0), Bit(5, 1), Word(0x6000, 0x0C31), Bit(6, 1)}},
          {{Rec8(kSecondCycle, 1)}, {Bit(3, 1), Bit(4, 0), Bit(5, 0)}}},
         kRun | kMonitor | kFault},
    };
    return scripts;
}

class BlockScriptTest : public SimTest {};

// Runs each script from a fresh state: it builds a segment with the one block, applies the setup,
// then repeats set, run and check for every row. Failed checks carry the script's name and run
// number, and the loop goes on, so one pass can report failures of several scripts.
TEST_F(BlockScriptTest, EveryScriptFollowsItsRuns)
{
    for (const Script& script : Scripts()) {
        // GoogleTest calls SetUp once per test, but all scripts share this one, so it is called
        // again for each of them. Without it, bits, counts and edge memories would leak from one
        // script into the next.
        SetUp();
        // A copy, because the padding below appends to it and the script table is const.
        Operands operands = script.operands;
        // Stops the whole test when a row has more operand bytes than its opcode takes, since the
        // padding loop can only lengthen a list and the instruction would have the wrong size.
        ASSERT_LE(operands.Bytes().size(), kOpcodeTable[script.opcode].length) << script.name;
        while (operands.Bytes().size() < kOpcodeTable[script.opcode].length)
            operands.Byte(0);
        Segment().Add(script.opcode, operands).Write(kCyclicSegment);
        // Comes after SetUp, which would otherwise undo it, and before the runs, so that the first
        // cycle already sees the presets.
        SetAll(script.setup);
        if (script.prepare)
            script.prepare();
        for (std::size_t i = 0; i < script.runs.size(); ++i) {
            SetAll(script.runs[i].given);
            // Only run 0 is a first cycle. The counter that counts down depends on it: it loads
            // its preset of 3 in that run and is at 2 after the next edge. Written after the row's
            // items, so a row cannot change it.
            W8(kFirstCycle, i == 0);
            RunCyclic(script.status);
            // Runs are numbered from 0 in the message, so "run 1" is the second row of the script.
            ExpectAll(script.runs[i].expected, std::string(script.name) + ", run " + std::to_string(i));
        }
    }
}

// Key blocks see the step's keys only on the program's screens and only when
// the combination is the one latched.
TEST_F(BlockScriptTest, KeyBlocksArePressedOnlyOnProgramScreens)
{
    // One key case. `before` is the output bit's value ahead of the run; except in the last row it
    // is the opposite of `after`, so a block that did nothing would fail the check.
    struct Row {
        const char* name;
        std::uint16_t opcode;
        // Bit masks: 0x01 is OK, 0x02 ESC, 0x04 PLUS, 0x08 MINUS and 0x20 A, so 0x21 is A held
        // together with OK.
        std::uint8_t keys, combination;
        // The menu state shown during the run. States 0, 282 and 347 let the program see the keys;
        // state 5 is a menu, where the block clears its output although OK is pressed.
        std::uint16_t state;
        std::int64_t before, after;
    };
    const Row rows[] = {
        {"OK on the home screen", 55, 0x01, 0x01, 0, 0, 1},
        {"OK on a display-block screen", 55, 0x01, 0x01, 282, 0, 1},
        {"OK in a menu", 55, 0x01, 0x01, 5, 1, 0},
        {"A with OK and A held", 51, 0x21, 0x21, 347, 0, 1},
        {"B not pressed", 52, 0x21, 0x21, 0, 1, 0},
        {"ESC", 54, 0x02, 0x02, 0, 0, 1},
        {"PLUS", 56, 0x04, 0x04, 0, 0, 1},
        {"MINUS", 57, 0x08, 0x08, 0, 0, 1},
        {"combination not latched keeps the output", 55, 0x01, 0x00, 0, 1, 1},
    };
    for (const Row& row : rows) {
        SetUp();
        Segment().Add(row.opcode, {5}).Write(kCyclicSegment);
        W8(kStepKeys, row.keys);
        // Equals the step's keys in every row but the last. There the latched combination is 0
        // while OK is down, and the block must leave its output at 1 instead of working it out
        // again.
        Combi_touche = row.combination;
        Etat_courant = row.state;
        // Uses bit 5 because that is the only operand given to the block above.
        Set(Bit(5, row.before));
        RunCyclic();
        ExpectAll({Bit(5, row.after)}, row.name);
    }
}

// Output channels count from 1 and the type array from 0, so channel 2 marks entry 1. The check on
// entry 0 shows that its neighbour stays unmarked.
TEST_F(BlockScriptTest, OutPwmOnTheFirstTwoBaseOutputsMarksTheirType)
{
    Segment().Add(37, {0x6000, 0x0100}).Write(kCyclicSegment);
    SetAll({Byte(0x0100, 2), Word(0x0101, 100), Word(0x6000, 50)});
    RunCyclic();
    EXPECT_EQ(DC53_TypeSortie[0], 0u);
    EXPECT_EQ(DC53_TypeSortie[1], 1u);
}

TEST_F(BlockScriptTest, InAnaFReadsTheBaseAnalogInputOfItsChannel)
{
    // 16 base inputs of which the last 4 are analog: channel 14 is the second.
    W8(kBaseInputs, 16);
    W8(kBaseAnalogInputs, 4);
    // The analog inputs are the last 4 of 16, so they start at channel 16 - 4 + 1 = 13, and
    // channel 14 reads index 14 - 13 = 1.
    AnaInBase[1] = 1234;
    Segment().Add(33, {0x6000, 0x0100}).Write(kCyclicSegment);
    Set(Byte(0x0100, 14));
    RunCyclic();
    EXPECT_EQ(Get(Word(0x6000, 0)), 1234);
    // Channel 2 would give index 2 - 13 = -11. The previous run left 1234 in the result word, so
    // reading 0 also proves that the block writes its output instead of skipping it.
    Set(Byte(0x0100, 2));  // before the analog inputs: out of the 16 words, reads 0
    RunCyclic();
    EXPECT_EQ(Get(Word(0x6000, 0)), 0);
}

// The block takes its bit and three more words, which stay 0 here; a set bit must show up as 1 in
// the first backlight entry.
TEST_F(BlockScriptTest, BacklightBlockDrivesTheBacklight)
{
    Segment().Add(53, Operands{5}.Words({0, 0, 0})).Write(kCyclicSegment);
    Set(Bit(5, 1));
    RunCyclic();
    EXPECT_EQ(IS204_Backlight[0], 1);
}

// Stands in for the real panel and only records which blocks ask to register. It applies no rule
// of its own, so whatever is missing from its lists was held back by the block.
class RegistrationPanel : public PanelHooks {
public:
    std::vector<std::uint32_t> displays;
    // The operand's flash offset together with the text block's number.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> texts;
    void Register_Display_Block(std::uint32_t operand) override { displays.push_back(operand); }
    void Register_Text_Block(std::uint32_t operand, std::uint8_t block) override { texts.push_back({operand, block}); }
};

// Runs two kinds of display block and a text block in one segment, of which one display and one
// text may register. The others are held back by a disabled input, by a record outside the zone
// and by the text block's second input.
TEST_F(BlockScriptTest, DisplayAndTextBlocksRegisterRecordsInsideTheParameterZone)
{
    RegistrationPanel panel;
    // Given by address, so the local panel has to exist for as long as blocks can run.
    Set_Panel(&panel);
    Segment()
        .Add(7, {0, 0x6000, 0x0120})           // enabled display: registers
        .Add(125, {1, 0x6000, 0x0120})         // DISPLAY32, disabled
        .Add(7, {0, 0x6000, 0xFFF0})           // record outside the zone
        .Add(98, {0, 1, 0x6000, 0x6002, 0x6004, 0x0130, 0}, 0x0207)  // text block 7 of macro 2
        .Add(98, {0, 2, 0, 0, 0, 0x0130, 0})   // text blocked by its second input
        .Write(kCyclicSegment);
    // Bit 0 enables both blocks 7 and both text blocks. Bit 1 is left unset, which disables
    // DISPLAY32 and leaves the first text unblocked, while bit 2 blocks the second text.
    Set(Bit(0, 1));
    Set(Bit(2, 1));
    RunCyclic();
    // The panel receives the flash offset of the operand that names the record, not the record
    // itself: 4 bytes of instruction header, then 4 bytes for the two operand words before it.
    // Register_Display finds the value operand 2 bytes ahead of that place.
    EXPECT_EQ(panel.displays, (std::vector<std::uint32_t>{kCyclicSegment + 4 + 4}));
    // An ASSERT, because the next checks read texts[0], which does not exist when nothing
    // registered.
    ASSERT_EQ(panel.texts.size(), 1u);
    // The three display instructions before it take 4 + 3 * 2 = 10 bytes each. In the text
    // instruction the operand is the seventh word, 12 bytes after the header: two input bits and
    // four value words come first, the same four that Register_Text finds 8 bytes back.
    EXPECT_EQ(panel.texts[0].first, kCyclicSegment + 3 * 10 + 4 + 12);
    // The block number is the low byte of 0x0207; the 2 in the high byte is not passed on.
    EXPECT_EQ(panel.texts[0].second, 7);
}

}  // namespace
}  // namespace simu::test
