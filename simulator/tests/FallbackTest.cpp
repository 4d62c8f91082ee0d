// The output fallback pass at the end of every cycle.
#include "IoImages.h"
#include "SimTest.h"

namespace simu::test {
namespace {

class FallbackTest : public SimTest {};

TEST_F(FallbackTest, MaskedDigitalOutputsTakeTheirFallbackWhateverTheProgramWrote)
{
    // "OUT_TOR" clears base output 1 and sets output 2 every cycle.
    Segment().Add(38, {0, 0x6000}).Add(38, {1, 0x6001}).Write(kCyclicSegment);
    SetAll({Byte(0x6000, 1), Byte(0x6001, 2), Bit(1, 1)});
    W8(kProgramLoaded, 'U');
    // Bit 0 stands for output 1. The program alone would leave 0x0002; the fallback sets bit 0
    // again after the program run, giving 0x0003, and the unmasked output 2 keeps the program's
    // value.
    W16(kFallbackMasks, 0x0001);
    W16(kFallbackValues, 0x0001);
    SetStatus(kRun);
    Run_Cycle();
    EXPECT_EQ(R16(kBaseOutputWord), 0x0003);
}

// Masked bits come from the values, the others stay: 0xF0FF with mask 0xFF00 and values 0x0F00
// keeps 0x00FF and takes 0x0F00, giving 0x0FFF. An output whose four mode bits are not zero is
// analog, and its bit is left alone even when masked.
TEST_F(FallbackTest, EachModuleUsesItsModesMaskAndValues)
{
    struct Row {
        const char* name;
        IoModule module;
        std::uint32_t modeLow, modeHigh;
        std::uint16_t mask, values, outputsBefore, outputsAfter;
    };
    const Row rows[] = {
        {"no mask", IoModule::Base, 0, 0, 0, 0xFFFF, 0x1234, 0x1234},
        {"high outputs", IoModule::Base, 0, 0, 0xFF00, 0x0F00, 0xF0FF, 0x0FFF},
        {"analog modes keep their bits", IoModule::FirstExtension, 0x00000022, 0, 0x0003, 0x0000, 0x0003, 0x0003},
        {"second extension", IoModule::SecondExtension, 0, 0, 0x8001, 0x8000, 0x0001, 0x8000},
    };
    for (const Row& row : rows) {
        SetUp();
        const unsigned m = unsigned(row.module);
        const std::uint32_t word[] = {kBaseOutputWord, kFirstExtensionOutputWord, kSecondExtensionOutputWord};
        // Each module has eight bytes of modes, in two 32-bit halves, but only two bytes each of
        // mask and values, hence the different strides.
        W32(kOutputModes + 8 * m, row.modeLow);
        W32(kOutputModes + 8 * m + 4, row.modeHigh);
        W16(kFallbackMasks + 2 * m, row.mask);
        W16(kFallbackValues + 2 * m, row.values);
        W16(word[m], row.outputsBefore);
        Apply_Output_Fallbacks(row.module);
        EXPECT_EQ(R16(word[m]), row.outputsAfter) << row.name;
    }
}

TEST_F(FallbackTest, AnalogFallbacks)
{
    // Base: analog outputs 1 and 2 in mode 1, percent fallbacks 150 and 50.
    W32(kOutputModes + 4, 0x00000011);
    W16(kFallbackMasks, 0x0003);
    // A percentage above 100 is cut to 100 and written back. 100 percent gives 4097, and 50
    // percent gives 2048, the half without its fraction.
    W16(kBasePercentFallbacks, 150);
    W16(kBasePercentFallbacks + 2, 50);
    Apply_Output_Fallbacks(IoModule::Base);
    EXPECT_EQ(R16(kBasePercentFallbacks), 100);
    EXPECT_EQ(R16(kBaseOutputWord + 2), 4097);
    EXPECT_EQ(R16(kBaseOutputWord + 4), 2048);

    // First extension: analog output 2 in mode 2 takes its raw fallback.
    W32(kOutputModes + 8, 0x00000020);
    W16(kFallbackMasks + 2, 0x0002);
    // In mode 2 the value is copied without scaling, and the digital word stays 0 although bit 1
    // is masked.
    W16(kFirstExtensionAnalogFallbacks + 2, 777);
    Apply_Output_Fallbacks(IoModule::FirstExtension);
    EXPECT_EQ(R16(kFirstExtensionOutputWord + 4), 777);
    EXPECT_EQ(R16(kFirstExtensionOutputWord), 0);
}

}  // namespace
}  // namespace simu::test
