// The data-log area decoded into CSV lines, from byte fixtures.
#include <gtest/gtest.h>

#include "DatalogTestSupport.h"

TEST(DatalogFormat, ValuesTakeTheirDecimalsOnlyWithADecimalSeparator)
{
    struct Case {
        std::int16_t value;
        int decimals;
        std::uint8_t separator;
        const char* text;
    };
    const Case cases[] = {
        {5, 2, ',', "0,05"},     {5, 2, 0, "5"},          {-1234, 1, '.', "-123.4"}, {1234, 0, '.', "1234"},
        {123, 3, '.', "0.123"},  {-5, 2, '.', "-0.05"},   {12345, 6, '.', "12345"},  {12345, 5, '.', "0.12345"},
        {-32768, 2, '.', "-327.68"}, {0, 1, ',', "0,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatalogFormatValue(c.value, c.decimals, c.separator), c.text)
            << c.value << " with " << c.decimals << " decimals";
}

TEST(DatalogFormat, TheHeaderNamesEachMaskedChannelAndEndsWithASeparator)
{
    LabelTableFixture labels;
    labels.Set(8, "", "", 0);       // channel 9: no label
    labels.Set(9, "Temp", "C", 1);  // channel 10
    labels.SetRawText(11, "Flow                    ");  // a controller's space-padded text
    const DatalogLayout layout = Layout(labels, 0, 0x0B, 0);
    EXPECT_EQ(DatalogBuildHeader(layout, 65),
              "DATE(DD/MM/YY);TIME(hh:mm:ss);DATALOG_9;Temp (C);Flow                    ;\r\n");
    EXPECT_EQ(DatalogBuildHeader(Layout(labels, 0, 0, 0x80), 66), "DATE(DD/MM/YY);TIME(hh:mm:ss);DATALOG_24;\r\n");
}

TEST(DatalogFormat, ARecordGivesItsGroupsValuesAndEmptyFieldsForMissingOnes)
{
    LabelTableFixture labels;
    labels.Set(0, "A", "", 2);
    labels.Set(9, "B", "", 1);
    // Channels 1 and 3 of group 1 are logged; the record carries channel 1,
    // channel 10 of group 2 and channel 17 of group 3.
    DatalogSample sample;
    sample.masks[0] = 0x01;
    sample.masks[1] = 0x02;
    sample.masks[2] = 0x01;
    sample.values = {5, -1234, 77};
    const Bytes record = Record(sample);
    EXPECT_EQ(DatalogRecordLength(record.data()), 18u);

    const DatalogLayout layout = Layout(labels, 0x05, 0x02, 0x01);
    EXPECT_EQ(DatalogFormatRecord(record.data(), layout, 64), "09/08/26;03:04:05;0,05;\r\n");
    EXPECT_EQ(DatalogFormatRecord(record.data(), layout, 65), "09/08/26;03:04:05;-123,4\r\n");
    EXPECT_EQ(DatalogFormatRecord(record.data(), layout, 66), "09/08/26;03:04:05;77\r\n");
    // Nothing for a group whose masked channels the record does not carry.
    EXPECT_EQ(DatalogFormatRecord(record.data(), Layout(labels, 0x02, 0, 0), 64), "");
}

class DatalogDecodeTest : public ::testing::Test {
protected:
    LabelTableFixture labels;
    DatalogLayout layout = Layout(labels, 0x01, 0, 0);

    static Bytes Sample(std::int16_t value)
    {
        DatalogSample sample;
        sample.masks[0] = 0x01;
        sample.values = {value};
        return Record(sample);
    }
    // The region at `offset` of an area of `size` bytes, erased elsewhere.
    static Bytes Area(const Bytes& region, std::size_t offset, std::size_t size)
    {
        Bytes area(size, 0xFF);
        std::copy(region.begin(), region.end(), area.begin() + static_cast<std::ptrdiff_t>(offset));
        return area;
    }
};

TEST_F(DatalogDecodeTest, RecordsAreReadUntilTheErasedMarkAndResynchroniseOnALineFeed)
{
    Bytes region = Region({Sample(1), Sample(2)});
    // Three stray bytes between the records: the next line feed is found.
    region.insert(region.begin() + 4 + 14, {0x33, 0x44, 0x55});
    const Bytes area = Area(region, 100, 2048);
    std::string text;
    ASSERT_TRUE(DatalogDecodeRecords(text, area.data(), area.size(), 100, layout, 64));
    EXPECT_EQ(text, "09/08/26;03:04:05;1\r\n09/08/26;03:04:05;2\r\n");

    std::string empty;
    EXPECT_TRUE(DatalogDecodeRecords(empty, area.data(), 104, 100, layout, 64));  // the region ends at the area's end
    EXPECT_TRUE(empty.empty());
}

TEST_F(DatalogDecodeTest, LostFramingARecordPastTheAreaOrAFullTextFailTheGroup)
{
    std::string text = "kept";
    // More than 60 bytes without a line feed.
    Bytes lost = Region({Sample(1)});
    lost.insert(lost.begin() + 4 + 14, 61, 0x20);
    Bytes area = Area(lost, 0, 2048);
    EXPECT_FALSE(DatalogDecodeRecords(text, area.data(), area.size(), 0, layout, 64));
    EXPECT_EQ(text, "kept");

    // A record whose masks announce more values than the area holds.
    DatalogSample wide;
    wide.masks[0] = 0xFF;
    wide.masks[1] = 0xFF;
    wide.masks[2] = 0xFF;
    const Bytes head = {0, 0, 0, 0, 0x0A, 1, 2, 3, 0, 4, 5, 6, 0xFF, 0xFF, 0xFF, 1, 0};
    EXPECT_FALSE(DatalogDecodeRecords(text, head.data(), head.size(), 0, layout, 64));

    // An offset outside the area, and a text beyond its capacity.
    area = Area(Region({Sample(1), Sample(2)}), 0, 2048);
    EXPECT_FALSE(DatalogDecodeRecords(text, area.data(), area.size(), 2048, layout, 64));
    EXPECT_FALSE(DatalogDecodeRecords(text, area.data(), area.size(), 0, layout, 64, 30));
    EXPECT_TRUE(DatalogDecodeRecords(text, area.data(), area.size(), 0, layout, 64, 42));
}

TEST(DatalogNames, TheControllersNameStaysInsideTheFolder)
{
    EXPECT_EQ(DatalogBaseName(QStringLiteral("../a/b")), QStringLiteral("___a_b"));
    EXPECT_EQ(DatalogBaseName(QStringLiteral("Pump-2 east  ")), QStringLiteral("Pump-2 east"));
    EXPECT_EQ(DatalogBaseName(QString()), QStringLiteral("vexalabel"));
    EXPECT_EQ(DatalogBaseName(QStringLiteral("   ")), QStringLiteral("vexalabel"));
    const QString name = DatalogFileName(QStringLiteral("plant"), 65);
    EXPECT_EQ(name, QStringLiteral("plant_9_16_YY_MM_DD_HH_MM_SS.csv"));
    EXPECT_EQ(DatalogStampedName(name, DatalogStamp(2026, 12, 3, 7, 8, 9)),
              QStringLiteral("plant_9_16_26_12_03_07_08_09.csv"));
}
