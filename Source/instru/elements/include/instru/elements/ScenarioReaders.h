// The layer under every scenario element reader: matching element names with
// keywords, turning one element's text into a value (numbers, texts, compact
// and separated hexadecimal arrays), walking the children of a record element,
// and keeping what was read so that a later "..." can be resolved.
//
// Scenarios are untrusted input: every reader is told the size of its
// destination and never writes beyond it; every failure is a false result and
// leaves what was written before it.
#pragma once

#include "instru/InstruStorage.h"

#include <QString>

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The reading context of a command: {trace kind of its family, command code,
// section (6 for DATA_IN), item}. Readers set the item to the kind of value
// they keep.
using InstruReadContext = CInstruStorageKey;

inline constexpr int32_t kReadSectionDataIn = 6;

// What a secret field holds in a trace; no reader takes it as a value.
inline constexpr const char* kInstruMaskedText = "********";

// --- Names -----------------------------------------------------------------------

// True when `name` equals keyword `id` without regard to case; an id outside
// the table stands for the empty name, which never matches a non-empty name.
bool IsKeywordName(int id, const char* name);
// True when the node is an element whose name equals `keyword` without regard to case.
bool IsElementNamed(const pugi::xml_node& node, const char* keyword);
// True when the node is an element whose name is exactly `name`.
bool IsElementNamedExactly(const pugi::xml_node& node, const char* name);

// Every child node: elements, texts, comments and processing instructions.
std::vector<pugi::xml_node> ChildNodes(const pugi::xml_node& node);

// The element's text, trimmed.
QString ElementText(const pugi::xml_node& node);
// True when the element holds "..." (or a prefix of it), the repeated-value mark.
bool IsRepeatedMark(const pugi::xml_node& node);

// --- Numbers: blanks, an optional sign, decimal digits, blanks; in range ---------

bool ReadUInt8(const pugi::xml_node& node, uint8_t& value);
bool ReadUInt16(const pugi::xml_node& node, uint16_t& value);
bool ReadUInt32(const pugi::xml_node& node, uint32_t& value);
bool ReadInt8(const pugi::xml_node& node, int8_t& value);
bool ReadInt16(const pugi::xml_node& node, int16_t& value);
bool ReadInt32(const pugi::xml_node& node, int32_t& value);
// Parses a decimal text into [min, max]; the readers above are built on it.
bool ParseDecimal(const char* text, int64_t min, int64_t max, int64_t& value);

// --- Texts ------------------------------------------------------------------------

// At most `size` characters, each character's low 8 bits, zero-padded; no
// terminating zero when the text fills the field.
bool ReadTextField(const pugi::xml_node& node, void* field, size_t size);
// The low 8 bits of each character, then one zero, at most `capacity` bytes;
// the bytes after them are left as they were.
bool ReadTextBytes(const pugi::xml_node& node, void* destination, size_t capacity);
// A new zero-terminated byte array of the characters' low 8 bits (Latin-1).
bool ReadTextAnsi(const pugi::xml_node& node, std::unique_ptr<char[]>& text);
// The whole text, cut to `capacity` characters.
bool ReadTextWide(const pugi::xml_node& node, QString& text, size_t capacity);

// --- Compact hexadecimal -----------------------------------------------------------

// At most 2 x `count` characters; an odd length fails and writes nothing; each
// pair read as a base-16 number (leading blanks and a sign accepted, stops at a
// non-digit); a pair without a digit fails after the bytes before it.
bool ReadHexBytesCompact(const pugi::xml_node& node, uint8_t* destination, size_t count);
// As above; succeeds when at least one byte was stored.
bool ReadHexBytesCompactCounted(const pugi::xml_node& node, uint8_t* destination, size_t count,
                                size_t& stored);
// Groups of four digits into 16-bit values; a length not a multiple of 4 fails.
bool ReadHexWordsCompact(const pugi::xml_node& node, uint16_t* destination, size_t count);
// Groups of eight digits into 32-bit values; a length not a multiple of 8 fails.
bool ReadHexDWordsCompact(const pugi::xml_node& node, uint32_t* destination, size_t count);

// --- Separated hexadecimal, with "..." resolved from the kept copy ---------------

// Items 48, 52 and 54 of the reading context hold their kept copies.
bool ReadHexBytesSeparated(const pugi::xml_node& node, uint8_t* destination, size_t count,
                           const InstruReadContext* context, CInstruStorage* store);
bool ReadHexWordsSeparated(const pugi::xml_node& node, uint16_t* destination, size_t count,
                           const InstruReadContext* context, CInstruStorage* store);
bool ReadHexDWordsSeparated(const pugi::xml_node& node, uint32_t* destination, size_t count,
                            const InstruReadContext* context, CInstruStorage* store);

// --- Kept copies ------------------------------------------------------------------

// Keeps `size` bytes under the context with its item set to `item`.
void KeepReadCopy(const InstruReadContext& context, int32_t item, CInstruStorage& store, const void* data,
                  size_t size);
// The copy kept under the context and `item` when it is exactly `size` bytes long.
const CInstruStorage::Entry* FindReadCopy(const InstruReadContext* context, int32_t item,
                                          const CInstruStorage* store, size_t size);
