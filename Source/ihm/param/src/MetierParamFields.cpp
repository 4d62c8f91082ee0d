/*
 * Reads and writes block parameters through entries that name a parameter or ps place, a count of
 * words and, for packed values, a bit field. MetierEntryIndex decides for all of them: it turns an
 * entry and an offset into a ParamBlock index or -1, upon which readers give 0 and writers do
 * nothing. Single fields go through the bit helpers, while strings take one word per character.
 * MetierRows sorts the usable entries by number, and FindMetierEntry leads from a row back to its
 * entry.
 */
#include "param/MetierParamFields.h"

#include "platform/CodePage1252.h"

namespace {

constexpr int kWordBits = 32;

// Position and width as used: 0 for either is the whole word.
void Normalise(int& position, int& width)
{
    if (position <= 0 || width <= 0) {
        position = 1;
        width = kWordBits;
    }
}

}  // namespace

// Positions count from 1: position 5 with width 4 gives a shift of 4 and the mask 0xF0. A field
// that runs past the word is cut, so position 31 with width 4 gives 0xC0000000.
std::uint32_t MetierFieldMask(int position, int width)
{
    Normalise(position, width);
    const int shift = position - 1;
    if (shift >= kWordBits)
        return 0;
    // Widths from 32 up take the full mask directly, since shifting by 64 or more is undefined.
    const std::uint64_t low = width >= kWordBits ? 0xFFFFFFFFull : (1ull << width) - 1;
    return static_cast<std::uint32_t>((low << shift) & 0xFFFFFFFFull);
}

std::uint32_t ReadMetierBits(std::uint32_t word, int position, int width)
{
    Normalise(position, width);
    const int shift = position - 1;
    return shift >= kWordBits ? 0 : (word & MetierFieldMask(position, width)) >> shift;
}

std::uint32_t WriteMetierBits(std::uint32_t word, int position, int width, std::uint32_t value)
{
    Normalise(position, width);
    const int shift = position - 1;
    const std::uint32_t mask = MetierFieldMask(position, width);
    if (shift >= kWordBits)
        return word;
    // Bits outside the field survive, and a value too wide for it loses its upper bits: 0x1F
    // written at position 5, width 4, into 0 gives 0xF0.
    return (word & ~mask) | (static_cast<std::uint32_t>(std::uint64_t(value) << shift) & mask);
}

// The param and ps numbers count from 1, with 0 for unused, and param wins if both are set. With
// param 3, offset 1 gives index 3.
int MetierEntryIndex(const FctMetierEntry& entry, int i)
{
    if (i < 0 || i >= entry.count)
        return -1;
    if (entry.param != 0) {
        const int index = entry.param - 1 + i;
        return index < kInstanceMaxParameters ? index : -1;
    }
    if (entry.ps != 0) {
        const int index = entry.ps - 1 + i;
        return index < kInstanceMaxPs ? kParamBlockPsBase + index : -1;
    }
    return -1;
}

std::int32_t ReadMetierWord(const ParamBlock& params, const FctMetierEntry& entry, int i)
{
    const int index = MetierEntryIndex(entry, i);
    if (index < 0)
        return 0;
    const std::int32_t value = params.Entries[index].Val;
    // A ps word is read as signed 16 bits, whatever its upper half holds: 0x1FFFF reads as -1.
    return index >= kParamBlockPsBase ? static_cast<std::int16_t>(value) : value;
}

void WriteMetierWord(ParamBlock& params, const FctMetierEntry& entry, int i, std::int32_t value)
{
    const int index = MetierEntryIndex(entry, i);
    if (index >= 0)
        params.Entries[index].Val = value;
}

std::int32_t ReadMetierField(const ParamBlock& params, const FctMetierEntry& entry)
{
    const auto word = static_cast<std::uint32_t>(ReadMetierWord(params, entry));
    return static_cast<std::int32_t>(ReadMetierBits(word, entry.bitPosition, entry.bitWidth));
}

void WriteMetierField(ParamBlock& params, const FctMetierEntry& entry, std::int32_t value)
{
    if (MetierEntryIndex(entry) < 0)
        return;
    const auto word = static_cast<std::uint32_t>(ReadMetierWord(params, entry));
    const std::uint32_t written =
        WriteMetierBits(word, entry.bitPosition, entry.bitWidth, static_cast<std::uint32_t>(value));
    WriteMetierWord(params, entry, 0, static_cast<std::int32_t>(written));
}

// A zero byte is skipped and does not end the text: the codes of A, 0 and B read as "AB".
QString ReadMetierCharacters(const ParamBlock& params, const FctMetierEntry& entry)
{
    QString text;
    for (int i = 0; i < entry.count; ++i) {
        const auto byte = static_cast<unsigned char>(ReadMetierWord(params, entry, i) & 0xFF);
        if (byte != 0)
            text += QChar(k52::platform::Cp1252ToUnicode(byte));
    }
    return text;
}

// Words beyond the text are set to 0, so nothing of a longer earlier text remains; text beyond the
// entry's count is dropped.
void WriteMetierCharacters(ParamBlock& params, const FctMetierEntry& entry, const QString& text)
{
    for (int i = 0; i < entry.count; ++i) {
        std::int32_t code = 0;
        if (i < text.size())
            code = static_cast<unsigned char>(k52::platform::Cp1252FromUnicode(text.at(i).unicode()));
        WriteMetierWord(params, entry, i, code);
    }
}

// "PA12_Speed" gives 12 and "PA300" gives 44, which is 300 modulo 256. A name without the prefix
// or without digits gives 0.
int MetierListNumber(const QString& name)
{
    if (!name.startsWith(QLatin1String("PA")))
        return 0;
    // As an unsigned reading would take it, only its low 8 bits kept.
    unsigned number = 0;
    bool digits = false;
    for (int i = 2; i < name.size() && name.at(i).isDigit() && name.at(i).unicode() < 0x80; ++i) {
        number = (number * 10 + unsigned(name.at(i).unicode() - u'0')) & 0xFF;
        digits = true;
    }
    return digits ? static_cast<int>(number) : 0;
}

QString MetierRowText(const QString& name)
{
    if (!name.startsWith(QLatin1String("PA")))
        return name;
    int at = 2;
    while (at < name.size() && ((name.at(at) >= u'0' && name.at(at) <= u'9') || name.at(at) == u'_'))
        ++at;
    return name.mid(at);
}

std::vector<MetierRow> MetierRows(const FctMetierInfos& infos)
{
    std::vector<MetierRow> rows;
    const auto add = [&rows](MetierEntryKind kind, const std::vector<FctMetierEntry>& entries) {
        for (int k = 0; k < int(entries.size()); ++k) {
            const FctMetierEntry& entry = entries[std::size_t(k)];
            if (MetierEntryIndex(entry) < 0)
                continue;
            MetierRow row{kind, k, MetierListNumber(entry.name), MetierRowText(entry.name)};
            // Stops at the first row whose number is not smaller, so among equal numbers the row
            // added last comes first.
            auto at = rows.begin();
            while (at != rows.end() && at->number < row.number)
                ++at;
            rows.insert(at, std::move(row));
        }
    };
    add(MetierEntryKind::Choice, infos.choices);
    add(MetierEntryKind::Value, infos.values);
    add(MetierEntryKind::Characters, infos.characters);
    return rows;
}

const FctMetierEntry* FindMetierEntry(const FctMetierInfos& infos, const MetierRow& row)
{
    const std::vector<FctMetierEntry>* entries = nullptr;
    switch (row.kind) {
    case MetierEntryKind::Choice:
        entries = &infos.choices;
        break;
    case MetierEntryKind::Value:
        entries = &infos.values;
        break;
    case MetierEntryKind::Characters:
        entries = &infos.characters;
        break;
    case MetierEntryKind::None:
        break;
    }
    if (!entries || row.index < 0 || row.index >= int(entries->size()))
        return nullptr;
    // Points into infos, so it is valid only while that vector is left unchanged.
    return &(*entries)[std::size_t(row.index)];
}
