// Comparison, arithmetic and conversion blocks.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "BlockSupport.h"
#include "Blocks.h"

namespace simu::blocks::K52_BLOCK_VARIANT {
namespace {

// An op outside 1 to 6 compares as false, so the callers then clear their output instead of
// keeping it.
template <typename T>
bool Compares(std::uint8_t op, T a, T b)
{
    switch (op) {
    case 1: return a == b;
    case 2: return a < b;
    case 3: return a > b;
    case 4: return a != b;
    case 5: return a <= b;
    case 6: return a >= b;
    default: return false;
    }
}

// Saturates r to the range of T; answers whether it had to.
template <typename T>
bool Saturate(std::int64_t& r)
{
    // The limits are held in 64 bits so that r can be compared before it is narrowed: for 16 bits,
    // 35000 becomes 32767 and answers true.
    constexpr std::int64_t lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
    if (r > hi) {
        r = hi;
        return true;
    }
    if (r < lo) {
        r = lo;
        return true;
    }
    return false;
}

// Operands: overflow input b[0], a, b, c at 2, 4, 6, overflow b[8], result at 10.
template <typename T, typename Read, typename Write>
void Arithmetic(bool multiply, Read read, Write write)
{
    // These defaults stand when the overflow input is set: the result is 0 and overflow is passed
    // on, so a chain of blocks carries it to its end.
    std::int64_t r = 0;
    bool overflow = true;
    if (!Read_Bit(0)) {
        const std::int64_t a = read(2), b = read(4), c = read(6);
        if (!multiply) {
            r = a + b - c;
            overflow = Saturate<T>(r);
        } else if (c == 0) {
            // A zero divisor gives the largest value of T, with overflow still true from above.
            r = std::numeric_limits<T>::max();
        } else {
            // Multiplying first keeps the precision: 7 * 3 / 2 gives 10, where 7 / 2 * 3 would
            // give 9. The product of two 32-bit values fits in 64 bits.
            r = a * b / c;
            overflow = Saturate<T>(r);
        }
    }
    Write_Bit(8, overflow);
    write(10, r);
}

std::int64_t ReadW(std::uint8_t k) { return Read_Word(k); }
std::int64_t ReadD(std::uint8_t k) { return Read_Dword(k); }
void WriteW(std::uint8_t k, std::int64_t v) { Write_Word(k, std::uint32_t(v)); }
void WriteD(std::uint8_t k, std::int64_t v) { Write_Dword(k, std::uint32_t(v)); }

}  // namespace

K52_BLOCK(Compare)
{
    if (!Read_Bit(0))
        return;
    // The second value comes from the record when its byte 1 is 1, otherwise from operand 4.
    const std::int16_t b = Read_Byte_At(8, 1) == 1 ? Read_Word_At(8, 2) : Read_Word(4);
    Write_Bit(6, Compares<std::int16_t>(Read_Byte(8), Read_Word(2), b));
}

K52_BLOCK(Compare32)
{
    if (!Read_Bit(0))
        return;
    const std::int32_t b = Read_Byte_At(8, 1) == 1 ? Read_Dword_At(8, 2) : Read_Dword(4);
    Write_Bit(6, Compares<std::int32_t>(Read_Byte(8), Read_Dword(2), b));
}

K52_BLOCK(Schmitt)
{
    if (!Read_Bit(0))
        return;
    const std::int16_t x = Read_Word(2), t1 = Read_Word(4), t2 = Read_Word(6);
    bool out = Read_Bit(8);
    // Between the thresholds the output holds. With t1 = 10 and t2 = 20, it turns on at 20, stays
    // as it was at 15 and turns off at 10; swapped thresholds reverse the direction.
    if (t1 == t2)
        out = x == t1;
    else if (t1 < t2)
        out = x >= t2 ? true : (x <= t1 ? false : out);
    else
        out = x <= t2 ? true : (x >= t1 ? false : out);
    Write_Bit(8, out);
}

K52_BLOCK(ZoneCmp)
{
    if (!Read_Bit(0))
        return;
    const std::int16_t x = Read_Word(2);
    // Both bounds belong to the zone. If the lower exceeds the upper, no x is inside.
    const bool inside = Read_Word(4) <= x && x <= Read_Word(6);
    const bool mode1 = Read_Byte(10) == 1;
    Write_Bit(8, inside ? mode1 : !mode1);
}

K52_BLOCK(MinMax)
{
    const std::int16_t x = Read_Word(2);
    std::int16_t max = Read_Word(4), min = Read_Word(6);
    // Outside tracking both extremes restart from x: while operand 0 is set, and in a first cycle
    // unless a warm start finds record byte 0 other than 1.
    const bool tracks = !Read_Bit(0) &&
                        (!FirstCycle() || (WarmStart() && Read_Byte_At(8, 0) != 1));
    if (tracks) {
        if (x < min)
            min = x;
        else if (x > max)
            max = x;
    } else {
        min = max = x;
    }
    Write_Word(4, std::uint16_t(max));
    Write_Word(6, std::uint16_t(min));
}

K52_BLOCK(AddSub) { Arithmetic<std::int16_t>(false, ReadW, WriteW); }
K52_BLOCK(MulDiv) { Arithmetic<std::int16_t>(true, ReadW, WriteW); }
K52_BLOCK(AddSub32) { Arithmetic<std::int32_t>(false, ReadD, WriteD); }
K52_BLOCK(MulDiv32) { Arithmetic<std::int32_t>(true, ReadD, WriteD); }

K52_BLOCK(Gain)
{
    std::int32_t denominator = Read_Word_At(6, 2);
    // The zero divisor is replaced in the record too, even while the block is disabled, because
    // this runs before the enable test.
    if (denominator == 0) {
        denominator = 1;
        Write_Word_At(6, 2, 1);
    }
    if (!Read_Bit(0))
        return;
    const std::int32_t x = Read_Word(2);
    // With x = 100, factor 3, divisor 2 and offset 5, y is 155 before limiting.
    const std::int32_t y = x * Read_Word_At(6, 0) / denominator + Read_Word_At(6, 4);
    const std::int32_t upper = Read_Word_At(6, 6), lower = Read_Word_At(6, 8);
    Write_Word(4, std::uint32_t(y > upper ? upper : (y < lower ? lower : y)));
}

K52_BLOCK(Multiplexer) { Write_Word(6, std::uint16_t(Read_Word(Read_Bit(0) ? 4 : 2))); }

K52_BLOCK(WordToBits)
{
    const std::uint16_t w = std::uint16_t(Read_Word(0));
    // Bit 0 goes to operand 2 and bit 15 to operand 32.
    for (std::uint8_t i = 0; i < 16; ++i)
        Write_Bit(std::uint8_t(2 + 2 * i), (w >> i) & 1);
}

K52_BLOCK(BitsToWord)
{
    std::uint8_t bits[16];
    Read_Bits(bits, 16);
    std::uint16_t w = 0;
    for (unsigned i = 0; i < 16; ++i)
        w = std::uint16_t(w | bits[i] << i);
    Write_Word(32, w);
}

K52_BLOCK(Split32)
{
    const std::uint32_t d = std::uint32_t(Read_Dword(0));
    Write_Word(2, d & 0xFFFF);
    Write_Word(4, d >> 16);
}

K52_BLOCK(Join32)
{
    // The 16-bit casts stop sign extension: a low word of 0xFFFF would otherwise fill the high
    // half with ones.
    const std::uint32_t high = std::uint16_t(Read_Word(2)), low = std::uint16_t(Read_Word(0));
    Write_Dword(4, high << 16 | low);
}

}  // namespace simu::blocks::K52_BLOCK_VARIANT
