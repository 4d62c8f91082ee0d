/*
 * Checks the elements describing a controller, its inputs and outputs, an extension and the memory
 * zones, by writing records and reading them back or by reading small hand-written fragments. The
 * controller element has a short form, "...", which stands for a record already given. The reader
 * resolves it from a CInstruStorage filled by an earlier full read under the same context, so the
 * full element has to be read first. The other tests cover counts beyond the tables, which are cut
 * on writing and refused on reading, and children in the wrong order.
 */
#include "ElementTestSupport.h"

#include "instru/elements/DescriptionElements.h"

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<DES_K7> SampleController()
{
    auto record = std::make_unique<DES_K7>();
    // Padding must be zero because SameCarried compares the raw bytes of the whole record.
    std::memset(record.get(), 0, sizeof *record);
    std::strcpy(record->NomK7, "K52-26");
    record->Compat = 0x01020304;
    // Exactly eight characters are copied, without the terminating zero.
    std::memcpy(record->RefCtlg, "SR3B261B", 8);
    record->Nb_e = 2;
    record->Nb_s = 1;
    // Two types are announced but only the second is named, so an empty name has to survive the
    // round trip in its place.
    record->TabEK7[1].NbTypes = 2;
    std::strcpy(record->TabEK7[1].NomType[1], "S16");
    record->TabSK7[0].NbTypes = 1;
    std::strcpy(record->TabSK7[0].NomType[0], "PWM");
    record->VersFW = 3;
    record->RelFWFille = 9;
    record->ParticulariteFille[49] = 0xAB;
    record->Memoire.NbSlots = 7;
    record->Memoire.Endian = 1;
    record->Temps.TpsNonDispoApp = 1234;
    return record;
}

// The sample sets carried fields only, so a read into zeros gives it back whole.
bool SameCarried(const DES_K7& a, const DES_K7& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class DescriptionElementsTest : public ElementTest {};

TEST_F(DescriptionElementsTest, ControllerRoundTripAndKeptCopy)
{
    const auto source = SampleController();
    const std::string text = Write([&](CInstruAcqUnit& unit) { WriteDesK7(unit, kTraceDataIn, 0, source.get()); });
    const pugi::xml_node node = Find(text, "DES_K7");
    EXPECT_EQ(ChildNodes(node).size(), 35u);

    CInstruStorage store;
    const InstruReadContext context{4, 9, kReadSectionDataIn, 0};
    auto read = std::make_unique<DES_K7>();
    std::memset(read.get(), 0, sizeof *read);
    // Passing a context and a store makes the reader keep a copy of the record, which the repeated
    // element below depends on.
    ASSERT_TRUE(ReadDesK7Element(node, *read, &context, &store));
    EXPECT_TRUE(SameCarried(*source, *read));

    // A later "..." under the same context reads the kept record.
    pugi::xml_document dots;
    const pugi::xml_node repeated = ParseFragment(dots, "<DES_K7>...</DES_K7>");
    auto again = std::make_unique<DES_K7>();
    std::memset(again.get(), 0, sizeof *again);
    ASSERT_TRUE(ReadDesK7Element(repeated, *again, &context, &store));
    EXPECT_TRUE(SameCarried(*source, *again));
    // None kept under another context, a copy of another length, or no store at all.
    const InstruReadContext other{4, 10, kReadSectionDataIn, 0};
    EXPECT_FALSE(ReadDesK7Element(repeated, *again, &other, &store));
    // This must come after the refusal above, which needs nothing to be kept under this context.
    // The copy is one byte short of a DES_K7, so it is found but not used.
    KeepReadCopy(other, kTagDesK7, store, source.get(), sizeof *source - 1);
    EXPECT_FALSE(ReadDesK7Element(repeated, *again, &other, &store));
    EXPECT_FALSE(ReadDesK7Element(repeated, *again));
}

TEST_F(DescriptionElementsTest, SecondTraceIsRepeatedAndCountsAreBounded)
{
    auto source = SampleController();
    source->Nb_s = 24;  // more than the table holds: 20 are written
    for (auto& entry : source->TabSK7)
        entry.NbTypes = 9;  // more than an entry holds: 8 are written
    // The same record is written twice to the same section of one unit, so the second element
    // shrinks to "...". Find then returns the first, full one.
    const std::string text = Write([&](CInstruAcqUnit& unit) {
        WriteDesK7(unit, kTraceDataOut, 0, source.get());
        WriteDesK7(unit, kTraceDataOut, 0, source.get());
    });
    EXPECT_EQ(Count(text, "<DES_K7>...</DES_K7>"), 1u);
    const pugi::xml_node node = Find(text, "DES_K7");
    EXPECT_EQ(ChildNodes(node.child("TabSK7")).size(), 20u);
    // Nine children are the NbTypes element plus the eight names that fit.
    EXPECT_EQ(ChildNodes(node.child("TabSK7").first_child()).size(), 9u);
}

TEST_F(DescriptionElementsTest, ListsAndEntriesCheckTheirCounts)
{
    pugi::xml_document document;
    auto record = SampleController();
    // Nb_s 24 with 24 entries: the list is read with 20 expected.
    std::string outputs = "<TabSK7>";
    for (int i = 0; i < 24; ++i)
        outputs += "<DES_ES><NbTypes>0</NbTypes></DES_ES>";
    outputs += "</TabSK7>";
    // The limit is passed by the caller, so a list of 24 is refused rather than read up to 20.
    EXPECT_FALSE(ReadDesEsList(ParseFragment(document, outputs), record->TabSK7, 20));
    DES_ES entry{};
    // An entry holds eight names, so 9 is refused; 0 and 1 are accepted when as many names follow.
    EXPECT_FALSE(ReadDesEsElement(ParseFragment(document, "<DES_ES><NbTypes>9</NbTypes></DES_ES>"), entry));
    EXPECT_TRUE(ReadDesEsElement(ParseFragment(document, "<DES_ES><NbTypes>0</NbTypes></DES_ES>"), entry));
    EXPECT_TRUE(ReadDesEsElement(
        ParseFragment(document, "<DES_ES><NbTypes>1</NbTypes><NomType>ANA</NomType></DES_ES>"), entry));
    EXPECT_STREQ(entry.NomType[0], "ANA");
}

TEST_F(DescriptionElementsTest, ExtensionAndMemoryZones)
{
    DES_X_K5 extension{};
    std::strcpy(extension.NomX, "XN06");
    extension.NumX = 5;
    extension.TypeX = 2;
    // A value above 255 would reveal a number cut to one byte on the way.
    extension.NumGene = 300;
    extension.Nb_e = 4;
    extension.Nb_s = 2;
    extension.TpsNonDispoApp = 77;
    const std::string text = Write([&](CInstruAcqUnit& unit) { WriteDesXK5(unit, kTraceDataIn, 0, &extension); });
    DES_X_K5 read{};
    ASSERT_TRUE(ReadDesXK5Element(Find(text, "DES_X_K5"), read));
    EXPECT_EQ(std::memcmp(&read, &extension, sizeof read), 0);

    pugi::xml_node memory = Find(Write([](CInstruAcqUnit& unit) {
        DES_MEM_K7 zones{};
        WriteDesMemK7(unit, kTraceDataIn, 0, &zones);
    }), "DES_MEM_K7");
    // The two names are swapped through a temporary one, because child() returns the first match
    // and two children called Endian could not be told apart. Both values are 0, so only the order
    // of the names can cause the refusal.
    memory.child("NbSlots").set_name("Endian_");
    memory.child("Endian").set_name("NbSlots");
    memory.child("Endian_").set_name("Endian");
    DES_MEM_K7 zones{};
    EXPECT_FALSE(ReadDesMemK7Element(memory, zones));
}

}  // namespace
