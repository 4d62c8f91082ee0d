// Byte fixtures of the data-log tests: records, regions, a label table, and
// texts that name their number.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/BaseUserInteraction.h"
#include "base/FctLabelTable.h"
#include "datalog/DatalogFormat.h"

using Bytes = std::vector<std::uint8_t>;

struct DatalogSample {
    std::uint8_t second = 5, minute = 4, hour = 3, day = 9, month = 8, year = 26;
    std::uint8_t masks[3] = {};
    std::vector<std::int16_t> values;  // in the order of the set mask bits
};

Bytes Record(const DatalogSample& sample);
// A region: four skipped bytes, the records, the erased-flash mark.
Bytes Region(const std::vector<Bytes>& records);

// A label table whose DATALOG records the tests set.
class LabelTableFixture {
public:
    LabelTableFixture() : bytes(CFctLabelTable::kSize, 0) {}
    // NUL-padded text and unit, as the workshop writes them.
    void Set(int channel, const std::string& text, const std::string& unit, std::uint8_t decimals);
    // Raw 24 text bytes (a controller's space-padded record).
    void SetRawText(int channel, const std::string& text24);
    Bytes bytes;
};

DatalogLayout Layout(const LabelTableFixture& labels, std::uint8_t mask1, std::uint8_t mask2, std::uint8_t mask3,
                     char separator = ';', std::uint8_t decimalSeparator = ',');

class DatalogTestUi : public IBaseUserInteraction {
public:
    QString LoadResString(uint32_t number) override;
    int MessageBoxText(const QString& text, uint32_t boxType) override;
    void ShowDeletedFunctions(const QStringList&, bool) override {}
    struct Box {
        QString text;
        uint32_t type;
    };
    std::vector<Box> boxes;
    std::deque<int> answers;
    bool Shown(uint32_t number) const;
};
