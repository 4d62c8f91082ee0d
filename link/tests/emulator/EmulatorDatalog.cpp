/*
 * Turns the CSV text of a data log into channels and samples, then lays them out as bytes in the
 * emulated controller's memory. Parsing goes line by line: the heading line fixes the channels,
 * the first sample fixes the decimals of each, and later samples must agree with both. Storing
 * checks nothing again, so it relies on the limits that parsing enforces on channel count, label
 * and unit lengths, and total size. The size computed while parsing must follow the same record
 * layout that storing writes.
 */
#include "EmulatorDatalog.h"

#include <cstdlib>
#include <sstream>

namespace k52emu {
namespace {

constexpr const char* kDateHeading = "DATE(DD/MM/YY)";
constexpr const char* kTimeHeading = "TIME(hh:mm:ss)";
// A label record holds the text in bytes 0 to 23, the unit in 26 to 30 and the decimals in 31; the
// rest of its 37 bytes stays zero.
constexpr std::size_t kLabelBytes = 37;
constexpr std::size_t kLabelTextBytes = 24;
constexpr std::size_t kUnitOffset = 26;
constexpr std::size_t kUnitBytes = 5;
constexpr std::size_t kDecimalsOffset = 31;
constexpr int kMaxDecimals = 5;
constexpr std::uint8_t kRecordStart = 0x0A;
constexpr std::size_t kRegionHead = 4;
constexpr std::size_t kRegionEnd = 12; // bytes 0xFF

// std::getline reports no empty field after a last separator, so that one is added by hand: "a;b;"
// gives "a", "b" and "". An empty line gives no fields.
std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    if (!line.empty() && line.back() == separator)
        fields.emplace_back();
    return fields;
}

// "12/03/27" or "07:08:09": three numbers of two digits, each within its bounds.
bool ParseTriple(const std::string& text, char separator, const int (&high)[3], int (&out)[3])
{
    if (text.size() != 8 || text[2] != separator || text[5] != separator)
        return false;
    for (int part = 0; part < 3; ++part) {
        const char tens = text[part * 3];
        const char units = text[part * 3 + 1];
        if (tens < '0' || tens > '9' || units < '0' || units > '9')
            return false;
        out[part] = (tens - '0') * 10 + (units - '0');
        // Just the upper bound is checked here: zero suits hours, minutes, seconds and years, and
        // the caller refuses a zero day or month.
        if (out[part] > high[part])
            return false;
    }
    return true;
}

// A value with the channel's decimals: "-12,5" with 1 decimal is -125.
bool ParseValue(const std::string& text, int decimals, char decimalSeparator, std::int16_t& value)
{
    std::string digits = text;
    const std::size_t comma = text.find(decimalSeparator);
    if (comma != std::string::npos) {
        // For "12,5" the size is 4 and the comma is at 2, so 4 - 2 - 1 = 1 decimal. The count must
        // match exactly: "12,50" is refused in a channel with 1 decimal.
        if (static_cast<int>(text.size() - comma - 1) != decimals)
            return false;
        digits.erase(comma, 1);
    } else if (decimals != 0) {
        return false;
    }
    // Without this test an empty field would pass as 0, since strtol converts nothing and leaves
    // end on the terminator.
    if (digits.empty() || digits == "-")
        return false;
    char* end = nullptr;
    const long number = std::strtol(digits.c_str(), &end, 10);
    // For a number too long for it, strtol returns the limit of long, which this range refuses as
    // well.
    if (*end != '\0' || number < -32768 || number > 32767)
        return false;
    value = static_cast<std::int16_t>(number);
    return true;
}

// "Label (unit)" or "Label".
bool ParseHeading(const std::string& heading, DatalogChannel& channel)
{
    channel.label = heading;
    if (heading.size() > 3 && heading.back() == ')') {
        // The last " (" opens the unit, so "Tank (north) (bar)" gives the label "Tank (north)" and
        // the unit "bar". As the heading ends in ")", open is at most size - 3 and the unit's
        // length cannot go below zero.
        const std::size_t open = heading.rfind(" (");
        if (open != std::string::npos) {
            channel.label = heading.substr(0, open);
            channel.unit = heading.substr(open + 2, heading.size() - open - 3);
        }
    }
    // StoreDatalog copies label and unit without a bound of its own; these limits keep them inside
    // their fields of the record.
    return !channel.label.empty() && channel.label.size() <= kLabelTextBytes && channel.unit.size() <= kUnitBytes;
}

// std::getline removes the line feed alone; a carriage return left behind would spoil the last
// heading or value of the line.
std::string WithoutCarriageReturn(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The head of the region, a record a sample, the region's end.
std::size_t AreaSize(const EmulatedDatalog& log)
{
    // A record is 8 bytes of head, 3 of masks, 2 a channel and a closing zero. Two channels and 10
    // samples take 4 + 10 * 16 + 12 = 176 bytes.
    return kRegionHead + log.samples.size() * (12 + 2 * log.channels.size()) + kRegionEnd;
}

} // namespace

bool ParseDatalogCsv(const std::string& text, EmulatedDatalog& log, std::string& error)
{
    // Parsing starts from the default separators, whatever the caller had set. After a failure the
    // log may hold part of the text.
    log = EmulatedDatalog{};
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line)) {
        error = "the data log is empty";
        return false;
    }
    std::vector<std::string> headings = Split(WithoutCarriageReturn(line), log.separator);
    // Drops the empty heading that a trailing separator gives. Sample lines have no such
    // allowance: their field count must equal that of the headings.
    if (!headings.empty() && headings.back().empty())
        headings.pop_back();
    if (headings.size() < 3 || headings[0] != kDateHeading || headings[1] != kTimeHeading ||
        headings.size() - 2 > static_cast<std::size_t>(kDatalogChannels)) {
        error = "line 1: DATE(DD/MM/YY);TIME(hh:mm:ss); then 1 to 24 channels";
        return false;
    }
    for (std::size_t column = 2; column < headings.size(); ++column) {
        DatalogChannel channel;
        if (!ParseHeading(headings[column], channel)) {
            error = "line 1: channel " + std::to_string(column - 1) + ": a label of 1 to 24 characters, a unit of 5 at most";
            return false;
        }
        log.channels.push_back(channel);
    }
    // Blank lines are skipped but still counted, so messages name the line's real place in the
    // text.
    for (int number = 2; std::getline(in, line); ++number) {
        line = WithoutCarriageReturn(line);
        if (line.empty())
            continue;
        const std::vector<std::string> fields = Split(line, log.separator);
        const std::string where = "line " + std::to_string(number) + ": ";
        DatalogSample sample;
        int date[3] = {};
        int time[3] = {};
        // The field count is compared first: it guarantees that fields[0] and fields[1] exist
        // here, and that each later column has its channel below.
        if (fields.size() != headings.size() || !ParseTriple(fields[0], '/', {31, 12, 99}, date) ||
            !ParseTriple(fields[1], ':', {23, 59, 59}, time) || date[0] == 0 || date[1] == 0) {
            error = where + "DD/MM/YY;hh:mm:ss and a value for each channel";
            return false;
        }
        sample.day = date[0];
        sample.month = date[1];
        sample.year = date[2];
        sample.hour = time[0];
        sample.minute = time[1];
        sample.second = time[2];
        for (std::size_t column = 2; column < fields.size(); ++column) {
            DatalogChannel& channel = log.channels[column - 2];
            // The first sample sets the channel's decimals.
            if (log.samples.empty()) {
                // "0,250" has size 5 and its comma at 1, so the channel gets 3 decimals.
                const std::size_t comma = fields[column].find(log.decimalSeparator);
                channel.decimals = comma == std::string::npos ? 0 : static_cast<int>(fields[column].size() - comma - 1);
            }
            std::int16_t value = 0;
            if (channel.decimals > kMaxDecimals ||
                !ParseValue(fields[column], channel.decimals, log.decimalSeparator, value)) {
                error = where + "channel " + std::to_string(column - 1) + ": a whole number from -32768 to 32767, with " +
                        std::to_string(channel.decimals) + " decimals";
                return false;
            }
            sample.values.push_back(value);
        }
        log.samples.push_back(sample);
        // Tested after each sample, so reading stops at the first one too many. With 24 channels a
        // record takes 60 bytes, and 104861 samples fit.
        if (AreaSize(log) > kDatalogAreaMax) {
            error = where + "more samples than a controller's data-log area holds";
            return false;
        }
    }
    return true;
}

void StoreDatalog(ControllerState& state, const EmulatedDatalog& log)
{
    // Channel n is bit (n - 1) % 8 of the mask of group (n - 1) / 8.
    Bytes masks(3, 0);
    // Ten channels give the masks 0xFF, 0x03 and 0x00. The three bytes have room for 24 channels,
    // the most that ParseDatalogCsv accepts.
    for (std::size_t channel = 0; channel < log.channels.size(); ++channel)
        masks[channel / 8] |= static_cast<std::uint8_t>(1u << (channel % 8));
    state.Store(AddressSpace::Extended, kDatalogSettings + 20, masks);
    state.Store(AddressSpace::Extended, kDatalogSettings + 27,
                {static_cast<std::uint8_t>(log.separator), static_cast<std::uint8_t>(log.decimalSeparator)});

    // One region for the three groups: each record carries every channel.
    Bytes area(kRegionHead, 0);
    for (const DatalogSample& sample : log.samples) {
        const Bytes head = {kRecordStart,
                            static_cast<std::uint8_t>(sample.second),
                            static_cast<std::uint8_t>(sample.minute),
                            static_cast<std::uint8_t>(sample.hour),
                            0,
                            static_cast<std::uint8_t>(sample.day),
                            static_cast<std::uint8_t>(sample.month),
                            static_cast<std::uint8_t>(sample.year)};
        area.insert(area.end(), head.begin(), head.end());
        area.insert(area.end(), masks.begin(), masks.end());
        for (const std::int16_t value : sample.values) {
            // -125 becomes 0xFF83 and is stored low byte first: 0x83, then 0xFF.
            const auto bits = static_cast<std::uint16_t>(value);
            area.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            area.push_back(static_cast<std::uint8_t>(bits >> 8));
        }
        area.push_back(0);
    }
    area.insert(area.end(), kRegionEnd, 0xFF);
    state.Store(AddressSpace::Extended, kDatalogArea, area);

    Bytes info(16, 0); // the three groups' offsets (0), then the size, little-endian
    // An area of 176 bytes puts 0xB0, 0, 0, 0 in bytes 12 to 15.
    for (int shift = 0; shift < 32; shift += 8)
        info[12 + static_cast<std::size_t>(shift / 8)] = static_cast<std::uint8_t>(area.size() >> shift);
    state.Store(AddressSpace::Extended, kDatalogInfo, info);

    // All 24 records are written, the unused ones as zeros, so no label of an earlier log with
    // more channels remains.
    Bytes labels(kLabelBytes * kDatalogChannels, 0);
    for (std::size_t channel = 0; channel < log.channels.size(); ++channel) {
        std::uint8_t* record = labels.data() + channel * kLabelBytes;
        const DatalogChannel& given = log.channels[channel];
        std::copy(given.label.begin(), given.label.end(), record);
        std::copy(given.unit.begin(), given.unit.end(), record + kUnitOffset);
        record[kDecimalsOffset] = static_cast<std::uint8_t>(given.decimals);
    }
    state.Store(AddressSpace::Extended, kDatalogLabels, labels);
    state.Store(AddressSpace::Base, kConfigTable + kProgramMarkOffset, {kProgramMark});
}

} // namespace k52emu
