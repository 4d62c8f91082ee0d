/*
 * Turns the raw data-log area into CSV text for one channel group at a time, and builds the names
 * of the files that receive it. Decoding walks a region from line feed to line feed, measures each
 * record from its own masks, formats it and appends the line. The layout's masks choose the
 * columns, while the record's masks tell which values are stored and where. Labels, units and
 * decimals come from the label table. File names start with a date placeholder that is replaced
 * later by a stamp. No state is kept between calls.
 */
#include "datalog/DatalogFormat.h"

#include <bit>
#include <cstring>

#include "base/FctLabelTable.h"

namespace {
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kErased = 0xFF;
constexpr std::size_t kEndMarkBytes = 12;
constexpr std::size_t kRegionHead = 4;
constexpr std::size_t kMaskBytes = 8;     // the three channel masks of a record
constexpr std::size_t kValues = 11;       // its first value
constexpr int kMaxDecimals = 5;
constexpr char kLineEnd[] = "\r\n";

// A code outside 64 to 66 gives an index outside 0 to 2, so callers test it or rely on a switch
// default.
int GroupIndex(int groupCode)
{
    return groupCode - kDatalogFirstGroupCode;
}

bool ValidGroup(int groupCode)
{
    return GroupIndex(groupCode) >= 0 && GroupIndex(groupCode) < kDatalogGroups;
}

// A field of at most `size` bytes up to its first NUL.
std::string Field(const std::uint8_t* bytes, std::size_t size)
{
    // A text that fills its whole field has no NUL, hence the search bounded by the field size.
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(bytes, 0, size));
    return std::string(reinterpret_cast<const char*>(bytes), end ? static_cast<std::size_t>(end - bytes) : size);
}

std::string TwoDigits(int value)
{
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// Whether the erased-flash mark starts at `at`: twelve 0xFF, or 0xFF up to
// the end of the area.
bool IsEndMark(const std::uint8_t* area, std::size_t size, std::size_t at)
{
    // Close to the end of the area fewer bytes are enough: three 0xFF in the last three positions
    // count as a mark.
    for (std::size_t i = at; i < at + kEndMarkBytes && i < size; ++i)
        if (area[i] != kErased)
            return false;
    return true;
}
}  // namespace

std::uint8_t DatalogLayout::GroupMask(int groupCode) const
{
    switch (GroupIndex(groupCode)) {
    case 0: return settings.Channels1to8;
    case 1: return settings.Channels9to16;
    case 2: return settings.Channels17to24;
    default: return 0;
    }
}

// Reads bytes 8 to 10, so the caller must first make sure they lie in the area. Masks 0x03, 0x00
// and 0x01 have three bits set and give 18 bytes; the range is 12 to 60.
std::size_t DatalogRecordLength(const std::uint8_t* record)
{
    std::size_t bits = 0;
    for (std::size_t i = 0; i < kDatalogGroups; ++i)
        bits += static_cast<std::size_t>(std::popcount(record[kMaskBytes + i]));
    return 12 + 2 * bits;
}

bool DatalogFindLineStart(const std::uint8_t* bytes, std::size_t size, std::size_t& index)
{
    // The byte at `index` itself is not examined, so the caller tests it first. On failure `index`
    // keeps its value.
    for (std::size_t at = index + 1; at <= index + kDatalogLineSearch && at < size; ++at) {
        if (bytes[at] == kLineFeed) {
            index = at;
            return true;
        }
    }
    return false;
}

LABEL_RECORD DatalogGetLabel(const std::uint8_t* labelTable, int channel)
{
    // A missing table or a channel out of range returns this zeroed record, which leads to a
    // default column title and to integer values.
    LABEL_RECORD record{};
    const std::ptrdiff_t section = GetLabelSectionOffset(kLabelDatalog, 0);
    const int count = GetLabelSectionSize(kLabelDatalog);
    if (labelTable && section >= 0 && channel >= 0 && channel < count) {
        const std::size_t at = static_cast<std::size_t>(section) + static_cast<std::size_t>(channel) * sizeof record;
        if (at + sizeof record <= CFctLabelTable::kSize)
            std::memcpy(&record, labelTable + at, sizeof record);
    }
    return record;
}

bool DatalogRecordValue(const std::uint8_t* record, int group, int channel, std::int16_t& value)
{
    // Values are packed without gaps, in group then channel order, so the position depends on how
    // many set bits come before. With masks 0x05 and 0x02, channel 1 of group 1 has two values
    // before it and starts at byte 15.
    std::size_t count = 0;
    for (int g = 0; g < kDatalogGroups; ++g) {
        const std::uint8_t mask = record[kMaskBytes + static_cast<std::size_t>(g)];
        for (int bit = 0; bit < kDatalogChannelsPerGroup; ++bit) {
            if (!(mask & (1u << bit)))
                continue;
            if (g == group && bit == channel) {
                const std::uint8_t* at = record + kValues + 2 * count;
                // The low byte comes first, and the cast restores the sign: FE FF reads as -2.
                value = static_cast<std::int16_t>(at[0] | at[1] << 8);
                return true;
            }
            ++count;
        }
    }
    return false;
}

std::string DatalogFormatValue(std::int16_t value, int decimals, std::uint8_t decimalSeparator)
{
    // Widened to int before negation, because 32768 does not fit in 16 bits.
    const int magnitude = value < 0 ? -static_cast<int>(value) : value;
    std::string digits = std::to_string(magnitude);
    const std::string sign = value < 0 ? "-" : "";
    if (decimalSeparator == 0 || decimals < 1 || decimals > kMaxDecimals)
        return sign + digits;
    const auto places = static_cast<std::size_t>(decimals);
    // Zeros fill the places the digits do not reach: -5 with two decimals and a point gives
    // "-0.05", whereas 1234 gives "12.34" below.
    if (digits.size() <= places)
        return sign + "0" + static_cast<char>(decimalSeparator) + std::string(places - digits.size(), '0') + digits;
    digits.insert(digits.size() - places, 1, static_cast<char>(decimalSeparator));
    return sign + digits;
}

std::string DatalogFormatRecord(const std::uint8_t* record, const DatalogLayout& layout, int groupCode)
{
    if (!ValidGroup(groupCode))
        return {};
    const int group = GroupIndex(groupCode);
    const std::uint8_t mask = layout.GroupMask(groupCode);
    const char separator = layout.Separator();
    std::string values;
    bool any = false;
    for (int channel = 0; channel < kDatalogChannelsPerGroup; ++channel) {
        if (!(mask & (1u << channel)))
            continue;
        // The separator goes in before the value is looked up, so an enabled channel missing from
        // this record leaves an empty cell and later columns stay aligned.
        values += separator;
        std::int16_t value = 0;
        if (DatalogRecordValue(record, group, channel, value)) {
            const LABEL_RECORD label = DatalogGetLabel(layout.labelTable, group * kDatalogChannelsPerGroup + channel);
            values += DatalogFormatValue(value, label.Decimals, layout.decimalSeparator);
            any = true;
        }
    }
    if (!any)
        return {};
    // Day/month/year, then hours:minutes:seconds.
    return TwoDigits(record[5]) + '/' + TwoDigits(record[6]) + '/' + TwoDigits(record[7]) + separator +
           TwoDigits(record[3]) + ':' + TwoDigits(record[2]) + ':' + TwoDigits(record[1]) + values + kLineEnd;
}

std::string DatalogBuildHeader(const DatalogLayout& layout, int groupCode)
{
    if (!ValidGroup(groupCode))
        return {};
    const char separator = layout.Separator();
    std::string line = std::string("DATE(DD/MM/YY)") + separator + "TIME(hh:mm:ss)" + separator;
    const std::uint8_t mask = layout.GroupMask(groupCode);
    for (int channel = 0; channel < kDatalogChannelsPerGroup; ++channel) {
        if (!(mask & (1u << channel)))
            continue;
        const int number = GroupIndex(groupCode) * kDatalogChannelsPerGroup + channel;
        const LABEL_RECORD label = DatalogGetLabel(layout.labelTable, number);
        std::string text = Field(label.Label, sizeof label.Label);
        // An unnamed channel is titled by its number counted from 1 across the groups: channel 2
        // of group code 65 becomes "DATALOG_11".
        if (text.empty())
            text = "DATALOG_" + std::to_string(number + 1);
        const std::string unit = Field(label.Unit, sizeof label.Unit);
        if (!unit.empty())
            text += " (" + unit + ")";
        line += text + separator;
    }
    return line + kLineEnd;
}

bool DatalogDecodeRecords(std::string& out, const std::uint8_t* area, std::size_t size, std::uint32_t offset,
                          const DatalogLayout& layout, int groupCode, std::size_t capacity)
{
    // A failure cuts `out` back to this length, so text the caller had already put there, such as
    // a header, survives.
    const std::size_t start = out.size();
    const auto fail = [&] {
        out.resize(start);
        return false;
    };
    if (!area || size == 0 || offset >= size)
        return fail();
    std::size_t position = static_cast<std::size_t>(offset) + kRegionHead;
    if (position > size)
        return fail();
    while (position < size) {
        // A record begins on its line feed. When the position is elsewhere, the region has either
        // reached erased flash or must be picked up again at a line feed nearby.
        if (area[position] != kLineFeed) {
            if (IsEndMark(area, size, position))
                return true;
            if (!DatalogFindLineStart(area, size, position))
                return fail();
        }
        if (IsEndMark(area, size, position))
            return true;
        // The record's masks, values and closing byte must all lie in the area.
        if (position + kValues > size)
            return fail();
        // The masks are readable only after the check above, and the length they give is checked
        // in turn before any value is read.
        const std::size_t length = DatalogRecordLength(area + position);
        if (position + length > size)
            return fail();
        const std::string line = DatalogFormatRecord(area + position, layout, groupCode);
        // Capacity counts the text added by this call alone and is tested before appending.
        if (out.size() - start + line.size() > capacity)
            return fail();
        out += line;
        // A record with no value for this group adds no text but is still stepped over. The length
        // is at least 12, so the loop always advances.
        position += length;
    }
    // A region that runs exactly to the end of the area succeeds without an erased mark.
    return true;
}

QString DatalogBaseName(const QString& controllerName)
{
    QString name;
    // Letters are judged by Unicode, so accented ones stay; "Pump/1" becomes "Pump_1".
    for (const QChar character : controllerName)
        name += character.isLetterOrNumber() || character == u' ' || character == u'_' || character == u'-'
                    ? character
                    : QChar(u'_');
    while (name.endsWith(u' '))
        name.chop(1);
    // Trimming serves the test alone, so leading spaces remain in the returned name.
    return name.trimmed().isEmpty() ? QStringLiteral("vexalabel") : name;
}

QString DatalogRangeText(int groupCode)
{
    switch (GroupIndex(groupCode)) {
    case 0: return QStringLiteral("1-8");
    case 1: return QStringLiteral("9-16");
    case 2: return QStringLiteral("17-24");
    default: return {};
    }
}

QString DatalogFileName(const QString& baseName, int groupCode)
{
    QString range = DatalogRangeText(groupCode);
    // For code 65 and base "Press" this gives "Press_9_16_YY_MM_DD_HH_MM_SS.csv". The placeholder
    // must match the one DatalogStampedName searches for.
    return baseName + u'_' + range.replace(u'-', u'_') + QStringLiteral("_YY_MM_DD_HH_MM_SS.csv");
}

QString DatalogStampedName(const QString& fileName, const QString& stamp)
{
    QString name = fileName;
    return name.replace(QStringLiteral("YY_MM_DD_HH_MM_SS"), stamp);
}

QString DatalogStamp(int year, int month, int day, int hour, int minute, int second)
{
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    // The parts follow the placeholder's order, each padded to two digits: year 2024 and month 3
    // begin "24_03".
    return two(year % 100) + u'_' + two(month) + u'_' + two(day) + u'_' + two(hour) + u'_' + two(minute) + u'_' +
           two(second);
}
