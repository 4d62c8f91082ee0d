// Programs compiled by K7dc42_Compilateur, packed: the packed segments have
// the sizes the compiler measured for a controller of 2-byte addresses, and
// unpack to the compiler's image.
#include <cstring>

#include "CodePacker.h"
#include "CompilerFixture.h"

namespace compiler_test {
namespace {

class CompiledProgramTest : public CompilerTest {};

TEST_F(CompiledProgramTest, PackedSizesAreTheEncodedSizes)
{
    controller_ = RoomyController();
    RegisterTimes(5, {{kAnd4, 10}, {kGain, 10}, {kInConst, 10}, {kMulDiv, 10}, {kTimerAc2, 10}});
    program().table().Header.Cycle = 1;
    const int constant = program().Add(kInConst);
    const int gain = program().Add(kGain);
    program().block(constant).PS_FCT[0].Cnx->ValInit = 1234;
    program().LinkPs(constant, 0, gain, 1);
    const int and4 = program().Add(kAnd4);
    const int timer = program().Add(kTimerAc2);
    program().Add(kMulDiv);
    program().Link(and4, 0, timer, 0);
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);

    k52::packer::ModLogModels models(models_.handle());
    auto zones = std::make_unique<k52::packer::PackedZones>();
    ASSERT_EQ(k52::packer::Pack(image(), models, {}, *zones), k52::packer::kPacked);

    // Encoded size = the instructions' bytes + 1; packed, the segment ends
    // with a zero op-code right after them.
    std::uint16_t sizes[7];
    std::memcpy(sizes, image().header + kCodeSizesOffset, sizeof sizes);
    const std::size_t prog = sizes[0] - 1u;
    const std::size_t init = sizes[1] - 1u;
    ASSERT_GT(prog, 0u);
    ASSERT_GT(init, 0u);
    EXPECT_NE(zones->prog[0], 0);
    EXPECT_EQ(zones->prog[prog] | zones->prog[prog + 1] << 8, 0) << "end of the cyclic segment";
    EXPECT_EQ(zones->init[init] | zones->init[init + 1] << 8, 0) << "end of the initialisation segment";

    auto back = std::make_unique<CodeImage>();
    ASSERT_EQ(k52::packer::Unpack(*zones, models, {}, *back), k52::packer::kPacked);
    EXPECT_EQ(std::memcmp(back->initialisation, image().initialisation, sizeof back->initialisation), 0);
    EXPECT_EQ(std::memcmp(back->cyclic, image().cyclic, sizeof back->cyclic), 0);
    EXPECT_EQ(std::memcmp(back->header, image().header, kCodeImageHeaderCopied), 0);
    ASSERT_EQ(back->parameterCount, image().parameterCount);
    for (int i = 0; i < back->parameterCount; ++i) {
        EXPECT_EQ(back->parameters[i].kind, image().parameters[i].kind) << i;
        EXPECT_EQ(back->parameters[i].address, image().parameters[i].address) << i;
        // Values are held by their size in the zone.
        const std::uint32_t bytes = back->parameters[i].kind == 5 ? 2 : back->parameters[i].kind == 6 ? 4 : 1;
        const std::uint32_t mask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
        EXPECT_EQ(std::uint32_t(back->parameters[i].value), std::uint32_t(image().parameters[i].value) & mask) << i;
    }
}

} // namespace
} // namespace compiler_test
