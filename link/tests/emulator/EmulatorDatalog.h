// A data log held by the emulated controller: the samples its program would
// have logged, given as the CSV text the workshop writes when it reads a data
// log (a header line of channel names, then one line per sample), stored in
// the controller's memory where the workshop reads data logs: the channel
// masks and separators of the daughter board's settings, the data-log area
// with its records, and the channels' labels.
#pragma once

#include "ControllerState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace k52emu {

// Addresses of the extended area.
inline constexpr std::uint32_t kDatalogSettings = 0x48119000 + 428; // masks at +20..22, separators at +27, +28
inline constexpr std::uint32_t kDatalogInfo = 0x4700000D;           // group offsets and area size
inline constexpr std::uint32_t kDatalogArea = 0x48200000;
inline constexpr std::uint32_t kDatalogLabels = 0x48123000 + 2664; // 37 bytes a channel
inline constexpr int kDatalogChannels = 24;
// The largest data-log area a controller holds.
inline constexpr std::size_t kDatalogAreaMax = 6291712;
// The workshop reads the data-log area by block number: block n is read at
// kDatalogArea + n and holds the 2048 bytes from kDatalogArea + n * 2048.
inline constexpr std::uint32_t kDatalogBlock = 2048;
// Where a read at `address` starts in the controller's memory.
inline std::uint32_t DatalogByteAddress(AddressSpace space, std::uint32_t address)
{
    constexpr std::uint32_t blocks = (kDatalogAreaMax + kDatalogBlock - 1) / kDatalogBlock;
    if (space != AddressSpace::Extended || address < kDatalogArea || address - kDatalogArea >= blocks)
        return address;
    return kDatalogArea + (address - kDatalogArea) * kDatalogBlock;
}

struct DatalogChannel {
    std::string label; // at most 24 characters
    std::string unit;  // at most 5
    int decimals = 0;  // digits after the decimal separator, 0 to 5
};

struct DatalogSample {
    int day = 1, month = 1, year = 0; // year within the century
    int hour = 0, minute = 0, second = 0;
    std::vector<std::int16_t> values; // one a channel, channel 1 first
};

struct EmulatedDatalog {
    std::vector<DatalogChannel> channels; // channels 1.. in order
    std::vector<DatalogSample> samples;
    char separator = ';';
    char decimalSeparator = ',';
};

// The CSV text read: "DATE(DD/MM/YY);TIME(hh:mm:ss);" then a column per
// channel ("Label" or "Label (unit)"), a trailing ";" allowed; then lines
// "DD/MM/YY;hh:mm:ss;value;..." with a value for every channel, written
// with the decimal comma where the channel has decimals. False with `error`
// naming the line when the text is not such a log, or holds more samples
// than a controller's data-log area.
bool ParseDatalogCsv(const std::string& text, EmulatedDatalog& log, std::string& error);

// Stores the log in the controller's memory, and the program mark: a
// controller logs only while it holds a program.
void StoreDatalog(ControllerState& state, const EmulatedDatalog& log);

} // namespace k52emu
