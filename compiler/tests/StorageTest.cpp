// Storage of the values: kinds each area accepts, the page alignment of the
// parameter area, overflows, the types with parameters of their own, and the
// failures of generation.
#include "CompilerFixture.h"

namespace compiler_test {
namespace {

class StorageTest : public CompilerTest {
protected:
    // Compiles with the order numbers given: block i gets `ranks[i]`.
    int RunOrdered(const std::vector<int>& ranks)
    {
        for (std::size_t i = 0; i < ranks.size(); ++i)
            program().block(static_cast<int>(i)).Rang_gene = ranks[i];
        return Run(kDc42CompileOrdered);
    }

    // A block type with `count` parameters of one kind and nothing else.
    void RegisterParameters(std::uint16_t type, int count, int kind = kKindByteVar)
    {
        Register({type, {}, {}, {}, std::vector<PinSpec>(static_cast<std::size_t>(count), PinSpec{kind})});
    }

    std::uint16_t FirstParameterAddress(int block) { return program().block(block).P_FCT[0].Cnx->Dplct; }
};

TEST_F(StorageTest, KindsEachStorageAccepts)
{
    struct Case {
        const char* what;
        ModelSpec spec;
        int result;
    };
    const Case cases[] = {
        {"input of kind 0", {500, {{0}}}, kDc42UnknownKind},
        {"input of kind 15", {501, {{15}}}, kDc42UnknownKind},
        {"input of kind 12", {502, {{kKindReserved}}}, kDc42RefusedKind},
        {"input of kind 13", {503, {{kKindByteParam}}}, kDc42RefusedKind},
        {"output of kind 14", {504, {}, {{kKindWordParam}}}, kDc42RefusedKind},
        {"output of kind 12", {505, {}, {{kKindReserved}}}, kDc42RefusedKind},
        {"internal variable of kind 13", {506, {}, {}, {}, {}, {{kKindByteParam}}}, kDc42RefusedKind},
        {"internal variable of kind 20", {507, {}, {}, {}, {}, {{20}}}, kDc42UnknownKind},
        {"PS of kind 12", {508, {}, {}, {{kKindReserved}}}, kDc42RefusedKind},
        {"parameter of kind 12", {509, {}, {}, {}, {{kKindReserved}}}, kDc42RefusedKind},
        {"parameter of kind -1", {510, {}, {}, {}, {{-1}}}, kDc42UnknownKind},
        {"PS and parameter of kinds 13 and 14", {511, {}, {}, {{kKindWordParam}}, {{kKindByteParam}}}, kDc42Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Register(c.spec);
        ProgramBuilder builder(ModelEntry());
        builder.Add(c.spec.type);
        EXPECT_EQ(compile_(kDc42Compile, nullptr, &builder.table(), nullptr, nullptr, nullptr, nullptr,
                           workArea_.data(), result_.data(), 25000, nullptr, nullptr, models_.handle()),
                  c.result);
    }
}

// Page of 16 bytes (the low half of the controller's figure): a block whose
// parameters fit before the page end stays, one that would cross moves to the
// next page; without a page size nothing moves.
TEST_F(StorageTest, ParametersDoNotCrossAPage)
{
    RegisterParameters(600, 10);
    RegisterParameters(601, 4);
    const int first = program().Add(600);
    const int fits = program().Add(601);
    const int crosses = program().Add(601);
    controller_->Memoire.TaillePageFlash = 0x50010;
    ASSERT_EQ(RunOrdered({3, 2, 1}), kDc42Ok);
    EXPECT_EQ(FirstParameterAddress(first), 0);
    EXPECT_EQ(FirstParameterAddress(fits), 10);
    EXPECT_EQ(FirstParameterAddress(crosses), 16);
    EXPECT_EQ(program().block(crosses).P_FCT[3].Cnx->Dplct, 19);

    controller_->Memoire.TaillePageFlash = 0x50000;
    ASSERT_EQ(RunOrdered({3, 2, 1}), kDc42Ok);
    EXPECT_EQ(FirstParameterAddress(crosses), 14);
}

TEST_F(StorageTest, ParameterAreaEnd)
{
    // Two blocks of 2048 four-byte parameters fill the 16384 bytes exactly.
    RegisterParameters(600, 2048, kKindDword);
    program().Add(600);
    program().Add(600);
    ASSERT_EQ(RunOrdered({2, 1}), kDc42Ok);
    EXPECT_EQ(image().parameterCount, 4096);
    EXPECT_EQ(FirstParameterAddress(1), 8192);
    RegisterParameters(601, 1);
    program().Add(601);
    EXPECT_EQ(RunOrdered({3, 2, 1}), kDc42ImageOverflow);

    // 8188 bytes fit after 8192, but not once moved to the page at 10000.
    ProgramBuilder paged(ModelEntry());
    RegisterParameters(602, 2047, kKindDword);
    paged.block(paged.Add(600)).Rang_gene = 2;
    paged.block(paged.Add(602)).Rang_gene = 1;
    controller_->Memoire.TaillePageFlash = 10000;
    EXPECT_EQ(compile_(kDc42CompileOrdered, nullptr, &paged.table(), controller_.get(), nullptr, nullptr, nullptr,
                       workArea_.data(), result_.data(), 25000, nullptr, nullptr, models_.handle()),
              kDc42ImageOverflow);
    controller_->Memoire.TaillePageFlash = 0;
    EXPECT_EQ(compile_(kDc42CompileOrdered, nullptr, &paged.table(), controller_.get(), nullptr, nullptr, nullptr,
                       workArea_.data(), result_.data(), 25000, nullptr, nullptr, models_.handle()),
              kDc42Ok);
}

// 16384 one-byte parameters fill the area but not the table, whose count
// never reaches its size.
TEST_F(StorageTest, ParameterTableEnd)
{
    RegisterParameters(600, 2048);
    RegisterParameters(601, 2047);
    std::vector<int> ranks;
    for (int b = 0; b < 7; ++b) {
        program().Add(600);
        ranks.push_back(10 - b);
    }
    const int last = program().Add(601);
    ranks.push_back(1);
    ASSERT_EQ(RunOrdered(ranks), kDc42Ok);
    EXPECT_EQ(image().parameterCount, 16383);
    program().RemoveFromTable(last);
    program().Add(600);
    ranks.push_back(1);
    EXPECT_EQ(RunOrdered(ranks), kDc42ImageOverflow);
}

// The cyclic segment holds 20479 words; the last one always stays zero.
TEST_F(StorageTest, SegmentEnd)
{
    // 73 words each: 20 inputs, 20 outputs, 20 PS, 10 internal variables and
    // a parameter, none of them initialised but the one shared constant.
    const ValueSpec noValue{kKindBit, -1};
    Register({700, std::vector<PinSpec>(20, PinSpec{kKindBit}), std::vector<ValueSpec>(20, noValue),
              std::vector<PinSpec>(20, PinSpec{kKindFlagBit}), {{kKindFlagBit}}, std::vector<ValueSpec>(10, noValue)});
    Register({701, std::vector<PinSpec>(20, PinSpec{kKindBit}), std::vector<ValueSpec>(17, noValue)}); // 39 words
    Register({702, std::vector<PinSpec>(20, PinSpec{kKindBit}), std::vector<ValueSpec>(18, noValue)}); // 40 words
    std::vector<int> ranks;
    for (int b = 0; b < 280; ++b) {
        program().Add(700);
        ranks.push_back(300 - b);
    }
    const int last = program().Add(701);
    ranks.push_back(1);
    ASSERT_EQ(RunOrdered(ranks), kDc42Ok);
    const std::vector<std::uint32_t> cyclic = Segment(kCyclic);
    EXPECT_EQ(cyclic[20478], program().block(last).S_FCT[16].Cnx->Dplct);
    EXPECT_EQ(cyclic[20479], 0u);

    program().RemoveFromTable(last);
    program().Add(702);
    ranks.push_back(1);
    EXPECT_EQ(RunOrdered(ranks), kDc42ImageOverflow);
}

// An area's counter past 0xFFFF would wrap and make the program look small.
TEST_F(StorageTest, DataAddressesDoNotWrap)
{
    const ValueSpec dword{kKindDword, -1};
    const ValueSpec byte{kKindByte, -1};
    Register({700, {}, std::vector<ValueSpec>(20, dword)}); // 80 bytes
    Register({701, {}, std::vector<ValueSpec>(15, byte)});
    Register({702, {}, std::vector<ValueSpec>(16, byte)});
    std::vector<int> ranks;
    for (int b = 0; b < 819; ++b) {
        program().Add(700);
        ranks.push_back(1000 - b);
    }
    const int fits = program().Add(701); // 65520 + 15: the counter reaches 0xFFFF
    ranks.push_back(1);
    ASSERT_EQ(RunOrdered(ranks), kDc42Ok);
    EXPECT_EQ(program().block(fits).S_FCT[14].Cnx->Dplct, 0xFFFE);
    program().RemoveFromTable(fits);
    program().Add(702);
    ranks.push_back(1);
    EXPECT_EQ(RunOrdered(ranks), kDc42ImageOverflow);
}

// "DISPLAY" takes its parameter count, kinds and values from its instance.
TEST_F(StorageTest, DisplayParametersComeFromItsInstance)
{
    const int display = program().Add(kDisplay);
    BlockInstance& block = program().block(display);
    ASSERT_EQ(block.Nb_p, 78);
    block.Nb_p = 20;
    for (int i = 0; i < 20; ++i) {
        block.P_FCT[i].Type = i % 2 ? kKindDword : kKindByteVar;
        block.P_FCT[i].Cnx->ValInit = -i;
    }
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
    ASSERT_EQ(image().parameterCount, 20);
    std::uint16_t address = 0;
    for (int i = 0; i < 20; ++i) {
        const CodeParameterEntry entry = image().parameters[i];
        EXPECT_EQ(entry.kind, block.P_FCT[i].Type) << i;
        EXPECT_EQ(entry.address, address) << i;
        EXPECT_EQ(static_cast<std::uint32_t>(entry.value), i % 2 ? static_cast<std::uint32_t>(-i) : (-i & 0xFF)) << i;
        address = static_cast<std::uint16_t>(address + (i % 2 ? 4 : 1));
    }
    // Type, block, two inputs (constants 1 at bit 0, 0 at byte 0), first parameter.
    ExpectSegment(kCyclic, {7, 0x8001, 0, 0, 0});

    // An instance kind no area accepts is refused before it is sized.
    block.P_FCT[5].Type = kKindReserved;
    EXPECT_EQ(Run(kDc42Compile), kDc42RefusedKind);
    block.P_FCT[5].Type = 99;
    EXPECT_EQ(Run(kDc42Compile), kDc42UnknownKind);
}

// Types 350 to 359 use the first parameter of the "TIME_SW" they read.
TEST_F(StorageTest, TimeSwitchUsersShareItsFirstParameter)
{
    Register({kTimeSwitchUser, {{kKindBit}}, {{kKindBit}}, {}, {{kKindFlagBit}}});
    const int alt = program().Add(kAlt);
    const int timeSwitch = program().Add(kTimeSwitch);
    const int user = program().Add(kTimeSwitchUser);
    program().block(timeSwitch).P_FCT[0].Cnx->ValInit = 1;
    program().Link(timeSwitch, 0, user, 0);
    ASSERT_EQ(RunOrdered({3, 2, 1}), kDc42Ok);
    EXPECT_EQ(FirstParameterAddress(timeSwitch), 1);
    EXPECT_EQ(FirstParameterAddress(user), 1);
    const std::vector<std::uint32_t> cyclic = Segment(kCyclic);
    // ALT: 7 words; TIME_SW: type, block, output, parameter; the user's last word.
    EXPECT_EQ(cyclic[7 + 4 + 4], 1u);
    ASSERT_EQ(image().parameterCount, 1 + 3 + 1);
    const CodeParameterEntry borrowed = image().parameters[4];
    EXPECT_EQ(borrowed.kind, kKindFlagBit);
    EXPECT_EQ(borrowed.address, 1);
    EXPECT_EQ(borrowed.value, 1);
    EXPECT_EQ(program().block(alt).P_FCT[0].Cnx->Dplct, 0);

    // Generated after its user, the "TIME_SW" is not there yet.
    EXPECT_EQ(RunOrdered({3, 1, 2}), kDc42TimeSwitchLink);
    // Fed by another block, or by nothing.
    ProgramBuilder other(ModelEntry());
    const int source = other.Add(kAlt);
    const int unlinked = other.Add(kTimeSwitchUser);
    for (bool linked : {false, true}) {
        if (linked)
            other.Link(source, 0, unlinked, 0);
        EXPECT_EQ(compile_(kDc42Compile, nullptr, &other.table(), nullptr, nullptr, nullptr, nullptr,
                           workArea_.data(), result_.data(), 25000, nullptr, nullptr, models_.handle()),
                  kDc42TimeSwitchLink);
    }
}

// Counts beyond a record's room (a plug-in's model, an instance) are read up
// to that room only.
TEST_F(StorageTest, CountsBeyondTheRecordsAreBounded)
{
    auto model = MakeModel({800});
    for (int i = 0; i < kBlockModelMaxInputs; ++i)
        model->inputs[i].kind = model->outputs[i].kind = model->ps[i].kind = kKindBit;
    for (auto& internal : model->internalVariables)
        internal.kind = kKindBit;
    for (auto& parameter : model->parameters)
        parameter.kind = kKindByteVar;
    model->inputCount = model->outputCount = model->psCount = model->internalVariableCount = 255;
    model->parameterCount = 0xFFFF;
    std::uint16_t type = 800;
    ASSERT_EQ(ModelEntry()(kDc41AddModel, nullptr, &type, model.get()), kDc41Ok);
    const std::vector<int> bits(20, kKindBit);
    const int block = program().AddSynthetic(800, SyntheticPins{bits, bits, bits});
    ProgramBuilder::SetParameterCount(program().block(block), kInstanceMaxParameters);
    BlockInstance& display = program().block(program().Add(kDisplay));
    ProgramBuilder::SetParameterCount(display, kInstanceMaxParameters);
    for (auto& parameter : display.P_FCT)
        parameter.Type = kKindByteVar;
    display.Nb_p = 5000;
    ASSERT_EQ(RunOrdered({2, 1}), kDc42Ok);
    const std::vector<std::uint32_t> cyclic = Segment(kCyclic);
    EXPECT_EQ(cyclic[73], 7u) << "20 inputs, outputs and PS, 10 internal variables and a parameter";
    EXPECT_EQ(image().parameterCount, 20 + 2048 + 2048);
}

TEST_F(StorageTest, GenerationFailures)
{
    // No order number anywhere.
    program().AddPlain();
    EXPECT_EQ(RunOrdered({0}), kDc42NothingOrdered);
    // A template block that reached generation.
    program().AddSynthetic(0xFB80, SyntheticPins{{kKindBit}, {}, {}});
    EXPECT_EQ(RunOrdered({1, 1}), kDc42TemplateInGeneration);
    program().RemoveFromTable(1);
    // A type without model.
    program().AddSynthetic(999, SyntheticPins{{kKindBit}, {}, {}});
    EXPECT_EQ(RunOrdered({1, 0, 1}), kDc42NoModelEntry);
    program().RemoveFromTable(2);
    // An input read from a block that is not generated.
    const int reader = program().AddPlain();
    program().Link(0, 0, reader, 0);
    EXPECT_EQ(RunOrdered({0, 0, 0, 1}), kDc42LinkNotFound);
    EXPECT_EQ(RunOrdered({2, 0, 0, 1}), kDc42Ok);
}

} // namespace
} // namespace compiler_test
