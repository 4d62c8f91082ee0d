// Record elements as data: one table of children (name, offset, width, form)
// per fixed element drives both its writer and its reader, so that the two
// can never disagree on an order, a position or a form.
//
// Writers are built only on the public primitives of the trace unit; readers
// follow the element-reading pattern: exactly the children of the table, each
// an element named as its row without regard to case, in order; the first
// failure ends the read and leaves the fields read before it.
#pragma once

#include "instru/InstruAcqUnit.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

enum class FieldForm : uint8_t {
    Unsigned,   // "%u" of a little-endian field of 1, 2 or 4 bytes
    Signed,     // "%+d" of a field of 1, 2 or 4 bytes
    Text,       // 8-bit text up to its first zero; read back with a terminating zero when shorter
    TextField,  // 8-bit text up to its first zero; read back zero-padded to the width
    Code8,      // a reference code: read back blank-padded, an empty one as eight blanks
    Hex,        // compact hexadecimal of all the bytes ("%02X" each)
    Hex16,      // compact 16-bit words ("%04X" each)
    Word32,     // one 32-bit value as "%08X" and a blank
    Separated,  // separated bytes ("%02X " each)
};

enum : uint8_t {
    kFieldPlain = 0,
    kFieldSecretNonZero = 1,  // masked when any byte is not 0 (a password number)
    kFieldSecretSet = 2,      // masked when the text is set (neither empty nor never written)
    // The program table's stored macro password: masked unless it is 0 or the
    // stored form of no password, which tell nothing and belong to every
    // program without one, so that a recorded write stays replayable.
    kFieldSecretStoredPassword = 4,
};

// The stored (scrambled) form of "no macro password" in a program table.
inline constexpr uint16_t kStoredNoMacroPassword = 0x5D25;

struct ElementField {
    const char* name;
    uint32_t offset;
    uint32_t width;  // bytes in the record
    FieldForm form;
    uint8_t flags = kFieldPlain;
};

// Opens a record element for the length of a scope, its children each on a
// line of their own one level deeper, and closes it on every way out.
class CElementWriter {
public:
    CElementWriter(CInstruAcqUnit& unit, int kind, int code, const char* name);
    ~CElementWriter();
    CElementWriter(const CElementWriter&) = delete;
    CElementWriter& operator=(const CElementWriter&) = delete;

    // False when the unit writes nothing: the writer stops there.
    bool IsOpen() const { return m_state == 2; }
    // Starts the children (raises the indentation); an element without it stays empty.
    void BeginChildren();
    // Puts the next child on a line of its own.
    void NextChild();
    // With the unit's compare mode on: true after writing "..." when the bytes
    // equal the copy stored under `tag`; otherwise stores them and is false.
    bool WriteRepeatedIfSame(int tag, const void* data, size_t size);

    CInstruAcqUnit& unit() { return m_unit; }
    int code() const { return m_code; }

private:
    CInstruAcqUnit& m_unit;
    std::unique_lock<std::recursive_mutex> m_lock;
    int m_section;
    int m_code;
    const char* m_name;
    int m_state = 0;
    bool m_children = false;
    bool m_firstChild = true;
};

// True when the unit's compare mode is on and the bytes equal its copy under `tag`.
bool IsSameAsStored(CInstruAcqUnit& unit, int tag, const void* data, size_t size);
// Stores the bytes under `tag` when the unit's compare mode is on.
void StoreElementCopy(CInstruAcqUnit& unit, int tag, const void* data, size_t size);

std::string HexCompact(const uint8_t* bytes, size_t count);
std::string HexSeparated(const uint8_t* bytes, size_t count);
std::string HexWordsCompact(const uint8_t* bytes, size_t words);
std::string HexDWordsCompact(const uint32_t* words, size_t count);
std::string HexDWordsSeparated(const uint32_t* words, size_t count);
std::string HexWordsSeparated(const uint16_t* words, size_t count);

// Writes one child in its form (the mask in place of a secret that is set).
void WriteField(CInstruAcqUnit& unit, int code, const uint8_t* record, const ElementField& field);
// Writes the children of the table, each on its own line.
void WriteFields(CElementWriter& writer, const uint8_t* record, std::span<const ElementField> fields);
// An element of the table's children: open, children, close.
void WriteFieldElement(CInstruAcqUnit& unit, int kind, int code, const uint8_t* record, const char* name,
                       std::span<const ElementField> fields);

// The count child, then `count` elements `itemName` of the table's children,
// one per record from `first`, `stride` bytes apart.
void WriteCountedList(CElementWriter& writer, const char* countName, size_t count, const char* itemName,
                      const uint8_t* first, size_t stride, std::span<const ElementField> fields);

// Reads one value element into its field; false on a bad value or a mask.
bool ReadField(const pugi::xml_node& child, uint8_t* record, const ElementField& field);
// Reads children[first ...] against the rows of the table, in order.
bool ReadFields(const std::vector<pugi::xml_node>& children, size_t first, uint8_t* record,
                std::span<const ElementField> fields);
// An element of exactly the table's children.
bool ReadFieldElement(const pugi::xml_node& node, uint8_t* record, std::span<const ElementField> fields);

// A count child named `countName`, then exactly that many children named
// `itemName`, each read by `readItem(child, index)`. A count above `max` (what
// the destination holds) fails before any item is read.
bool ReadCountedList(const pugi::xml_node& node, const char* countName, uint32_t max, const char* itemName,
                     const std::function<bool(const pugi::xml_node&, size_t)>& readItem, uint32_t& count);

// True when the text of a fixed-width field is set: not empty and not made
// only of the never-written byte 0xFF.
bool IsTextSet(const uint8_t* text, size_t width);
