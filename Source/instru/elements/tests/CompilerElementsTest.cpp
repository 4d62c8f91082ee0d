/*
 * Checks that what the element writers put into a trace comes back through the matching readers,
 * for a compiled code image, its compile result, a plugin table and a parameter block. A test
 * fills a zeroed record, lets Write run the writer on a recording unit, picks the element out of
 * the text with Find and hands that node to the reader. Oversized counts are tried too: the
 * writers cap them, and a reader refuses a size or count that does not hold. Find parses into one
 * document owned by the fixture, so a node is good only until the next Find.
 */
#include "ElementTestSupport.h"

#include "PluginTable.h"
#include "instru/elements/CompilerElements.h"
#include "instru/elements/PluginElements.h"
#include "instru/elements/ScenarioReaders.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<CodeImage> ZeroImage()
{
    auto image = std::make_unique<CodeImage>();
    // Padding bytes are cleared as well, because the round trip compares whole images with memcmp.
    std::memset(image.get(), 0, sizeof *image);
    return image;
}

void SetU16(uint8_t* bytes, uint16_t value)
{
    // Callers pass arbitrary byte offsets, so the value is copied instead of being stored through
    // a uint16_t pointer that might be misaligned.
    std::memcpy(bytes, &value, 2);
}

class CompilerElementsTest : public ElementTest {};

TEST_F(CompilerElementsTest, CompilerOutputRoundTrip)
{
    auto image = ZeroImage();
    std::strcpy(reinterpret_cast<char*>(image->header), "prog.k52");
    for (const int code8 : {186, 254, 377})  // reference codes are blank-filled
        std::memset(image->header + code8, ' ', 8);
    SetU16(image->header + 236, 3);  // TailleInit
    SetU16(image->header + 234, 5);  // TailleProg
    // Each word gets its own value, so a lost or shifted word shows up in the comparison.
    for (int i = 0; i < 5; ++i)
        image->cyclic[i] = 0xA0000000u + static_cast<uint32_t>(i);
    // With a size of 3 the carried words are 0 to 2, so this is the last one written and the next
    // line fills the first one left out.
    image->initialisation[2] = 0xFFFFFFFF;
    image->initialisation[3] = 0x12345678;  // beyond TailleInit: not carried
    image->parameterCount = 2;
    image->parameters[1] = {7, 300, {}, -1};
    CompileResultRecord result{};
    result.PERF_PROG.IndPerf = 2;
    result.PERF_PROG.PerfInitK5 = 81920;
    result.PERF_TPS.PerfAppli = 99;
    result.IncrementCycleBaseK7 = 10;

    const std::string text = Write([&](CInstruAcqUnit& unit) {
        WriteIS42(unit, kTraceDataOut, 0, image.get(), nullptr, false);
        WriteIS88(unit, kTraceDataOut, 0, &result);
    }, kTraceCompiler);
    auto read = ZeroImage();
    ASSERT_TRUE(ReadIS42Element(Find(text, "IS42"), *read));
    // Word 3 was not written and the target started at zero, so the expected image must drop it
    // before the two are compared.
    image->initialisation[3] = 0;
    EXPECT_EQ(std::memcmp(read.get(), image.get(), sizeof *read), 0);
    CompileResultRecord readResult{};
    ASSERT_TRUE(ReadIS88Element(Find(text, "IS88"), readResult));
    EXPECT_EQ(std::memcmp(&readResult, &result, sizeof result), 0);

    // An empty initialisation segment reads back as such.
    SetU16(image->header + 236, 0);
    const std::string empty = Write([&](CInstruAcqUnit& unit) { WriteIS42(unit, kTraceDataIn, 0, image.get()); });
    EXPECT_TRUE(ReadIS42Element(Find(empty, "IS42"), *read));
}

TEST_F(CompilerElementsTest, SegmentSizesAndParameterCountsAreBounded)
{
    auto image = ZeroImage();
    // The writer cuts the Prog text to kCodeSegmentWords words of eight hex digits and the
    // parameter count from 20000 to 16384. The header still says 30000, and that is what makes the
    // read fail.
    SetU16(image->header + 234, 30000);
    image->parameterCount = 20000;
    const std::string text = Write([&](CInstruAcqUnit& unit) { WriteIS42(unit, kTraceDataIn, 0, image.get()); });
    pugi::xml_node node = Find(text, "IS42");
    EXPECT_EQ(std::strlen(node.child("Prog").text().get()), 8u * kCodeSegmentWords);
    EXPECT_STREQ(node.child("PARAM").child("NbDataDes").text().get(), "16384");
    auto read = ZeroImage();
    EXPECT_FALSE(ReadIS42Element(node, *read)) << "a TailleProg beyond the image is refused";

    pugi::xml_document document;
    // There is room for eight entries of 12 bytes after the first 4, so a short block is not the
    // cause of the refusal: NbDataDes says 3 while four DATADES follow.
    std::vector<uint8_t> block(4 + 12 * 8);
    const char* param = "<PARAM><NbDataDes>3</NbDataDes><DATADES><Type>1</Type><Dplct>2</Dplct><Val>3</Val></DATADES>"
                        "<DATADES><Type>1</Type><Dplct>2</Dplct><Val>3</Val></DATADES>"
                        "<DATADES><Type>1</Type><Dplct>2</Dplct><Val>3</Val></DATADES>"
                        "<DATADES><Type>1</Type><Dplct>2</Dplct><Val>3</Val></DATADES></PARAM>";
    EXPECT_FALSE(ReadParamElement(ParseFragment(document, param), block.data(), block.size()));
}

TEST_F(CompilerElementsTest, PluginListStopsAtTheFirstAbsentEntry)
{
    std::vector<uint8_t> table(kPluginTableBytes, 0);
    table[0] = 5;
    for (int i = 0; i < 5; ++i) {
        uint8_t* entry = table.data() + kPluginTableHeader + i * kPluginEntryBytes;
        SetU16(entry, static_cast<uint16_t>(40422 + i));
        // Entry 1 claims more bytes than a binary has room for; the check on the byte just past
        // that room shows whether the copy was cut.
        SetU16(entry + kPluginEntryLength, i == 1 ? 20000 : 2);
        entry[kPluginEntryBinary] = static_cast<uint8_t>(0xB0 + i);
        entry[kPluginEntrySimuDescriptor + 1] = 3;
        // Entry 2 has no handle and ends the list. The table announces 5 and entries 3 and 4 do
        // have handles, yet NbFct comes out as 2.
        if (i != 2)
            entry[kPluginEntryHandle] = 1;
    }
    const std::string text = Write([&](CInstruAcqUnit& unit) { WriteFoncMet(unit, kTraceDataIn, 0, table.data()); });
    const pugi::xml_node node = Find(text, "FONC_MET");
    EXPECT_STREQ(node.child("NbFct").text().get(), "2");
    std::vector<uint8_t> read(kPluginTableBytes, 0);
    ASSERT_TRUE(ReadFoncMetElement(node, read.data()));
    const uint8_t* second = read.data() + kPluginTableHeader + kPluginEntryBytes;
    EXPECT_EQ(second[kPluginEntryBinary], 0xB1);
    EXPECT_EQ(second[kPluginEntryBinary + kPluginBinaryMax], 0) << "the binary stops at its room";
    EXPECT_EQ(second[kPluginEntrySimuDescriptor + 1], 3);
    EXPECT_EQ(second[kPluginEntryHandle], 0) << "library handles are never read";
}

TEST_F(CompilerElementsTest, ParameterDescriptionInAnyOrder)
{
    auto block = std::make_unique<ParamBlock>();
    std::memset(block.get(), 0, sizeof *block);
    block->Entries[0] = {"Seuil", 12};
    block->Entries[1] = {"Delai", -3};
    // Three entries are filled from kParamBlockPsBase on, with values 100 to 102; the entry after
    // them must stay 0 in the block read back.
    for (int i = 0; i < 3; ++i)
        block->Entries[kParamBlockPsBase + i] = {"Sortie", 100 + i};
    block->InputConnected[4] = 1;
    block->Directive = 1;
    const std::string text =
        Write([&](CInstruAcqUnit& unit) { WriteFctMetDesParam(unit, kTraceDataIn, 0, block.get()); },
              kTraceUserCommand);
    pugi::xml_node node = Find(text, "FCTMET_DES_PARAM");
    // Moving a child to the front and adding an unknown one must not disturb the read: this
    // element is matched by child name, unlike CONFIGURATION, whose children must keep their
    // order.
    node.prepend_move(node.child("VerrK5"));
    node.append_child("Inconnu");
    auto read = std::make_unique<ParamBlock>();
    std::memset(read.get(), 0, sizeof *read);
    ASSERT_TRUE(ReadFctMetDesParamElement(node, *read));
    EXPECT_EQ(read->Entries[0].Val, 12);
    EXPECT_EQ(read->Entries[1].Val, -3);
    EXPECT_EQ(read->Entries[0].Nom, nullptr) << "names are the caller's";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read->Entries[kParamBlockPsBase + i].Val, 100 + i);
    EXPECT_EQ(read->Entries[kParamBlockPsBase + 3].Val, 0);
    EXPECT_EQ(read->InputConnected[4], 1);
    EXPECT_EQ(read->Directive, 1);
}

}  // namespace
