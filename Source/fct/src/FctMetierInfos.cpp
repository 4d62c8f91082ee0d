/*
 * Decodes a fixed-layout byte block into three lists of entries: choices, characters and values.
 * The constructor does the decoding in one pass; afterwards the lists stand alone and keep no
 * pointer into the source bytes. Bytes 2, 3 and 4 give the three list lengths, each cut to its own
 * maximum, while the count bytes are also kept uncut for RawCount, HasAnyCount and IsLong.
 */
#include "fct/FctMetierInfos.h"

#include "platform/CodePage1252.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kTextSize = 32;
constexpr std::size_t kChoiceBase = 8;
constexpr std::size_t kChoiceSize = 372;
constexpr std::size_t kCharacterBase = 7448;
constexpr std::size_t kCharacterSize = 104;
constexpr std::size_t kValueBase = 9528;
constexpr std::size_t kValueSize = 128;
// Options start at byte 41 and take 33 bytes each, so eight of them end at 41 + 8 * 33 = 305,
// where the choice's title begins.
constexpr std::size_t kOptionBase = 41;
constexpr std::size_t kOptionSize = 33;
constexpr std::size_t kChoiceOptionCount = 40;
constexpr std::size_t kChoiceTitle = 305;
constexpr std::size_t kCharacterTitle = 39;
constexpr std::size_t kValueMinimum = 40;
constexpr std::size_t kValueMaximum = 44;
constexpr std::size_t kValueUnit = 48;
constexpr std::size_t kValueUnitSize = 16;
constexpr std::size_t kValueTitle = 64;

// An 8-bit text of at most `size` bytes, ending at its first zero.
QString Text(const std::uint8_t* bytes, std::size_t size)
{
    const auto* text = reinterpret_cast<const char*>(bytes);
    return QString::fromStdU16String(k52::platform::DecodeCp1252(std::string_view(text, strnlen(text, size))));
}

std::int32_t Signed32(const std::uint8_t* bytes)
{
    // The lowest byte comes first, whatever the host's byte order, and the address need not be
    // aligned. Bytes FE FF FF FF give -2.
    return static_cast<std::int32_t>(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                     std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

// For choices and values only: in a character record byte 38 is the count and the title already
// starts at byte 39.
void ReadBitField(FctMetierEntry& entry, const std::uint8_t* bytes)
{
    entry.bitPosition = bytes[38];
    entry.bitWidth = bytes[39];
}

// The entry's common fields; its numbers are dropped when they fall outside
// the parameters or parameter outputs, and its count is cut so that every
// number it covers stays inside.
FctMetierEntry ReadEntry(const std::uint8_t* entry, int count)
{
    FctMetierEntry result;
    result.name = Text(entry, kTextSize);
    result.access = entry[32];
    result.param = entry[36];
    result.ps = entry[37];
    if (result.param > FctMetierInfos::kMaxParam)
        result.param = 0;
    if (result.ps > FctMetierInfos::kMaxPs)
        result.ps = 0;
    // A parameter number wins over an output number; the output number counts only when the
    // parameter is 0 or was dropped above. As first never exceeds last, the upper bound is at
    // least 1: an entry on the last number gets a count of at most 1.
    const int first = result.param != 0 ? result.param : result.ps;
    const int last = result.param != 0 ? FctMetierInfos::kMaxParam : FctMetierInfos::kMaxPs;
    result.count = first != 0 ? std::clamp(count, 0, last - first + 1) : 0;
    return result;
}

}  // namespace

// The block carries no length of its own, so infos must reach to the end of the last record its
// counts announce.
FctMetierInfos::FctMetierInfos(const std::uint8_t* infos)
{
    std::memcpy(m_counts, infos, sizeof m_counts);
    const int choiceCount = std::min<int>(infos[2], kMaxChoices);
    for (int k = 0; k < choiceCount; ++k) {
        const std::uint8_t* entry = infos + kChoiceBase + kChoiceSize * std::size_t(k);
        FctMetierEntry choice = ReadEntry(entry, 1);
        ReadBitField(choice, entry);
        choice.optionCount = std::min<int>(entry[kChoiceOptionCount], kOptionsPerChoice);
        choice.title = Text(entry + kChoiceTitle, kChoiceSize - kChoiceTitle);
        // Every option slot is read, even those past optionCount, so options has a fixed size and
        // optionCount tells how many of them apply.
        for (int o = 0; o < kOptionsPerChoice; ++o) {
            const std::uint8_t* option = entry + kOptionBase + kOptionSize * std::size_t(o);
            choice.options.push_back({option[0], Text(option + 1, kTextSize)});
        }
        choices.push_back(std::move(choice));
    }
    const int characterCount = std::min<int>(infos[3], kMaxCharacters);
    for (int k = 0; k < characterCount; ++k) {
        const std::uint8_t* entry = infos + kCharacterBase + kCharacterSize * std::size_t(k);
        FctMetierEntry character = ReadEntry(entry, entry[38]);
        character.title = Text(entry + kCharacterTitle, kCharacterSize - kCharacterTitle);
        characters.push_back(std::move(character));
    }
    const int valueCount = std::min<int>(infos[4], kMaxValues);
    for (int k = 0; k < valueCount; ++k) {
        const std::uint8_t* entry = infos + kValueBase + kValueSize * std::size_t(k);
        FctMetierEntry value = ReadEntry(entry, 1);
        ReadBitField(value, entry);
        value.minimum = Signed32(entry + kValueMinimum);
        value.maximum = Signed32(entry + kValueMaximum);
        value.unit = Text(entry + kValueUnit, kValueUnitSize);
        value.title = Text(entry + kValueTitle, kValueSize - kValueTitle);
        values.push_back(std::move(value));
    }
}

// The count as stored, which can exceed the size of the matching list; an offset outside the kept
// bytes gives 0.
int FctMetierInfos::RawCount(int offset) const
{
    return offset >= 0 && offset < int(sizeof m_counts) ? m_counts[offset] : 0;
}

bool FctMetierInfos::HasAnyCount() const
{
    for (int offset = 2; offset <= 6; ++offset) {
        if (m_counts[offset] != 0)
            return true;
    }
    return false;
}

bool FctMetierInfos::IsLong() const
{
    // Adds the uncut counts: 1 + 1 + 1 is not long, 2 + 1 + 1 is.
    return m_counts[2] + m_counts[3] + m_counts[4] > 3;
}
