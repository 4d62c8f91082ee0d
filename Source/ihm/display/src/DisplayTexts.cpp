#include "display/DisplayTexts.h"

#include "base/BaseUserInteraction.h"
#include "display/DisplayCodes.h"
#include "display/IhmTextZone.h"

#include <algorithm>

namespace display {

namespace {

constexpr std::int32_t kKeyDate = 128;
constexpr std::int32_t kKeyTime = 129;
constexpr std::int32_t kKeyCalibration = 130;

constexpr std::uint32_t kTextDate = 34079;          // "&Date"
constexpr std::uint32_t kTextTime = 34080;          // "&Heure"
constexpr std::uint32_t kTextCalibration = 34204;   // "&Calibration"

std::int32_t Value(const ParamBlock& block, int index)
{
    return index >= 0 && index < kParamBlockPsBase ? block.Entries[index].Val : 0;
}


// Key of a slot's variable; nothing for a kind the screen does not know.
std::optional<std::int32_t> KeyOfKind(int kind, int slot)
{
    switch (kind) {
    case kVariableValue:
        return slot;
    case kVariableDate:
        return kKeyDate;
    case kVariableTime:
        return kKeyTime;
    case kVariableCalibration:
        return kKeyCalibration;
    default:
        return std::nullopt;
    }
}

// The zone of a text block's parameters: its text, and the variables of the
// written slotOfVar (slot k is record 3 - k; records go to the zone in order).
// `slotOfVar` receives the slot of each variable of the zone.
CIhmTextZone ReadTextBlockZone(const ParamBlock& block, std::array<int, 4>& slotOfVar)
{
    CIhmTextZone zone;
    QString text;
    if (Value(block, 0) & kTextBlockExtendedLayout) {
        const int offset = std::clamp<int>(Value(block, 1), 0, kScreenCells);
        text = QString(offset, u' ') + DisplayLineToText(block);
    }
    int position = TextBlockFirstDescriptor(block);
    zone.SetRectAndText({0, 0, kScreenColumns, kScreenRows}, text);

    std::array<std::optional<CIhmTextZoneVar>, kTextBlockDescriptors> records;
    slotOfVar.fill(-1);
    for (int slot = 0; slot < kTextBlockDescriptors; ++slot) {
        const std::int32_t flags = Value(block, position);
        if (!(flags & kVariableInUse))
            continue;
        const int cell = Value(block, position + 1);
        const int kind = Value(block, position + 2);
        position += kTextBlockDescriptorSize;
        const std::optional<std::int32_t> key = KeyOfKind(kind, slot);
        if (cell == kVariableUnplaced || cell < 0 || cell >= kScreenCells || !key)
            continue;
        CIhmTextZoneVar variable;
        variable.column = cell % kScreenColumns;
        variable.row = cell / kScreenColumns;
        variable.text = QStringLiteral("?");
        variable.values = {flags & 0x01, kind != kVariableValue ? 1 : 0, flags & kVariableInUse, kind, *key};
        records[kTextBlockDescriptors - 1 - slot] = variable;
    }
    for (int r = 0; r < kTextBlockDescriptors; ++r) {
        if (records[r]) {
            slotOfVar[zone.GetVarCount()] = kTextBlockDescriptors - 1 - r;
            zone.AddVar(*records[r]);
        }
    }
    return zone;
}

QString Label(std::uint32_t number)
{
    return LoadResString(number).remove(u'&');
}

}  // namespace

int TextBlockLength(const ParamBlock& block)
{
    return std::clamp<int>(block.Entries[2].Val, 0, kScreenCells);
}

int TextBlockFirstDescriptor(const ParamBlock& block)
{
    return (block.Entries[0].Val & kTextBlockExtendedLayout) ? TextBlockLength(block) + 3 : 0;
}

QString DisplayLineToText(const ParamBlock& block)
{
    const int count = TextBlockLength(block);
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

int ClampDisplayFieldWidth(ParamBlock& block, int fieldWidth)
{
    const int last = kScreenCells - fieldWidth;
    if (block.Entries[1].Val > last)
        block.Entries[1].Val = last;
    return block.Entries[1].Val;
}

QString BuildTextBlockDisplay(const ParamBlock& block, const TextBlockItems& items, std::array<QString, 4>* names)
{
    std::array<int, 4> slotOfVar{};
    const CIhmTextZone read = ReadTextBlockZone(block, slotOfVar);
    CIhmTextZone zone;
    zone.SetRectAndText(read.GetRect(), read.GetZoneText());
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
        if (names)
            (*names)[slotOfVar[i]] = name;
    }
    TextZoneRect whole{0, 0, kScreenColumns, kScreenRows};
    QString screen = zone.GetTextWithVars(whole);
    screen.truncate(kScreenCells);
    return screen.leftJustified(kScreenCells, u' ');
}

}  // namespace display
