// One cycle of one level instance: a level computed from a measured value
// with one of four formulas, a fault for inputs the formula cannot use, and
// a low-level flag. Mirrors the controller's routine, odd cases included
// (only the first negative input is cleared; the low-level compare uses the
// result before it is clamped to 32767).
#include "LevelSimulation.h"

#include <cstdint>

#include "metier/MetierSimu.h"

namespace level {
namespace {

using namespace metier::simu_ops;

enum Operand : std::uint32_t {
    kEnable = 0, kMeasure = 2, kValueA = 4, kValueB = 6, kLowLevel = 8, kFault = 10, kResult = 12, kParameters = 14,
};
constexpr std::uint32_t kOperandBytes = 16;

// n / d, rounded up when the remainder exceeds half of d; a zero d counts as 1.
std::uint32_t Quotient(std::uint32_t n, std::uint32_t d)
{
    if (d == 0)
        d = 1;
    return n / d + (n % d > (d >> 1) ? 1u : 0u);
}

// Types A and B: the height of a column of the measured pressure.
std::uint32_t Hydrostatic(std::uint32_t v, std::uint32_t d)
{
    if (v < 1000)
        return Quotient(v * 1000000u, d);
    if (v < 10000)
        return Quotient(v * 100000u, d) * 10;
    return Quotient(v * 10000u, d) * 100;
}

}  // namespace

void Simulate()
{
    const std::uint8_t enable = ReadBit(kEnable);
    std::uint8_t lowLevel = ReadBit(kLowLevel);
    std::uint8_t fault = ReadBit(kFault);
    std::uint16_t result = ReadNumber(kResult);
    if (enable == 0) {
        result = 0;
    } else {
        std::int16_t values[3] = {static_cast<std::int16_t>(ReadNumber(kMeasure)),
                                  static_cast<std::int16_t>(ReadNumber(kValueA)),
                                  static_cast<std::int16_t>(ReadNumber(kValueB))};
        for (std::int16_t& value : values) {
            if (value < 0) {
                value = 0;
                break;
            }
        }
        const std::int32_t x = values[0], a = values[1], b = values[2];
        const std::uint8_t type = ReadParamByte(kParameters, 0);
        const bool unusable = (type == 1 && !(a < x)) || (type == 2 && !(b < x)) || (type == 3 && !(a <= b && b < x));
        if (unusable) {
            fault = 1;
            lowLevel = 0;
            result = 0;
        } else {
            lowLevel = 0;
            fault = 0;
            const auto p1 = static_cast<std::uint32_t>(static_cast<std::int32_t>(
                static_cast<std::int16_t>(ReadParamWord(kParameters, 1))));
            const std::uint32_t p2 = ReadParamWord(kParameters, 3);
            std::uint32_t r = 0;
            switch (type) {
            case 0:
            case 1:
                r = Hydrostatic(static_cast<std::uint32_t>(type == 0 ? x : x - a), p1 * 981u);
                break;
            case 2:
                r = Quotient(p1 * static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(x - b));
                break;
            case 3:
                r = Quotient(static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(x - a))) * p1,
                             static_cast<std::uint32_t>(x - b));
                break;
            default:
                r = result;
                break;
            }
            lowLevel = r < p2 ? 1 : 0;
            result = static_cast<std::uint16_t>(r > 32767 ? 32767 : r);
        }
    }
    WriteBit(kLowLevel, lowLevel);
    WriteBit(kFault, fault);
    WriteNumber(kResult, result);
    SkipOperands(kOperandBytes);
}

}  // namespace level
