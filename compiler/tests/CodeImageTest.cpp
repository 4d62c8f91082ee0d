// The code image to the byte: header copy, segments, parameter table, the
// addresses written back into the instance records and the encoded sizes.
#include <cstring>

#include "CompilerFixture.h"

namespace compiler_test {
namespace {

class CodeImageTest : public CompilerTest {
protected:
    std::array<std::uint16_t, 7> HeaderSizes(const std::uint8_t* header) const
    {
        std::array<std::uint16_t, 7> sizes{};
        std::memcpy(sizes.data(), header + kCodeSizesOffset, sizeof sizes);
        return sizes;
    }
    std::array<std::uint16_t, 7> TableSizes() { return HeaderSizes(reinterpret_cast<const std::uint8_t*>(&program().table().Header)); }
    std::array<std::uint16_t, 7> ImageSizes() const { return HeaderSizes(workArea_.data()); }
};

TEST_F(CodeImageTest, OneAnd4WithUnconnectedInputs)
{
    controller_ = RoomyController();
    RegisterTimes(5, {{kAnd4, 10}});
    program().table().Header.Cycle = 1;
    const int and4 = program().Add(kAnd4);
    ASSERT_EQ(program().block(and4).TypeDirective, 1u);

    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
    ExpectSegment(kInitialisation, {11, 1, 1, 1, 11, 1, 0, 0});
    ExpectSegment(kCyclic, {2, 0x8001, 1, 1, 1, 1, 0});
    EXPECT_EQ(image().parameterCount, 0);
    const std::array<std::uint16_t, 7> sizes{15, 15, 0, 2, 0, 0, 0};
    EXPECT_EQ(TableSizes(), sizes);
    EXPECT_EQ(ImageSizes(), sizes);

    const BlockInstance& block = program().block(and4);
    EXPECT_EQ(block.S_FCT[0].Cnx->Dplct, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(block.E_FCT[i].Cnx->Dplct, 1) << i;
    EXPECT_EQ(block.Comp_traite, 1);
    EXPECT_EQ(result().PERF_PROG.PerfProgAppli, 15u);
    EXPECT_EQ(result().PERF_PROG.PerfInitAppli, 15u);
}

// Unconnected inputs of one kind and value share one constant across blocks;
// the same value of another kind gets its own.
TEST_F(CodeImageTest, ConstantsAreSharedByKindAndValue)
{
    const int first = program().Add(kMulDiv);
    const int second = program().Add(kMulDiv);
    const int and4 = program().Add(kAnd4);
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);

    ExpectSegment(kInitialisation, {
                                       11, 1, 3, 0, // first's bit input 0: constant 0 at data bit 3
                                       12, 1, 4, 1, // its 16-bit inputs: one constant 1 at data byte 4
                                       11, 1, 0, 0, 12, 1, 0, 0, // its outputs
                                       11, 2, 1, 0, 12, 2, 2, 0, // second: outputs only
                                       11, 3, 4, 1, // the AND4's bit constant 1
                                       11, 3, 2, 0,
                                   });
    ExpectSegment(kCyclic, {81, 0x8001, 3, 4, 4, 4, 0, 0, //
                            81, 0x8002, 3, 4, 4, 4, 1, 2, //
                            2, 0x8003, 4, 4, 4, 4, 2});
    const std::uint16_t expected[] = {3, 4, 4, 4};
    for (int block : {first, second}) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(program().block(block).E_FCT[i].Cnx->Dplct, expected[i]) << block << " input " << i;
    }
    EXPECT_EQ(program().block(and4).E_FCT[3].Cnx->Dplct, 4);
}

// An input fed by a PS reads the parameter area; the parameter table lists
// each block's PS, then its parameters; the encoded sizes count each operand
// at its area's address size; the header copy leaves the reserved bytes.
TEST_F(CodeImageTest, PsFedInputParameterTableHeaderAndEncodedSizes)
{
    controller_ = RoomyController();
    DES_MEM_K7& memory = controller_->Memoire;
    memory.VolAdrZoneParam = 3;
    memory.VolAdrZoneVarProgBit = 1;
    memory.VolAdrZoneVarProgMot = 2;
    memory.VolAdrZoneVarIntBit = 4;
    memory.VolAdrZoneVarIntMot = 5;
    controller_->Temps.CategPerfK7 = 0; // no cycle figures: 90, the sizes still written
    auto* header = reinterpret_cast<std::uint8_t*>(&program().table().Header);
    for (int i = 0; i < 912; ++i)
        header[i] = static_cast<std::uint8_t>(i * 7 + 3);

    const int constant = program().Add(kInConst);
    const int gain = program().Add(kGain);
    program().block(constant).PS_FCT[0].Cnx->ValInit = 1234;
    program().LinkPs(constant, 0, gain, 1);
    ASSERT_EQ(Run(kDc42Compile), kDc42Capacity);

    ExpectSegment(kInitialisation, {11, 2, 0, 1, 12, 2, 0, 0});
    ExpectSegment(kCyclic, {49, 0x8001, 0, //
                            9, 0x8002, 0, 0x8000, 0, 2});
    EXPECT_EQ(program().block(gain).E_FCT[1].Cnx->Dplct, 0);
    EXPECT_EQ(program().block(constant).PS_FCT[0].Cnx->DplctRem, 0);
    EXPECT_EQ(program().block(gain).P_FCT[4].Cnx->Dplct, 10);

    struct Entry {
        std::int32_t kind;
        std::uint16_t address;
        std::int32_t value;
    };
    const Entry entries[] = {{5, 0, 1234}, {5, 2, 1}, {5, 4, 1}, {5, 6, 0}, {5, 8, 32767}, {5, 10, 32768}};
    ASSERT_EQ(image().parameterCount, 6);
    for (int i = 0; i < 6; ++i) {
        const CodeParameterEntry entry = image().parameters[i];
        EXPECT_EQ(entry.kind, entries[i].kind) << i;
        EXPECT_EQ(entry.address, entries[i].address) << i;
        EXPECT_EQ(entry.value, entries[i].value) << i;
    }

    // IN_CONST 4 + 3; GAIN 4 + 1 + 3 + 2 + 3; plus 1. INIT_CONST_A 4 + 1 + 1;
    // INIT_CONST_B 4 + 2 + 2; plus 1.
    const std::array<std::uint16_t, 7> sizes{21, 15, 12, 1, 2, 0, 0};
    EXPECT_EQ(TableSizes(), sizes);
    EXPECT_EQ(ImageSizes(), sizes);
    for (int i = 0; i < kCodeImageHeaderSize; ++i) {
        if (i >= kCodeSizesOffset && i < kCodeSizesOffset + 14)
            continue;
        const bool kept = i == 251 || i == 345 || (i >= 347 && i <= 374) || (i >= 468 && i <= 476) || i == 847;
        EXPECT_EQ(workArea_[static_cast<std::size_t>(i)], kept ? 0 : header[i]) << "header byte " << i;
    }
}

// An empty program is not an error: the header is copied, the segments and
// the table are empty, and the image is measured.
TEST_F(CodeImageTest, EmptyProgram)
{
    controller_ = RoomyController();
    RegisterTimes(5, {{kAnd4, 10}});
    program().table().Header.Cycle = 1;
    program().table().Header.NomProj[0] = 'P';
    for (std::uint32_t command : {2u, 3u, 5u, 7u}) {
        SCOPED_TRACE(command);
        workArea_.assign(workArea_.size(), 0);
        std::memset(workArea_.data() + kCodeImageHeaderSize, 0xEE, 64);
        ASSERT_EQ(Run(command), kDc42Ok);
        EXPECT_EQ(workArea_[offsetof(ProgramTableHeader, NomProj)], 'P');
        ExpectSegment(kInitialisation, {});
        ExpectSegment(kCyclic, {});
        EXPECT_EQ(image().parameterCount, 0);
        EXPECT_EQ(ImageSizes(), (std::array<std::uint16_t, 7>{1, 1, 0, 0, 0, 0, 0}));
    }
}

} // namespace
} // namespace compiler_test
