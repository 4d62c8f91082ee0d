#include "DatalogTestSupport.h"

#include <algorithm>
#include <cstring>

Bytes Record(const DatalogSample& sample)
{
    // Eleven bytes come before the values, so one value makes a record of 14 bytes and three make
    // 18. The number of values must match the set mask bits, which is not checked here.
    Bytes out{0x0A, sample.second, sample.minute, sample.hour, 0, sample.day, sample.month, sample.year,
              sample.masks[0], sample.masks[1], sample.masks[2]};
    for (const std::int16_t value : sample.values) {
        // Low byte first: -1234 is 0xFB2E and is stored as 2E FB.
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
        out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    out.push_back(0x0D);
    return out;
}

Bytes Region(const std::vector<Bytes>& records)
{
    Bytes out{0, 0, 0, 0};
    for (const Bytes& record : records)
        out.insert(out.end(), record.begin(), record.end());
    out.insert(out.end(), 12, 0xFF);
    return out;
}

void LabelTableFixture::Set(int channel, const std::string& text, const std::string& unit, std::uint8_t decimals)
{
    // Starts zeroed, so short texts are NUL-padded; a text that fills its field has no NUL, and a
    // longer one is cut.
    LABEL_RECORD record{};
    std::memcpy(record.Label, text.data(), std::min(text.size(), sizeof record.Label));
    std::memcpy(record.Unit, unit.data(), std::min(unit.size(), sizeof record.Unit));
    record.Decimals = decimals;
    const auto at = static_cast<std::size_t>(GetLabelSectionOffset(kLabelDatalog, 0)) +
                    static_cast<std::size_t>(channel) * sizeof record;
    std::memcpy(bytes.data() + at, &record, sizeof record);
}

void LabelTableFixture::SetRawText(int channel, const std::string& text24)
{
    const auto at = static_cast<std::size_t>(GetLabelSectionOffset(kLabelDatalog, 0)) +
                    static_cast<std::size_t>(channel) * sizeof(LABEL_RECORD);
    // Overwrites only the text at the start of the record; its unit and decimals stay as they
    // were.
    std::memcpy(bytes.data() + at, text24.data(), std::min<std::size_t>(text24.size(), 24));
}

DatalogLayout Layout(const LabelTableFixture& labels, std::uint8_t mask1, std::uint8_t mask2, std::uint8_t mask3,
                     char separator, std::uint8_t decimalSeparator)
{
    DatalogLayout layout;
    layout.settings.Channels1to8 = mask1;
    layout.settings.Channels9to16 = mask2;
    layout.settings.Channels17to24 = mask3;
    layout.settings.ColumnSeparator = static_cast<std::uint8_t>(separator);
    layout.decimalSeparator = decimalSeparator;
    // Points into the fixture's bytes, so the fixture must outlive the layout.
    layout.labelTable = labels.bytes.data();
    return layout;
}

QString DatalogTestUi::LoadResString(uint32_t number)
{
    switch (number) {
    case 40034: return QStringLiteral("#40034 %s");
    case 40035: return QStringLiteral("#40035 %s / %s");
    case 40036: return QStringLiteral("#40036%s");
    default: return QStringLiteral("#%1").arg(number);
    }
}

int DatalogTestUi::MessageBoxText(const QString& text, uint32_t boxType)
{
    boxes.push_back({text, boxType});
    // The low four bits hold the button set; a box without a Yes/No choice uses up no queued
    // answer.
    if ((boxType & 0xF) != kBaseMbYesNo)
        return kBaseIdOk;
    // An unplanned question is answered No, so a test must queue a Yes to go further.
    if (answers.empty())
        return kBaseIdNo;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

bool DatalogTestUi::Shown(uint32_t number) const
{
    const QString prefix = QStringLiteral("#%1").arg(number);
    // Searches the whole text because the summary can join two numbered messages in one box.
    return std::any_of(boxes.begin(), boxes.end(), [&](const Box& box) { return box.text.contains(prefix); });
}
