/*
 * Overwrites a module's output words in the interface record with fallback values, for the outputs
 * its mask selects. Digital bits gather in a local copy that is stored once at the end, while
 * analog words are written as the loop meets them.
 */
#include "IoImages.h"

#include <algorithm>

#include "Memory.h"

namespace simu {
namespace {

constexpr std::uint32_t kOutputWords[] = {kBaseOutputWord, kFirstExtensionOutputWord,
                                          kSecondExtensionOutputWord};
constexpr std::uint32_t kAnalogFallbacks[] = {kBasePercentFallbacks, kFirstExtensionAnalogFallbacks,
                                              kSecondExtensionAnalogFallbacks};

// Output modes: 0 digital, 1 analog output of the base, 2 analog output of an extension.
enum OutputMode : std::uint32_t { kDigital = 0, kBaseAnalog = 1, kExtensionAnalog = 2 };

}  // namespace

void Apply_Output_Fallbacks(IoModule module)
{
    const unsigned m = unsigned(module);
    const bool base = module == IoModule::Base;
    // Each output has a four-bit mode, lowest nibble first: outputs 0-7 in modes[0], 8-15 in
    // modes[1], so output 9 uses bits 4-7 of modes[1].
    const std::uint32_t modes[2] = {R32(kOutputModes + 8 * m), R32(kOutputModes + 8 * m + 4)};
    const std::uint16_t mask = R16(kFallbackMasks + 2 * m), values = R16(kFallbackValues + 2 * m);
    if (mask == 0)
        return;  // no output falls back: every step below would leave the record as it is
    const std::uint32_t outputWord = kOutputWords[m];
    const std::uint32_t analogOutputs = outputWord + 2;
    const std::uint32_t fallbacks = kAnalogFallbacks[m];
    std::uint16_t outputs = R16(outputWord);

    const auto takeDigital = [&](unsigned bit) {
        if ((mask >> bit) & 1)
            outputs = std::uint16_t((outputs & ~(1u << bit)) | (values & (1u << bit)));
    };
    for (unsigned i = 0; i < 8; ++i) {
        // Mask bit i gates analog output i even when its mode comes from the high word; digital
        // outputs there use bit i + 8.
        const bool masked = (mask >> i) & 1;
        const std::uint32_t low = (modes[0] >> (4 * i)) & 0xF, high = (modes[1] >> (4 * i)) & 0xF;
        if (low == kDigital)
            takeDigital(i);
        else if (!base && low == kExtensionAnalog && masked)
            W16(analogOutputs + 2 * i, R16(fallbacks + 2 * i));

        if (high == kDigital) {
            takeDigital(i + 8);
        } else if (base && high == kBaseAnalog && i <= 2 && masked) {
            // The limited percentage is also stored back: 250 becomes 100 in the record and gives
            // 4097, while 50 gives 204850 / 100 = 2048.
            const std::uint16_t percent = std::min<std::uint16_t>(R16(fallbacks + 2 * i), 100);
            W16(fallbacks + 2 * i, percent);
            W16(analogOutputs + 2 * i, percent * 4097u / 100);
        } else if (!base && high == kExtensionAnalog && masked) {
            W16(analogOutputs + 2 * i, R16(fallbacks + 2 * i));
        }
    }
    W16(outputWord, outputs);
}

}  // namespace simu
