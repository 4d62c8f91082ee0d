// Input and output blocks over the I/O images of base and extensions.
#include <cstdint>

#include "AnalogInputScaling.h"
#include "BlockSupport.h"
#include "Blocks.h"

namespace simu::blocks::K52_BLOCK_VARIANT {
namespace {

// Input channel codes: bits 5-7 select the module, bits 0-4 the channel.
enum Module : std::uint8_t { kBase = 0x00, kFirstExtension = 0x40, kSecondExtension = 0x60 };

// Splits the code into module and channel, then picks one bit of that module's input word. Code
// 0x43 is channel 3 of the first extension, so bit 2 of its word. Other module codes, such as
// 0x20, read as off.
bool RawDigitalInput(std::uint8_t code)
{
    const std::uint8_t channel = code & 0x1F;
    std::uint32_t word;
    switch (code & 0xE0) {
    case kBase: word = kBaseInputWord; break;
    case kFirstExtension: word = kFirstExtensionInputWord; break;
    case kSecondExtension: word = kSecondExtensionInputWord; break;
    default: return false;
    }
    // Channels count from 1 to 16. Channel 0 would make the shift below negative, and 17 or more
    // would point past the 16-bit word.
    if (channel == 0 || channel > 16)
        return false;
    return (R16(word) >> (channel - 1)) & 1;
}

std::uint16_t RawAnalogInput(std::uint8_t code)
{
    const std::uint8_t channel = code & 0x1F;
    switch (code & 0xE0) {
    case kBase: {
        if (channel == 0)
            return 0;
        // On the base, analog channels are numbered on from the digital ones. With 16 inputs of
        // which 6 are analog, digital is 10 and channel 11 gives index 0. Channel 10 gives -1,
        // which wraps to 255 and so reads 0.
        const std::uint8_t digital = std::uint8_t(R8(kBaseInputs) - R8(kBaseAnalogInputs));
        const std::uint8_t index = std::uint8_t(channel - digital - 1);
        // Only the 16 analog inputs exist; a configuration that points past
        // them reads 0.
        return index < 16 ? AnaInBase[index] : 0;
    }
    // The analog words follow the extension's digital word, so channel 1 is one word after it and
    // channel 0 is the digital word itself.
    case kFirstExtension: return R16(kFirstExtensionInputWord + 2u * channel);
    case kSecondExtension: return R16(kSecondExtensionInputWord + 2u * channel);
    default: return 0;
    }
}

// Filter towards the previous value: raw + k (previous - raw) / 256, on
// unsigned magnitudes in the direction of the difference.
std::uint16_t Filter(std::uint16_t raw, std::uint16_t previous, std::uint8_t k)
{
    // With raw 100, previous 200 and k 128 the result is 100 + 50 = 150. The shift rounds the
    // remainder down and k is at most 255, so a steady input is reached exactly: a difference of 1
    // gives 0.
    if (previous >= raw)
        return std::uint16_t(raw + ((std::uint32_t(k) * std::uint16_t(previous - raw)) >> 8));
    return std::uint16_t(raw - ((std::uint32_t(k) * std::uint16_t(raw - previous)) >> 8));
}

// Operands: output w[0]; record at `record`: +0 channel, +1 k, +3 input type,
// +4 scaling flag, +5 minimum, +7 maximum.
std::uint16_t FilteredAnalogInput(std::uint8_t record)
{
    const std::uint16_t raw = RawAnalogInput(Read_Byte_At(record, 0));
    const std::uint8_t k = Read_Byte_At(record, 1);
    if (k == 0)
        return raw;
    // The filter's memory is the block's own output word. In the first cycle raw stands in for it,
    // which makes the difference 0 and the result raw.
    const std::uint16_t previous = FirstCycle() ? raw : std::uint16_t(Read_Word(0));
    return Filter(raw, previous, k);
}

}  // namespace

// Debounces an input by counting runs in byte 2. With filter 2 and a counter resting at 1, a
// changed input takes the counter to 2, then 3, and the third run writes the output. If the input
// falls back meanwhile, the count returns to 1.
K52_BLOCK(InTor)
{
    const std::uint8_t filter = Read_Byte_At(4, 1);
    bool value = RawDigitalInput(Read_Byte_At(4, 0));
    if (Read_Byte_At(4, 2) == 1)
        value = !value;
    const bool output = Read_Bit(0);
    const std::uint8_t counter = Read_Byte(2);
    // Decide on the count of the runs before this one, then count this run.
    if (filter == 0 || counter == 0 || (counter > filter && output != value))
        Write_Bit(0, value);
    // Compares with the output as read before the write above, so an accepted change also restarts
    // the count at 1. With filter 0 the counter is left alone.
    if (filter != 0)
        Write_Byte(2, output == value || counter > filter ? 1 : counter + 1);
}

K52_BLOCK(InAnaF)
{
    const std::int64_t value = VoltageInputValue(FilteredAnalogInput(2), Read_Byte_At(2, 4) == 1,
                                                 Read_Word_At(2, 5), Read_Word_At(2, 7));
    Write_Word(0, std::uint32_t(value));
}

// Operand 2 takes the fault bit, so the channel record sits at 4 here and not at 2 as in InAnaF.
K52_BLOCK(InAnaI)
{
    std::int64_t value = FilteredAnalogInput(4);
    const std::uint32_t code = ErrorCode();
    // Tests that the whole pattern is present in the error code. Further bits may be set as well,
    // so this is not a comparison for equality.
    const auto holds = [code](std::uint32_t bits) { return (code & bits) == bits; };
    const std::uint8_t type = Read_Byte_At(4, 3);
    // Starts as true so that the module fault case, which skips CurrentInputValue, still reports a
    // fault on operand 2.
    bool fault = true;
    // Module fault: the value stays unscaled.
    if (!holds(0x04000007) && !holds(0x040003E9) && !holds(0x040007D2))
        value = CurrentInputValue(value, type, Read_Byte_At(4, 4) == 1, Read_Word_At(4, 5), Read_Word_At(4, 7), fault);
    Write_Word(0, std::uint32_t(value));
    Write_Bit(2, fault);
}

// Limits the value to the record's maximum and sends it to a base or an extension output. Base
// outputs are scaled to 4096: 250 with a maximum of 1000 writes 1024. Extension outputs get the
// limited value unscaled. Codes outside the three ranges write nothing.
K52_BLOCK(OutPwm)
{
    const std::uint8_t code = Read_Byte_At(2, 0);
    const std::int32_t maximum = Read_Word_At(2, 1);
    std::int32_t value = Read_Word(0);
    value = value < 0 ? 0 : (value > maximum ? maximum : value);
    if (code >= 1 && code <= 32) {
        // A maximum of 0 drives the output to 0 rather than dividing by it.
        W16(kBaseOutputWord + 2u * code, maximum > 0 ? std::uint32_t(value * 4096 / maximum) : 0);
        if (code <= 2)
            DC53_TypeSortie[code - 1] = 1;
    } else if (code >= 65 && code <= 96) {
        // Code 65 is the extension's first analog word, directly after its digital output word at
        // offset 0.
        W16(kFirstExtensionOutputWord + 2u + 2u * (code - 65), std::uint32_t(value));
    } else if (code >= 97 && code <= 128) {
        W16(kSecondExtensionOutputWord + 2u + 2u * (code - 97), std::uint32_t(value));
    }
}

K52_BLOCK(OutTor)
{
    const bool value = Read_Bit(0);
    const std::uint8_t code = Read_Byte(2);
    // The module is chosen from code - 1, because codes count from 1: code 96 gives 0x5F and still
    // belongs to the first extension, while 97 gives 0x60 and starts the second. Code 0 wraps to
    // 255 and matches no module.
    const std::uint8_t index = std::uint8_t(code - 1);
    std::uint32_t word;
    if (code >= 1 && code <= 32)
        word = kBaseOutputWord;
    else if ((index & 0xE0) == 0x40)
        word = kFirstExtensionOutputWord;
    else if ((index & 0xE0) == 0x60)
        word = kSecondExtensionOutputWord;
    else
        return;
    const unsigned bit = index % 32;
    // An output word has 16 bits, so codes 17 to 32 of a module are dropped.
    if (bit >= 16)
        return;
    const std::uint16_t mask = std::uint16_t(1u << bit);
    const std::uint16_t old = R16(word);
    // Reads the word, changes one bit and writes it back, which keeps the other 15 outputs as they
    // were.
    W16(word, value ? old | mask : old & ~mask);
}

K52_BLOCK(IntegerOut)
{
    // The value is taken as unsigned, so a negative input such as -1 becomes 65535 and is then
    // limited to 1000, not to 0.
    std::uint16_t value = std::uint16_t(Read_Word(0));
    if (value > 1000)
        value = 1000;
    const std::uint8_t code = Read_Byte(2);
    const std::uint32_t index = code % 32;
    // Code 65 gives index 1, the same word OutPwm uses for that code. Base codes fall to the
    // default and write nothing.
    switch (code & 0xE0) {
    case kFirstExtension: W16(kFirstExtensionOutputWord + 2 * index, value); break;
    case kSecondExtension: W16(kSecondExtensionOutputWord + 2 * index, value); break;
    default: break;
    }
}

}  // namespace simu::blocks::K52_BLOCK_VARIANT
