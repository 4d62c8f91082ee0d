/*
 * Converts description records to trace elements and reads them back. The tables give the name,
 * byte offset, width and form of the fields, and the same table serves writer and reader, so its
 * order is also the order of the XML children. WriteDesK7 joins head fields, two lists, version
 * fields and two nested blocks under one element, or writes a repeat mark when the record has not
 * changed. ReadDesK7Element walks those parts in the same order and falls back on a kept copy when
 * it meets the mark.
 */
#include "instru/elements/DescriptionElements.h"

#include "instru/elements/ElementFields.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Offsets count bytes from the start of DES_K7. Bytes that no entry covers, such as 268 and 270 to
// 275, are not traced, and a full read leaves them as the caller had them.
constexpr ElementField kDesK7Head[] = {
    {"NomK7", 0, 256, FieldForm::TextField},
    {"Compat", 256, 4, FieldForm::Unsigned},
    {"RefCtlg", 260, 8, FieldForm::TextField},
    {"Nb_e", 269, 1, FieldForm::Unsigned},
    {"Nb_s", 276, 1, FieldForm::Unsigned},
};

constexpr ElementField kDesK7Versions[] = {
    {"VersHard", 22408, 1, FieldForm::Unsigned},
    {"IdceHard", 22409, 1, FieldForm::Unsigned},
    {"RelHard", 22410, 1, FieldForm::Unsigned},
    {"VersBoot", 22411, 1, FieldForm::Unsigned},
    {"IdceBoot", 22412, 1, FieldForm::Unsigned},
    {"RelBoot", 22413, 1, FieldForm::Unsigned},
    {"VersBootLoad", 22414, 1, FieldForm::Unsigned},
    {"IdceBootLoad", 22415, 1, FieldForm::Unsigned},
    {"RelBootLoad", 22416, 1, FieldForm::Unsigned},
    {"VersFW", 22449, 1, FieldForm::Unsigned},
    {"IdceFW", 22450, 1, FieldForm::Unsigned},
    {"RelFW", 22451, 1, FieldForm::Unsigned},
    {"TypeFille", 22452, 1, FieldForm::Unsigned},
    {"VersHardFille", 22453, 1, FieldForm::Unsigned},
    {"IdceHardFille", 22454, 1, FieldForm::Unsigned},
    {"RelHardFille", 22455, 1, FieldForm::Unsigned},
    {"VersBootFille", 22456, 1, FieldForm::Unsigned},
    {"IdceBootFille", 22457, 1, FieldForm::Unsigned},
    {"RelBootFille", 22458, 1, FieldForm::Unsigned},
    {"VersBootLoadFille", 22459, 1, FieldForm::Unsigned},
    {"IdceBootLoadFille", 22460, 1, FieldForm::Unsigned},
    {"RelBootLoadFille", 22461, 1, FieldForm::Unsigned},
    {"VersFWFille", 22462, 1, FieldForm::Unsigned},
    {"IdceFWFille", 22463, 1, FieldForm::Unsigned},
    {"RelFWFille", 22464, 1, FieldForm::Unsigned},
    {"ParticulariteFille", 22465, 50, FieldForm::Hex},
};

constexpr ElementField kDesMemFields[] = {
    {"TailleZoneParam", 0, 4, FieldForm::Unsigned},
    {"VolAdrZoneParam", 4, 1, FieldForm::Unsigned},
    {"TailleZoneVarIntBit", 8, 4, FieldForm::Unsigned},
    {"VolAdrZoneVarIntBit", 12, 1, FieldForm::Unsigned},
    {"TailleZoneVarIntMot", 16, 4, FieldForm::Unsigned},
    {"VolAdrZoneVarIntMot", 20, 1, FieldForm::Unsigned},
    {"TailleZoneVarProgBit", 24, 4, FieldForm::Unsigned},
    {"VolAdrZoneVarProgBit", 28, 1, FieldForm::Unsigned},
    {"TailleZoneVarProgMot", 32, 4, FieldForm::Unsigned},
    {"VolAdrZoneVarProgMot", 36, 1, FieldForm::Unsigned},
    {"TailleZoneProg", 40, 4, FieldForm::Unsigned},
    {"TailleZoneInit", 44, 4, FieldForm::Unsigned},
    {"TaillePageFlash", 48, 4, FieldForm::Unsigned},
    {"NbSlots", 52, 2, FieldForm::Unsigned},
    {"Endian", 56, 1, FieldForm::Unsigned},
};

constexpr ElementField kDesTempsFields[] = {
    {"IncrementCycleBaseK7", 0, 4, FieldForm::Unsigned},
    {"RatioMinCycle", 4, 1, FieldForm::Unsigned},
    {"RatioMaxCycle", 5, 1, FieldForm::Unsigned},
    {"RatioDefCycle", 6, 1, FieldForm::Unsigned},
    {"TpsNonDispoApp", 8, 4, FieldForm::Unsigned},
    {"CategPerfK7", 12, 1, FieldForm::Unsigned},
};

// NumX at offset 260 stands before TypeX at 256 because the table follows the child order of the
// element, not the layout of the record. Sorting by offset would change what is written and make
// ReadFields refuse existing traces.
constexpr ElementField kDesXK5Fields[] = {
    {"NomX", 0, 256, FieldForm::TextField},
    {"NumX", 260, 1, FieldForm::Unsigned},
    {"TypeX", 256, 1, FieldForm::Unsigned},
    {"NumGene", 262, 2, FieldForm::Unsigned},
    {"Nb_e", 272, 1, FieldForm::Unsigned},
    {"Nb_s", 280, 1, FieldForm::Unsigned},
    {"TpsNonDispoApp", 11860, 4, FieldForm::Unsigned},
};

constexpr ElementField kNbTypes{"NbTypes", 32, 1, FieldForm::Unsigned};

constexpr const char* kDesK7Name = "DES_K7";
constexpr const char* kDesEsName = "DES_ES";
constexpr const char* kTabEName = "TabEK7";
constexpr const char* kTabSName = "TabSK7";
constexpr const char* kDesMemName = "DES_MEM_K7";
constexpr const char* kDesTempsName = "DES_TEMPS_K7";
constexpr size_t kDesK7Children = std::size(kDesK7Head) + 2 + std::size(kDesK7Versions) + 2;
// 5 head fields, 2 lists, 26 version fields and 2 nested blocks make 35. ReadDesK7Element tells a
// full element from a repeat mark by this count, so adding a field to a table stops the build here
// until the number is revised.
static_assert(kDesK7Children == 35);

const uint8_t* Bytes(const void* record)
{
    return static_cast<const uint8_t*>(record);
}

uint8_t* Bytes(void* record)
{
    return static_cast<uint8_t*>(record);
}

// The list carries no count of its own: ReadDesEsList is given the expected number from Nb_e or
// Nb_s in the head. With a count of 25 the head still shows 25 while 20 entries follow, and the
// reader applies the same limit.
void WriteDesEsList(CElementWriter& parent, const DES_ES* entries, unsigned count, const char* name)
{
    parent.NextChild();
    CElementWriter list(parent.unit(), kTraceInside, parent.code(), name);
    // A description never has more than 20 of each: the count byte alone
    // must not send the writer past the table.
    for (unsigned i = 0; i < std::min<unsigned>(count, kDesMaxIo); ++i) {
        list.NextChild();
        WriteDesEs(parent.unit(), kTraceInside, parent.code(), &entries[i]);
    }
}

}  // namespace

void WriteDesK7(CInstruAcqUnit& unit, int kind, int code, const DES_K7* record, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : kDesK7Name);
    if (!writer.IsOpen() || !record)
        return;
    // The comparison covers the whole record, so a change in an untraced byte also brings a full
    // element. It needs the element open and no child begun, since the mark is the element's own
    // text.
    if (writer.WriteRepeatedIfSame(kTagDesK7, record, sizeof *record))
        return;
    WriteFields(writer, Bytes(record), kDesK7Head);
    WriteDesEsList(writer, record->TabEK7, record->Nb_e, kTabEName);
    WriteDesEsList(writer, record->TabSK7, record->Nb_s, kTabSName);
    WriteFields(writer, Bytes(record), kDesK7Versions);
    writer.NextChild();
    WriteDesMemK7(unit, kTraceInside, code, &record->Memoire);
    writer.NextChild();
    WriteDesTempsK7(unit, kTraceInside, code, &record->Temps);
}

void WriteDesEs(CInstruAcqUnit& unit, int kind, int code, const DES_ES* entry, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : kDesEsName);
    if (!writer.IsOpen() || !entry)
        return;
    writer.NextChild();
    WriteField(unit, code, Bytes(entry), kNbTypes);
    for (unsigned i = 0; i < std::min<unsigned>(entry->NbTypes, kDesMaxTypeWords); ++i) {
        writer.NextChild();
        // The names follow the count byte at 32 without a gap: i = 0 starts at 33, i = 2 at 33 +
        // 64 = 97.
        const ElementField type{"NomType", static_cast<uint32_t>(33 + 32 * i), 32, FieldForm::TextField};
        WriteField(unit, code, Bytes(entry), type);
    }
}

void WriteDesMemK7(CInstruAcqUnit& unit, int kind, int code, const DES_MEM_K7* block, const char* name)
{
    WriteFieldElement(unit, kind, code, Bytes(block), name ? name : kDesMemName, kDesMemFields);
}

void WriteDesTempsK7(CInstruAcqUnit& unit, int kind, int code, const DES_TEMPS_K7* block, const char* name)
{
    WriteFieldElement(unit, kind, code, Bytes(block), name ? name : kDesTempsName, kDesTempsFields);
}

void WriteDesXK5(CInstruAcqUnit& unit, int kind, int code, const DES_X_K5* record, const char* name)
{
    WriteFieldElement(unit, kind, code, Bytes(record), name ? name : "DES_X_K5", kDesXK5Fields);
}

// After a false return the record may already hold the fields read before the bad child, so its
// content cannot be relied on.
bool ReadDesK7Element(const pugi::xml_node& node, DES_K7& record, const InstruReadContext* context,
                      CInstruStorage* store)
{
    const std::vector<pugi::xml_node> children = ChildNodes(node);
    // A count other than 35 is tried as a repeat. Both a kept copy and the mark in the node are
    // needed, otherwise the read fails.
    if (children.size() != kDesK7Children) {
        const CInstruStorage::Entry* kept = FindReadCopy(context, kTagDesK7, store, sizeof record);
        if (!kept || !IsRepeatedMark(node))
            return false;
        std::memcpy(&record, kept->data(), sizeof record);
        return true;
    }
    // k moves over the fixed layout: head at 0 to 4, TabEK7 at 5, TabSK7 at 6, versions at 7 to
    // 32, DES_MEM_K7 at 33 and DES_TEMPS_K7 at 34.
    size_t k = 0;
    if (!ReadFields(children, k, Bytes(&record), kDesK7Head))
        return false;
    k += std::size(kDesK7Head);
    // The head has to be read first, as its Nb_e gives the length required of this list and its
    // Nb_s that of the next.
    if (!IsElementNamed(children[k], kTabEName) ||
        !ReadDesEsList(children[k], record.TabEK7, std::min<size_t>(record.Nb_e, kDesMaxIo)))
        return false;
    ++k;
    if (!IsElementNamed(children[k], kTabSName) ||
        !ReadDesEsList(children[k], record.TabSK7, std::min<size_t>(record.Nb_s, kDesMaxIo)))
        return false;
    ++k;
    if (!ReadFields(children, k, Bytes(&record), kDesK7Versions))
        return false;
    k += std::size(kDesK7Versions);
    if (!IsElementNamed(children[k], kDesMemName) || !ReadDesMemK7Element(children[k], record.Memoire))
        return false;
    ++k;
    if (!IsElementNamed(children[k], kDesTempsName) || !ReadDesTempsK7Element(children[k], record.Temps))
        return false;
    // Kept after the last part has been read, so a later repeat mark cannot pick up a half-filled
    // record.
    if (context && store)
        KeepReadCopy(*context, kTagDesK7, *store, &record, sizeof record);
    return true;
}

bool ReadDesEsList(const pugi::xml_node& node, DES_ES* first, size_t expected)
{
    const std::vector<pugi::xml_node> children = ChildNodes(node);
    // An expected count of 0 accepts an empty element. One child too many or too few fails before
    // an entry is touched.
    if (children.size() != expected)
        return false;
    for (size_t i = 0; i < expected; ++i)
        if (!IsElementNamed(children[i], kDesEsName) || !ReadDesEsElement(children[i], first[i]))
            return false;
    return true;
}

bool ReadDesEsElement(const pugi::xml_node& node, DES_ES& entry)
{
    uint32_t count = 0;
    const bool read = ReadCountedList(node, kNbTypes.name, kDesMaxTypeWords, "NomType",
                                      [&entry](const pugi::xml_node& child, size_t i) {
                                          return ReadTextField(child, entry.NomType[i], sizeof entry.NomType[i]);
                                      }, count);
    // NbTypes changes only once the whole list has been read, though names from a failed list may
    // already be in the entry.
    if (read)
        entry.NbTypes = static_cast<uint8_t>(count);
    return read;
}

bool ReadDesMemK7Element(const pugi::xml_node& node, DES_MEM_K7& block)
{
    return ReadFieldElement(node, Bytes(&block), kDesMemFields);
}

bool ReadDesTempsK7Element(const pugi::xml_node& node, DES_TEMPS_K7& block)
{
    return ReadFieldElement(node, Bytes(&block), kDesTempsFields);
}

bool ReadDesXK5Element(const pugi::xml_node& node, DES_X_K5& record)
{
    return ReadFieldElement(node, Bytes(&record), kDesXK5Fields);
}
