// Removal of the palette's template blocks (commands 3 and 5).
#include "CompilerFixture.h"

namespace compiler_test {
namespace {

using CompilerRemovalTest = CompilerTest;

// A type word the removal commands take out of the table, unlike 0xFB90 below, which they refuse
// with kDc42UnexpectedType.
constexpr std::uint16_t kTemplateWord = 0xFB81;

// Counts up to the first empty slot, testing the bound first so that a full table is not read past
// its end. A hole left by a removal would end the count early, so the expected size also shows
// that the table was closed up.
int TableSize(ProgramTable& table)
{
    int count = 0;
    while (count < kProgramTableSlots && table.Instances[count])
        ++count;
    return count;
}

// Removal changes the table and the links, so each command gets a program of its own. The source
// feeds both the template and `middle`, which shows that only the template's link goes.
TEST_F(CompilerRemovalTest, TemplateBlocksLeaveTheTableAndTheirSource)
{
    for (std::uint32_t command : {kDc42CompileRemoving, kDc42CompileAccelerated}) {
        SCOPED_TRACE(command);
        ProgramBuilder p(ModelEntry());
        const int source = p.AddPlain();
        const int templ = p.AddSynthetic(kTemplateWord, SyntheticPins{{kKindWord}, {}, {}});
        const int middle = p.AddPlain();
        const int last = p.AddPlain();
        p.Link(source, 0, templ, 0);
        p.Link(source, 0, middle, 0);
        p.Link(middle, 0, last, 0);
        program_ = nullptr;
        const int result = compile_(command, nullptr, &p.table(), nullptr, nullptr, nullptr, nullptr,
                                    workArea_.data(), result_.data(), 25000, nullptr, nullptr, models_.handle());
        EXPECT_EQ(result, kDc42Ok);
        ASSERT_EQ(TableSize(p.table()), 3);
        // The builder keeps its own indexes after the removal: `last` is still block 3 there but
        // now sits in slot 2 of the table.
        EXPECT_EQ(p.table().Instances[0], &p.block(source));
        EXPECT_EQ(p.table().Instances[1], &p.block(middle));
        EXPECT_EQ(p.table().Instances[2], &p.block(last));
        const S_CNX& out = *p.block(source).S_FCT[0].Cnx;
        ASSERT_EQ(out.Nb_e, 1);
        EXPECT_EQ(out.Dest[0], p.block(middle).E_FCT[0].Cnx);
        // The blocks after the template are still ordered.
        EXPECT_EQ(p.block(source).Rang_gene, 3);
        EXPECT_EQ(p.block(middle).Rang_gene, 2);
        EXPECT_EQ(p.block(last).Rang_gene, 1);
    }
}

// Removal needs the template's link intact at both ends, and a failed removal must leave the
// program whole: the same two blocks serve every run here and are still counted at the end.
TEST_F(CompilerRemovalTest, TemplateWithoutSourceAndUnexpectedTypes)
{
    const int plain = program().AddPlain();
    const int templ = program().AddSynthetic(kTemplateWord, SyntheticPins{{kKindWord}, {}, {}});
    for (std::uint32_t command : {kDc42CompileRemoving, kDc42CompileAccelerated})
        EXPECT_EQ(Run(command), kDc42LinkNotFound) << command;
    // A source whose destination list does not hold the template's cell.
    program().block(templ).E_FCT[0].Cnx->SourceS = program().block(plain).S_FCT[0].Cnx;
    // The template's input now names a source, but that output does not list the input, so the
    // link exists from one side only.
    EXPECT_EQ(Run(kDc42CompileRemoving), kDc42LinkNotFound);

    ProgramBuilder other(nullptr);
    other.AddPlain();
    other.AddSynthetic(0xFB90, SyntheticPins{{kKindBit}, {}, {}});
    for (std::uint32_t command : {kDc42CompileRemoving, kDc42CompileAccelerated}) {
        EXPECT_EQ(compile_(command, nullptr, &other.table(), nullptr, nullptr, nullptr, nullptr, workArea_.data(),
                           result_.data(), 25000, nullptr, nullptr, models_.handle()),
                  kDc42UnexpectedType)
            << command;
    }
    // Commands without removal keep templates in the table.
    EXPECT_EQ(Run(kDc42Check), kDc42Ok);
    EXPECT_EQ(TableSize(program().table()), 2);
}

} // namespace
} // namespace compiler_test
