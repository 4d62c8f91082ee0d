// The time program of a time switch, read from its parameters.
#include "FctTestSupport.h"

#include "fct/FctTimeProg.h"

#include <initializer_list>
#include <memory>

namespace fct_time_prog_test {

// The block and the model handed to models share this number, so LoadModel finds the model built
// in SetUp.
constexpr std::uint16_t kTimeProgType = 250;

// Each test writes raw integers into the block's parameters, has CFctTimeProgBase turn them into
// TimeProgEntry records, and checks the decoded fields.
class FctTimeProgTest : public FctTest {
protected:
    void SetUp() override
    {
        FctTest::SetUp();
        TestModel model("HORLOGE");
        // Names run from P1_X to P24_X. The 24 parameters leave room beyond the longest list a
        // test loads, which has 20 values.
        for (int i = 0; i < 24; ++i)
            model.Param(QByteArray("P").append(QByteArray::number(i + 1)).append("_X").constData());
        models.Provide(kTimeProgType, model);
        // The model must be provided before LoadModel, and the instance comes last. A fatal
        // failure here makes GoogleTest skip the test body.
        ASSERT_EQ(block.LoadModel(), 1);
        ASSERT_TRUE(block.TryCreateInstance());
    }

    // P(0), P(1), ... = the values; the instance keeps `count` parameters.
    std::vector<TimeProgEntry> Load(std::initializer_list<std::int32_t> values, int count)
    {
        int i = 0;
        for (std::int32_t value : values)
            block.SetParamValue(i++, value);
        // The count is lowered only after the values are stored, so cells past it keep their
        // contents and a read beyond the record would show.
        block.GetInstance()->Nb_p = static_cast<std::uint16_t>(count);
        std::vector<TimeProgEntry> list;
        CFctTimeProgBase(block).LoadEntries(list);
        return list;
    }

    TestBlock<kTimeProgType> block;
};

}  // namespace fct_time_prog_test
using namespace fct_time_prog_test;

// Parameter 1 says there are no weekly events, so the yearly count sits at index 2 and its event
// at 3 to 7. The byte 200 is 192 + 8: channel 8 with the flag set.
TEST_F(FctTimeProgTest, AYearlyEventIsReadAfterTheWeeklyOnes)
{
    const auto list = Load({0, 0, 1, 200, 1, 2, 3, 4}, 8);
    ASSERT_EQ(list.size(), 1u);
    const TimeProgEntry& e = list[0];
    EXPECT_EQ(e.channel, 200 & 0x3F);
    EXPECT_EQ(e.kind, 1u);
    EXPECT_EQ(e.subtype, 3);
    EXPECT_EQ(e.flag, 1u) << "192 or more";
    EXPECT_EQ((std::vector<int>{e.values[0], e.values[1], e.values[2], e.values[3]}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(e.year, 26);
    EXPECT_EQ(e.month, 3);
    EXPECT_EQ(e.day, 14);
}

// Year 0 and month 0 become 26 and 3, subtype 1. Year 0 with month 7 fills in only the year,
// subtype 0. A given year 25 leaves month 0 alone, subtype 2.
TEST_F(FctTimeProgTest, WeeklyEventsTakeTodayWhereTheirDateIsOpen)
{
    struct Case {
        std::int32_t year, month;
        std::uint8_t expectedYear, expectedMonth, subtype;
    } cases[] = {{0, 0, 26, 3, 1}, {0, 7, 26, 7, 0}, {25, 0, 25, 0, 2}};
    for (const Case& c : cases) {
        const auto list = Load({0, 1, 64 + 5, c.year, c.month, 9, 0x10, 0x20, 0}, 9);
        ASSERT_EQ(list.size(), 1u);
        const TimeProgEntry& e = list[0];
        EXPECT_EQ(e.kind, 0u);
        EXPECT_EQ(e.channel, 5);
        EXPECT_EQ(e.flag, 1u) << "64 or more";
        EXPECT_EQ(e.year, c.expectedYear);
        EXPECT_EQ(e.month, c.expectedMonth);
        EXPECT_EQ(e.subtype, c.subtype);
        EXPECT_EQ(e.day, 9);
        EXPECT_EQ(e.values[2], 0x10);
        EXPECT_EQ(e.values[3], 0x20);
    }
}

// Two weekly events of six values fill indexes 2 to 13, so the yearly count is at 14 and its event
// at 15 to 19.
TEST_F(FctTimeProgTest, EntriesAreSortedByChannelInArrivalOrder)
{
    const auto list = Load({0, 2, 5, 1, 1, 1, 0, 0, 3, 1, 1, 2, 0, 0, 1, 5, 1, 0, 0, 0}, 20);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].channel, 3);
    EXPECT_EQ(list[1].channel, 5);
    EXPECT_EQ(list[1].kind, 0u) << "the weekly event of channel 5 came first";
    EXPECT_EQ(list[2].channel, 5);
    EXPECT_EQ(list[2].kind, 1u);

    std::vector<TimeProgEntry> direct;
    // Days 1 and 3 go to channel 5 and day 2 to channel 3. Equal channels keep insertion order,
    // giving days 2, 1, 3.
    for (int day : {1, 2, 3}) {
        TimeProgEntry entry;
        entry.channel = day == 2 ? 3 : 5;
        entry.day = static_cast<std::uint8_t>(day);
        CFctTimeProgBase::InsertEntrySorted(entry, direct);
    }
    EXPECT_EQ(direct[0].day, 2);
    EXPECT_EQ(direct[1].day, 1);
    EXPECT_EQ(direct[2].day, 3);
}

TEST_F(FctTimeProgTest, CountsTooLargeReadNothingBeyondTheParameters)
{
    // Parameters 10 and later exist in the model but not in the record.
    for (int i = 10; i < 24; ++i)
        block.SetParamValue(i, 1);
    // The first event uses indexes 2 to 7. A second would need 8 to 13, past the 10 parameters, so
    // reading stops at one.
    EXPECT_EQ(Load({0, 1000, 4, 0, 0, 1, 0, 0, 0, 0}, 10).size(), 1u);
    // Six times this count does not fit in 32 bits, so the bound must hold without relying on that
    // product.
    EXPECT_EQ(Load({0, 0x7FFFFFFF, 4, 0, 0, 1, 0, 0, 0, 0}, 10).size(), 1u);
    EXPECT_EQ(Load({0, 0, 0x7FFFFFFF, 4, 0, 0, 0, 0, 1, 1}, 10).size(), 1u);
    EXPECT_EQ(Load({0, -5, 1, 4, 0, 0, 0, 0}, 8).size(), 0u) << "a negative count puts the yearly count before the table";
    // With one parameter, even the weekly count at index 1 lies outside the record.
    EXPECT_EQ(Load({0, 1}, 1).size(), 0u);
}

// Channels 0 to 50 are the range for an active FBD program. Without a document, or with program
// type 1, the upper limit does not apply. A new entry starts with five week bits (0x1F) and seven
// day bits (0x7F) set.
TEST_F(FctTimeProgTest, NewEntriesRespectTheFbdChannelRange)
{
    EXPECT_TRUE(CFctTimeProgBase::NewEntry(51).has_value()) << "no document";
    ActivateDocument();
    EXPECT_FALSE(CFctTimeProgBase::NewEntry(51).has_value());
    EXPECT_FALSE(CFctTimeProgBase::NewEntry(-1).has_value());
    const auto entry = CFctTimeProgBase::NewEntry(50);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->channel, 50);
    EXPECT_EQ(entry->values[0], 0x1F);
    EXPECT_EQ(entry->values[1], 0x7F);
    EXPECT_EQ(entry->flag, 1u);
    document.programType = 1;
    EXPECT_TRUE(CFctTimeProgBase::NewEntry(60).has_value());
}
