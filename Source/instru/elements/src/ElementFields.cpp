/*
 * Turns record fields into trace text and back, driven by ElementField tables. CElementWriter
 * frames an element: its constructor locks the unit and opens the item, NextChild prepares the
 * place of the next child, and the destructor closes what was opened, so XML nesting follows C++
 * scopes. WriteField and ReadField handle one field according to its form, and the list and
 * element functions build on them. In compare mode an element equal to its stored copy is reduced
 * to a mark.
 */
#include "instru/elements/ElementFields.h"

#include "instru/InstruKeywords.h"
#include "instru/elements/ScenarioReaders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Works from the top digit down and keeps leading zeros: 0x1A on 4 digits gives 001A.
void AppendHex(std::string& out, uint32_t value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

// Builds the value byte by byte, low byte first, so it needs no alignment and does not depend on
// the host: 34 12 gives 0x1234. Bytes after the fourth are ignored.
uint32_t LoadUnsigned(const uint8_t* bytes, uint32_t width)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < width && i < 4; ++i)
        value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return value;
}

int32_t LoadSigned(const uint8_t* bytes, uint32_t width)
{
    const uint32_t value = LoadUnsigned(bytes, width);
    switch (width) {
    // The narrowing cast brings the sign back: a single byte FF loads as 255 and becomes -1.
    case 1: return static_cast<int8_t>(value);
    case 2: return static_cast<int16_t>(value);
    default: return static_cast<int32_t>(value);
    }
}

// Inverse of LoadUnsigned. A signed value arrives as its two's complement, so -2 on 2 bytes is
// stored as FE FF.
void StoreLittleEndian(uint8_t* bytes, uint32_t width, uint32_t value)
{
    for (uint32_t i = 0; i < width && i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A text that fills its field has no terminating zero, so the width bounds the length. The view
// points into the record and must not outlive it.
std::string_view TextOf(const uint8_t* bytes, size_t width)
{
    const auto* text = reinterpret_cast<const char*>(bytes);
    return {text, strnlen(text, width)};
}

// The first flag found set decides, and later ones are not looked at. For a stored password, 0 and
// kStoredNoMacroPassword stay readable.
bool IsMasked(const uint8_t* bytes, const ElementField& field)
{
    if (field.flags & kFieldSecretNonZero)
        return std::any_of(bytes, bytes + field.width, [](uint8_t b) { return b != 0; });
    if (field.flags & kFieldSecretSet)
        return IsTextSet(bytes, field.width);
    if (field.flags & kFieldSecretStoredPassword) {
        const uint32_t stored = LoadUnsigned(bytes, field.width);
        return stored != 0 && stored != kStoredNoMacroPassword;
    }
    return false;
}

}  // namespace

// --- The element frame -------------------------------------------------------------

CElementWriter::CElementWriter(CInstruAcqUnit& unit, int kind, int code, const char* name)
    : m_unit(unit), m_lock(unit.Lock()), m_section(kind), m_code(code), m_name(name)
{
    // The lock member is initialised before the item opens and lives as long as the writer. Nested
    // writers on the same unit call Lock again during that time.
    m_state = m_unit.BeginItem(m_section, code, true, name);
}

CElementWriter::~CElementWriter()
{
    // Only state 2 is matched by an EndItem. The indentation is undone first, and just when a
    // child had begun, so that it stays balanced.
    if (m_state != 2)
        return;
    if (m_children)
        m_unit.Unindent(true);
    m_unit.EndItem(m_section, m_name);
}

// Indents once, at the first child, so an element holding just a value or nothing leaves the
// indentation untouched.
void CElementWriter::BeginChildren()
{
    if (m_children)
        return;
    m_children = true;
    m_unit.Indent(false);
}

void CElementWriter::NextChild()
{
    BeginChildren();
    m_unit.WriteIndent();
}

// True means the element is complete and the caller must add no child. On false the new copy is
// already stored, so the caller has to write the element in full, or the next comparison would
// refer to content the trace does not show.
bool CElementWriter::WriteRepeatedIfSame(int tag, const void* data, size_t size)
{
    if (IsSameAsStored(m_unit, tag, data, size)) {
        m_unit.WriteValue("...", 0, nullptr);
        return true;
    }
    StoreElementCopy(m_unit, tag, data, size);
    return false;
}

// Outside compare mode the stored data is not consulted and the answer is false, which leads to a
// full element.
bool IsSameAsStored(CInstruAcqUnit& unit, int tag, const void* data, size_t size)
{
    return unit.GetCompareMode() && unit.CompareStored(tag, data, size, 1) == 0;
}

void StoreElementCopy(CInstruAcqUnit& unit, int tag, const void* data, size_t size)
{
    // The kind only has to name a section: the copy's key is the section the
    // unit has open, whatever depth the element is written at.
    if (unit.GetCompareMode())
        unit.StoreData(tag, data, size, kTraceDataIn);
}

// --- Hexadecimal texts ----------------------------------------------------------------

namespace {

// Each item as upper-case hexadecimal digits of its width, a blank after each when separated.
template <class Item>
std::string HexItems(const Item* items, size_t count, bool separated)
{
    // Gives 2, 4 or 8 digits for items of 8, 16 or 32 bits. Separated words 0x12 and 0xAB become
    // "0012 00AB " with a blank at the end as well.
    constexpr int digits = 2 * static_cast<int>(sizeof(Item));
    std::string text;
    text.reserve(count * (digits + (separated ? 1 : 0)));
    for (size_t i = 0; i < count; ++i) {
        AppendHex(text, items[i], digits);
        if (separated)
            text += ' ';
    }
    return text;
}

}  // namespace

std::string HexCompact(const uint8_t* bytes, size_t count) { return HexItems(bytes, count, false); }
std::string HexSeparated(const uint8_t* bytes, size_t count) { return HexItems(bytes, count, true); }
std::string HexDWordsCompact(const uint32_t* words, size_t count) { return HexItems(words, count, false); }
std::string HexDWordsSeparated(const uint32_t* words, size_t count) { return HexItems(words, count, true); }
std::string HexWordsSeparated(const uint16_t* words, size_t count) { return HexItems(words, count, true); }

// Prints word values, not bytes in memory order: on a little-endian host 34 12 gives 1234, where
// HexCompact gives 3412.
std::string HexWordsCompact(const uint8_t* bytes, size_t words)
{
    // Through an aligned copy: the record is packed.
    std::vector<uint16_t> items(words);
    std::memcpy(items.data(), bytes, 2 * words);
    return HexItems(items.data(), words, false);
}

// A text counts as unset when it starts with a zero or holds nothing but FF bytes up to the first
// zero: FF FF 00 41 is unset, FF 41 is set. The width is tested first so that a field of no bytes
// is not read.
bool IsTextSet(const uint8_t* text, size_t width)
{
    if (width == 0 || text[0] == 0)
        return false;
    const std::string_view value = TextOf(text, width);
    return std::any_of(value.begin(), value.end(), [](char c) { return static_cast<uint8_t>(c) != 0xFF; });
}

// --- Writing -----------------------------------------------------------------------

void WriteField(CInstruAcqUnit& unit, int code, const uint8_t* record, const ElementField& field)
{
    const uint8_t* bytes = record + field.offset;
    if (IsMasked(bytes, field)) {
        unit.WriteMasked(kTraceInside, code, field.name);
        return;
    }
    switch (field.form) {
    case FieldForm::Unsigned:
        unit.WriteUInt(kTraceInside, code, LoadUnsigned(bytes, field.width), field.name);
        return;
    case FieldForm::Signed:
        unit.WriteInt(kTraceInside, code, LoadSigned(bytes, field.width), field.name);
        return;
    // These three forms are written alike and differ when they are read back.
    case FieldForm::Text:
    case FieldForm::TextField:
    case FieldForm::Code8:
        unit.WriteString(kTraceInside, code, TextOf(bytes, field.width), field.name);
        return;
    case FieldForm::Hex:
        unit.WriteString(kTraceInside, code, HexCompact(bytes, field.width), field.name);
        return;
    case FieldForm::Hex16:
        unit.WriteString(kTraceInside, code, HexWordsCompact(bytes, field.width / 2), field.name);
        return;
    case FieldForm::Word32: {
        const uint32_t value = LoadUnsigned(bytes, 4);
        unit.WriteString(kTraceInside, code, HexDWordsSeparated(&value, 1), field.name);
        return;
    }
    case FieldForm::Separated:
        unit.WriteString(kTraceInside, code, HexSeparated(bytes, field.width), field.name);
        return;
    }
}

void WriteFields(CElementWriter& writer, const uint8_t* record, std::span<const ElementField> fields)
{
    for (const ElementField& field : fields) {
        writer.NextChild();
        WriteField(writer.unit(), writer.code(), record, field);
    }
}

void WriteFieldElement(CInstruAcqUnit& unit, int kind, int code, const uint8_t* record, const char* name,
                       std::span<const ElementField> fields)
{
    // A null record gives an element without children, which ReadFieldElement refuses unless the
    // table is empty.
    CElementWriter writer(unit, kind, code, name);
    if (!writer.IsOpen() || !record)
        return;
    WriteFields(writer, record, fields);
}

// The count comes first because ReadCountedList checks the number of children against it. Item i
// starts at first + i * stride, and field offsets count from there.
void WriteCountedList(CElementWriter& writer, const char* countName, size_t count, const char* itemName,
                      const uint8_t* first, size_t stride, std::span<const ElementField> fields)
{
    writer.NextChild();
    writer.unit().WriteUInt(kTraceInside, writer.code(), static_cast<uint32_t>(count), countName);
    for (size_t i = 0; i < count; ++i) {
        writer.NextChild();
        WriteFieldElement(writer.unit(), kTraceInside, writer.code(), first + i * stride, itemName, fields);
    }
}

// --- Reading -----------------------------------------------------------------------

bool ReadField(const pugi::xml_node& child, uint8_t* record, const ElementField& field)
{
    uint8_t* bytes = record + field.offset;
    // The mask text has replaced the value, so a flagged field cannot be restored and the read
    // fails. A plain field is allowed to contain that same text.
    if (field.flags != kFieldPlain && ElementText(child) == QLatin1String(kInstruMaskedText))
        return false;
    switch (field.form) {
    case FieldForm::Unsigned: {
        int64_t value = 0;
        // 1 byte allows up to 255, 2 bytes up to 65535, 4 or more up to 4294967295.
        const int64_t max = field.width >= 4 ? 0xFFFFFFFFLL : (1LL << (8 * field.width)) - 1;
        if (!ParseDecimal(child.text().get(), 0, max, value))
            return false;
        StoreLittleEndian(bytes, field.width, static_cast<uint32_t>(value));
        return true;
    }
    case FieldForm::Signed: {
        int64_t value = 0;
        // Width 2 gives 16 bits and the range -32768 to 32767. The cap at 4 bytes matches what
        // StoreLittleEndian can store.
        const int bits = 8 * static_cast<int>(std::min<uint32_t>(field.width, 4));
        if (!ParseDecimal(child.text().get(), -(1LL << (bits - 1)), (1LL << (bits - 1)) - 1, value))
            return false;
        StoreLittleEndian(bytes, field.width, static_cast<uint32_t>(value));
        return true;
    }
    case FieldForm::Text:
        return ReadTextBytes(child, bytes, field.width);
    case FieldForm::TextField:
        return ReadTextField(child, bytes, field.width);
    case FieldForm::Code8: {
        // The reference codes are blank-padded; the trace's trailing blanks
        // are lost to the trimming, so they come back as blanks, not zeros.
        ReadTextField(child, bytes, field.width);
        std::replace(bytes, bytes + field.width, uint8_t{0}, uint8_t{' '});
        return true;
    }
    case FieldForm::Hex:
        return ReadHexBytesCompact(child, bytes, field.width);
    case FieldForm::Hex16: {
        // Through an aligned copy: the record is packed.
        std::vector<uint16_t> words(field.width / 2);
        // Starts from the record's own bytes, so words that the reader does not set go back
        // unchanged.
        std::memcpy(words.data(), bytes, words.size() * 2);
        const bool ok = ReadHexWordsCompact(child, words.data(), words.size());
        std::memcpy(bytes, words.data(), words.size() * 2);
        return ok;
    }
    case FieldForm::Word32: {
        uint32_t value = 0;
        if (!ReadHexDWordsCompact(child, &value, 1) || ElementText(child).size() != 8)
            return false;
        StoreLittleEndian(bytes, 4, value);
        return true;
    }
    case FieldForm::Separated:
        return ReadHexBytesSeparated(child, bytes, field.width, nullptr, nullptr);
    }
    return false;
}

bool ReadFields(const std::vector<pugi::xml_node>& children, size_t first, uint8_t* record,
                std::span<const ElementField> fields)
{
    // Extra children are allowed here, since callers may read a slice of a longer list: 26 fields
    // from index 7 need at least 33 children.
    if (children.size() < first + fields.size())
        return false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const pugi::xml_node& child = children[first + i];
        // Names must match in table order. The first mismatch ends the read with the earlier
        // fields already stored.
        if (!IsElementNamed(child, fields[i].name) || !ReadField(child, record, fields[i]))
            return false;
    }
    return true;
}

bool ReadFieldElement(const pugi::xml_node& node, uint8_t* record, std::span<const ElementField> fields)
{
    const std::vector<pugi::xml_node> children = ChildNodes(node);
    return children.size() == fields.size() && ReadFields(children, 0, record, fields);
}

bool ReadCountedList(const pugi::xml_node& node, const char* countName, uint32_t max, const char* itemName,
                     const std::function<bool(const pugi::xml_node&, size_t)>& readItem, uint32_t& count)
{
    const std::vector<pugi::xml_node> children = ChildNodes(node);
    int64_t value = 0;
    if (children.empty() || !IsElementNamed(children[0], countName) ||
        !ParseDecimal(children[0].text().get(), 0, max, value) || children.size() != static_cast<size_t>(value) + 1)
        return false;
    // Set before the items are read, so after a failed item it holds the announced number, while a
    // bad count leaves it alone. A count of 3 needs 4 children.
    count = static_cast<uint32_t>(value);
    for (size_t i = 0; i < count; ++i)
        if (!IsElementNamed(children[i + 1], itemName) || !readItem(children[i + 1], i))
            return false;
    return true;
}
