/*
 * Turns the stored parameters of display and text blocks into the text shown on the screen. A text
 * block is read in two passes: ReadTextBlockZone decodes the characters and slots into a zone with
 * one-cell markers, then BuildTextBlockDisplay rebuilds that zone with the real placeholders and
 * lets it lay them over the text. Entry 2 holds the character count and the characters start at
 * entry 3; the slots follow directly, so their place depends on that count. The count is clamped
 * to the screen wherever it is read.
 */
#include "display/DisplayTexts.h"

#include "base/BaseUserInteraction.h"
#include "display/DisplayCodes.h"
#include "display/IhmTextZone.h"

#include <algorithm>

namespace display {

namespace {

constexpr std::int32_t kTextLayout = 0x40;
constexpr std::int32_t kSlotWritten = 0x80;
constexpr int kSlotUnplaced = 255;
constexpr int kSlots = 4;
constexpr int kSlotSize = 3;

constexpr int kKindDate = 1;
constexpr int kKindTime = 2;
constexpr int kKindValue = 20;
constexpr int kKindCalibration = 30;

// These keys do not depend on the slot. Values use their slot number, 0 to 3, as key, so the two
// ranges cannot meet.
constexpr std::int32_t kKeyDate = 128;
constexpr std::int32_t kKeyTime = 129;
constexpr std::int32_t kKeyCalibration = 130;

constexpr std::uint32_t kTextDate = 34079;          // "&Date"
constexpr std::uint32_t kTextTime = 34080;          // "&Heure"
constexpr std::uint32_t kTextCalibration = 34204;   // "&Calibration"

// An index outside the block reads as 0, which the slot loop takes for an unwritten slot.
std::int32_t Value(const ParamBlock& block, int index)
{
    return index >= 0 && index < kParamBlockPsBase ? block.Entries[index].Val : 0;
}

int StoredLength(const ParamBlock& block)
{
    return std::clamp<int>(Value(block, 2), 0, kScreenCells);
}

// Key of a slot's variable; nothing for a kind the screen does not know.
std::optional<std::int32_t> KeyOfKind(int kind, int slot)
{
    switch (kind) {
    case kKindValue:
        return slot;
    case kKindDate:
        return kKeyDate;
    case kKindTime:
        return kKeyTime;
    case kKindCalibration:
        return kKeyCalibration;
    default:
        return std::nullopt;
    }
}

// The zone of a text block's parameters: its text, and the variables of the
// written slots (slot k is record 3 - k; records go to the zone in order).
CIhmTextZone ReadTextBlockZone(const ParamBlock& block)
{
    CIhmTextZone zone;
    QString text;
    int position = 0;
    // With a count of 2 the slots start at entry 5; without the layout flag there is no text and
    // they start at entry 0.
    if (Value(block, 0) & kTextLayout) {
        const int offset = std::clamp<int>(Value(block, 1), 0, kScreenCells);
        const int length = StoredLength(block);
        text = QString(offset, u' ');
        for (int i = 0; i < length; ++i)
            text += QChar(DisplayCodeToChar(static_cast<std::uint16_t>(Value(block, 3 + i)), true));
        position = 3 + length;
    }
    zone.SetRectAndText({0, 0, kScreenColumns, kScreenRows}, text);

    std::array<std::optional<CIhmTextZoneVar>, kSlots> records;
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::int32_t flags = Value(block, position);
        // Position stays put here, so the remaining slots test the same entry: the first unwritten
        // slot ends the list.
        if (!(flags & kSlotWritten))
            continue;
        const int cell = Value(block, position + 1);
        const int kind = Value(block, position + 2);
        // Advances before the checks below, so a slot dropped for its cell or kind still uses up
        // its three entries and the next one is read from the right place.
        position += kSlotSize;
        const std::optional<std::int32_t> key = KeyOfKind(kind, slot);
        if (cell == kSlotUnplaced || cell < 0 || cell >= kScreenCells || !key)
            continue;
        CIhmTextZoneVar variable;
        variable.column = cell % kScreenColumns;
        variable.row = cell / kScreenColumns;
        variable.text = QStringLiteral("?");
        variable.values = {flags & 0x01, kind != kKindValue ? 1 : 0, flags & kSlotWritten, kind, *key};
        records[kSlots - 1 - slot] = variable;
    }
    for (const auto& record : records) {
        if (record)
            zone.AddVar(*record);
    }
    return zone;
}

QString Label(std::uint32_t number)
{
    return LoadResString(number).remove(u'&');
}

}  // namespace

QString DisplayLineToText(const ParamBlock& block)
{
    // The clamp also bounds the direct entry reads below: a count of 100000 reads one screen, a
    // negative one nothing.
    const int count = StoredLength(block);
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i)
        text += QChar(DisplayCodeToChar(static_cast<std::uint16_t>(block.Entries[3 + i].Val), true));
    return text;
}

QString GetDateFormatText(std::optional<int> documentDateFormat)
{
    const int format = documentDateFormat.value_or(2);
    if (format == 1)
        return QStringLiteral("MM.DD.YY");
    if (format == 2)
        return QStringLiteral("YY.MM.DD");
    return QStringLiteral("DD.MM.YY");
}

// Only ever lowers the stored start cell, and writes it back to the block. On 72 cells a width of
// 12 turns 65 into 60; a later width of 5 leaves 60 alone.
int ClampDisplayFieldWidth(ParamBlock& block, int fieldWidth)
{
    const int last = kScreenCells - fieldWidth;
    if (block.Entries[1].Val > last)
        block.Entries[1].Val = last;
    return block.Entries[1].Val;
}

QString BuildTextBlockDisplay(const ParamBlock& block, const TextBlockItems& items, std::array<QString, 4>* names)
{
    const CIhmTextZone read = ReadTextBlockZone(block);
    CIhmTextZone zone;
    zone.SetRectAndText(read.GetRect(), read.GetZoneText());
    // Slot 1 is shown as #2, or as #5 with the hardware clock, whose items take the first three
    // numbers.
    const int base = items.hardClock ? 4 : 1;
    for (int i = 0; i < read.GetVarCount(); ++i) {
        CIhmTextZoneVar variable = *read.GetVar(i);
        QString name;
        switch (variable.Key()) {
        case kKeyDate:
            variable.text = items.dateFormatText;
            name = variable.text + u' ' + Label(kTextDate);
            break;
        case kKeyTime:
            variable.text = QStringLiteral("HH:MM");
            name = variable.text + u' ' + Label(kTextTime);
            break;
        case kKeyCalibration:
            variable.text = QStringLiteral("CCC");
            name = variable.text + u' ' + Label(kTextCalibration);
            break;
        default: {
            const int number = variable.Key() + base;
            variable.text = QStringLiteral("**#%1**").arg(number);
            name = QStringLiteral(" #%1 ").arg(number) + items.valueLabels[variable.Key()];
            break;
        }
        }
        // A placeholder stays within its row.
        variable.text.truncate(kScreenColumns - variable.column);
        zone.AddVar(variable);
        // Names follow the zone's order, last slot first; array elements past the variable count
        // are left untouched.
        if (names)
            (*names)[i] = name;
    }
    TextZoneRect whole{0, 0, kScreenColumns, kScreenRows};
    QString screen = zone.GetTextWithVars(whole);
    // Cut and pad together guarantee exactly kScreenCells characters, whatever the overlay did to
    // the length.
    screen.truncate(kScreenCells);
    return screen.leftJustified(kScreenCells, u' ');
}

}  // namespace display
