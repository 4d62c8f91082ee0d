// Timers: on/off delays, blinkers, monostables, totalisers, the hour meter
// and the one-second clock. The "2" variants take their presets from pins;
// each family shares one body over an operand layout.
#include "BlockSupport.h"
#include "Blocks.h"

namespace simu::blocks::K52_BLOCK_VARIANT {
namespace {

// ---- On/off delay ------------------------------------------------------------
struct DelayLayout {
    // Operand offsets of one delay variant. Fields left out, such as the stamps, lie at the same
    // place in both variants.
    std::uint8_t output, onCount, offCount, onPreset, offPreset;
};
constexpr std::uint8_t kDelayPrevious = 14, kDelayMsStamp = 16, kDelaySecondStamp = 18,
                       kDelayRecord = 20;

// A unit of the delay's time base; every unit moves the millisecond stamp on
// by 100 and takes the clock second.
K52_HOT bool DelayUnit(std::uint8_t base, std::uint16_t& msStamp, std::uint8_t& secondStamp)
{
    bool unit;
    switch (base) {
    case kBaseEveryRun: unit = true; break;
    // Counts changes of the clock second, so the first unit after a restamp can be shorter than a
    // full second.
    case kBaseSecond: unit = ClockSecond() != secondStamp; break;
    // Covers the remaining bases. The low byte of the difference is compared, which measures gaps
    // below 256 ms.
    default: unit = std::uint8_t(Milliseconds() - msStamp) >= 100; break;
    }
    if (unit) {
        // Moves the stamp by one unit and not to the present time, so lateness is kept: a run 130
        // ms after the stamp counts one unit and leaves 30 ms towards the next.
        msStamp = std::uint16_t(msStamp + 100);
        secondStamp = ClockSecond();
    }
    return unit;
}

// A delay that resets, times or follows a changed input. Kept out of line:
// the steady runs below then hold no registers for it.
template <DelayLayout at>
[[gnu::noinline]] void DelayMoving(const bool input)
{
    bool output = Read_Bit(at.output);
    std::int16_t on = Read_Word(at.onCount), off = Read_Word(at.offCount);
    const std::int16_t onPreset = Read_Word(at.onPreset), offPreset = Read_Word(at.offPreset);
    bool previous = Read_Edge_Bit(kDelayPrevious);
    std::uint16_t msStamp = std::uint16_t(Read_Word(kDelayMsStamp));
    std::uint8_t secondStamp = Read_Byte(kDelaySecondStamp);
    // Moves both stamps to now, so that a delay starting later does not count time from before it.
    const auto restamp = [&] {
        msStamp = Milliseconds();
        secondStamp = ClockSecond();
    };
    // Taking the present input as the previous one hides a false edge at start, and the stored
    // stamps are replaced since they may be old.
    if (FirstCycle()) {
        previous = input;
        restamp();
    }
    if (Read_Bit(2)) {
        output = false;
        on = off = 0;
        restamp();
    } else if (input == previous) {
        // Input and output agree, so no delay is running and the stamps are kept at now. Otherwise
        // the direction follows from the output: off means the on delay is counting, on means the
        // off delay. An on preset of 3 switches the output at the third unit.
        if (input == output) {
            restamp();
        } else if (DelayUnit(Read_Byte_At(kDelayRecord, 1), msStamp, secondStamp)) {
            if (!output) {
                if (++on >= onPreset)
                    output = true;
            } else if (++off >= offPreset) {
                // Both counts clear here, at the end of the off delay. At the end of the on delay
                // the on count stays at its final value.
                output = false;
                on = off = 0;
            }
        }
    } else if (input) {
        // A rising input cancels an off delay in progress. If the output is still on, it simply
        // stays on and no on delay starts.
        off = 0;
        if (!output) {
            on = 0;
            // A preset of 0 switches in the run of the edge itself, without waiting for a unit.
            if (onPreset == 0)
                output = true;
        }
    } else if (!output || offPreset == 0) {
        // The input fell before the on delay had finished, or there is no off delay. The block
        // returns to rest, so an input pulse shorter than the on delay leaves no output.
        output = false;
        on = off = 0;
    }
    Write_Edge_Bit(kDelayPrevious, input);
    Write_Bit(at.output, output);
    Write_Word(at.onCount, std::uint16_t(on));
    Write_Word(at.offCount, std::uint16_t(off));
    Write_Word(kDelayMsStamp, msStamp);
    Write_Byte(kDelaySecondStamp, secondStamp);
}

// The layout is a template argument: its offsets become constants.
template <DelayLayout at>
void DelayBody()
{
    const bool input = Read_Bit(0);
    // Most runs: no reset, the input steady and the output already following
    // it. Nothing is timed, and of all the block writes only the stamps can
    // change: the rest would write back what it holds.
    // One branch on all four conditions (every read is taken anyway): fewer
    // places for the branch predictor to miss as the blocks differ.
    const bool steady = !FirstCycle() & !Read_Bit(2) & (Read_Edge_Bit(kDelayPrevious) == input) &
                        (Read_Bit(at.output) == input);
    if (!steady) {
        DelayMoving<at>(input);
        return;
    }
    // Checks the four word operands that DelayMoving would have accessed and that this short path
    // does not touch.
    for (std::uint8_t k : {at.onCount, at.offCount, at.onPreset, at.offPreset})
        Check_Address(k);
    // Same effect as restamp in DelayMoving: the stamps stay current while nothing is timed, ready
    // for the next edge.
    Write_Word(kDelayMsStamp, Milliseconds());
    Write_Byte(kDelaySecondStamp, ClockSecond());
}

// ---- Blinker -------------------------------------------------------------------
struct FlickerLayout {
    std::uint8_t output, onCount, offCount, periodCount, onTime, offTime, periods;
};
// The state byte is 0 when idle, 1 while blinking and 2 once the set length has run out.
constexpr std::uint8_t kFlickerMsStamp = 16, kFlickerSecondStamp = 18, kFlickerState = 20,
                       kFlickerRecord = 22;

// Blinks in whole cycles while the enable input is on. The mode decides what ends it: mode 2
// counts time units against periods, mode 3 has no end, and other modes count blink cycles.
template <FlickerLayout at>
void FlickerBody()
{
    bool output = Read_Bit(at.output);
    std::int16_t on = Read_Word(at.onCount), off = Read_Word(at.offCount);
    std::int16_t period = Read_Word(at.periodCount);
    const std::int16_t onTime = Read_Word(at.onTime), offTime = Read_Word(at.offTime);
    const std::int16_t periods = Read_Word(at.periods);
    std::uint8_t msStamp = Read_Byte(kFlickerMsStamp), secondStamp = Read_Byte(kFlickerSecondStamp);
    std::uint8_t state = Read_Byte(kFlickerState);
    const std::uint8_t mode = Read_Byte_At(kFlickerRecord, 0);
    const std::uint8_t base = Read_Byte_At(kFlickerRecord, 2);
    const bool startLevel = Read_Byte_At(kFlickerRecord, 3) == 1;
    if (FirstCycle())
        msStamp = MillisecondsLow();

    // Enable off clears the counts and returns to state 0. It is also the way out of state 2, so a
    // finished blinker needs enable to go off before it can start again.
    if (!Read_Bit(0)) {
        output = false;
        on = off = period = 0;
        state = 0;
    } else if (state == 0) {
        secondStamp = ClockSecond();
        msStamp = MillisecondsLow();
        state = 1;
        // When cycles are counted, the first one counts as soon as it begins. Mode 2 counts
        // elapsed units and so starts from 0.
        if (mode != 2)
            period = 1;
        output = startLevel;
    } else if (state == 1) {
        if (TimerUnit(base, msStamp, secondStamp)) {
            // Counts up to one past periods, since the test further down ends the run when period
            // is greater: with periods 10, the 11th unit ends it.
            if (mode == 2 && period <= periods)
                ++period;
            const bool before = output;
            // With onTime 2, offTime 3 and a start level of on, units 1 and 2 are spent on, units
            // 3 to 5 off, and the fifth switches back on.
            if (output) {
                if (on < onTime)
                    ++on;
                if (on >= onTime)
                    output = false;
            } else {
                if (off < offTime)
                    ++off;
                if (off >= offTime)
                    output = true;
            }
            // A return to the start level closes one cycle. The counts are cleared here and not at
            // the half-way switch, so both remain readable during the second half.
            if (output != before && output == startLevel) {
                if (mode != 2)
                    ++period;
                on = off = 0;
            }
        }
        // With periods 3, period is 4 after the third cycle. It is set back to 3, and the output
        // goes off in the same run, so the return to an on start level is not written out.
        if (mode != 3 && period > periods) {
            output = false;
            period = periods;
            state = 2;
        }
    }
    Write_Bit(at.output, output);
    Write_Word(at.onCount, std::uint16_t(on));
    Write_Word(at.offCount, std::uint16_t(off));
    Write_Word(at.periodCount, std::uint16_t(period));
    Write_Byte(kFlickerMsStamp, msStamp);
    Write_Byte(kFlickerSecondStamp, secondStamp);
    Write_Byte(kFlickerState, state);
}

// ---- Monostable ----------------------------------------------------------------
struct OneShotLayout {
    std::uint8_t preset, output, count;
};
constexpr std::uint8_t kOneShotPrevious = 10, kOneShotStamp = 12, kOneShotSubCount = 14,
                       kOneShotRecord = 16;

// A rising trigger switches the output on, and the count then runs to the preset. In mode 1 the
// trigger has to stay on, and in other modes the pulse runs its full time without it.
template <OneShotLayout at>
void OneShotBody()
{
    const bool trigger = Read_Bit(0);
    const bool previous = Previous(kOneShotPrevious, trigger);
    bool output = Read_Bit(at.output);
    std::int16_t count = Read_Word(at.count);
    const std::int16_t preset = Read_Word(at.preset);
    std::uint8_t stamp = Read_Byte(kOneShotStamp), sub = Read_Byte(kOneShotSubCount);
    const std::uint8_t mode = Read_Byte_At(kOneShotRecord, 0);
    const std::uint8_t base = Read_Byte_At(kOneShotRecord, 2);
    if (FirstCycle())
        stamp = MillisecondsLow();

    if (Read_Bit(2)) {
        output = false;
        count = 0;
    } else if (!output) {
        // While at rest, a change of the trigger in either direction clears the count.
        if (trigger != previous)
            count = 0;
        if (trigger && !previous) {
            // Timing starts from the moment of the edge. Counting begins with the next run,
            // because this branch does no tick.
            stamp = MillisecondsLow();
            output = true;
        }
    } else if (mode == 1 && !trigger) {
        output = false;
        count = 0;
    } else {
        bool tick = base == kBaseEveryRun;
        // With this base each run is a tick whatever the clock says. The stamp still moves by 100,
        // as for a timed tick.
        if (tick)
            stamp = std::uint8_t(stamp + 100);
        else
            tick = Tick100ms(stamp);
        if (tick) {
            // For these two bases a tick is one count. For the others ten ticks make one count,
            // with sub keeping the ticks between runs.
            if (base == kBase100ms || base == kBaseEveryRun) {
                ++count;
            } else if (++sub >= 10) {
                ++count;
                sub = 0;
            }
        }
        // Tested even without a tick, so a preset of 0 or less ends the pulse in the run after the
        // trigger.
        if (count >= preset) {
            output = false;
            count = 0;
        }
    }
    Write_Edge_Bit(kOneShotPrevious, trigger);
    Write_Bit(at.output, output);
    Write_Word(at.count, std::uint16_t(count));
    Write_Byte(kOneShotStamp, stamp);
    Write_Byte(kOneShotSubCount, sub);
}

// ---- Totaliser -----------------------------------------------------------------
struct TotaliserLayout {
    std::uint8_t output, total, preset;
};
constexpr std::uint8_t kTotPrevious = 10, kTotStamp = 12, kTotAccumulated = 14, kTotRecord = 16;

// Adds up the time during which its condition holds and compares it with the preset. Mode 0 counts
// while the input is on and mode 1 while it is off. In mode 2 a rising edge starts a timed output,
// and a second edge while that output is on resets it.
template <TotaliserLayout at>
void TotaliserBody()
{
    const bool input = Read_Bit(0);
    const bool previous = Previous(kTotPrevious, input);
    bool output = Read_Bit(at.output);
    std::int16_t total = Read_Word(at.total);
    const std::int16_t preset = Read_Word(at.preset);
    std::uint8_t stamp = Read_Byte(kTotStamp);
    std::uint16_t accumulated = std::uint16_t(Read_Word(kTotAccumulated));
    const std::uint8_t mode = Read_Byte_At(kTotRecord, 0);
    const std::uint8_t base = Read_Byte_At(kTotRecord, 1);
    // Milliseconds in one count. Bases other than the two named here get a minute.
    const std::uint16_t unit = base == kBase100ms ? 100 : base == kBaseSecond ? 1000 : 60000;
    if (FirstCycle())
        stamp = MillisecondsLow();

    bool reset = Read_Bit(2);
    if (!reset && mode == 2 && input && !previous) {
        if (output) {
            reset = true;
        } else {
            output = true;
            total = 0;
        }
    }
    if (!reset) {
        // In mode 2 the output or a non-zero total shows that a timing was started. With neither,
        // the block is idle and is held in reset.
        const bool counts = mode != 2 ? input != bool(mode & 1) : (output || total != 0);
        if (mode == 2 && !counts) {
            reset = true;
        } else if (counts) {
            // Adds the time since the last run, as a byte and so for gaps below 256 ms. The stamp
            // is renewed at the end of each run, counting or not, so paused time is not added.
            accumulated = std::uint16_t(accumulated + std::uint8_t(MillisecondsLow() - stamp));
            // The part beyond a unit is carried over: 130 ms with a unit of 100 adds one count and
            // keeps 30. The every-run base counts regardless of time.
            if (accumulated > unit || base == kBaseEveryRun) {
                ++total;
                accumulated = std::uint16_t(accumulated - unit);
            }
        }
    }
    if (reset) {
        total = 0;
        accumulated = 0;
        // Modes 0 to 3 leave the output off after a reset, higher ones leave it on.
        output = (mode & 0xFC) != 0;
    } else {
        // Bit 1 of the mode gives the level before the preset is reached, which is then inverted:
        // mode 0 goes from off to on, mode 2 from on to off. The total stops at the preset.
        output = (mode >> 1) & 1;
        if (total >= preset) {
            total = preset;
            output = !output;
        }
    }
    Write_Edge_Bit(kTotPrevious, input);
    Write_Word(at.total, std::uint16_t(total));
    Write_Byte(kTotStamp, MillisecondsLow());
    Write_Bit(at.output, output);
    Write_Word(kTotAccumulated, accumulated);
}

}  // namespace

// The numbers follow the field order of the layout: here output 4, counts 6 and 8, presets 10 and
// 12. TimerAc2 has its presets at 4 and 6, which moves output and counts up.
K52_BLOCK(Delay) { DelayBody<DelayLayout{4, 6, 8, 10, 12}>(); }
K52_BLOCK(TimerAc2) { DelayBody<DelayLayout{8, 10, 12, 4, 6}>(); }
K52_BLOCK(Flicker) { FlickerBody<FlickerLayout{2, 4, 6, 8, 10, 12, 14}>(); }
K52_BLOCK(TimerLi2) { FlickerBody<FlickerLayout{8, 10, 12, 14, 2, 4, 6}>(); }
K52_BLOCK(OneShot) { OneShotBody<OneShotLayout{8, 4, 6}>(); }
K52_BLOCK(TimerBh2) { OneShotBody<OneShotLayout{4, 6, 8}>(); }
K52_BLOCK(Totaliser) { TotaliserBody<TotaliserLayout{4, 6, 8}>(); }
K52_BLOCK(Totaliser2) { TotaliserBody<TotaliserLayout{6, 8, 4}>(); }

// Operands: 0 enable, 2 reset, 4 output, 6 and 8 hours and minutes, 10 and 12 their presets, 14
// the last clock second, 16 seconds, 18 the previous enable. A changed clock second counts as one
// second, however many have gone by.
K52_BLOCK(HourMeter)
{
    const bool enable = Read_Bit(0);
    std::int16_t hours = Read_Word(6), minutes = Read_Word(8);
    std::uint8_t stamp = Read_Byte(14), seconds = Read_Byte(16);
    bool output = false;
    if (Read_Bit(2)) {
        hours = minutes = 0;
        seconds = 0;
        stamp = ClockSecond();
    } else {
        if (enable) {
            if (!Read_Edge_Bit(18)) {
                stamp = ClockSecond();  // freshly enabled: only takes the stamp
            } else if (ClockSecond() != stamp) {
                stamp = ClockSecond();
                if (++seconds >= 60) {
                    seconds = 0;
                    // At 32767 hours and 59 minutes neither branch applies, so the meter stops
                    // there and does not overflow.
                    if (minutes < 59) {
                        ++minutes;
                    } else if (hours < 32767) {
                        minutes = 0;
                        ++hours;
                    }
                }
            }
        }
        // Hours decide first and minutes only when the hours are equal: 10 h 05 is past a preset
        // of 9 h 30. The test runs with enable off too, so a reached output stays on. It is
        // skipped during reset, which keeps the output off even with presets of 0.
        const std::int16_t presetHours = Read_Word(10), presetMinutes = Read_Word(12);
        output = hours > presetHours || (hours == presetHours && minutes >= presetMinutes);
    }
    Write_Byte(14, stamp);
    Write_Byte(16, seconds);
    Write_Edge_Bit(18, enable);
    Write_Bit(4, output);
    Write_Word(6, std::uint16_t(hours));
    Write_Word(8, std::uint16_t(minutes));
}

K52_BLOCK(OneSecond)
{
    std::uint16_t stamp = std::uint16_t(Read_Word(2));
    bool output = Read_Bit(0);
    if (FirstCycle()) {
        stamp = Milliseconds();
        output = false;
    }
    // The 16-bit cast keeps the difference right when the counter wraps: from 65400 to 364 is 500.
    // Moving the stamp by 500 keeps late runs from adding up to drift. There is at most one toggle
    // in a run.
    if (std::uint16_t(Milliseconds() - stamp) >= 500) {
        stamp = std::uint16_t(stamp + 500);
        output = !output;
    }
    Write_Bit(0, output);
    Write_Word(2, stamp);
}

}  // namespace simu::blocks::K52_BLOCK_VARIANT
