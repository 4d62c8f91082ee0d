/*
 * Writes blocks of loader data as trace elements and reads some of them back from scenario XML. A
 * writer opens its element, stops if it is not open or the data is null, and for several blocks
 * writes a repeat mark when the data equals the copy the unit stores. The readers resolve such a
 * mark from the copy kept by an earlier read, so elements must be read in the order they were
 * written. The clock and DATA_CIBLE layout tables serve both directions: a changed name or offset
 * alters what is written and what is accepted.
 */
#include "instru/elements/LoaderDataElements.h"

#include "instru/elements/ElementFields.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Each row gives a name, an offset, a length in bytes and a written form. The rows cover bytes 0
// to 6 without a gap, the first taking two.
constexpr ElementField kHeaderFields[] = {
    {"TailleEntete", 0, 2, FieldForm::Unsigned},
    {"Compat", 2, 1, FieldForm::Unsigned},
    {"ModeFonc", 3, 1, FieldForm::Unsigned},
    {"VersBinaire", 4, 1, FieldForm::Unsigned},
    {"IdceBinaire", 5, 1, FieldForm::Unsigned},
    {"RelBinaire", 6, 1, FieldForm::Unsigned},
};

// Bytes 146 and 147 belong to no field, as RunSegt ends at 145 and Icones starts at 148. They
// still lie in the block compared for repeats, so a change there alone brings the fields out
// again.
constexpr ElementField kAfficherFields[] = {
    {"Ecran", 0, 144, FieldForm::Hex16},
    {"Curseur", 144, 1, FieldForm::Unsigned},
    {"RunSegt", 145, 1, FieldForm::Unsigned},
    {"Icones", 148, 4, FieldForm::Unsigned},
    {"Etat", 152, 1, FieldForm::Unsigned},
};

constexpr ElementField kHorlogeFields[] = {
    {"Sec", 0, 1, FieldForm::Unsigned}, {"Min", 1, 1, FieldForm::Unsigned}, {"Hr", 2, 1, FieldForm::Unsigned},
    {"Jr", 3, 1, FieldForm::Unsigned},  {"Day", 4, 1, FieldForm::Unsigned}, {"Mois", 5, 1, FieldForm::Unsigned},
    {"An", 6, 1, FieldForm::Unsigned},
};

// Offsets count from the start of this part, not of the clock block: DateHvs at 5 is byte 7 + 5 =
// 12 of the block.
constexpr ElementField kHeureEteFields[] = {
    {"NbMin", 0, 1, FieldForm::Unsigned},   {"Chgt", 1, 1, FieldForm::Unsigned},
    {"MoisEte", 2, 1, FieldForm::Unsigned}, {"DateEte", 3, 1, FieldForm::Unsigned},
    {"MoisHvs", 4, 1, FieldForm::Unsigned}, {"DateHvs", 5, 1, FieldForm::Unsigned},
};

// Counted from the start of the whole clock block, just after the two parts: 7 bytes + 6 bytes =
// 13.
constexpr ElementField kDerive{"Derive", 13, 1, FieldForm::Signed};

constexpr const char* kHorlogeName = "HORLOGE";
constexpr const char* kHeureEteName = "HEURE_ETE";
constexpr uint32_t kHeureEteOffset = 7;

// A 32-bit table and the byte table paired with it, entry by entry.
struct TablePair {
    const char* wordsName;
    const char* bytesName;
    // Both offsets are in bytes from the start of the whole table set.
    uint32_t wordsOffset;
    uint32_t bytesOffset;
    // Entries in each of the two tables, so the words take 4 * items bytes and the bytes take
    // items.
    uint32_t items;
};

// The tables follow one another without gaps. Bit has words from 0 to 4096 and bytes to 5120,
// where Mot starts; Mot ends at 10240; the Param words take 65536 bytes up to 75776 and its bytes
// end at 92160. The row order is also the order of the children in the element.
constexpr TablePair kDataCiblePairs[] = {
    {"Bit", "ValBit", 0, 4096, 1024},
    {"Mot", "ValMot", 5120, 9216, 1024},
    {"Param", "ValParam", 10240, 75776, 16384},
};

// Copying avoids reading 32-bit values through a byte pointer that may not be aligned for them.
// The words keep the machine's byte order.
std::vector<uint32_t> LoadWords(const uint8_t* bytes, uint32_t count)
{
    std::vector<uint32_t> words(count);
    std::memcpy(words.data(), bytes, 4 * static_cast<size_t>(count));
    return words;
}

bool PairEquals(const uint8_t* a, const uint8_t* b, const TablePair& pair)
{
    return std::memcmp(a + pair.wordsOffset, b + pair.wordsOffset, 4 * pair.items) == 0 &&
           std::memcmp(a + pair.bytesOffset, b + pair.bytesOffset, pair.items) == 0;
}

// The entries worth writing: up to the last whose byte is not zero, searched
// from entry 1, so never fewer than two.
uint32_t UsedEntries(const uint8_t* tables, const TablePair& pair)
{
    // The byte table alone decides: bytes set at entries 0, 5 and 9 give 10 entries, and an
    // all-zero byte table gives 2, whatever the words hold.
    uint32_t last = 1;
    for (uint32_t i = 1; i < pair.items; ++i)
        if (tables[pair.bytesOffset + i] != 0)
            last = i;
    return last + 1;
}

// Words first, then bytes, as two sibling children; ReadPair relies on this order.
void WritePair(CElementWriter& writer, const uint8_t* tables, const TablePair& pair, uint32_t count)
{
    const std::vector<uint32_t> words = LoadWords(tables + pair.wordsOffset, count);
    writer.NextChild();
    writer.unit().WriteString(kTraceInside, writer.code(), HexDWordsSeparated(words.data(), count), pair.wordsName);
    writer.NextChild();
    writer.unit().WriteString(kTraceInside, writer.code(), HexSeparated(tables + pair.bytesOffset, count),
                              pair.bytesName);
}

// Takes one pair from the children starting at k and moves k past each node it accepts. A false
// result may leave k advanced and the words already replaced, so the caller must give up the whole
// read.
bool ReadPair(const std::vector<pugi::xml_node>& children, size_t& k, uint8_t* tables, const TablePair& pair,
              const CInstruStorage::Entry* kept)
{
    if (k >= children.size() || !IsElementNamed(children[k], pair.wordsName))
        return false;
    // For an unchanged pair the writer marks the words' element and leaves the bytes' element out,
    // so this one node restores both tables.
    if (kept && IsRepeatedMark(children[k])) {
        std::memcpy(tables + pair.wordsOffset, kept->data() + pair.wordsOffset, 4 * pair.items);
        std::memcpy(tables + pair.bytesOffset, kept->data() + pair.bytesOffset, pair.items);
        ++k;
        return true;
    }
    // Starting from the caller's words means that entries the hex reader leaves untouched are
    // copied back unchanged.
    std::vector<uint32_t> words = LoadWords(tables + pair.wordsOffset, pair.items);
    if (!ReadHexDWordsSeparated(children[k], words.data(), pair.items, nullptr, nullptr))
        return false;
    std::memcpy(tables + pair.wordsOffset, words.data(), 4 * pair.items);
    ++k;
    if (k >= children.size() || !IsElementNamed(children[k], pair.bytesName) ||
        !ReadHexBytesSeparated(children[k], tables + pair.bytesOffset, pair.items, nullptr, nullptr))
        return false;
    ++k;
    return true;
}

}  // namespace

void WriteBinK7(CInstruAcqUnit& unit, int kind, int code, const uint8_t* bytes, uint32_t count, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "BIN_K7");
    if (!writer.IsOpen() || !bytes)
        return;
    // ReadBinK7Element demands exactly these two children in this order.
    writer.NextChild();
    unit.WriteUInt(kTraceInside, code, count, "NbData");
    writer.NextChild();
    unit.WriteString(kTraceInside, code, HexCompact(bytes, count), "Data");
}

void WriteInfoBinaire(CInstruAcqUnit& unit, int kind, int code, const uint8_t* bytes, uint32_t count,
                      const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "INFO_BINAIRE");
    if (!writer.IsOpen() || !bytes)
        return;
    // The count is part of what is compared: a block cut short is another block.
    std::vector<uint8_t> compared(4 + static_cast<size_t>(count));
    std::memcpy(compared.data(), &count, 4);
    std::memcpy(compared.data() + 4, bytes, count);
    if (writer.WriteRepeatedIfSame(kTagInfoBinaire, compared.data(), compared.size()))
        return;
    writer.NextChild();
    WriteBinK7(unit, kTraceInside, code, bytes, count);
}

void WriteHeaderBinaire(CInstruAcqUnit& unit, int kind, int code, const uint8_t* header, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "HEADER_BINAIRE");
    // The null test must come before the comparison, which reads all kHeaderBinaireBytes. When the
    // comparison has written the mark, the fields are left out.
    if (!writer.IsOpen() || !header || writer.WriteRepeatedIfSame(kTagHeaderBinaire, header, kHeaderBinaireBytes))
        return;
    WriteFields(writer, header, kHeaderFields);
}

void WriteAfficher(CInstruAcqUnit& unit, int kind, int code, const uint8_t* screen, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "AFFICHER");
    if (!writer.IsOpen() || !screen || writer.WriteRepeatedIfSame(kTagAfficher, screen, kAfficherBytes))
        return;
    WriteFields(writer, screen, kAfficherFields);
}

void WriteHeureDate(CInstruAcqUnit& unit, int kind, int code, const uint8_t* clock, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "HEURE_DATE");
    if (!writer.IsOpen() || !clock || writer.WriteRepeatedIfSame(kTagHeureDate, clock, kHeureDateBytes))
        return;
    writer.NextChild();
    WriteHorloge(unit, kTraceInside, code, clock);
    writer.NextChild();
    WriteHeureEte(unit, kTraceInside, code, clock + kHeureEteOffset);
    writer.NextChild();
    // Derive is located from the start of the block, so clock is passed here and not clock +
    // kHeureEteOffset.
    WriteField(unit, code, clock, kDerive);
}

void WriteHorloge(CInstruAcqUnit& unit, int kind, int code, const uint8_t* clock, const char* name)
{
    WriteFieldElement(unit, kind, code, clock, name ? name : kHorlogeName, kHorlogeFields);
}

void WriteHeureEte(CInstruAcqUnit& unit, int kind, int code, const uint8_t* summer, const char* name)
{
    WriteFieldElement(unit, kind, code, summer, name ? name : kHeureEteName, kHeureEteFields);
}

void WriteDataCible(CInstruAcqUnit& unit, int kind, int code, const uint8_t* tables, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "DATA_CIBLE");
    if (!writer.IsOpen() || !tables)
        return;
    // Outside compare mode each pair goes out at full length, and this function neither consults
    // nor updates the unit's stored copy.
    if (!unit.GetCompareMode()) {
        for (const TablePair& pair : kDataCiblePairs)
            WritePair(writer, tables, pair, pair.items);
        return;
    }
    // When the whole set is unchanged the mark is the element's own value. The reader tells this
    // case by finding fewer than three children.
    if (IsSameAsStored(unit, kTagDataCible, tables, kDataCibleBytes)) {
        unit.WriteValue("...", 0, nullptr);
        return;
    }
    std::vector<uint8_t> stored;
    // A stored copy of another size cannot be compared by these offsets; stored then stays empty
    // and all pairs are written.
    if (unit.GetStoredSize(kTagDataCible) == kDataCibleBytes) {
        stored.resize(kDataCibleBytes);
        unit.ReadStored(kTagDataCible, stored.data(), stored.size());
    }
    for (const TablePair& pair : kDataCiblePairs) {
        // An unchanged pair shrinks to one marked child. If just Mot changed, the children are Bit
        // marked, Mot, ValMot and Param marked.
        if (!stored.empty() && PairEquals(tables, stored.data(), pair)) {
            writer.NextChild();
            unit.WriteString(kTraceInside, code, "...", pair.wordsName);
        } else {
            WritePair(writer, tables, pair, UsedEntries(tables, pair));
        }
    }
    // The old copy is replaced once the comparisons are done. The full tables go in, including the
    // entries that UsedEntries cut from the lists.
    StoreElementCopy(unit, kTagDataCible, tables, kDataCibleBytes);
}

bool ReadBinK7Element(const pugi::xml_node& node, std::vector<uint8_t>& bytes)
{
    const std::vector<pugi::xml_node> children = ChildNodes(node);
    uint32_t count = 0;
    if (children.size() != 2 || !IsElementNamed(children[0], "NbData") || !ReadUInt32(children[0], count) ||
        !IsElementNamed(children[1], "Data"))
        return false;
    // The count comes from the scenario, so it is capped before it sizes the buffer. The zero fill
    // gives a defined value to bytes the hex reader does not set.
    bytes.assign(std::min(count, kBinK7MaxBytes), 0);
    return ReadHexBytesCompact(children[1], bytes.data(), bytes.size());
}

bool ReadDataCibleElement(const pugi::xml_node& node, uint8_t* tables, const InstruReadContext* context,
                          CInstruStorage* store)
{
    const CInstruStorage::Entry* kept = FindReadCopy(context, kTagDataCible, store, kDataCibleBytes);
    const std::vector<pugi::xml_node> children = ChildNodes(node);
    // A set written by pairs has at least three children, one for each marked pair. Fewer is
    // accepted just as the mark for the whole set, and then needs a kept copy.
    if (children.size() < 3) {
        if (!kept || !IsRepeatedMark(node))
            return false;
        std::memcpy(tables, kept->data(), kDataCibleBytes);
        return true;
    }
    // Carried from pair to pair, since a pair takes one node when marked and two when written out.
    size_t k = 0;
    for (const TablePair& pair : kDataCiblePairs)
        if (!ReadPair(children, k, tables, pair, kept))
            return false;
    // The complete tables are kept, with the pairs restored from marks, so that a later mark
    // refers to the latest state.
    if (context && store)
        KeepReadCopy(*context, kTagDataCible, *store, tables, kDataCibleBytes);
    return true;
}

bool ReadHeureDateElement(const pugi::xml_node& node, uint8_t* clock, const InstruReadContext* context,
                          CInstruStorage* store)
{
    const std::vector<pugi::xml_node> children = ChildNodes(node);
    // Three children mean written values; any other number must be the repeat mark with a kept
    // copy behind it.
    if (children.size() != 3) {
        const CInstruStorage::Entry* kept = FindReadCopy(context, kTagHeureDate, store, kHeureDateBytes);
        if (!kept || !IsRepeatedMark(node))
            return false;
        std::memcpy(clock, kept->data(), kHeureDateBytes);
        return true;
    }
    // The chain stops at the first mismatch, after which clock may be partly filled. The
    // one-element span lets the single field Derive pass as a field table, starting at child 2.
    if (!IsElementNamed(children[0], kHorlogeName) || !ReadHorlogeElement(children[0], clock) ||
        !IsElementNamed(children[1], kHeureEteName) || !ReadHeureEteElement(children[1], clock + kHeureEteOffset) ||
        !ReadFields(children, 2, clock, std::span(&kDerive, 1)))
        return false;
    if (context && store)
        KeepReadCopy(*context, kTagHeureDate, *store, clock, kHeureDateBytes);
    return true;
}

bool ReadHorlogeElement(const pugi::xml_node& node, uint8_t* clock)
{
    return ReadFieldElement(node, clock, kHorlogeFields);
}

// The pointer is to the summer-time part itself, so a caller holding the whole clock block adds
// kHeureEteOffset first.
bool ReadHeureEteElement(const pugi::xml_node& node, uint8_t* summer)
{
    return ReadFieldElement(node, summer, kHeureEteFields);
}
