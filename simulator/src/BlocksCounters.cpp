// Counters, the cam sequencer and the archive block.
#include "BlockSupport.h"
#include "Blocks.h"
#include "Memory.h"

namespace simu::blocks::K52_BLOCK_VARIANT {

namespace {

// A counter that counts, resets, reaches its preset or pulses. Kept out of
// line: the still runs in Counter() then hold no registers for it.
[[gnu::noinline]] void CounterMoving(const bool up, const bool down)
{
    const bool previousUp = Previous(14, up), previousDown = Previous(16, down);
    bool output = Read_Bit(6);
    std::int16_t value = Read_Word(8), pulses = Read_Word(10);
    const std::int16_t preset = Read_Word(12);
    std::uint8_t stamp = Read_Byte(18);
    const std::int16_t pulseLength = Read_Word_At(20, 0);
    const bool counting_down = Read_Byte_At(20, 2) == 1;
    const bool pulseMode = Read_Byte_At(20, 3) != 0;
    const bool reload = Read_Byte_At(20, 4) != 0;

    if (FirstCycle() && counting_down && (reload || !WarmStart()))
        value = preset;
    if (up && !previousUp)
        ++value;
    if (down && !previousDown)
        --value;
    const bool reached = counting_down ? value <= 0 : value >= preset;
    bool autoReset = false;
    if (reached) {
        pulses = 0;
        stamp = MillisecondsLow();
        output = true;
        autoReset = pulseMode;
    } else if (!pulseMode) {
        output = false;
    }
    const bool resetInput = Read_Bit(4);
    if (resetInput || autoReset) {
        value = counting_down ? preset : 0;
        if (resetInput)
            output = false;
    }
    if (output) {
        if (pulses >= pulseLength) {
            output = false;
            pulses = 0;
        } else if (Tick100ms(stamp)) {
            ++pulses;
        }
    }
    Write_Edge_Bit(14, up);
    Write_Edge_Bit(16, down);
    Write_Word(8, std::uint16_t(value));
    Write_Word(10, std::uint16_t(pulses));
    Write_Bit(6, output);
    Write_Byte(18, stamp);
}

// A counter held at its preset outside pulse mode, with no input moved and no
// reset: each run arms its pulse again, so the pulse count stays 0, the stamp
// takes the present time and the output is on unless the pulse has no length.
K52_HOT void CounterHeld()
{
    Write_Word(10, 0);
    Write_Bit(6, Read_Word_At(20, 0) > 0);
    Write_Byte(18, MillisecondsLow());
}

}  // namespace

K52_BLOCK(Counter)
{
    const bool up = Read_Bit(0), down = Read_Bit(2);
    // Most runs: no input moved and no reset. Every such condition is read
    // and combined into one branch.
    const bool quiet = !FirstCycle() & (Read_Edge_Bit(14) == up) & (Read_Edge_Bit(16) == down) & !Read_Bit(4);
    if (quiet) {
        const std::int16_t value = Read_Word(8), preset = Read_Word(12);
        const bool reached = Read_Byte_At(20, 2) == 1 ? value <= 0 : value >= preset;
        if (!reached && !Read_Bit(6)) {
            // Below its preset with the output off: nothing it writes changes.
            Check_Address(10);
            Check_Address(18);
            return;
        }
        if (reached && Read_Byte_At(20, 3) == 0) {
            CounterHeld();
            return;
        }
    }
    CounterMoving(up, down);
}

K52_BLOCK(UpDownCounter)
{
    const bool up = Read_Bit(0), down = Read_Bit(2);
    const std::int16_t preset = Read_Word(8);
    std::int16_t value = Read_Word(12);
    if (Read_Bit(4)) {
        value = 0;
    } else if (Read_Bit(6)) {
        value = preset;
    } else {
        if (up && !Read_Edge_Bit(14) && value != 32767)
            ++value;
        if (down && !Read_Edge_Bit(16) && value != -32768)
            --value;
    }
    Write_Edge_Bit(14, up);
    Write_Edge_Bit(16, down);
    Write_Word(12, std::uint16_t(value));
    Write_Bit(10, value >= preset);
}

K52_BLOCK(Count32)
{
    const bool count = Read_Bit(0);
    const bool previous = Previous(10, count);
    std::uint32_t value = std::uint32_t(Read_Dword(8));
    if (Read_Bit(2))
        value = 0;
    else if (Read_Bit(4))
        value = std::uint32_t(Read_Dword(6));
    else if (count && !previous)
        ++value;
    Write_Dword(8, value);
    Write_Edge_Bit(10, count);
}

K52_BLOCK(CamBloc)
{
    const bool up = Read_Bit(0), down = Read_Bit(2);
    const bool previousUp = Previous(24, up), previousDown = Previous(26, down);
    std::uint8_t position = std::uint8_t(Read_Word(22));
    if (position > 49) {
        Write_Word(22, 0);
        return;
    }
    const std::uint8_t positions = Read_Byte_At(28, 1);
    if (Read_Bit(4))
        position = 0;
    else if (up && !previousUp)
        position = position + 1 >= positions ? 0 : std::uint8_t(position + 1);
    else if (down && !previousDown)
        position = position == 0 ? std::uint8_t(positions > 0 ? positions - 1 : 0) : std::uint8_t(position - 1);
    const std::uint8_t pattern = Read_Byte_At(28, std::uint8_t(2 + position));
    for (std::uint8_t i = 0; i < 8; ++i)
        Write_Bit(std::uint8_t(6 + 2 * i), (pattern >> i) & 1);
    Write_Word(22, position);
    Write_Edge_Bit(24, up);
    Write_Edge_Bit(26, down);
}

K52_BLOCK(Archive)
{
    const bool trigger = Read_Bit(0);
    const bool previous = Previous(24, trigger);
    if (Read_Bit(2)) {
        Write_Bit(8, 0);
    } else if (trigger && !previous) {
        const std::uint8_t* clock = Rec() + kClock;
        Write_Word(10, clock[1]);  // minute
        Write_Word(12, clock[2]);  // hour
        Write_Word(14, clock[4]);  // day
        Write_Word(16, clock[5]);  // month
        Write_Word(18, clock[6]);  // year - 2000
        Write_Word(20, std::uint16_t(Read_Word(4)));
        Write_Word(22, std::uint16_t(Read_Word(6)));
        Write_Bit(8, 1);
    }
    Write_Edge_Bit(24, trigger);
}

}  // namespace simu::blocks::K52_BLOCK_VARIANT
