// The controller's data-log area turned into CSV text: its records, one per
// sample, decoded group by group (channels 1-8, 9-16 and 17-24) with the
// labels, units and decimals of the label table read from the controller.
// Every index into the area is bounded by its size; the text is 8-bit
// (Windows-1252) as the labels are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <QString>

#include "CarteFilleRecords.h"
#include "base/FctLabelRecords.h"

// Group codes: 64 channels 1-8, 65 channels 9-16, 66 channels 17-24.
inline constexpr int kDatalogFirstGroupCode = 64;
inline constexpr int kDatalogGroups = 3;
inline constexpr int kDatalogChannelsPerGroup = 8;
// The text of one group never grows beyond this.
inline constexpr std::size_t kDatalogTextCapacity = 8388608;
inline constexpr std::size_t kDatalogLineSearch = 60;

// What the formatting reads: the data-log settings of the controller's
// configuration (channel masks, field separator), the decimal separator (0:
// integers) and the 53282-byte label table.
struct DatalogLayout {
    DatalogSettings settings{};
    std::uint8_t decimalSeparator = 0;
    const std::uint8_t* labelTable = nullptr;

    std::uint8_t GroupMask(int groupCode) const;
    char Separator() const { return static_cast<char>(settings.ColumnSeparator); }
};

// 12 + 2 × the set bits of the record's three mask bytes.
std::size_t DatalogRecordLength(const std::uint8_t* record);
// The next line feed after `index` within 60 bytes and before `size`.
bool DatalogFindLineStart(const std::uint8_t* bytes, std::size_t size, std::size_t& index);
// The record of channel 0-23 in the DATALOG section of the label table.
LABEL_RECORD DatalogGetLabel(const std::uint8_t* labelTable, int channel);
// The record's value of a channel of a group; false when it carries none.
bool DatalogRecordValue(const std::uint8_t* record, int group, int channel, std::int16_t& value);
// The value with `decimals` digits after the separator (0: a plain integer).
std::string DatalogFormatValue(std::int16_t value, int decimals, std::uint8_t decimalSeparator);
// One CSV line of the record for the group; empty when it has no value for
// any channel of the group.
std::string DatalogFormatRecord(const std::uint8_t* record, const DatalogLayout& layout, int groupCode);
// The header line of a group.
std::string DatalogBuildHeader(const DatalogLayout& layout, int groupCode);
// The group's lines of the area of `size` bytes from its region at `offset`,
// appended to `out`; false (and `out` emptied) when the region's framing is
// lost, a record runs past the area, or the text would exceed its capacity.
bool DatalogDecodeRecords(std::string& out, const std::uint8_t* area, std::size_t size, std::uint32_t offset,
                          const DatalogLayout& layout, int groupCode,
                          std::size_t capacity = kDatalogTextCapacity);

// The controller's name as a file name: letters, digits, spaces, "_" and
// "-" kept, everything else "_", trailing spaces dropped; "vexalabel" when
// nothing is left.
QString DatalogBaseName(const QString& controllerName);
// "<base>_1_8_YY_MM_DD_HH_MM_SS.csv" and the two other groups.
QString DatalogFileName(const QString& baseName, int groupCode);
// The file name with its "YY_MM_DD_HH_MM_SS" replaced by the stamp.
QString DatalogStampedName(const QString& fileName, const QString& stamp);
// "%s_%02d_%02d_%02d_%02d_%02d": two-digit year, month, day, hour, minute, second.
QString DatalogStamp(int year, int month, int day, int hour, int minute, int second);
// "1-8", "9-16", "17-24".
QString DatalogRangeText(int groupCode);
