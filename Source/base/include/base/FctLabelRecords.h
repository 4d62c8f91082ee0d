// Network labels: the 37-byte label record, the section types of the label
// table and the text form in which sections travel to the label file and to
// the parameter pages.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "K52Layout.h"

#pragma pack(push, 1)
struct LABEL_RECORD {
    std::uint8_t Label[24];      // 8-bit text, unused bytes zero
    std::int16_t DefaultValue;
    std::uint8_t Unit[5];        // 8-bit text, unused bytes zero or spaces
    std::uint8_t Decimals;
    std::uint8_t Blank[5];       // 0xFF x 5 in a record never set, zeros once set
};
#pragma pack(pop)
K52_RECORD_SIZE(LABEL_RECORD, 37);
K52_RECORD_OFFSET(LABEL_RECORD, DefaultValue, 24);
K52_RECORD_OFFSET(LABEL_RECORD, Unit, 26);
K52_RECORD_OFFSET(LABEL_RECORD, Decimals, 31);
K52_RECORD_OFFSET(LABEL_RECORD, Blank, 32);

// An EVENT entry: the event's name, its data 1 and its data 2.
inline constexpr int kLabelRecordsPerEvent = 3;
inline constexpr int kLabelEventEntries = 24;

// Section types of the label table.
enum LabelSectionType : int {
    kLabelDatalog = 0,
    kLabelEvent = 1,
    kLabelXBin = 2,
    kLabelXWin = 3,
    kLabelXBout = 4,
    kLabelXWout = 5,
    kLabelMBin = 6,
    kLabelMWin = 7,
    kLabelMBout = 8,
    kLabelMWout = 9,
};
inline constexpr int kLabelPortCount = 4;

// A record in text form (trailing spaces removed).
struct LabelText {
    QString label;
    std::int16_t defaultValue = 0;
    QString unit;
    std::int32_t decimals = 0;
    bool operator==(const LabelText&) const = default;
};

// An EVENT entry in text form.
struct EventLabelText {
    QString name;
    LabelText data1;
    LabelText data2;
    bool operator==(const EventLabelText&) const = default;
};

void InitLabelRecord(LABEL_RECORD& record);
bool IsLabelRecordBlank(const LABEL_RECORD& record);
bool AreLabelRecordsBlank(const LABEL_RECORD* records, std::size_t count);

// Records of a section: 16 for types 2 and 4, 128 for 6 to 9, 24 otherwise
// (EVENT: 24 entries of three records).
int GetLabelSectionSize(int type);
// The section's element name in the label file ("DATALOG", "XWINCOM2", ...).
QString FormatLabelSectionName(int type, unsigned port);
bool IsOutputLabelSection(int type);
bool IsBitLabelSection(int type);
// Start address offset and function code of the Modbus blocks; 0 for other types.
int GetModbusSectionOffset(int type);
int GetModbusFunctionCode(int type);

// Conversions between records and texts. Texts are Windows-1252; a field
// that fills its bytes without a NUL is read up to the field's end.
std::vector<LabelText> LabelRecordsToTexts(const LABEL_RECORD* records, std::size_t count);
// Label at most 24, unit at most 5 characters, zero-filled (a text that
// fills its field has no NUL); the blank marker becomes 0.
void TextsToLabelRecords(const std::vector<LabelText>& texts, LABEL_RECORD* records, std::size_t count);
LabelText LabelRecordToText(const LABEL_RECORD& record);
void TextToLabelRecord(const LabelText& text, LABEL_RECORD& record);
std::vector<EventLabelText> EventRecordsToTexts(const LABEL_RECORD* records, std::size_t entries);

// Summary of a Modbus exchange for the Modbus parameter pages.
struct ModbusBlockParams {
    std::int32_t entry = 0;
    std::int32_t serverReference = 0;
    QString serverLabel;
    std::int32_t values[3] = {};
};
void InitModbusBlockParams(ModbusBlockParams& params);
// From and to a stored Modbus exchange record: the entry number is its word
// 0, the three values its words 2, 3 and 4.
void ModbusBlockParamsFrom(ModbusBlockParams& params, const std::uint16_t* exchange);
void ModbusBlockParamsTo(const ModbusBlockParams& params, std::uint16_t* exchange);
