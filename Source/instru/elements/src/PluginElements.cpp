/*
 * Writes plug-in tables, loader bridge lists and parameter blocks as XML elements and reads
 * plug-in tables and parameter blocks back from XML. Each writer opens a CElementWriter, returns
 * at once if it is not open or the data is null, and then announces each child with NextChild
 * before writing it. Field tables give the child names, byte offsets and widths used by both
 * WriteMetier and ReadMetierElement, so their order is the order of the children in the document.
 * Readers fill memory owned by the caller and may leave it partly filled when they return false.
 */
#include "instru/elements/PluginElements.h"

#include "PluginTable.h"
#include "instru/elements/ElementFields.h"
#include "instru/elements/ScenarioReaders.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Each row gives an element name, the byte offset in the entry, the width in bytes and the form.
// An entry is split into head and tail because the variable-length "Bin" child stands between
// "NbData" and "DepFBDSvt"; moving a row changes the XML order that the reader insists on.
constexpr ElementField kMetierHead[] = {
    {"NumGene", kPluginEntryType, 2, FieldForm::Unsigned},
    {"BinMqt", kPluginEntryMask, 1, FieldForm::Unsigned},
    {"NbData", kPluginEntryLength, 2, FieldForm::Unsigned},
};
constexpr ElementField kMetierTail[] = {
    {"DepFBDSvt", kPluginEntrySimuDescriptor, 1, FieldForm::Unsigned},
    {"Vers", kPluginEntrySimuDescriptor + 1, 1, FieldForm::Unsigned},
    {"Rel", kPluginEntrySimuDescriptor + 2, 1, FieldForm::Unsigned},
};

// Offsets count from the start of one 8-byte entry: the last field starts at 6 and takes 2 bytes,
// which agrees with kK3EntryBytes.
constexpr ElementField kMetierK3Fields[] = {
    {"NumGene", 0, 2, FieldForm::Unsigned}, {"Slot", 2, 2, FieldForm::Unsigned},
    {"Vers", 4, 1, FieldForm::Unsigned},    {"Rel", 5, 1, FieldForm::Unsigned},
    {"Taille", 6, 2, FieldForm::Unsigned},
};
// The loader bridge's list holds its entries from byte 4, as the plug-in table does.
constexpr uint32_t kK3Header = 4;
constexpr uint32_t kK3EntryBytes = 8;

constexpr int kOutputParameters = kInstanceMaxPs;
// Taken from the member itself, so the writer and the reader of "e_cnt" handle the same number of
// bytes if the array is resized.
constexpr size_t kEntryCountBytes = sizeof(ParamBlock::InputConnected);

// Copies through memcpy because the value may lie at an odd address inside a byte table, where a
// direct uint16_t access would be undefined. The bytes are taken in the machine's own order.
uint16_t LoadU16(const uint8_t* bytes)
{
    uint16_t value;
    std::memcpy(&value, bytes, 2);
    return value;
}

uint32_t LoadU32(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

// Entries follow the table header back to back. ReadFoncMetElement repeats this arithmetic on a
// writable pointer, so both have to change together.
const uint8_t* Entry(const uint8_t* table, size_t i)
{
    return table + kPluginTableHeader + i * kPluginEntryBytes;
}

void WriteParamEntry(CInstruAcqUnit& unit, int code, const ParamBlockEntry& entry, bool output)
{
    CElementWriter writer(unit, kTraceInside, code, output ? "FCTMET_PARAM_SORTI" : "FCTMET_PARAM");
    if (!writer.IsOpen())
        return;
    writer.NextChild();
    unit.WriteString(kTraceInside, code, entry.Nom, output ? "NomFctParamSorti" : "NomFctParam");
    writer.NextChild();
    // A negative value goes out as its unsigned 32-bit pattern: -1 is written as 4294967295, and
    // ReadFctMetParamElement casts it back to -1.
    unit.WriteUInt(kTraceInside, code, static_cast<uint32_t>(entry.Val), output ? "ValFctParamSorti" : "ValFctParam");
}

}  // namespace

void WriteFoncMet(CInstruAcqUnit& unit, int kind, int code, const uint8_t* table, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "FONC_MET");
    if (!writer.IsOpen() || !table)
        return;
    // The count byte is only an upper bound. It is capped at the table's capacity, and the first
    // entry with a zero handle ends the list: with 5 declared and a zero handle in the third
    // entry, "NbFct" is 2 and two entries follow.
    const size_t declared = std::min<size_t>(table[0], kPluginTableEntries);
    size_t present = 0;
    while (present < declared && LoadU32(Entry(table, present) + kPluginEntryHandle) != 0)
        ++present;
    writer.NextChild();
    unit.WriteUInt(kTraceInside, code, static_cast<uint32_t>(present), "NbFct");
    for (size_t i = 0; i < present; ++i) {
        writer.NextChild();
        WriteMetier(unit, kTraceInside, code, Entry(table, i));
    }
}

void WriteMetier(CInstruAcqUnit& unit, int kind, int code, const uint8_t* entry, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "METIER");
    if (!writer.IsOpen() || !entry)
        return;
    WriteFields(writer, entry, kMetierHead);
    // The length in the entry is capped before it is used to read the binary, so the dump stays
    // within kPluginBinaryMax bytes. "NbData" has already been written with the uncapped value.
    const size_t bytes = std::min<size_t>(LoadU16(entry + kPluginEntryLength), kPluginBinaryMax);
    writer.NextChild();
    unit.WriteString(kTraceInside, code, HexCompact(entry + kPluginEntryBinary, bytes), "Bin");
    WriteFields(writer, entry, kMetierTail);
}

// Unlike the plug-in table, this list comes with its size in bytes, which must cover at least the
// header before the count byte is read.
void WriteFoncMetK3(CInstruAcqUnit& unit, int kind, int code, const uint8_t* list, size_t size, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "FONC_MET_K3");
    if (!writer.IsOpen() || !list || size < kK3Header)
        return;
    // The size test above keeps this subtraction from wrapping. Only whole entries count: a list
    // of 30 bytes that declares 5 entries has room for (30 - 4) / 8 = 3, so 3 are written.
    const size_t count = std::min<size_t>(list[0], (size - kK3Header) / kK3EntryBytes);
    WriteCountedList(writer, "NbFct", count, "METIER_K3", list + kK3Header, kK3EntryBytes, kMetierK3Fields);
}

void WriteFctMetDesParam(CInstruAcqUnit& unit, int kind, int code, const ParamBlock* block, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "FCTMET_DES_PARAM");
    if (!writer.IsOpen() || !block)
        return;
    // A null name ends the inputs. The outputs start at the fixed index kParamBlockPsBase however
    // many inputs there are, and have their own null terminator, so the two loops cannot be
    // merged.
    for (int i = 0; i < kParamBlockPsBase && block->Entries[i].Nom; ++i) {
        writer.NextChild();
        WriteParamEntry(unit, code, block->Entries[i], false);
    }
    for (int i = kParamBlockPsBase; i < kParamBlockPsBase + kOutputParameters && block->Entries[i].Nom; ++i) {
        writer.NextChild();
        WriteParamEntry(unit, code, block->Entries[i], true);
    }
    writer.NextChild();
    unit.WriteString(kTraceInside, code, HexSeparated(block->InputConnected, kEntryCountBytes), "e_cnt");
    writer.NextChild();
    unit.WriteUInt(kTraceInside, code, block->Directive, "VerrK5");
}

bool ReadFoncMetElement(const pugi::xml_node& node, uint8_t* table)
{
    uint32_t count = 0;
    const bool read = ReadCountedList(node, "NbFct", 255, "METIER", [table](const pugi::xml_node& child, size_t i) {
        return ReadMetierElement(child, table + kPluginTableHeader + i * kPluginEntryBytes);
    }, count);
    // The count byte is set only when the whole list was read. After a failure it keeps its old
    // value, although some entries may already have been overwritten.
    if (read)
        table[0] = static_cast<uint8_t>(count);
    return read;
}

bool ReadMetierElement(const pugi::xml_node& node, uint8_t* entry)
{
    const std::vector<pugi::xml_node> children = ChildNodes(node);
    // The number of children must match exactly: 3 head fields, "Bin" and 3 tail fields make 7.
    // The head has to be read first because it stores the length that decides how many bytes of
    // "Bin" are read below.
    if (children.size() != std::size(kMetierHead) + 1 + std::size(kMetierTail) ||
        !ReadFields(children, 0, entry, kMetierHead))
        return false;
    const pugi::xml_node& bin = children[std::size(kMetierHead)];
    const size_t bytes = std::min<size_t>(LoadU16(entry + kPluginEntryLength), kPluginBinaryMax);
    // With a length of zero only the element's name is checked and its text is ignored.
    if (!IsElementNamed(bin, "Bin") || (bytes > 0 && !ReadHexBytesCompact(bin, entry + kPluginEntryBinary, bytes)))
        return false;
    return ReadFields(children, std::size(kMetierHead) + 1, entry, kMetierTail);
}

// Children are recognised by name, so their order across kinds does not matter and unknown ones
// are skipped. Within a kind, the position decides the slot: the second "FCTMET_PARAM_SORTI" goes
// to index kParamBlockPsBase + 1. Slots that receive no element keep their content.
bool ReadFctMetDesParamElement(const pugi::xml_node& node, ParamBlock& block)
{
    int parameters = 0;
    int outputs = 0;
    for (const pugi::xml_node& child : ChildNodes(node)) {
        // Entries beyond the block's room are ignored: the block has none for them.
        if (IsElementNamed(child, "FCTMET_PARAM")) {
            if (parameters < kParamBlockPsBase && !ReadFctMetParamElement(child, block.Entries[parameters++], false))
                return false;
        } else if (IsElementNamed(child, "FCTMET_PARAM_SORTI")) {
            if (outputs < kOutputParameters &&
                !ReadFctMetParamElement(child, block.Entries[kParamBlockPsBase + outputs++], true))
                return false;
        } else if (IsElementNamed(child, "e_cnt")) {
            // No context or store is passed, so a repeat mark cannot be resolved here and "..." is
            // refused as a non-hexadecimal text.
            if (!ReadHexBytesSeparated(child, block.InputConnected, kEntryCountBytes, nullptr, nullptr))
                return false;
        } else if (IsElementNamed(child, "VerrK5")) {
            if (!ReadUInt8(child, block.Directive))
                return false;
        }
    }
    return true;
}

// Only the value is stored. The name child must be present and come first, but its text is not
// read and entry.Nom stays as the caller set it.
bool ReadFctMetParamElement(const pugi::xml_node& node, ParamBlockEntry& entry, bool output)
{
    const std::vector<pugi::xml_node> children = ChildNodes(node);
    uint32_t value = 0;
    if (children.size() != 2 || !IsElementNamed(children[0], output ? "NomFctParamSorti" : "NomFctParam") ||
        !IsElementNamed(children[1], output ? "ValFctParamSorti" : "ValFctParam") || !ReadUInt32(children[1], value))
        return false;
    entry.Val = static_cast<int32_t>(value);
    return true;
}
