// The data log given to the emulator: the CSV text it takes, the texts it
// refuses (naming the line), and where it puts the log in the controller's
// memory.
#include "EmulatorDatalog.h"

#include <gtest/gtest.h>

namespace {

using k52emu::AddressSpace;
using k52emu::Bytes;

constexpr const char* kHeader = "DATE(DD/MM/YY);TIME(hh:mm:ss);";

TEST(EmulatorDatalog, ATextThatIsNoDataLogIsRefusedWithItsLine)
{
    struct Case {
        std::string text;
        const char* line;  // the start of the error
    };
    const std::string header = std::string(kHeader) + "Temp (C);Level;\r\n";
    std::string tooMany = kHeader;
    for (int channel = 1; channel <= 25; ++channel)
        tooMany += "C" + std::to_string(channel) + ";";
    // One channel: records of 14 bytes.
    std::string tooLong = std::string(kHeader) + "Level;\n";
    for (std::size_t sample = 0; sample * 14 <= k52emu::kDatalogAreaMax; ++sample)
        tooLong += "03/02/27;07:08:09;1\n";
    const Case cases[] = {
        {"", "the data log is empty"},
        {"DATE;TIME;Temp\r\n", "line 1"},
        {std::string(kHeader) + "\r\n", "line 1"},
        {tooMany + "\r\n", "line 1"},
        {std::string(kHeader) + "A label longer than 24 chars;\r\n", "line 1"},
        {std::string(kHeader) + "Flow (litres);\r\n", "line 1"},
        {header + "03/02/27;07:08:09;12,5\r\n", "line 2"},
        {header + "32/02/27;07:08:09;12,5;1\r\n", "line 2"},
        {header + "03/00/27;07:08:09;12,5;1\r\n", "line 2"},
        {header + "03/02/27;24:00:00;12,5;1\r\n", "line 2"},
        {header + "03/02/27;07:08:09;12,5;40000\r\n", "line 2: channel 2"},
        {header + "03/02/27;07:08:09;12,5;many\r\n", "line 2: channel 2"},
        {header + "03/02/27;07:08:09;12,5;1\r\n03/02/27;07:08:10;12,50;1\r\n", "line 3: channel 1"},
        {header + "03/02/27;07:08:09;12,123456;1\r\n", "line 2: channel 1"},
        {tooLong, "line 449408: more samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 120));
        k52emu::EmulatedDatalog log;
        std::string error;
        EXPECT_FALSE(k52emu::ParseDatalogCsv(c.text, log, error));
        EXPECT_EQ(error.rfind(c.line, 0), 0u) << error;
    }
}

// Two channels of the first group and one of the second: one record per
// sample carries them all, in the area the workshop reads, with the masks,
// separators, labels and the program mark.
TEST(EmulatorDatalog, TheLogIsStoredWhereTheWorkshopReadsIt)
{
    std::string text = kHeader;
    for (int channel = 1; channel <= 9; ++channel)
        text += channel == 1 ? "Temp (C);" : channel == 9 ? "Flow;" : "C" + std::to_string(channel) + ";";
    text += "\n03/02/27;07:08:09;-1,5;2;3;4;5;6;7;8;300\n";
    k52emu::EmulatedDatalog log;
    std::string error;
    ASSERT_TRUE(k52emu::ParseDatalogCsv(text, log, error)) << error;
    ASSERT_EQ(log.channels.size(), 9u);
    EXPECT_EQ(log.channels[0].label, "Temp");
    EXPECT_EQ(log.channels[0].unit, "C");
    EXPECT_EQ(log.channels[0].decimals, 1);
    ASSERT_EQ(log.samples.size(), 1u);
    EXPECT_EQ(log.samples[0].values.front(), -15);

    k52emu::ControllerState state;
    state.Store(AddressSpace::Base, k52emu::kConfigTable + k52emu::kProgramMarkOffset, {0});
    k52emu::StoreDatalog(state, log);
    EXPECT_EQ(state.Read(AddressSpace::Extended, k52emu::kDatalogSettings + 20, 3), (Bytes{0xFF, 0x01, 0x00}));
    EXPECT_EQ(state.Read(AddressSpace::Extended, k52emu::kDatalogSettings + 27, 2), (Bytes{';', ','}));
    // 4 skipped bytes, a record of 12 + 2 x 9 bytes, 12 bytes 0xFF.
    const std::size_t size = 4 + 30 + 12;
    EXPECT_EQ(state.Read(AddressSpace::Extended, k52emu::kDatalogInfo, 16),
              (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(size), 0, 0, 0}));
    const Bytes area = state.Read(AddressSpace::Extended, k52emu::kDatalogArea, size);
    EXPECT_EQ(Bytes(area.begin() + 4, area.begin() + 15), (Bytes{0x0A, 9, 8, 7, 0, 3, 2, 27, 0xFF, 0x01, 0x00}));
    EXPECT_EQ(Bytes(area.begin() + 15, area.begin() + 17), (Bytes{0xF1, 0xFF})) << "-15, little-endian";
    EXPECT_EQ(Bytes(area.begin() + 31, area.begin() + 33), (Bytes{0x2C, 0x01})) << "300, the ninth channel";
    EXPECT_EQ(Bytes(area.end() - 12, area.end()), Bytes(12, 0xFF));
    const Bytes first = state.Read(AddressSpace::Extended, k52emu::kDatalogLabels, 37);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 5), (Bytes{'T', 'e', 'm', 'p', 0}));
    EXPECT_EQ(first[26], 'C');
    EXPECT_EQ(first[31], 1) << "decimals";
    EXPECT_EQ(state.Read(AddressSpace::Base, k52emu::kConfigTable + k52emu::kProgramMarkOffset, 1),
              Bytes{k52emu::kProgramMark});
}

}  // namespace
