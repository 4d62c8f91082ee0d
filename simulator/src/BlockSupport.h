// What the block functions share: time sources, first-cycle and warm-start
// rules, and the time bases of the timers.
//
// Every Blocks*.cpp is compiled twice: as it stands, its functions in
// simu::blocks::checked over the checked operand operations, and through
// predecoded/ with K52_BLOCK_VARIANT set to predecoded, where the same names
// find the operations over pre-decoded operands first. One text, two builds.
//
// A block is written `K52_BLOCK(Name) { ... }`. The checked build makes it
// `void Name()`, its operands found from the library's position. The
// pre-decoded build makes it `void Name(const DecodedInstruction*)`: it keeps
// the instruction it is handed in g_instruction for the operand operations
// and runs its body inlined, so they take the instruction from the register
// it came in, not from the memory the walk has just written.
#pragma once

#include <cstdint>

#include "Operands.h"
#include "PredecodedOperands.h"

#ifndef K52_BLOCK_VARIANT
#define K52_BLOCK_VARIANT checked
#define K52_BLOCK(name) void name()
#else
#define K52_BLOCK(name)                                       \
    [[gnu::always_inline]] static inline void Body_##name();  \
    void name(const DecodedInstruction* instruction)          \
    {                                                         \
        g_instruction = instruction;                          \
        Body_##name();                                        \
    }                                                         \
    static inline void Body_##name()
#endif

namespace simu::blocks::K52_BLOCK_VARIANT {

inline std::uint16_t Milliseconds() { return R16(kMilliseconds); }
inline std::uint8_t MillisecondsLow() { return std::uint8_t(R16(kMilliseconds)); }
inline std::uint8_t ClockSecond() { return R8(kClock); }
inline bool WarmStart() { return StatusHas(kWarmStart); }

// The remembered previous value of an edge memory: in the first cycle it is
// the present input, so an input already set at the start gives no edge.
inline bool Previous(std::uint8_t edgeOperand, bool present)
{
    return FirstCycle() ? present : Read_Edge_Bit(edgeOperand);
}

// A retained initialisation writes unless a warm start keeps the value; the
// byte at offset 0 of its record asks to write even then.
inline bool RetainedMayWrite(std::uint8_t recordOperand)
{
    return Read_Byte_At(recordOperand, 0) != 0 || !WarmStart();
}

enum TimeBase : std::uint8_t { kBase100ms = 2, kBaseSecond = 3, kBaseEveryRun = 6 };

// One 100-ms tick: the low byte of the millisecond counter moved on by at
// least 100 since the stamp (modulo 256); the stamp then advances by 100.
inline bool Tick100ms(std::uint8_t& stamp)
{
    if (std::uint8_t(MillisecondsLow() - stamp) < 100)
        return false;
    stamp = std::uint8_t(stamp + 100);
    return true;
}

// One unit of a timer counting in 100 ms, in clock seconds or every run.
inline bool TimerUnit(std::uint8_t base, std::uint8_t& msStamp, std::uint8_t& secondStamp)
{
    switch (base) {
    case kBaseEveryRun:
        return true;
    case kBaseSecond:
        if (ClockSecond() == secondStamp)
            return false;
        secondStamp = ClockSecond();
        return true;
    default:
        return Tick100ms(msStamp);
    }
}

}  // namespace simu::blocks::K52_BLOCK_VARIANT
