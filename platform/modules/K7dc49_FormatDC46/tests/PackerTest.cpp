// The code packer over the block models of K7dc41_ModLog.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "CodePacker.h"
#include "platform/Module.h"
#include "platform/ProgramFolder.h"

namespace {

using namespace k52::packer;

class PackerTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the models and
    // the image without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(modLog_.Load(k52::platform::ProgramFolder() / "K7dc41_ModLog.so"));
        models_ = std::make_unique<ModLogModels>(modLog_.handle());
        ASSERT_TRUE(models_->Available());
        image_ = std::make_unique<CodeImage>();
        // A zero word where a block type is expected ends a segment, so a zeroed image is a valid
        // empty program and whatever a test puts in it is already terminated.
        std::memset(image_.get(), 0, sizeof *image_);
    }

    // Declared before models_, which works on its handle: members are destroyed in reverse order,
    // so the models go before the library is unloaded.
    k52::platform::Module modLog_;
    std::unique_ptr<ModLogModels> models_;
    std::unique_ptr<CodeImage> image_;
};

// Copies the words without an end word; the zeros already in the image serve as the end. The list
// has to fit the segment.
void Put(std::uint32_t* segment, std::initializer_list<std::uint32_t> words)
{
    std::copy(words.begin(), words.end(), segment);
}

std::vector<std::uint8_t> Head(const std::array<std::uint8_t, kSegmentBytes>& segment, std::size_t count)
{
    return {segment.begin(), segment.begin() + count};
}

TEST_F(PackerTest, EachOperandFamilyAsTheSimulatorReadsIt)
{
    // The words are what the image holds and the bytes what the packed segment holds, both without
    // the end. The flag chooses between the cyclic and the initialisation segment.
    struct Case {
        const char* what;
        bool cyclic;
        std::vector<std::uint32_t> words;
        std::vector<std::uint8_t> packed;
    };
    // Type, number and addresses take two bytes each, low byte first, while a constant takes the
    // width of its type: 300 becomes 2C 01 in a word, 0xAB one byte. Word addresses carry a family
    // in their high bits, so word 4 packs as 0x6004 and internal word 6 as 0xB006. An input fed by
    // a PS loses bit 15, 0x8004 becoming 0x0004, but the directive bit in the second word stays:
    // 0x8009 gives 09 80.
    const Case cases[] = {
        {"bit constant", false, {11, 7, 3, 1}, {11, 0, 7, 0, 3, 0, 1}},
        {"word constant", false, {12, 7, 4, 65531}, {12, 0, 7, 0, 0x04, 0x60, 0xFB, 0xFF}},
        {"retained bit", false, {15, 7, 5, 2, 1}, {15, 0, 7, 0, 5, 0, 2, 0, 1}},
        {"edge from input", false, {19, 8, 3, 2}, {19, 0, 8, 0, 3, 0, 2, 0}},
        {"internal word", false, {63, 9, 6, 300}, {63, 0, 9, 0, 0x06, 0xB0, 0x2C, 0x01}},
        {"internal dword", false, {69, 9, 8, 0x12345678}, {69, 0, 9, 0, 0x08, 0xB0, 0x78, 0x56, 0x34, 0x12}},
        {"internal byte", false, {14, 9, 1, 0xAB}, {14, 0, 9, 0, 0x01, 0xB0, 0xAB}},
        {"logic with directive", true, {2, 0x8009, 0, 1, 2, 3, 4},
         {2, 0, 0x09, 0x80, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0}},
        {"input fed by a PS, parameters", true, {4, 5, 10, 0x8004, 6, 11, 12},
         {4, 0, 5, 0, 10, 0, 0x04, 0x00, 0x06, 0x60, 11, 0, 12, 0}},
    };
    for (const Case& c : cases) {
        // Clears both segments, or the tail of a longer case would follow a shorter one as further
        // code.
        std::memset(image_.get(), 0, sizeof *image_);
        std::copy(c.words.begin(), c.words.end(), c.cyclic ? image_->cyclic : image_->initialisation);
        auto zones = std::make_unique<PackedZones>();
        ASSERT_EQ(Pack(*image_, *models_, {}, *zones), kPacked) << c.what;
        const auto& segment = c.cyclic ? zones->prog : zones->init;
        std::vector<std::uint8_t> expected = c.packed;
        expected.insert(expected.end(), {0, 0});  // the end of the segment
        EXPECT_EQ(Head(segment, expected.size()), expected) << c.what;
        // The segment not used by the case has to stay empty, which its first byte shows.
        EXPECT_EQ((c.cyclic ? zones->init : zones->prog)[0], 0) << c.what;

        auto back = std::make_unique<CodeImage>();
        ASSERT_EQ(Unpack(*zones, *models_, {}, *back), kPacked) << c.what;
        const std::uint32_t* words = c.cyclic ? back->cyclic : back->initialisation;
        // Compares one word more than the case has, so the end of the segment has to come back as
        // well.
        EXPECT_EQ(std::vector<std::uint32_t>(words, words + c.words.size() + 1),
                  [&] { auto w = c.words; w.push_back(0); return w; }())
            << c.what;
    }
}

TEST_F(PackerTest, ParameterZoneHoldsEveryInitialValueByItsSize)
{
    // Each entry gives kind, address and value. Kind 7 takes one byte, kind 5 two and kind 6 four,
    // low byte first. The value 0x12 at address 0 leaves a zero at address 1, and the last
    // expected byte shows that the double word at 4 stops at 7.
    image_->parameterCount = 3;
    image_->parameters[0] = {7, 0, {}, 0x12};
    image_->parameters[1] = {5, 2, {}, 0x3456};
    image_->parameters[2] = {6, 4, {}, static_cast<std::int32_t>(0x789ABCDE)};
    auto zones = std::make_unique<PackedZones>();
    ASSERT_EQ(Pack(*image_, *models_, {}, *zones), kPacked);
    const std::vector<std::uint8_t> expected = {0x12, 0, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(zones->param.begin(), zones->param.begin() + 9), expected);

    image_->parameters[2].address = 16382;  // a double word past the zone's end
    EXPECT_EQ(Pack(*image_, *models_, {}, *zones), kOverflow);
}

TEST_F(PackerTest, PackThenUnpackGivesBackTheImage)
{
    // Gives neighbouring bytes different values, cut to 8 bits (20 * 13 = 260 becomes 4), so a
    // header copied with a shift is noticed.
    for (int i = 0; i < kCodeImageHeaderCopied; ++i)
        image_->header[i] = static_cast<std::uint8_t>(i * 13);
    Put(image_->initialisation, {11, 1, 0, 1, 12, 2, 3, 200, 13, 3, 0, 1, 14, 3, 0, 5});
    // COMPARE: bit input, PS-fed word, word, bit output, first parameter 12.
    // TIMER AC 2: four inputs, three outputs, three internal variables, first parameter 16.
    Put(image_->cyclic, {4, 1, 0, 0x8000, 3, 1, 12,
                         91, 2, 0, 1, 5, 7, 2, 3, 9, 1, 0, 2, 16});
    // The addresses follow the first parameters named in the code, 12 for the first block and 16
    // for the second. The word at 14 takes 14 and 15. The packed zone holds bare values, so Unpack
    // has to find kinds and addresses again by walking the blocks with their models.
    image_->parameterCount = 5;
    image_->parameters[0] = {7, 12, {}, 9};
    image_->parameters[1] = {1, 13, {}, 1};
    image_->parameters[2] = {5, 14, {}, 1000};
    image_->parameters[3] = {1, 16, {}, 0};
    image_->parameters[4] = {7, 17, {}, 77};

    auto zones = std::make_unique<PackedZones>();
    ASSERT_EQ(Pack(*image_, *models_, {}, *zones), kPacked);
    auto back = std::make_unique<CodeImage>();
    ASSERT_EQ(Unpack(*zones, *models_, {}, *back), kPacked);
    EXPECT_EQ(std::memcmp(back->header, image_->header, kCodeImageHeaderCopied), 0);
    // Compares whole segments, so anything written behind the last block shows up too.
    EXPECT_EQ(std::memcmp(back->initialisation, image_->initialisation, sizeof back->initialisation), 0);
    EXPECT_EQ(std::memcmp(back->cyclic, image_->cyclic, sizeof back->cyclic), 0);
    ASSERT_EQ(back->parameterCount, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(back->parameters[i].kind, image_->parameters[i].kind) << i;
        EXPECT_EQ(back->parameters[i].address, image_->parameters[i].address) << i;
        EXPECT_EQ(back->parameters[i].value, image_->parameters[i].value) << i;
    }

    // And packing what came back gives the same zones.
    auto again = std::make_unique<PackedZones>();
    ASSERT_EQ(Pack(*back, *models_, {}, *again), kPacked);
    EXPECT_EQ(again->prog, zones->prog);
    EXPECT_EQ(again->init, zones->init);
    EXPECT_EQ(again->param, zones->param);
    EXPECT_EQ(again->table, zones->table);
}

TEST_F(PackerTest, RefusesWhatDoesNotFitOrIsUnknown)
{
    // 2100 logic blocks: 14700 words fit the image, 29400 packed bytes do not fit the zone.
    for (int i = 0; i < 2100; ++i)
        Put(image_->cyclic + 7 * i, {2, 1, 0, 1, 2, 3, 4});
    auto zones = std::make_unique<PackedZones>();
    EXPECT_EQ(Pack(*image_, *models_, {}, *zones), kOverflow);

    std::memset(image_.get(), 0, sizeof *image_);
    // The models have no type 150, so its operands cannot be walked, and the packer refuses it.
    Put(image_->cyclic, {150, 1, 0});
    EXPECT_EQ(Pack(*image_, *models_, {}, *zones), kModelMissing);

    // A packed segment of logic blocks without its end: the last one is cut.
    zones->prog.fill(0);
    // A packed logic block takes 14 bytes, and the zeroed rest makes every type read as 2. In a
    // segment of 20480 bytes the last block starts at 20468 and has 12 of its 14 bytes.
    for (std::size_t at = 0; at + 1 < kSegmentBytes; at += 14)
        zones->prog[at] = 2;
    auto back = std::make_unique<CodeImage>();
    EXPECT_EQ(Unpack(*zones, *models_, {}, *back), kBadImage);
}

TEST_F(PackerTest, PlugInBlocksGoByTheirDirectorySlot)
{
    // A plug-in type registered with the block models, shaped like AND4.
    auto model = std::make_unique<BlockModelRecord>(*models_->Find(2));
    model->typeCode = 422;
    model->origin = kBlockModelOriginPlugin;
    auto add = modLog_.EntryAs<int(std::uint32_t, void*, const std::uint16_t*, BlockModelRecord*)>(
        "K5DC41_MODELE_LOGIQUE");
    const std::uint16_t type = 422;
    ASSERT_EQ(add(2, nullptr, &type, model.get()), 0);

    Put(image_->cyclic, {422, 4, 0, 1, 2, 3, 4});
    std::vector<std::uint8_t> directory(2 * kDirectoryEntries, 0);
    // An entry is two bytes, low byte first, so slot 5 lies at bytes 10 and 11; 422 is 0x01A6 and
    // gives A6 01. The 0xFFFF in slot 6 marks a further slot of the same library.
    directory[10] = 422 & 0xFF;  // slot 5
    directory[11] = 422 >> 8;
    directory[12] = directory[13] = 0xFF;
    PackOptions options;
    options.directory = directory;
    auto zones = std::make_unique<PackedZones>();
    ASSERT_EQ(Pack(*image_, *models_, options, *zones), kPacked);
    // The packed type is 0x8005: bit 15 marks a plug-in and the rest is its slot. The type code
    // 422 is not in the packed code, so unpacking needs the same directory.
    EXPECT_EQ(zones->prog[0], 0x05);
    EXPECT_EQ(zones->prog[1], 0x80);

    auto back = std::make_unique<CodeImage>();
    ASSERT_EQ(Unpack(*zones, *models_, options, *back), kPacked);
    EXPECT_EQ(back->cyclic[0], 422u);
    EXPECT_EQ(Unpack(*zones, *models_, {}, *back), kUnknownPlugin) << "a slot the directory lacks";
    // Packing without a directory fails as well, since the type has no slot to be written as.
    EXPECT_EQ(Pack(*image_, *models_, {}, *zones), kUnknownPlugin);
    add(3, nullptr, &type, nullptr);
}

TEST_F(PackerTest, SimulatorTableHoldsTheCycleInMilliseconds)
{
    image_->header[kCycleOffset] = 10;
    PackOptions options;
    options.cycleBaseMs = 10;
    auto zones = std::make_unique<PackedZones>();
    ASSERT_EQ(Pack(*image_, *models_, options, *zones), kPacked);
    // Ten base cycles of 10 ms make 100, stored in two bytes with the low one first.
    EXPECT_EQ(zones->table[kCycleOffset] | zones->table[kCycleOffset + 1] << 8, 100);
    // Without a base cycle in the options the table keeps the header's multiple, 10.
    ASSERT_EQ(Pack(*image_, *models_, {}, *zones), kPacked);
    EXPECT_EQ(zones->table[kCycleOffset], 10);
}

} // namespace
