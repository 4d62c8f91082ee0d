// The initialisation segment: op-codes by kind, retention and source, the
// blocks whose outputs are set by their chain, and the values without one.
#include "CompilerFixture.h"

namespace compiler_test {
namespace {

using InitialisationTest = CompilerTest;

constexpr int kBad = 0; // the initialisation cannot be expressed: 83

// Op-codes by kind, in the columns neither, R, S, R and S.
struct OpRow {
    int kind;
    int output[4];
    int internal[4];
};
constexpr OpRow kOpCodes[] = {
    {1, {11, 15, 65, 66}, {13, 17, 19, kBad}},
    {2, {11, 15, 65, 66}, {13, 17, 19, kBad}},
    {3, {41, kBad, kBad, kBad}, {41, kBad, kBad, kBad}},
    {4, {12, 16, 73, 74}, {14, 18, 14, kBad}},
    {5, {12, 16, 73, 74}, {63, 64, 67, 68}},
    {6, {128, 134, 126, 127}, {69, 132, 129, 130}},
    {7, {12, 16, 73, 74}, {14, 18, 14, kBad}},
    {8, {12, 16, 73, 74}, {63, 64, 67, 68}},
    {9, {12, 16, 73, 74}, {69, 70, kBad, kBad}},
    {10, {12, 16, 73, 74}, {63, 64, 67, 68}},
    {11, {12, 16, 73, 74}, {kBad, 70, kBad, kBad}},
};

// Op-code of the constant of an unconnected input.
std::uint32_t ConstantOpCode(int kind)
{
    if (kind == kKindFlagBit || kind == kKindBit)
        return 11; // "INIT_CONST_A"
    if (kind == kKindToken)
        return 41; // "INIT_JETON"
    return kind == kKindDword ? 128 : 12; // "INIT_CONST_E", "INIT_CONST_B"
}

std::uint32_t Assembled(int value, int kind)
{
    const auto bits = static_cast<std::uint32_t>(value);
    if (kind <= 4 || kind == 7)
        return bits & 0xFF;
    if (kind == 6 || kind == 9 || kind == 11)
        return bits;
    return bits & 0xFFFF;
}

// One block whose single output or internal variable has the kind, an
// initial value of -5, parameter 1 (a flag) as retention parameter and
// input 1 (unconnected, of the same kind) as source, as the column asks.
TEST_F(InitialisationTest, EveryCellOfTheOpCodeTables)
{
    std::uint16_t type = 400;
    for (const OpRow& row : kOpCodes) {
        for (bool internal : {false, true}) {
            for (int column = 0; column < 4; ++column, ++type) {
                const bool retained = column & 1;
                const bool copied = column & 2;
                const int expected = internal ? row.internal[column] : row.output[column];
                SCOPED_TRACE(testing::Message() << "kind " << row.kind << (internal ? " internal" : " output")
                                                << " column " << column);
                ModelSpec spec{type};
                const ValueSpec value{row.kind, -5, retained ? 1 : 0, copied ? 1 : 0};
                (internal ? spec.internals : spec.outputs).push_back(value);
                if (retained)
                    spec.parameters.push_back({kKindFlagBit});
                if (copied)
                    spec.inputs.push_back({row.kind});
                Register(spec);
                ProgramBuilder builder(ModelEntry());
                builder.block(builder.Add(type)).Rang_gene = 1; // no SFC checks for token pins
                const int result = compile_(kDc42CompileOrdered, nullptr, &builder.table(), nullptr, nullptr, nullptr,
                                            nullptr, workArea_.data(), result_.data(), 25000, nullptr, nullptr,
                                            models_.handle());
                if (expected == kBad) {
                    EXPECT_EQ(result, kDc42BadInitialisation);
                    continue;
                }
                ASSERT_EQ(result, kDc42Ok);
                // The unconnected source input's own constant (value 0) comes first.
                const std::vector<std::uint32_t> init = Segment(kInitialisation);
                const std::vector<std::uint32_t> cyclic = Segment(kCyclic);
                const std::size_t start = copied ? 4 : 0;
                if (copied) {
                    const std::vector<std::uint32_t> constant{ConstantOpCode(row.kind), 1, cyclic[2], 0};
                    EXPECT_EQ(std::vector<std::uint32_t>(init.begin(), init.begin() + 4), constant);
                }
                std::vector<std::uint32_t> instruction{static_cast<std::uint32_t>(expected), 1};
                const bool fromSource = copied && expected != 14;
                if (fromSource)
                    instruction.push_back(cyclic[2]);
                instruction.push_back(0);
                if (retained)
                    instruction.push_back(0);
                if (!fromSource)
                    instruction.push_back(Assembled(-5, row.kind));
                const std::vector<std::uint32_t> written(init.begin() + static_cast<std::ptrdiff_t>(start),
                                                         init.begin() + static_cast<std::ptrdiff_t>(start + instruction.size() + 1));
                instruction.push_back(0);
                EXPECT_EQ(written, instruction);
            }
        }
    }
}

// A retention parameter must be a flag, a source input of the value's kind,
// and both must exist.
TEST_F(InitialisationTest, InexpressibleInitialisations)
{
    struct Case {
        const char* what;
        ModelSpec spec;
    };
    const Case cases[] = {
        {"retention parameter not a flag", {401, {}, {{kKindBit, 0, 1, 0}}, {}, {{kKindByteVar}}}},
        {"retention parameter missing", {402, {}, {{kKindBit, 0, 2, 0}}, {}, {{kKindFlagBit}}}},
        {"source of another kind", {403, {{kKindBit}}, {{kKindWord, 0, 0, 1}}}},
        {"source missing", {404, {{kKindWord}}, {{kKindWord, 0, 0, 2}}}},
        {"internal source of another kind", {405, {{kKindWord}}, {}, {}, {}, {{kKindBit, 0, 0, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Register(c.spec);
        ProgramBuilder builder(ModelEntry());
        builder.Add(c.spec.type);
        EXPECT_EQ(compile_(kDc42Compile, nullptr, &builder.table(), nullptr, nullptr, nullptr, nullptr,
                           workArea_.data(), result_.data(), 25000, nullptr, nullptr, models_.handle()),
                  kDc42BadInitialisation);
    }
}

// "CAM_BLOC_S" keeps its outputs and variables with its first parameter;
// "ALT" starts its variable from its first input.
TEST_F(InitialisationTest, RetainedAndCopiedBuiltInValues)
{
    program().Add(kCamBlock);
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
    std::vector<std::uint32_t> expected{11, 1, 8, 0, 17, 1, 0, 0, 0, 17, 1, 1, 0, 0};
    for (std::uint32_t bit = 0; bit < 8; ++bit)
        expected.insert(expected.end(), {15, 1, bit, 0, 0});
    expected.insert(expected.end(), {16, 1, 0, 0, 0});
    ExpectSegment(kInitialisation, expected);

    ProgramBuilder alt(ModelEntry());
    const int source = alt.AddPlain();
    const int block = alt.Add(kAlt);
    alt.Link(source, 0, block, 0);
    ASSERT_EQ(compile_(kDc42Compile, nullptr, &alt.table(), nullptr, nullptr, nullptr, nullptr, workArea_.data(),
                       result_.data(), 25000, nullptr, nullptr, models_.handle()),
              kDc42Ok);
    // The plain block's output is data bit 0, its constant bit 2; ALT's output bit 1.
    ExpectSegment(kInitialisation, {11, 1, 2, 0, 11, 1, 0, 0, //
                                    19, 2, 0, 0,              // ALT's variable from its input 1
                                    15, 2, 1, 0, 0});
    ExpectSegment(kCyclic, {1000, 1, 2, 2, 2, 2, 0, //
                            1, 0x8002, 0, 2, 1, 0, 0});
}

// A value without an initial value gets no instruction, and the ones after
// it are still reached.
TEST_F(InitialisationTest, ValuesWithoutInitialValue)
{
    Register({410, {}, {{kKindBit, -1}, {kKindWord, 7}}, {}, {}, {{kKindWord, -1}, {kKindBit, 1}}});
    program().Add(410);
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
    ExpectSegment(kInitialisation, {13, 1, 0, 1, 12, 1, 0, 7});
}

// A step whose "INV" input is linked to its chain's resettable initial step
// is set by that step: no initialisation of its outputs.
TEST_F(InitialisationTest, StepsResetByTheirChainSkipOutputs)
{
    for (bool chained : {false, true}) {
        SCOPED_TRACE(chained);
        ProgramBuilder builder(ModelEntry());
        const int initial = builder.Add(kResettableInitialStep);
        const int step = builder.Add(kStep);
        if (chained)
            builder.Link(initial, 1, step, 1); // token: the step joins the chain and its reset link
        builder.block(initial).Rang_gene = 2;
        builder.block(step).Rang_gene = 1;
        ASSERT_EQ(compile_(kDc42CompileOrdered, nullptr, &builder.table(), nullptr, nullptr, nullptr, nullptr,
                           workArea_.data(), result_.data(), 25000, nullptr, nullptr, models_.handle()),
                  kDc42Ok);
        EXPECT_EQ(builder.block(step).E_FCT[3].Cnx->SourceS != nullptr, chained);
        // The initial step: its constants 0 (bit 5) and token 0 (bit 6), its
        // outputs at bits 0 to 2; the step's outputs at bits 3 and 4.
        std::vector<std::uint32_t> expected{11, 1, 5, 0, 41, 1, 6, 0, 11, 1, 0, 1, 41, 1, 1, 0, 11, 1, 2, 0};
        if (!chained)
            expected.insert(expected.end(), {11, 2, 3, 0, 41, 2, 4, 0});
        ExpectSegment(kInitialisation, expected);
    }
}

} // namespace
} // namespace compiler_test
