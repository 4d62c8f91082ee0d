// The parameters a plug-in library describes, as the generic plug-in page
// reads and writes them: where an entry's value lives in the block's
// parameter record, its bit field, the characters of a text entry, and the
// order and texts of the page's list. No widget here.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "BlockInstance.h"
#include "fct/FctMetierInfos.h"

enum class MetierEntryKind { None = 0, Choice = 1, Value = 2, Characters = 3 };

// The w bits from position b (1-based); a position or width of 0 is the
// whole word. Worked out on 64 bits and cut at bit 32, so that any width
// and position stays defined.
std::uint32_t MetierFieldMask(int position, int width);
std::uint32_t ReadMetierBits(std::uint32_t word, int position, int width);
std::uint32_t WriteMetierBits(std::uint32_t word, int position, int width, std::uint32_t value);

// The record entry of the entry's i-th parameter: parameter p is entry
// p - 1, and without a parameter, parameter output q is entry 2047 + q;
// -1 when the entry addresses nothing there.
int MetierEntryIndex(const FctMetierEntry& entry, int i = 0);
// A parameter reads as 32 bits, a parameter output as a signed 16-bit
// value; both are written as 32 bits. Nothing outside the record.
std::int32_t ReadMetierWord(const ParamBlock& params, const FctMetierEntry& entry, int i = 0);
void WriteMetierWord(ParamBlock& params, const FctMetierEntry& entry, int i, std::int32_t value);
// The entry's value through its bit field.
std::int32_t ReadMetierField(const ParamBlock& params, const FctMetierEntry& entry);
void WriteMetierField(ParamBlock& params, const FctMetierEntry& entry, std::int32_t value);
// A character entry: one character per parameter, the low byte of each,
// zeros skipped; written back padded with zeros to its count.
QString ReadMetierCharacters(const ParamBlock& params, const FctMetierEntry& entry);
void WriteMetierCharacters(ParamBlock& params, const FctMetierEntry& entry, const QString& text);

// The number after "PA" in an entry's name (low 8 bits; 0 without one),
// and the name shown: without the "PA" and the digits and underscores after it.
int MetierListNumber(const QString& name);
QString MetierRowText(const QString& name);

struct MetierRow {
    MetierEntryKind kind = MetierEntryKind::None;
    int index = 0;  // in the description's entries of its kind
    int number = 0;
    QString text;
};
// The page's rows: the choices, then the values, then the character
// entries, each put before the first row whose number is at least its own
// (so equal numbers list the later entry first). Entries that address
// nothing in the record are left out.
std::vector<MetierRow> MetierRows(const FctMetierInfos& infos);
const FctMetierEntry* FindMetierEntry(const FctMetierInfos& infos, const MetierRow& row);
