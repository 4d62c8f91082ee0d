// The decompiler on hand-made code images over three small models: blocks,
// numbers, addresses, links and parameter values come back; a bad image or
// a missing model gives its code and leaves nothing allocated.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "BlockModelRecord.h"
#include "CodeImage.h"
#include "Decompiler.h"

namespace {

constexpr std::uint16_t kInputType = 10;   // one bit output, one byte parameter
constexpr std::uint16_t kTimerType = 20;   // bit in, bit out, word PS, two parameters, one internal
constexpr std::uint16_t kOutputType = 30;  // a bit input and a word input
constexpr std::uint16_t kDisplayType = 7;       // "DISPLAY": parameters of its own count
constexpr std::uint16_t kTimeSwitchType = 29;   // "TIME_SW": likewise
constexpr std::uint16_t kBorrowerType = 350;    // uses the time switch's first parameter

// Allocations not yet released. Zero after a failed run shows that nothing was left behind.
int g_live = 0;

void* CountedAllocate(std::uint32_t length)
{
    ++g_live;
    return std::calloc(length, 1);
}

void CountedRelease(void* block)
{
    --g_live;
    std::free(block);
}

void Pin(BlockPinDescriptor& pin, std::int32_t kind)
{
    pin.kind = kind;
}

// Stands in for the model library. It writes only the fields that differ from zero, so it depends
// on the caller clearing the record, and it answers an unknown type with a code other than
// kDc41Ok.
int Models(std::uint32_t command, DllIdentity*, const std::uint16_t* type, BlockModelRecord* record)
{
    if (command != kDc41GetModel)
        return 1;
    switch (*type) {
    case kInputType:
        record->outputCount = 1;
        record->outputs[0].kind = kKindBit;
        record->parameterCount = 1;
        Pin(record->parameters[0], kKindByteVar);
        break;
    case kTimerType:
        record->inputCount = 1;
        Pin(record->inputs[0], kKindBit);
        record->outputCount = 1;
        record->outputs[0].kind = kKindBit;
        record->psCount = 1;
        Pin(record->ps[0], kKindWord);
        record->parameterCount = 2;
        record->internalVariableCount = 1;
        record->versionMajor = 2;
        record->versionMinor = 3;
        break;
    case kDisplayType:
    case kTimeSwitchType:
        record->parameterCount = 2;  // the instance carries its own count
        break;
    case kBorrowerType:
        record->inputCount = 1;
        Pin(record->inputs[0], kKindBit);
        record->parameterCount = 1;
        break;
    case kOutputType:
        record->inputCount = 2;
        Pin(record->inputs[0], kKindBit);
        Pin(record->inputs[1], kKindWord);
        break;
    default:
        return 3;
    }
    record->typeCode = *type;
    return kDc41Ok;
}

// A code image of three blocks, decompiled into a program of its own.
struct Decompilation {
    Decompilation()
    {
        // The counter is global, so each new image starts it again from zero.
        g_live = 0;
        std::memset(image.get(), 0, sizeof(CodeImage));
        image->header[0] = 0x5A;
        // The instructions take 4, 7 and 4 words and so begin at words 0, 4 and 11, positions that
        // the tests below use to spoil single words. The zeroed word after them ends the program.
        const std::vector<std::uint32_t> cyclic = {
            kInputType, 0x0001, 0, 0,                  // output at bit 0, parameters from 0
            kTimerType, 0x8102, 0, 1, 1, 5, 3,         // directive; macro 1, block 2
            kOutputType, 0x0003, 1, kCodeParameterAddressFlag | 1,
        };
        std::copy(cyclic.begin(), cyclic.end(), image->cyclic);
        // In block order: one parameter for the first block, then the timer's PS at 1 and its
        // parameters at 3 and 4. The third block has none, which makes 4 entries.
        const CodeParameterEntry parameters[] = {
            {kKindByteVar, 0, {}, 9}, {kKindWord, 1, {}, 65531}, {kKindByteVar, 3, {}, 4}, {kKindWord, 4, {}, 1000}};
        image->parameterCount = 4;
        std::copy(std::begin(parameters), std::end(parameters), image->parameters);
    }
    ~Decompilation() { decompiler::ReleaseProgram(*program, &CountedRelease); }

    // `count` is the size written in front of the image. The buffer keeps its full length whatever
    // the count says, so a false count can be tried without a short buffer.
    std::int32_t Decompile(std::uint32_t count = sizeof(CodeImage))
    {
        binary.assign(4 + sizeof(CodeImage), 0);
        std::memcpy(binary.data(), &count, 4);
        std::memcpy(binary.data() + 4, image.get(), sizeof(CodeImage));
        return decompiler::Decompile(*program, binary.data(), &Models, detail, {&CountedAllocate, &CountedRelease});
    }

    std::unique_ptr<CodeImage> image = std::make_unique<CodeImage>();
    std::unique_ptr<ProgramTable> program = std::make_unique<ProgramTable>();
    std::vector<std::uint8_t> binary;
    std::uint16_t detail = 0xFFFF;
};

class DecompilerTest : public ::testing::Test, protected Decompilation {};

TEST_F(DecompilerTest, BlocksComeBackWithTypesNumbersAddressesAndValues)
{
    ASSERT_EQ(Decompile(), decompiler::kOk);
    EXPECT_EQ(detail, 0);
    EXPECT_EQ(program->Header.Configuration[0], 0x5A);
    ASSERT_NE(program->Instances[2], nullptr);
    EXPECT_EQ(program->Instances[3], nullptr);

    const BlockInstance& input = *program->Instances[0];
    const BlockInstance& timer = *program->Instances[1];
    const BlockInstance& output = *program->Instances[2];
    EXPECT_EQ(input.NumGene, kInputType);
    EXPECT_EQ(input.Id_IHM, 1);
    EXPECT_EQ(input.P_FCT[0].Cnx->ValInit, 9);
    EXPECT_EQ(timer.NumGene, kTimerType);
    // The number word 0x8102 without its top bit, which comes back as TypeDirective.
    EXPECT_EQ(timer.Id_IHM, 0x0102);
    EXPECT_EQ(timer.TypeDirective, 1u);
    EXPECT_EQ(timer.Vers, 2);
    EXPECT_EQ(timer.Rel, 3);
    EXPECT_EQ(timer.Nb_e, 1);
    EXPECT_EQ(timer.Nb_s, 1);
    EXPECT_EQ(timer.Nb_ps, 1);
    EXPECT_EQ(timer.Nb_p, 2);
    EXPECT_EQ(timer.S_FCT[0].Cnx->Dplct, 1);
    EXPECT_EQ(timer.PS_FCT[0].Cnx->DplctRem, 1);
    EXPECT_EQ(timer.PS_FCT[0].Cnx->ValInit, -5);  // a set value is a signed 16-bit number
    EXPECT_EQ(timer.ViDep[0], 5);
    EXPECT_EQ(timer.P_FCT[0].Cnx->Dplct, 3);
    EXPECT_EQ(timer.P_FCT[1].Cnx->ValInit, 1000);
    EXPECT_EQ(timer.P_FCT[1].Cnx->ValCur, 1000);
    EXPECT_EQ(timer.P_FCT[1].Type, kKindWord);
    EXPECT_EQ(output.NumGene, kOutputType);
    EXPECT_EQ(output.Nb_e, 2);
}

// The addresses overlap on purpose: 1 is both the timer's bit output and its PS. The output block
// reads 1 twice, once plain and once flagged, and must get a different source each time.
TEST_F(DecompilerTest, LinksJoinEachInputToTheValueItReads)
{
    ASSERT_EQ(Decompile(), decompiler::kOk);
    const BlockInstance& input = *program->Instances[0];
    const BlockInstance& timer = *program->Instances[1];
    const BlockInstance& output = *program->Instances[2];

    EXPECT_EQ(timer.E_FCT[0].Cnx->SourceS, input.S_FCT[0].Cnx);
    ASSERT_EQ(input.S_FCT[0].Cnx->Nb_e, 1);
    EXPECT_EQ(input.S_FCT[0].Cnx->Dest[0], timer.E_FCT[0].Cnx);

    EXPECT_EQ(output.E_FCT[0].Cnx->SourceS, timer.S_FCT[0].Cnx);
    EXPECT_EQ(output.E_FCT[1].Cnx->SourcePs, timer.PS_FCT[0].Cnx);  // flagged: reads the PS
    EXPECT_EQ(output.E_FCT[1].Cnx->SourceS, nullptr);
    EXPECT_EQ(timer.PS_FCT[0].Cnx->Nb_e, 1);
}

TEST_F(DecompilerTest, BlocksWithTheirOwnParameterCountTakeTheirEntries)
{
    // The new instructions take 14 words and the old ones 15. Without clearing, the old last word
    // would be read as the type of a fifth block.
    std::fill(std::begin(image->cyclic), std::end(image->cyclic), 0);
    const std::vector<std::uint32_t> cyclic = {
        kDisplayType, 1, 10,       // three parameters at 10..12
        kTimeSwitchType, 2, 20,    // two at 20, 21
        kBorrowerType, 3, 0, 20,   // reads the switch, borrows its first parameter
        kInputType, 4, 0, 30,
    };
    std::copy(cyclic.begin(), cyclic.end(), image->cyclic);
    // Address 20 appears twice, first for the time switch and then for its borrower. The display's
    // count is found by searching for 20 from index 0, giving 3. The time switch's search must
    // pass its own entry at index 3 and stop at index 5, giving 2.
    const CodeParameterEntry parameters[] = {
        {kKindWord, 10, {}, 1}, {kKindWord, 11, {}, 2}, {kKindWord, 12, {}, 3},
        {kKindDword, 20, {}, 70000}, {kKindWord, 21, {}, 5},
        {kKindDword, 20, {}, 70000},
        {kKindByteVar, 30, {}, 8}};
    image->parameterCount = 7;
    std::copy(std::begin(parameters), std::end(parameters), image->parameters);

    ASSERT_EQ(Decompile(), decompiler::kOk);
    const BlockInstance& display = *program->Instances[0];
    const BlockInstance& timeSwitch = *program->Instances[1];
    const BlockInstance& borrower = *program->Instances[2];
    ASSERT_EQ(display.Nb_p, 3);
    EXPECT_EQ(display.P_FCT[2].Cnx->ValInit, 3);
    EXPECT_EQ(display.P_FCT[2].Type, kKindWord);
    ASSERT_EQ(timeSwitch.Nb_p, 2);
    EXPECT_EQ(timeSwitch.P_FCT[0].Cnx->ValInit, 70000);
    EXPECT_EQ(timeSwitch.P_FCT[1].Cnx->Dplct, 21);
    ASSERT_EQ(borrower.Nb_p, 1);
    EXPECT_EQ(borrower.P_FCT[0].Cnx->Dplct, 20);
    EXPECT_EQ(program->Instances[3]->P_FCT[0].Cnx->ValInit, 8);
}

TEST_F(DecompilerTest, MissingModelGivesItsTypeAndFreesEverything)
{
    // Word 11 is the type of the third block. By then two blocks and their cells exist, so the
    // test also covers the release of a partly built program.
    image->cyclic[11] = 99;
    EXPECT_EQ(Decompile(), decompiler::kModelMissing);
    EXPECT_EQ(detail, 99);
    EXPECT_EQ(program->Instances[0], nullptr);
    EXPECT_EQ(program->Header.Configuration[0], 0);
    EXPECT_EQ(g_live, 0);
}

TEST_F(DecompilerTest, UnreadableImagesAreRefused)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*spoil)(CodeImage&);
        std::uint32_t count;
    };
    // Word 4 is the timer's type and word 6 its input address. The blocks need exactly 4 table
    // entries: with 3 the timer's parameters do not fit, with 5 one entry is left over.
    const Case cases[] = {
        {"short count", [](CodeImage&) {}, sizeof(CodeImage) - 1},
        {"huge count", [](CodeImage&) {}, 0xFFFFFFFFu},
        {"type beyond 16 bits", [](CodeImage& i) { i.cyclic[4] = 0x10000 | kTimerType; }, sizeof(CodeImage)},
        {"address beyond 16 bits", [](CodeImage& i) { i.cyclic[6] = 0x12345; }, sizeof(CodeImage)},
        {"too few parameters", [](CodeImage& i) { i.parameterCount = 3; }, sizeof(CodeImage)},
        {"too many parameters", [](CodeImage& i) { i.parameterCount = 5; }, sizeof(CodeImage)},
        {"count past the table", [](CodeImage& i) { i.parameterCount = 0xFFFF; }, sizeof(CodeImage)},
        {"instruction past the segment",
         [](CodeImage& i) {
             std::fill(std::begin(i.cyclic), std::end(i.cyclic), 0);
             i.cyclic[kCodeSegmentWords - 3] = kTimerType;
             i.cyclic[kCodeSegmentWords - 2] = 1;
             i.cyclic[kCodeSegmentWords - 1] = 1;
         },
         sizeof(CodeImage)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new image for each case, so that one case's damage does not carry over to the next and
        // the allocation counter starts at zero.
        Decompilation fresh;
        c.spoil(*fresh.image);
        EXPECT_EQ(fresh.Decompile(c.count), decompiler::kUnreadable);
        EXPECT_EQ(fresh.program->Instances[0], nullptr);
        EXPECT_EQ(g_live, 0);
    }
}

}  // namespace
