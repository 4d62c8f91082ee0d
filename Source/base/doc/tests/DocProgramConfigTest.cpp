// The project configuration in the program table: comparison, taking over a
// configuration read back, the controller's identification and the macro
// password's stored form.
#include "DocTestSupport.h"

#include "doc/DocProgramConfig.h"

#include <cstring>

namespace {

// Pins down how the program table's header is compared, copied, filled from a controller and
// rescaled, down to single byte offsets. Headers start from a known fill, zero, 0xAB or 0xEE, so
// that a byte written or left alone by mistake shows up. ZeroHeader and At let a test change one
// byte by its offset and see how the tested function classes it. The password, cycle and GPRS
// tests check value conversions and field bounds by worked examples.
ProgramTableHeader ZeroHeader()
{
    ProgramTableHeader h;
    std::memset(&h, 0, sizeof h);
    return h;
}

// The offset counts bytes from the start of the header and must be below its size; nothing here
// checks it.
std::uint8_t* At(ProgramTableHeader& h, std::size_t offset)
{
    return reinterpret_cast<std::uint8_t*>(&h) + offset;
}

TEST(ProgramConfig, CompareByFieldGroups)
{
    struct Case {
        std::size_t offset;
        int expected;
    };
    // Result 2 means that the extensions' identification differs, 3 that another compared setting
    // does, and 1 that no compared byte does. Offset 185 gives 3, for example, while its neighbour
    // 186 gives 1.
    const Case cases[] = {
        // identification of the extensions
        {253, 2}, {271, 2}, {268, 2}, {376, 2}, {394, 2}, {391, 2}, {254, 2}, {261, 2}, {273, 2},
        {270, 2}, {377, 2}, {384, 2}, {396, 2}, {393, 2},
        // settings blocks, author, title
        {274, 3}, {333, 3}, {397, 3}, {456, 3}, {128, 3}, {183, 3},
        // the ten settings
        {184, 3}, {185, 3}, {194, 3}, {197, 3}, {210, 3}, {211, 3}, {216, 3}, {217, 3}, {218, 3},
        {219, 3}, {220, 3}, {233, 3},
        // not compared
        {186, 1}, {198, 1}, {214, 1}, {252, 1}, {262, 1}, {375, 1}, {477, 1}, {559, 1}, {846, 1}, {900, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // Both headers are made anew for each offset, so exactly one byte differs.
        ProgramTableHeader read = ZeroHeader(), doc = ZeroHeader();
        *At(read, c.offset) = 1;
        EXPECT_EQ(CompareProgramConfig(read, doc), c.expected);
    }
    // The identification wins over the other groups.
    ProgramTableHeader read = ZeroHeader(), doc = ZeroHeader();
    *At(read, 128) = 1;
    *At(read, 393) = 1;
    EXPECT_EQ(CompareProgramConfig(read, doc), 2);
}

TEST(ProgramConfig, SetCopiesOnlyItsRangesAndHandsExtensionsTheirSettings)
{
    ProgramTableHeader read, doc = ZeroHeader();
    std::memset(&read, 0xAB, sizeof read);
    auto controller = MakeDocController("VX12", 12);
    auto first = MakeDocExtension("XA20", kDevFamilyXcs2, 20);
    CDevExtension* ext = first.get();
    controller->AddExtension(first.release());
    // This is the byte at offset 397. The controller's first and sole extension must receive it
    // although it comes from Ext2, so the place in the list does not decide which settings an
    // extension gets.
    read.Ext2.InitXTCS[0] = 0x42;

    SetProgramConfig(doc, read, *controller);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&doc);
    // The ranges are half open: 128 to 193 are copied, 194 to 197 must stay zero, and copying
    // resumes at 198.
    auto copied = [](std::size_t i) {
        return (i >= 128 && i < 194) || (i >= 198 && i < 214) || (i >= 216 && i < 221) || i == 233
            || (i >= 234 && i < 251) || (i >= 252 && i < 334) || (i >= 375 && i < 457)
            || (i >= 498 && i < 511) || (i >= 559 && i < 847);
    };
    // Walks the whole header, so a copy that runs one byte over a range is caught; ASSERT stops at
    // the first wrong offset.
    for (std::size_t i = 0; i < sizeof doc; ++i) {
        const std::uint8_t expected = i == 397 ? 0x42 : (copied(i) ? 0xAB : 0);
        ASSERT_EQ(bytes[i], expected) << "offset " << i;
    }
    EXPECT_EQ(ext->GetCommSettings()[0], 0x42);
}

TEST(ProgramConfig, FillFromControllerWithZeroToThreeExtensions)
{
    auto controller = MakeDocController("VX12", 12);
    DES_K7& r = controller->Record();
    r.VersHard = 1;
    r.IdceHard = 2;
    r.RelHard = 3;
    r.VersFW = 7;
    r.RelFW = 9;
    r.TypeFille = 4;
    r.VersHardFille = 5;
    r.Temps.RatioDefCycle = 6;
    controller->SetCommVariant(3);

    // The header describes two extensions, so a third must change nothing: apart from the timeout,
    // count 3 expects the values of count 2.
    for (int count = 0; count <= 3; ++count) {
        SCOPED_TRACE(count);
        auto c = MakeDocController("VX12", 12);
        c->Record() = r;
        // Variant 1 is used for count 2 alone, to see both timeout values: 0 there and 1 with
        // variant 3.
        c->SetCommVariant(count == 2 ? 1 : 3);
        for (int i = 0; i < count; ++i) {
            auto ext = MakeDocExtension(i == 0 ? "XA20" : "XB30", static_cast<std::uint32_t>(i + 1),
                                        static_cast<std::uint8_t>(20 + i));
            ext->Record().HardwareVersion[0] = static_cast<std::uint8_t>(10 + i);
            ext->Record().SoftwareVersion[0] = static_cast<std::uint8_t>(20 + i);
            ext->Record().ThirdVersion[0] = static_cast<std::uint8_t>(30 + i);
            c->AddExtension(ext.release());
        }
        ProgramTableHeader h;
        std::memset(&h, 0xEE, sizeof h);
        // A zero cycle counts as not set and takes the controller's default of 6; the end of the
        // test shows that a non-zero one is kept.
        h.Cycle = 0;
        FillProgramTableFromController(h, *c, true);

        // Codes fill eight bytes, padded with spaces and without a terminator, hence memcmp. A
        // missing extension has eight spaces.
        EXPECT_EQ(std::memcmp(h.Code8Base, "VX12    ", 8), 0);
        // The plus sign makes a temporary copy, as the test macro cannot bind a reference to a
        // packed field.
        EXPECT_EQ(+h.Compat, 12u);
        EXPECT_EQ(h.VersHdProd, 1);
        EXPECT_EQ(h.RelHdProd, 3);
        EXPECT_EQ(h.VersFWProd, 7);
        EXPECT_EQ(h.RelFWProd, 9);
        EXPECT_EQ(h.ModFonc, 2);
        EXPECT_EQ(h.TypeCF, 4);
        EXPECT_EQ(h.VersHdCF, 5);
        EXPECT_EQ(+h.Cycle, 6);
        EXPECT_EQ(h.TypeXCS2, 0);
        EXPECT_EQ(h.DescHD1Ext1, 0);
        // The family numbers are i + 1, so the first extension brings 1 here and the second brings
        // 2 in the next field.
        EXPECT_EQ(h.TypeXCS1, count >= 1 ? 1 : 0);
        EXPECT_EQ(h.DescHD1Ext2, count >= 2 ? 2 : 0);
        EXPECT_EQ(std::memcmp(h.Ext1.Code8, count >= 1 ? "XA20    " : "        ", 8), 0);
        EXPECT_EQ(std::memcmp(h.Ext2.Code8, count >= 2 ? "XB30    " : "        ", 8), 0);
        EXPECT_EQ(h.Ext1.VersHd, count >= 1 ? 10 : 0);
        EXPECT_EQ(h.Ext1.VersFW, count >= 1 ? 20 : 0);
        EXPECT_EQ(h.Ext1.VersBoot, count >= 1 ? 30 : 0);
        EXPECT_EQ(h.Ext1.VersBootLoad, 0);
        EXPECT_EQ(h.Ext2.VersHd, count >= 2 ? 11 : 0);
        EXPECT_EQ(h.Ext1.InitXTCS[59], 0);
        std::uint16_t timeout;
        // Copied bytewise because the offset need not be aligned for a 16-bit read.
        std::memcpy(&timeout, reinterpret_cast<std::uint8_t*>(&h) + kDocServerTimeoutOffset, 2);
        EXPECT_EQ(timeout, count == 2 ? 0 : 1);
        // Bytes that are not the controller's stay as they were.
        EXPECT_EQ(h.NomProg[0], char(0xEE));
        EXPECT_EQ(+h.PwdMacro, 0xEEEE);
        EXPECT_EQ(h.MdbsActif, 0xEE);
    }

    // Without the flag the u16 at 604 is left alone; a set cycle is kept.
    ProgramTableHeader h;
    std::memset(&h, 0xEE, sizeof h);
    FillProgramTableFromController(h, *controller, false);
    EXPECT_EQ(*At(h, 604), 0xEE);
    EXPECT_EQ(+h.Cycle, 0xEEEE);
}

TEST(ProgramConfig, PasswordTransformIsItsOwnInverse)
{
    // The counter has 32 bits because a 16-bit one would wrap after 0xFFFF and never end the loop.
    for (std::uint32_t v = 0; v <= 0xFFFF; ++v)
        ASSERT_EQ(ScrambleProgramPassword(ScrambleProgramPassword(v)), v) << v;
    // "No password" is stored as the transform of 0, which is itself not 0.
    EXPECT_EQ(kDocNoMacroPassword, ScrambleProgramPassword(0));
    EXPECT_NE(kDocNoMacroPassword, 0);
    EXPECT_EQ(ScrambleProgramPassword(kDocNoMacroPassword), 0);
    EXPECT_NE(ScrambleProgramPassword(1234), 1234);
}

TEST(ProgramConfig, CycleRescaleRoundsUp)
{
    // 3 * 10 / 20 = 1.5 becomes 2, while 4 * 10 / 20 is exactly 2. A new base of 0 leaves the
    // multiple unchanged instead of dividing.
    EXPECT_EQ(RescaleCycleMultiple(3, 10, 20), 2);
    EXPECT_EQ(RescaleCycleMultiple(4, 10, 20), 2);
    EXPECT_EQ(RescaleCycleMultiple(3, 20, 10), 6);
    EXPECT_EQ(RescaleCycleMultiple(3, 10, 0), 3);
}

TEST(ProgramConfig, GprsSettingsInTheirFields)
{
    ProgramTableHeader h;
    std::memset(&h, 0xEE, sizeof h);
    ApplyGprsSettings(h, {QStringLiteral("12345"), QString(30, u'a'), QStringLiteral("user"), QString()});
    // The fifth character is dropped, since the next field begins at 596. Likewise 24 of the 30
    // letters fit from 567 on, with a zero at 591.
    EXPECT_EQ(std::memcmp(At(h, 592), "1234", 4), 0);
    EXPECT_EQ(*At(h, 567 + 23), 'a');
    EXPECT_EQ(*At(h, 567 + 24), 0);
    EXPECT_EQ(std::memcmp(At(h, 596), "user\0", 5), 0);
    EXPECT_EQ(*At(h, 612), 0);
    // First byte behind the last field: still the fill value, so clearing the empty text did not
    // run over.
    EXPECT_EQ(*At(h, 628), 0xEE);
}

}  // namespace
