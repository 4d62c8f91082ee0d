/*
 * Converts between the fixed-size LABEL_RECORD and QString texts, and answers questions about a
 * section type: its label count, name, direction and Modbus numbers. Reading goes through
 * FieldToText and writing through TextToField, both in Windows-1252. A record is blank only in the
 * exact state InitLabelRecord leaves. The Modbus block parameters travel separately, in a small
 * array of words.
 */
#include "base/FctLabelRecords.h"

#include "platform/CodePage1252Qt.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr std::uint8_t kBlankMarker = 0xFF;

// The text of a field up to its first NUL or its end, trailing spaces
// removed.
QString FieldToText(const std::uint8_t* field, std::size_t size)
{
    const auto* end = std::find(field, field + size, std::uint8_t{0});
    QString text = k52::platform::DecodeCp1252(
        QByteArrayView(reinterpret_cast<const char*>(field), end - field));
    // Space-padded fields thus read like zero-filled ones: a unit made of spaces becomes an empty
    // text.
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// The whole field is text: a label of 24 characters fills it without a
// NUL, and shorter ones are zero-filled, so that the controller's data-log
// headers carry no trailing blanks.
void TextToField(const QString& text, std::uint8_t* field, std::size_t size)
{
    std::memset(field, 0, size);
    const QByteArray bytes = k52::platform::EncodeCp1252(text);
    // A text longer than the field is cut at the field's size.
    std::memcpy(field, bytes.constData(), std::min<std::size_t>(bytes.size(), size));
}

}  // namespace

void InitLabelRecord(LABEL_RECORD& record)
{
    std::memset(&record, 0, sizeof record);
    // This filler tells a record never set from one set to empty texts, whose Blank bytes
    // TextToLabelRecord makes 0.
    std::memset(record.Blank, kBlankMarker, sizeof record.Blank);
}

bool IsLabelRecordBlank(const LABEL_RECORD& record)
{
    LABEL_RECORD blank;
    InitLabelRecord(blank);
    return std::memcmp(&record, &blank, sizeof record) == 0;
}

bool AreLabelRecordsBlank(const LABEL_RECORD* records, std::size_t count)
{
    return std::all_of(records, records + count, IsLabelRecordBlank);
}

int GetLabelSectionSize(int type)
{
    switch (type) {
    case kLabelXBin:
    case kLabelXBout:
        return 16;
    case kLabelMBin:
    case kLabelMWin:
    case kLabelMBout:
    case kLabelMWout:
        return 128;
    default:
        // For EVENT this counts events, not records; CFctLabelTable::RecordCount multiplies it
        // out.
        return 24;
    }
}

QString FormatLabelSectionName(int type, unsigned port)
{
    // Indexed directly by type, so the order must match the type constants; the null entries lie
    // below kLabelXBin and are refused before the lookup. MBIN on port 3 gives MBINCOM3.
    static const char* const kPortFormats[] = {
        nullptr, nullptr, "XBINCOM", "XWINCOM", "XBOUTCOM", "XWOUTCOM",
        "MBINCOM", "MWINCOM", "MBOUTCOM", "MWOUTCOM",
    };
    if (type == kLabelDatalog)
        return QStringLiteral("DATALOG");
    if (type == kLabelEvent)
        return QStringLiteral("EVENT");
    if (type < kLabelXBin || type > kLabelMWout)
        return {};
    return QString::fromLatin1(kPortFormats[type]) + QString::number(port);
}

bool IsOutputLabelSection(int type)
{
    return type == kLabelDatalog || type == kLabelEvent || type == kLabelXBout || type == kLabelXWout
        || type == kLabelMBout || type == kLabelMWout;
}

bool IsBitLabelSection(int type)
{
    switch (type) {
    case kLabelDatalog:
    case kLabelEvent:
    case kLabelXWin:
    case kLabelXWout:
    case kLabelMWin:
    case kLabelMWout:
        return false;
    default:
        // Unknown types end up here too and count as bits.
        return true;
    }
}

int GetModbusSectionOffset(int type)
{
    switch (type) {
    case kLabelMBin:
        return 16;
    case kLabelMBout:
        return 48;
    case kLabelMWout:
        return 32;
    default:
        // MWIN relies on this 0, which completes the steps of 16: MWIN 0, MBIN 16, MWOUT 32, MBOUT
        // 48. A type that is not Modbus gets 0 as well.
        return 0;
    }
}

// These are the Modbus protocol's codes: read coils (1), read holding registers (3), write
// multiple coils (15) and registers (16). 0 means the type has none.
int GetModbusFunctionCode(int type)
{
    switch (type) {
    case kLabelMBin:
        return 1;
    case kLabelMWin:
        return 3;
    case kLabelMBout:
        return 15;
    case kLabelMWout:
        return 16;
    default:
        return 0;
    }
}

LabelText LabelRecordToText(const LABEL_RECORD& record)
{
    LabelText text;
    text.label = FieldToText(record.Label, sizeof record.Label);
    // The label table packs records 37 bytes apart, so this word falls on an odd address in every
    // other record; copying bytes avoids an unaligned access.
    std::memcpy(&text.defaultValue, reinterpret_cast<const std::uint8_t*>(&record) + offsetof(LABEL_RECORD, DefaultValue),
                sizeof text.defaultValue);
    text.unit = FieldToText(record.Unit, sizeof record.Unit);
    text.decimals = record.Decimals;
    return text;
}

void TextToLabelRecord(const LabelText& text, LABEL_RECORD& record)
{
    TextToField(text.label, record.Label, sizeof record.Label);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offsetof(LABEL_RECORD, DefaultValue), &text.defaultValue,
                sizeof text.defaultValue);
    TextToField(text.unit, record.Unit, sizeof record.Unit);
    record.Decimals = static_cast<std::uint8_t>(text.decimals);
    std::memset(record.Blank, 0, sizeof record.Blank);
}

std::vector<LabelText> LabelRecordsToTexts(const LABEL_RECORD* records, std::size_t count)
{
    std::vector<LabelText> texts;
    texts.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        texts.push_back(LabelRecordToText(records[i]));
    return texts;
}

void TextsToLabelRecords(const std::vector<LabelText>& texts, LABEL_RECORD* records, std::size_t count)
{
    // Records past the last text keep what they held.
    for (std::size_t i = 0; i < count && i < texts.size(); ++i)
        TextToLabelRecord(texts[i], records[i]);
}

std::vector<EventLabelText> EventRecordsToTexts(const LABEL_RECORD* records, std::size_t entries)
{
    std::vector<EventLabelText> texts;
    texts.reserve(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        // Here entries counts events, so the step is a whole group of records: the first supplies
        // only its label, the next two their full contents.
        const LABEL_RECORD* entry = records + i * kLabelRecordsPerEvent;
        texts.push_back({LabelRecordToText(entry[0]).label, LabelRecordToText(entry[1]),
                         LabelRecordToText(entry[2])});
    }
    return texts;
}

void InitModbusBlockParams(ModbusBlockParams& params)
{
    params = ModbusBlockParams{};
}

void ModbusBlockParamsFrom(ModbusBlockParams& params, const std::uint16_t* exchange)
{
    // Word 1 is skipped, so the array needs at least five words: 0 for the entry, 2 to 4 for the
    // values.
    params.entry = exchange[0];
    for (int i = 0; i < 3; ++i)
        params.values[i] = exchange[2 + i];
}

void ModbusBlockParamsTo(const ModbusBlockParams& params, std::uint16_t* exchange)
{
    // Word 1 keeps whatever the caller had there.
    exchange[0] = static_cast<std::uint16_t>(params.entry);
    for (int i = 0; i < 3; ++i)
        exchange[2 + i] = static_cast<std::uint16_t>(params.values[i]);
}
