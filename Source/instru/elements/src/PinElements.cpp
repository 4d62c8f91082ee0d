/*
 * Writes the pins of function records and their connection cells as trace elements, reads them
 * back from scenario XML and frees them. A pin writer puts out a common head and then the cell;
 * the matching reader expects the same children in the same order. Links travel as numbers: the
 * writers take them from the unit's connection table, and the readers hand them to the caller
 * instead of setting pointers. Names and cells are C-heap memory owned by the pin, and reading
 * replaces them, so a pin must hold null or valid pointers before it is read.
 */
#include "instru/elements/PinElements.h"

#include "instru/elements/ElementFields.h"
#include "instru/elements/ScenarioReaders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// Limits how far a name is scanned when written: one without a terminator in its first 48
// characters is cut there.
constexpr size_t kPinNameMax = 48;

template <class T>
T* NewCell()
{
    // Zeroed memory leaves null or 0 in the fields a reader skips, such as the source pointers of
    // an E_CNX. It pairs with the std::free that releases cells.
    return static_cast<T*>(std::calloc(1, sizeof(T)));
}

// A name read from a scenario, allocated as the records' names are.
bool ReadName(const pugi::xml_node& node, char*& name)
{
    std::unique_ptr<char[]> text;
    if (!IsElementNamed(node, "Nom") || !ReadTextAnsi(node, text))
        return false;
    const size_t length = std::strlen(text.get());
    // The text arrives in a new[] buffer, which must not go to std::free, so the pin gets a malloc
    // copy with its terminator.
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy)
        return false;
    std::memcpy(copy, text.get(), length + 1);
    // The old name goes once the copy is ready, so an earlier failure leaves it in place. It must
    // be null or come from malloc.
    std::free(name);
    name = copy;
    return true;
}

bool ReadU32(const pugi::xml_node& node, const char* name, uint32_t& value)
{
    return IsElementNamed(node, name) && ReadUInt32(node, value);
}

// Undoes the unsigned form in which signed fields such as ValInit are written: -1 stands in the
// text as 4294967295 and the cast brings back -1. The field is untouched on failure.
bool ReadU32Into(const pugi::xml_node& node, const char* name, int32_t& field)
{
    uint32_t value = 0;
    if (!ReadU32(node, name, value))
        return false;
    field = static_cast<int32_t>(value);
    return true;
}

bool ReadU16(const pugi::xml_node& node, const char* name, uint16_t& value)
{
    return IsElementNamed(node, name) && ReadUInt16(node, value);
}

bool ReadU8(const pugi::xml_node& node, const char* name, uint8_t& value)
{
    return IsElementNamed(node, name) && ReadUInt8(node, value);
}

// Writes the 32-bit value with the width and sign that the pin type calls for; narrower types keep
// just the low bits. For -1, type 4 writes -1, type 7 writes 255 and an unlisted type writes
// 4294967295. ReadSCnxElement has to accept all these forms.
void WriteValueByType(CInstruAcqUnit& unit, int code, int32_t value, int32_t pinType)
{
    switch (pinType) {
    case 1: case 2: case 3: case 6: case 13:
        unit.WriteInt(kTraceInside, code, value, "Val");
        return;
    case 4:
        unit.WriteSByte(kTraceInside, code, static_cast<int8_t>(value), "Val");
        return;
    case 5: case 8: case 14:
        unit.WriteShort(kTraceInside, code, static_cast<int16_t>(value), "Val");
        return;
    case 7:
        unit.WriteByte(kTraceInside, code, static_cast<uint8_t>(value), "Val");
        return;
    default:
        unit.WriteUInt(kTraceInside, code, static_cast<uint32_t>(value), "Val");
        return;
    }
}

// The common children of a pin: name, connection number, type and precision.
template <class Entry>
void WritePinHead(CElementWriter& writer, const Entry& pin, const void* numbered, bool withNumber)
{
    CInstruAcqUnit& unit = writer.unit();
    const int code = writer.code();
    writer.NextChild();
    unit.WriteString(kTraceInside, code, pin.Nom ? std::string_view(pin.Nom, strnlen(pin.Nom, kPinNameMax)) : "",
                     "Nom");
    // Parameter pins have no Id_s child at all. An unlinked pin of the other kinds keeps an empty
    // one, so that the child count ReadPin checks stays the same.
    if (withNumber) {
        writer.NextChild();
        if (numbered)
            unit.WriteUInt(kTraceInside, code, unit.GetConnexions().GetNumber(numbered), "Id_s");
        else
            unit.WriteString(kTraceInside, code, "", "Id_s");
    }
    writer.NextChild();
    unit.WriteByte(kTraceInside, code, static_cast<uint8_t>(pin.Type), "Type");
    writer.NextChild();
    unit.WriteSByte(kTraceInside, code, static_cast<int8_t>(pin.Precis), "Precis");
}

// Reads the children of a pin up to its connection, which `readCell` reads.
template <class Entry, class ReadCell>
bool ReadPin(const pugi::xml_node& node, Entry& pin, uint32_t* number, const char* cellName, ReadCell readCell)
{
    const std::vector<pugi::xml_node> children = ChildNodes(node);
    // The expected children are name, number, type, precision and cell. A null number pointer
    // means a pin without Id_s, hence four.
    const size_t expected = number ? 5 : 4;
    // The name is replaced before the other children are checked, so a later failure leaves the
    // pin with its new name and its old cell. Both can still be freed as usual.
    if (children.size() != expected || !ReadName(children[0], pin.Nom))
        return false;
    size_t k = 1;
    if (number) {
        // An empty or unreadable number links to nothing.
        if (!IsElementNamed(children[k], "Id_s"))
            return false;
        if (!ReadUInt32(children[k], *number))
            *number = 0;
        ++k;
    }
    int8_t precision = 0;
    // Here k is the index of Type, 2 with a number and 1 without, which puts the cell at 4 or 3,
    // the last child either way.
    if (!ReadU32Into(children[k], "Type", pin.Type) || !IsElementNamed(children[k + 1], "Precis") ||
        !ReadInt8(children[k + 1], precision))
        return false;
    pin.Precis = precision;
    return IsElementNamed(children[k + 2], cellName) && readCell(children[k + 2], pin.Cnx);
}

// Reads a cell into a new record; frees it when the read fails.
template <class Cell, class ReadFields>
bool ReadCell(const pugi::xml_node& node, Cell*& cell, size_t children, ReadFields readFields)
{
    const std::vector<pugi::xml_node> nodes = ChildNodes(node);
    if (nodes.size() != children)
        return false;
    // The fields go into a separate record, so the pin's current cell stays whole if any of them
    // is refused.
    Cell* record = NewCell<Cell>();
    if (!record || !readFields(nodes, *record)) {
        // Serves both failures: std::free does nothing with the null of a failed allocation.
        std::free(record);
        return false;
    }
    // The old cell is released after the new one is complete. It must be null or come from calloc
    // or malloc.
    std::free(cell);
    cell = record;
    return true;
}

}  // namespace

// --- Writers -------------------------------------------------------------------------

uint32_t InputConnexionNumber(CInstruAcqUnit& unit, const InputEntry& pin)
{
    // Gives the number WriteEFct would write for this pin, with SourceS taking precedence over
    // SourcePs. The result is 0 when the pin has no cell or the cell has no source.
    if (!pin.Cnx)
        return 0;
    if (pin.Cnx->SourceS)
        return unit.GetConnexions().GetNumber(pin.Cnx->SourceS);
    if (pin.Cnx->SourcePs)
        return unit.GetConnexions().GetNumber(pin.Cnx->SourcePs);
    return 0;
}

void WriteEFct(CInstruAcqUnit& unit, int kind, int code, const InputEntry* pin, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "E_FCT");
    if (!writer.IsOpen() || !pin)
        return;
    // Same precedence as InputConnexionNumber. The casts give the two unrelated pointer types a
    // common one, and a null result makes Id_s empty.
    const void* source = pin->Cnx ? (pin->Cnx->SourceS ? static_cast<const void*>(pin->Cnx->SourceS)
                                                       : static_cast<const void*>(pin->Cnx->SourcePs))
                                  : nullptr;
    WritePinHead(writer, *pin, source, true);
    writer.NextChild();
    // The pin type goes along because the source record holds its value as plain 32 bits; the type
    // decides the written form.
    WriteECnx(unit, kTraceInside, code, pin->Cnx, pin->Type);
}

void WriteSFct(CInstruAcqUnit& unit, int kind, int code, const OutputEntry* pin, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "S_FCT");
    if (!writer.IsOpen() || !pin)
        return;
    // An output is numbered by its own record. An input whose SourceS points to that record asks
    // for the number of the same pointer, which is how the two Id_s can be matched when reading.
    WritePinHead(writer, *pin, pin->Cnx, true);
    writer.NextChild();
    WriteSCnx(unit, kTraceInside, code, pin->Cnx, pin->Type);
}

void WritePsFct(CInstruAcqUnit& unit, int kind, int code, const PsEntry* pin, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "PS_FCT");
    if (!writer.IsOpen() || !pin)
        return;
    WritePinHead(writer, *pin, pin->Cnx, true);
    writer.NextChild();
    WritePsCnx(unit, kTraceInside, code, pin->Cnx);
}

void WritePFct(CInstruAcqUnit& unit, int kind, int code, const ParamEntry* pin, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "P_FCT");
    if (!writer.IsOpen() || !pin)
        return;
    // With false no Id_s is written, so the null is not looked at.
    WritePinHead(writer, *pin, nullptr, false);
    writer.NextChild();
    WritePCnx(unit, kTraceInside, code, pin->Cnx);
}

void WriteECnx(CInstruAcqUnit& unit, int kind, int code, const E_CNX* cell, int32_t pinType, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "E_CNX");
    if (!writer.IsOpen() || !cell)
        return;
    writer.NextChild();
    // The source records are written in full inside the cell. A null one still opens its element
    // and leaves it empty, so the cell keeps the five children that ReadECnxElement counts.
    WriteSCnx(unit, kTraceInside, code, cell->SourceS, pinType);
    writer.NextChild();
    WritePsCnx(unit, kTraceInside, code, cell->SourcePs);
    writer.NextChild();
    unit.WriteByte(kTraceInside, code, cell->Gene, "Gene");
    writer.NextChild();
    unit.WriteByte(kTraceInside, code, cell->Verif, "Verif");
    writer.NextChild();
    unit.WriteUShort(kTraceInside, code, cell->Dplct, "Dplct");
}

void WriteSCnx(CInstruAcqUnit& unit, int kind, int code, const S_CNX* record, int32_t pinType, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "S_CNX");
    if (!writer.IsOpen() || !record)
        return;
    writer.NextChild();
    unit.WriteUShort(kTraceInside, code, record->Dplct, "Dplct");
    writer.NextChild();
    // The text of Val depends on the pin type, so the same record can be written differently under
    // another type.
    WriteValueByType(unit, code, record->Val, pinType);
    writer.NextChild();
    unit.WriteByte(kTraceInside, code, static_cast<uint8_t>(record->Etat), "Etat");
}

void WritePsCnx(CInstruAcqUnit& unit, int kind, int code, const PS_CNX* record, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "PS_CNX");
    if (!writer.IsOpen() || !record)
        return;
    // Eight children from Nb_e to Etat, which ReadPsCnxElement takes by index 0 to 7. A field
    // added here needs its place there and a new child count.
    writer.NextChild();
    unit.WriteByte(kTraceInside, code, record->Nb_e, "Nb_e");
    writer.NextChild();
    unit.WriteByte(kTraceInside, code, record->GenOk, "GenOk");
    writer.NextChild();
    unit.WriteByte(kTraceInside, code, record->SfcOk, "SfcOk");
    writer.NextChild();
    unit.WriteUShort(kTraceInside, code, record->DplctVol, "DplctVol");
    writer.NextChild();
    unit.WriteUShort(kTraceInside, code, record->DplctRem, "DplctRem");
    writer.NextChild();
    // The signed value goes out as unsigned and ReadU32Into turns it back.
    unit.WriteUInt(kTraceInside, code, static_cast<uint32_t>(record->ValInit), "ValInit");
    writer.NextChild();
    unit.WriteUInt(kTraceInside, code, static_cast<uint32_t>(record->ValCur), "ValCur");
    writer.NextChild();
    unit.WriteByte(kTraceInside, code, static_cast<uint8_t>(record->Etat), "Etat");
}

void WritePCnx(CInstruAcqUnit& unit, int kind, int code, const P_CNX* cell, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "P_CNX");
    if (!writer.IsOpen() || !cell)
        return;
    writer.NextChild();
    unit.WriteUInt(kTraceInside, code, static_cast<uint32_t>(cell->ValInit), "ValInit");
    writer.NextChild();
    unit.WriteUInt(kTraceInside, code, static_cast<uint32_t>(cell->ValCur), "ValCur");
    writer.NextChild();
    unit.WriteByte(kTraceInside, code, static_cast<uint8_t>(cell->Etat), "Etat");
    writer.NextChild();
    // All 16 bits: an address above 255 must read back as itself.
    unit.WriteUShort(kTraceInside, code, cell->Dplct, "Dplct");
}

void WriteBlocsAmonts(CInstruAcqUnit& unit, int kind, int code, const UpstreamList* list, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "BLOCS_AMONTS");
    if (!writer.IsOpen() || !list)
        return;
    // The bounded count is both written and used for the loop, so NbBlocs agrees with the number
    // of TYPE_LIEN children and stays within the limit the reader sets.
    const uint16_t count = std::min<uint16_t>(list->NbBlocs, kInstanceMaxUpstream);
    writer.NextChild();
    unit.WriteUShort(kTraceInside, code, count, "NbBlocs");
    for (uint16_t i = 0; i < count; ++i) {
        writer.NextChild();
        WriteTypeLien(unit, kTraceInside, code, &list->Liens[i]);
    }
}

void WriteTypeLien(CInstruAcqUnit& unit, int kind, int code, const TYPE_LIEN* link, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "TYPE_LIEN");
    if (!writer.IsOpen() || !link)
        return;
    writer.NextChild();
    // A pointer means nothing in a scenario, so the link names its block by Id_IHM, with 0 when
    // there is no block.
    unit.WriteUShort(kTraceInside, code, link->Bloc ? link->Bloc->Id_IHM : 0, "Id_IHM");
    writer.NextChild();
    unit.WriteByte(kTraceInside, code, static_cast<uint8_t>(link->TypeLien), "TypeLien");
    writer.NextChild();
    unit.WriteByte(kTraceInside, code, static_cast<uint8_t>(link->TypeCoupure), "TypeCoupure");
}

// --- Readers --------------------------------------------------------------------------

bool ReadEFctElement(const pugi::xml_node& node, InputEntry& pin, uint32_t& number)
{
    // The number is handed back to the caller; the new cell's SourceS and SourcePs are still null
    // after this call.
    return ReadPin(node, pin, &number, "E_CNX", ReadECnxElement);
}

bool ReadSFctElement(const pugi::xml_node& node, OutputEntry& pin, uint32_t& number)
{
    return ReadPin(node, pin, &number, "S_CNX", ReadSCnxElement);
}

bool ReadPsFctElement(const pugi::xml_node& node, PsEntry& pin, uint32_t& number)
{
    return ReadPin(node, pin, &number, "PS_CNX", ReadPsCnxElement);
}

bool ReadPFctElement(const pugi::xml_node& node, ParamEntry& pin)
{
    // The null number makes ReadPin expect four children and no Id_s.
    return ReadPin(node, pin, nullptr, "P_CNX", ReadPCnxElement);
}

bool ReadECnxElement(const pugi::xml_node& node, E_CNX*& cell)
{
    // The feeding records are linked by the graph reader, never read here.
    return ReadCell(node, cell, 5, [](const std::vector<pugi::xml_node>& c, E_CNX& r) {
        // The two source elements are checked by name alone, which keeps the cell's own fields at
        // indexes 2 to 4.
        return IsElementNamed(c[0], "S_CNX") && IsElementNamed(c[1], "PS_CNX") && ReadU8(c[2], "Gene", r.Gene) &&
               ReadU8(c[3], "Verif", r.Verif) && ReadU16(c[4], "Dplct", r.Dplct);
    });
}

bool ReadSCnxElement(const pugi::xml_node& node, S_CNX*& record)
{
    return ReadCell(node, record, 3, [](const std::vector<pugi::xml_node>& c, S_CNX& r) {
        // A signed pin's value is written with its sign: take it into the 32 bits.
        int64_t value = 0;
        // The range runs from the lowest signed to the highest unsigned 32-bit value, so it covers
        // each form WriteValueByType can produce.
        if (!ReadU16(c[0], "Dplct", r.Dplct) || !IsElementNamed(c[1], "Val") ||
            !ParseDecimal(c[1].text().get(), INT32_MIN, UINT32_MAX, value))
            return false;
        // Both -1 and 4294967295 become the same 32 bits and are stored as -1; 200 stays 200.
        r.Val = static_cast<int32_t>(static_cast<uint32_t>(value));
        return ReadU32Into(c[2], "Etat", r.Etat);
    });
}

bool ReadPsCnxElement(const pugi::xml_node& node, PS_CNX*& record)
{
    // The consumer count is rebuilt by the linking, never taken from the scenario.
    return ReadCell(node, record, 8, [](const std::vector<pugi::xml_node>& c, PS_CNX& r) {
        return IsElementNamed(c[0], "Nb_e") && ReadU8(c[1], "GenOk", r.GenOk) && ReadU8(c[2], "SfcOk", r.SfcOk) &&
               ReadU16(c[3], "DplctVol", r.DplctVol) && ReadU16(c[4], "DplctRem", r.DplctRem) &&
               ReadU32Into(c[5], "ValInit", r.ValInit) && ReadU32Into(c[6], "ValCur", r.ValCur) &&
               ReadU32Into(c[7], "Etat", r.Etat);
    });
}

bool ReadPCnxElement(const pugi::xml_node& node, P_CNX*& cell)
{
    return ReadCell(node, cell, 4, [](const std::vector<pugi::xml_node>& c, P_CNX& r) {
        return ReadU32Into(c[0], "ValInit", r.ValInit) && ReadU32Into(c[1], "ValCur", r.ValCur) &&
               ReadU32Into(c[2], "Etat", r.Etat) && ReadU16(c[3], "Dplct", r.Dplct);
    });
}

bool ReadBlocsAmontsElement(const pugi::xml_node& node, UpstreamBuffer& upstream)
{
    uint32_t count = 0;
    const bool read = ReadCountedList(node, "NbBlocs", kInstanceMaxUpstream, "TYPE_LIEN",
                                      [&upstream](const pugi::xml_node& child, size_t i) {
                                          return ReadTypeLienElement(child, upstream.entries[i]);
                                      }, count);
    // The entries are filled in place as the list is read, so a failed read may have changed some
    // of them while NbBlocs keeps its former value.
    if (read)
        upstream.NbBlocs = static_cast<uint16_t>(count);
    return read;
}

// The entry receives the block's number where TYPE_LIEN holds a pointer. A 0 is what WriteTypeLien
// puts for a link without a block.
bool ReadTypeLienElement(const pugi::xml_node& node, UpstreamBuffer::Entry& entry)
{
    const std::vector<pugi::xml_node> c = ChildNodes(node);
    return c.size() == 3 && ReadU16(c[0], "Id_IHM", entry.Id_IHM) && ReadU32Into(c[1], "TypeLien", entry.TypeLien) &&
           ReadU32Into(c[2], "TypeCoupure", entry.TypeCoupure);
}

// --- Record helpers ------------------------------------------------------------------

BlockInstance* FindFunctionRecord(size_t count, BlockInstance* const* table, uint16_t number)
{
    // The table may have empty slots, which are skipped. If two records share a number the first
    // one wins, and null means that none has it.
    for (size_t i = 0; i < count; ++i)
        if (table[i] && table[i]->Id_IHM == number)
            return table[i];
    return nullptr;
}

namespace {

template <class Entry>
void FreeEntries(Entry* entries, size_t count)
{
    // Callers pass the capacity of the pin table, so unused slots are visited too and must hold
    // null pointers, which std::free ignores. Clearing each pointer lets the same record be passed
    // again without a double free.
    for (size_t i = 0; i < count; ++i) {
        std::free(entries[i].Nom);
        entries[i].Nom = nullptr;
        std::free(entries[i].Cnx);
        entries[i].Cnx = nullptr;
    }
}

}  // namespace

// Releases what the record owns but not the record itself. The sources of an input cell are not
// followed: they are the same kind of records that output pins own and free, so releasing them
// here would free them twice.
void FreeFunctionRecord(BlockInstance* record)
{
    if (!record)
        return;
    std::free(record->ObjectId);
    record->ObjectId = nullptr;
    FreeEntries(record->E_FCT, kInstanceMaxInputs);
    FreeEntries(record->S_FCT, kInstanceMaxOutputs);
    FreeEntries(record->PS_FCT, kInstanceMaxPs);
    FreeEntries(record->P_FCT, kInstanceMaxParameters);
}

void FreeFunctionRecords(BlockInstance** table, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!table[i])
            continue;
        // The contents go first, since they are reached through the record. The record must itself
        // come from malloc or calloc; its slot is then cleared, while the table stays with the
        // caller.
        FreeFunctionRecord(table[i]);
        std::free(table[i]);
        table[i] = nullptr;
    }
}

void InitPinRef(PinRef& ref, BlockInstance* function, int list, int index)
{
    // The values are matched by position, so they must follow the field order of PinRef.
    ref = {function, list, index};
}
