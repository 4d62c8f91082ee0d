// The entry: identity, unknown commands, arguments, the model library's entries.
#include <array>

#include "CompilerFixture.h"

namespace compiler_test {
namespace {

using CompilerEntryTest = CompilerTest;

TEST_F(CompilerEntryTest, IdentityAndUnknownCommands)
{
    // The fields start at 0xFFFF so that one left unwritten shows up in the comparison.
    DllIdentity identity{0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(compile_(kDc42Identity, &identity, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                       nullptr, nullptr, nullptr),
              kDc42Ok);
    // Comparing raw bytes also fixes the layout: three 16-bit values, low byte first, here 42, 1
    // and 0.
    std::array<unsigned char, 6> bytes{};
    std::memcpy(bytes.data(), &identity, bytes.size());
    EXPECT_EQ(bytes, (std::array<unsigned char, 6>{0x2A, 0x00, 0x01, 0x00, 0x00, 0x00}));
    // The identity command accepts a null record and still reports success.
    EXPECT_EQ(compile_(kDc42Identity, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                       nullptr, nullptr, nullptr),
              kDc42Ok);
    EXPECT_EQ(Run(kDc42Nothing), kDc42Ok);
    // 8 is the first number after the commands 2 to 7 used below; the largest value would slip
    // through a range test made on a signed number.
    for (std::uint32_t command : {8u, 9u, 100u, 0xFFFFFFFFu})
        EXPECT_EQ(Run(command), kDc42UnknownCommand) << command;
}

// A command that needs the table, the work area or the result record refuses
// without them and writes nothing.
TEST_F(CompilerEntryTest, MissingBuffersAreRefused)
{
    const int block = program().AddPlain();
    // A marker in the instance record: a refused command must not have started numbering the
    // blocks.
    program().block(block).Rang_gene = 77;
    workArea_.assign(workArea_.size(), 0xEE);
    for (std::uint32_t command : {2u, 3u, 4u, 5u, 6u, 7u}) {
        SCOPED_TRACE(command);
        // The three calls leave out the table, the work area and the result record in turn, with
        // the other two present, so each refusal has one cause. The controller is null throughout,
        // which is no reason to refuse: the initialisation tests compile without one.
        EXPECT_EQ(compile_(command, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, workArea_.data(),
                           result_.data(), 0, nullptr, nullptr, models_.handle()),
                  kDc42BadArgument);
        EXPECT_EQ(compile_(command, nullptr, &program().table(), nullptr, nullptr, nullptr, nullptr, nullptr,
                           result_.data(), 0, nullptr, nullptr, models_.handle()),
                  kDc42BadArgument);
        EXPECT_EQ(compile_(command, nullptr, &program().table(), nullptr, nullptr, nullptr, nullptr,
                           workArea_.data(), nullptr, 0, nullptr, nullptr, models_.handle()),
                  kDc42BadArgument);
    }
    EXPECT_EQ(program().block(block).Rang_gene, 77);
    // The last byte stands for the whole work area, because clearing the code runs to its end.
    EXPECT_EQ(workArea_[kDc42WorkAreaSize - 1], 0xEE);
}

TEST_F(CompilerEntryTest, ModelLibraryEntries)
{
    program().AddPlain();
    // Called directly because Run would put the loaded library in place of the null handle.
    EXPECT_EQ(compile_(kDc42Check, nullptr, &program().table(), nullptr, nullptr, nullptr, nullptr,
                       workArea_.data(), result_.data(), 0, nullptr, nullptr, nullptr),
              kDc42NoModelEntry);
    // The compiler itself has no K5DC41_MODELE_LOGIQUE.
    EXPECT_EQ(Run(kDc42Check, 0, nullptr, nullptr, compiler_.handle()), kDc42NoModelEntry);

    // Each test library lacks one entry, and `generating` is the code that the commands producing
    // code must then return.
    struct Row {
        const char* module;
        int generating;
    };
    const Row rows[] = {
        {"TestModLog_NoK5.so", kDc42NoK5Entry},
        {"TestModLog_NoX.so", kDc42NoXEntry},
        {"TestModLog_NoPerf.so", kDc42NoPerfEntry},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.module);
        // Declared inside the loop so that it stays loaded for all the runs of its row and no
        // longer.
        k52::platform::Module partial;
        ASSERT_TRUE(partial.Load(ProgramFile(row.module))) << partial.error();
        for (std::uint32_t command : {2u, 3u, 5u, 7u})
            EXPECT_EQ(Run(command, 0, nullptr, nullptr, partial.handle()), row.generating) << command;
        // The same libraries satisfy both checks, which therefore must not demand the entries that
        // only code generation needs.
        EXPECT_EQ(Run(kDc42Check, 0, nullptr, nullptr, partial.handle()), kDc42Ok);
        EXPECT_EQ(Run(kDc42CheckAccelerated, 0, nullptr, nullptr, partial.handle()), kDc42Ok);
    }
}

// The checks leave no code behind: segments, parameter table and result
// record are cleared, the image header is not touched; an empty program and a
// block whose pin has the reserved kind 12 both pass (nothing is generated).
TEST_F(CompilerEntryTest, ChecksClearTheCodeAndTheResult)
{
    // The empty program has to come first: the block added in the second round stays in the
    // program.
    for (bool withBlock : {false, true}) {
        if (withBlock)
            program().AddSynthetic(1000, SyntheticPins{{kKindReserved}, {kKindBit}, {}});
        for (std::uint32_t command : {4u, 6u}) {
            SCOPED_TRACE(std::to_string(command) + (withBlock ? " with a kind-12 pin" : " empty"));
            // Filling both buffers with 0xEE makes a cleared byte distinguishable from one that
            // was never written.
            workArea_.assign(workArea_.size(), 0xEE);
            result_.assign(result_.size(), 0xEE);
            EXPECT_EQ(Run(command), kDc42Ok);
            // The header takes bytes 0 to 847, so its first and last bytes are sampled here, and
            // clearing must begin exactly at byte 848.
            EXPECT_EQ(workArea_[0], 0xEE);
            EXPECT_EQ(workArea_[847], 0xEE);
            for (std::size_t i = 848; i < workArea_.size(); ++i)
                ASSERT_EQ(workArea_[i], 0) << "image byte " << i;
            for (unsigned char byte : result_)
                ASSERT_EQ(byte, 0);
        }
    }
}

} // namespace
} // namespace compiler_test
