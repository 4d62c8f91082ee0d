/*
 * Converts a text block's parameters to an editable screen zone and back. The entries form one
 * sequence: flags, count of leading blanks, text length, the text's display codes, then flags,
 * position and kind for the slots. Reading walks it with a cursor and turns the groups into zone
 * variables. Writing blanks the variables out of a copy, gives the variables slots and stores the
 * sequence, closed by a 0, if the block has room. Both directions number a cell as column + row *
 * screen columns.
 */
#include "param/TextBlockZone.h"

#include <vector>

#include "display/DisplayCodes.h"
#include "display/DisplayTexts.h"

namespace {

constexpr std::int32_t kFlagTextPresent = display::kTextBlockExtendedLayout;
constexpr std::int32_t kFlagWritten = display::kVariableInUse;
constexpr std::int32_t kFlagAllowed = 0x01;
constexpr std::int32_t kFlagFixed = 0x02;
constexpr int kSlots = display::kTextBlockDescriptors;
constexpr int kHeader = 3;
const TextZoneRect kScreen{0, 0, display::kScreenColumns, display::kScreenRows};

bool IsKnownKind(int kind)
{
    return kind == display::kVariableDate || kind == display::kVariableTime || kind == display::kVariableValue ||
           kind == display::kVariableCalibration;
}

int FixedKey(int kind)
{
    switch (kind) {
    case display::kVariableDate:
        return kTextKeyDate;
    case display::kVariableTime:
        return kTextKeyTime;
    default:
        return kTextKeyCalibration;
    }
}

}  // namespace

// The first entry without a name ends the block; this count bounds both reading and writing.
int TextBlockEntryCount(const ParamBlock& params)
{
    int count = 0;
    while (count < kInstanceMaxParameters && params.Entries[count].Nom)
        ++count;
    return count;
}

void ReadTextBlockZone(const ParamBlock& params, CIhmTextZone& zone, const std::array<bool, 4>* connected)
{
    const int present = TextBlockEntryCount(params);
    // An index past the block's entries reads as 0, so a short block cannot lead to a read of
    // foreign data.
    const auto value = [&](int i) { return i < present ? params.Entries[i].Val : 0; };
    QString text;
    int next = 0;
    if (present >= kHeader && (value(0) & kFlagTextPresent)) {
        const int blanks = std::clamp<int>(value(1), 0, display::kScreenCells);
        // The length is held to the cells left after the blanks and to the entries left after the
        // header, whatever the stored number says.
        const int length = std::clamp<int>(value(2), 0, std::min(display::kScreenCells - blanks, present - kHeader));
        text = QString(blanks, u' ');
        for (int i = 0; i < length; ++i)
            text += QChar(display::DisplayCodeToChar(static_cast<std::uint16_t>(value(kHeader + i)), true));
        next = kHeader + length;
    }
    zone.SetRectAndText(kScreen, text.leftJustified(display::kScreenCells, u' '));
    std::array<std::optional<CIhmTextZoneVar>, kSlots> records;
    for (int slot = 0; slot < kSlots && next + 2 < present; ++slot) {
        const std::int32_t flags = value(next);
        // A slot never written takes no entries.
        if (!(flags & kFlagWritten))
            continue;
        const int position = value(next + 1);
        const int kind = value(next + 2);
        // The cursor moves on before the group is judged, so a rejected group still uses up its
        // three entries and its slot.
        next += 3;
        if (position == display::kVariableUnplaced || position < 0 || position >= display::kScreenCells ||
            !IsKnownKind(kind))
            continue;
        const bool isValue = kind == display::kVariableValue;
        if (isValue && connected && !(*connected)[static_cast<std::size_t>(slot)])
            continue;
        CIhmTextZoneVar variable;
        variable.column = position % display::kScreenColumns;
        variable.row = position / display::kScreenColumns;
        variable.text = QStringLiteral("?");
        variable.values = {flags & kFlagAllowed, isValue ? 0 : 1, kFlagWritten, kind, isValue ? slot : FixedKey(kind)};
        // Filled from the back: slot 0 lands in the last record, so AddVar receives the highest
        // slot first.
        records[static_cast<std::size_t>(kSlots - 1 - slot)] = variable;
    }
    for (const auto& record : records)
        if (record)
            zone.AddVar(*record);
}

bool WriteTextBlockZone(const CIhmTextZone& zone, ParamBlock& params)
{
    // The blanking is done on a copy, because the variables' cells must not be stored as text
    // while the caller's zone stays as it is.
    CIhmTextZone work = zone;
    work.BlankVars();
    const QString cells = work.GetText(kScreen).leftJustified(display::kScreenCells, u' ');
    int first = 0;
    while (first < cells.size() && cells[first] == u' ')
        ++first;
    const QString text = cells.trimmed();
    if (text.isEmpty())
        first = 0;

    // Value variables claim the slot named by their key first, and the other kinds then fill the
    // gaps from slot 0 up. With a value on key 1, a date goes to slot 0 and a time to slot 2.
    std::array<const CIhmTextZoneVar*, kSlots> placed{};
    for (int i = 0; i < zone.GetVarCount(); ++i) {
        const CIhmTextZoneVar* variable = zone.GetVar(i);
        const int key = variable->values[kTextVarKey];
        if (variable->values[kTextVarKind] == display::kVariableValue && key >= 0 && key < kSlots)
            placed[static_cast<std::size_t>(key)] = variable;
    }
    int from = 0;
    for (int i = 0; i < zone.GetVarCount(); ++i) {
        const CIhmTextZoneVar* variable = zone.GetVar(i);
        if (variable->values[kTextVarKind] == display::kVariableValue)
            continue;
        while (from < kSlots && placed[static_cast<std::size_t>(from)])
            ++from;
        if (from == kSlots)
            break;  // no free slot: the variable is dropped
        placed[static_cast<std::size_t>(from)] = variable;
    }

    std::vector<std::int32_t> entries{kFlagTextPresent, first, static_cast<std::int32_t>(text.size())};
    for (const QChar c : text)
        entries.push_back(display::CharToDisplayCode(c.unicode(), true));
    for (const CIhmTextZoneVar* variable : placed) {
        if (!variable) {
            // An empty slot still writes its three entries; without them the later groups would
            // move up and be read as other slots.
            entries.insert(entries.end(), {kFlagWritten, display::kVariableUnplaced, display::kVariableValue});
            continue;
        }
        const int kind = variable->values[kTextVarKind];
        entries.push_back(kFlagWritten | (variable->values[kTextVarAllowed] ? kFlagAllowed : 0) |
                          (kind != display::kVariableValue ? kFlagFixed : 0));
        entries.push_back(variable->column + variable->row * display::kScreenColumns);
        entries.push_back(kind);
    }
    entries.push_back(0);
    // Checked before the first write, so a refusal leaves the block's parameters untouched.
    if (static_cast<int>(entries.size()) > TextBlockEntryCount(params))
        return false;
    for (std::size_t i = 0; i < entries.size(); ++i)
        params.Entries[i].Val = entries[i];
    return true;
}
