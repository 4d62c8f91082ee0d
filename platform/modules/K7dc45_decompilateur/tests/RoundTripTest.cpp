// A program compiled by the real K7dc42_Compilateur over the real
// K7dc41_ModLog decompiles, through the module's entry, into the same block
// types, numbers, links and parameter values.
#include <cstdlib>
#include <string>

#include "CompilerFixture.h"
#include "Decompiler.h"
#include "DecompiledProgram.h"

namespace {

using namespace compiler_test;
using decompiler_test::Numbered;
using decompiler_test::SourceOf;

enum : std::uint16_t { kAnd4 = 2, kCompare = 4, kCounter = 5, kDisplay = 7, kInTor = 35, kOutTor = 38 };

// A zero length still gets one byte, so a null return can only mean that memory ran out. The
// memory comes zeroed and is given back with std::free.
void* Allocate(std::uint32_t length)
{
    return std::calloc(length ? length : 1, 1);
}

class RoundTripTest : public CompilerTest {
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        ASSERT_TRUE(decompilerModule_.Load(ProgramFile("K7dc45_decompilateur.so"))) << decompilerModule_.error();
        decompile_ = decompilerModule_.EntryAs<decltype(K5DC45_DECOMPILATEUR)>("K5DC45_DECOMPILATEUR");
        ASSERT_NE(decompile_, nullptr);
    }
    void TearDown() override { decompiler::ReleaseProgram(*decompiled_, &std::free); }

    // Needs a successful Run(kDc42Compile) first, since it reads the code image that the compile
    // left in workArea_. The image is handed over behind a 4-byte count of its bytes, in the
    // machine's own byte order.
    std::int32_t Decompile(std::uint16_t& detail)
    {
        std::vector<std::uint8_t> binary(4 + sizeof(CodeImage));
        const std::uint32_t count = sizeof(CodeImage);
        std::memcpy(binary.data(), &count, 4);
        std::memcpy(binary.data() + 4, workArea_.data(), sizeof(CodeImage));
        return decompile_(kDc45Decompile, nullptr, decompiled_.get(), binary.data(), models_.handle(), &detail,
                          &Allocate, &std::free);
    }

    k52::platform::Module decompilerModule_;
    K5DC45_DECOMPILATEUR_FN decompile_ = nullptr;
    std::unique_ptr<ProgramTable> decompiled_ = std::make_unique<ProgramTable>();
};

TEST_F(RoundTripTest, CompiledProgramDecompilesIntoTheSameBlocksLinksAndValues)
{
    controller_ = RoomyController();
    RegisterTimes(5, {{kAnd4, 10}, {kCompare, 10}, {kCounter, 10}, {kDisplay, 10}, {kInTor, 10}, {kOutTor, 10}});
    program().table().Header.Cycle = 1;
    ProgramBuilder& p = program();
    const int in1 = p.Add(kInTor), in2 = p.Add(kInTor), and4 = p.Add(kAnd4), counter = p.Add(kCounter);
    const int compare = p.Add(kCompare), out = p.Add(kOutTor);
    // A display carries its own parameter count: two more than its model's.
    const int display = p.Add(kDisplay);
    ASSERT_GE(out, 0);
    ASSERT_GE(display, 0);
    BlockInstance& shown = p.block(display);
    const int modelCount = shown.Nb_p;
    ProgramBuilder::SetParameterCount(shown, modelCount + 2);
    // Gives each added parameter a value of its own, so that a lost or swapped one shows: with a
    // model count of 3, parameters 3 and 4 get 103 and 104.
    for (int i = modelCount; i < shown.Nb_p; ++i) {
        shown.P_FCT[i].Type = kKindWord;
        shown.P_FCT[i].Cnx->ValInit = 100 + i;
    }
    p.Link(in1, 0, and4, 0);
    p.Link(in2, 0, and4, 1);
    p.Link(and4, 0, counter, 0);
    // The compare is fed in both ways: input 1 from the counter's PS_FCT[0], input 2 from the
    // counter's output 1.
    p.LinkPs(counter, 0, compare, 1);
    p.Link(counter, 1, compare, 2);
    p.Link(compare, 0, out, 0);
    p.block(counter).PS_FCT[0].Cnx->ValInit = 1234;
    if (p.block(compare).Nb_p > 0)
        p.block(compare).P_FCT[0].Cnx->ValInit = 1;
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);

    std::uint16_t detail = 0xFFFF;
    ASSERT_EQ(Decompile(detail), 0);
    EXPECT_EQ(detail, 0);

    decompiler_test::ExpectSameBlocks(*decompiled_, p.table());
    // The block is found by its Id_IHM. A counter with Id_IHM 4 would give "4:PS:0".
    EXPECT_EQ(SourceOf(*decompiled_, *Numbered(*decompiled_, p.block(compare).Id_IHM)->E_FCT[1].Cnx),
              std::to_string(p.block(counter).Id_IHM) + ":PS:0");
}

TEST_F(RoundTripTest, ATypeTheModelLibraryLacksIsNamed)
{
    controller_ = RoomyController();
    RegisterTimes(5, {{kAnd4, 10}, {kPlainType, 10}});
    program().table().Header.Cycle = 1;
    program().Add(kAnd4);
    ASSERT_GE(program().Add(kPlainType), 0);  // its model is registered by the fixture, then removed
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
    std::uint16_t type = kPlainType;
    // Removed only after the compile, which needs the model: the image now holds a type the
    // library no longer knows.
    ASSERT_EQ(ModelEntry()(kDc41RemoveModel, nullptr, &type, nullptr), kDc41Ok);
    std::uint16_t detail = 0;
    EXPECT_EQ(Decompile(detail), 10);
    EXPECT_EQ(detail, kPlainType);
    EXPECT_EQ(decompiled_->Instances[0], nullptr);
}

}  // namespace
