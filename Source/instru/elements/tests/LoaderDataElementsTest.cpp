/*
 * Writes loader records as XML through an acquisition unit, checks the text, then reads the
 * elements back and compares the bytes. A record or table equal to the one written before it
 * shrinks to "...", and a reader can only restore it from a CInstruStorage filled by earlier
 * reads. Repeated records must therefore be read in the order they were written, with one store
 * and a matching context.
 */
#include "ElementTestSupport.h"

#include "instru/elements/LoaderDataElements.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

class LoaderDataElementsTest : public ElementTest {
protected:
    // The offset counts bytes, not items, and the word goes in with the host's byte order. The
    // caller keeps offset + 4 within the vector.
    static void SetWord(std::vector<uint8_t>& tables, uint32_t offset, uint32_t value)
    {
        std::memcpy(tables.data() + offset, &value, 4);
    }
};

TEST_F(LoaderDataElementsTest, DataCibleFullRepeatedThenOnlyTheChangedPair)
{
    // The record is a run of tables, each value table followed by one mark byte per entry. Bit
    // takes 1024 four-byte items from 0, ValBit 1024 bytes from 4096, the words paired with ValMot
    // start at 5120, ValMot at 9216 and Param at 10240.
    std::vector<uint8_t> first(kDataCibleBytes, 0);
    SetWord(first, 0, 0x11);
    first[4096 + 3] = 1;        // ValBit: entries 0..3 written
    SetWord(first, 5120 + 8, 0x22);
    first[9216 + 2] = 1;        // ValMot: entries 0..2 written while it is the last
    first[10240] = 0x33;
    std::vector<uint8_t> second = first;
    // Byte 5124 is entry 1 of the word table. Only this table and its ValMot marks differ from the
    // first record, so Bit and Param are still written as dots.
    SetWord(second, 5120 + 4, 0x44);
    second[9216 + 5] = 2;       // ValMot: entries 0..5 written

    const std::string text = Write([&](CInstruAcqUnit& unit) {
        // SetCompareMode returns the mode it replaces, which is put back after this one full
        // write.
        const int compare = unit.SetCompareMode(0);
        WriteDataCible(unit, kTraceDataIn, 0, first.data());
        unit.SetCompareMode(compare);
        WriteDataCible(unit, kTraceDataOut, 0, first.data());
        WriteDataCible(unit, kTraceDataOut, 0, first.data());
        WriteDataCible(unit, kTraceDataOut, 0, second.data());
    });
    const std::string squeezed = Squeeze(text);
    // Of the four records only the third is all dots: it equals the second, while the fourth has
    // one changed pair.
    EXPECT_EQ(Count(squeezed, "<DATA_CIBLE>...</DATA_CIBLE>"), 1u);
    EXPECT_EQ(Count(squeezed, "<Bit>...</Bit>"), 1u);
    EXPECT_EQ(Count(squeezed, "<Param>...</Param>"), 1u);

    // Compare off: every item of the six tables.
    pugi::xml_node full = Find(text, "DATA_CIBLE");
    // Counts separators, so "1 2 3" has two blanks and gives three items.
    const auto items = [](const pugi::xml_node& node) {
        return Count(node.text().get(), " ") + 1;  // the last blank is trimmed
    };
    EXPECT_EQ(items(full.child("Bit")), 1024u);
    EXPECT_EQ(items(full.child("ValMot")), 1024u);
    EXPECT_EQ(items(full.child("ValParam")), 16384u);

    // A reader with one store rebuilds all three records.
    CInstruStorage store;
    const InstruReadContext context{4, 0, kReadSectionDataIn, 0};
    std::vector<pugi::xml_node> records;
    pugi::xml_document whole;
    // The text holds several elements side by side, and the added root makes them one well-formed
    // document.
    const pugi::xml_node root = ParseFragment(
        whole, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root>" + text + "</root>");
    for (const pugi::xpath_node& found : root.select_nodes("//DATA_CIBLE"))
        records.push_back(found.node());
    ASSERT_EQ(records.size(), 4u);
    const std::vector<uint8_t>* expected[] = {&first, &first, &first, &second};
    for (size_t i = 0; i < records.size(); ++i) {
        // Each record gets a zeroed destination, so a table read from dots must come from the
        // store and not from the previous round.
        std::vector<uint8_t> read(kDataCibleBytes, 0);
        ASSERT_TRUE(ReadDataCibleElement(records[i], read.data(), &context, &store)) << i;
        EXPECT_TRUE(read == *expected[i]) << "record " << i;
    }
}

TEST_F(LoaderDataElementsTest, ClockWithSignedDriftAndKeptCopies)
{
    std::array<uint8_t, kHeureDateBytes> clock{1, 2, 3, 4, 5, 6, 26, 60, 1, 3, 29, 10, 25, static_cast<uint8_t>(-5)};
    const std::string text = Write([&](CInstruAcqUnit& unit) { WriteHeureDate(unit, kTraceDataIn, 0, clock.data()); });
    const pugi::xml_node node = Find(text, "HEURE_DATE");
    EXPECT_STREQ(node.child("Derive").text().get(), "-5");
    CInstruStorage store;
    const InstruReadContext context{4, 7, kReadSectionDataIn, 0};
    std::array<uint8_t, kHeureDateBytes> read{};
    ASSERT_TRUE(ReadHeureDateElement(node, read.data(), &context, &store));
    EXPECT_EQ(read, clock);

    pugi::xml_document dots;
    const pugi::xml_node repeated = ParseFragment(dots, "<HEURE_DATE>...</HEURE_DATE>");
    // Clearing the destination first proves that the dots bring the clock back from the store.
    read.fill(0);
    ASSERT_TRUE(ReadHeureDateElement(repeated, read.data(), &context, &store));
    EXPECT_EQ(read, clock);
    const InstruReadContext other{4, 8, kReadSectionDataIn, 0};
    // The copy kept for this other command has 13 bytes, one less than the 14 given for the clock,
    // so the dotted read is refused rather than half filled.
    KeepReadCopy(other, kTagHeureDate, store, clock.data(), 13);
    EXPECT_FALSE(ReadHeureDateElement(repeated, read.data(), &other, &store));
}

TEST_F(LoaderDataElementsTest, BinaryBlocksHeaderAndScreen)
{
    const std::array<uint8_t, 3> bytes{0x01, 0xFE, 0x7F};
    // The size is little-endian: 0x10, 0x00 gives TailleEntete 16. The next five bytes appear in
    // order as Compat 3 to RelBinaire 7.
    const std::array<uint8_t, kHeaderBinaireBytes> header{0x10, 0x00, 3, 1, 2, 0, 7, 0xAA};
    std::array<uint8_t, kAfficherBytes> screen{};
    // The first two bytes form a little-endian word shown in hexadecimal, so 0x34, 0x12 appears as
    // 1234. Icones is shown in decimal: 0x78 becomes 120.
    screen[0] = 0x34;
    screen[1] = 0x12;
    screen[144] = 5;
    screen[148] = 0x78;
    screen[152] = 1;
    const std::string text = Write([&](CInstruAcqUnit& unit) {
        WriteBinK7(unit, kTraceDataIn, 0, bytes.data(), 3);
        // The last argument replaces the element's name, so that the empty block can be found
        // apart from the first.
        WriteBinK7(unit, kTraceDataIn, 0, bytes.data(), 0, "EMPTY");
        WriteInfoBinaire(unit, kTraceDataOut, 0, bytes.data(), 3);
        WriteInfoBinaire(unit, kTraceDataOut, 0, bytes.data(), 3);
        WriteHeaderBinaire(unit, kTraceDataOut, 0, header.data());
        WriteAfficher(unit, kTraceDataOut, 0, screen.data());
    });
    std::vector<uint8_t> read;
    ASSERT_TRUE(ReadBinK7Element(Find(text, "BIN_K7"), read));
    EXPECT_EQ(read, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(ReadBinK7Element(Find(text, "EMPTY"), read)) << "NbData 0 reads as an empty block";
    EXPECT_TRUE(read.empty());
    const std::string squeezed = Squeeze(text);
    EXPECT_EQ(Count(squeezed, "<INFO_BINAIRE>...</INFO_BINAIRE>"), 1u);
    EXPECT_NE(squeezed.find("<HEADER_BINAIRE><TailleEntete>16</TailleEntete><Compat>3</Compat><ModeFonc>1</ModeFonc>"
                            "<VersBinaire>2</VersBinaire><IdceBinaire>0</IdceBinaire><RelBinaire>7</RelBinaire>"),
              std::string::npos);
    EXPECT_NE(squeezed.find("<Ecran>1234"), std::string::npos);
    EXPECT_NE(squeezed.find("<Curseur>5</Curseur><RunSegt>0</RunSegt><Icones>120</Icones><Etat>1</Etat>"),
              std::string::npos);

    // A count far beyond the digits given reads what is there into a bounded block.
    pugi::xml_document big;
    // Four digits give two bytes of 0xAA. The result still has the capped size, and read[1] is the
    // last byte that comes from the text.
    const std::string huge = "<BIN_K7><NbData>2000000</NbData><Data>" + std::string(4, 'A') + "</Data></BIN_K7>";
    ASSERT_TRUE(ReadBinK7Element(ParseFragment(big, huge), read));
    EXPECT_EQ(read.size(), kBinK7MaxBytes);
    EXPECT_EQ(read[1], 0xAA);
}

}  // namespace
