// Value editing: steps by type, hold acceleration and write-back.
#include <cstring>

#include "Menus.h"
#include "PanelTest.h"

namespace simu::panel::test {
namespace {

// Most tests here skip the menus: they fill the panel's global editing variables, call Value_Step
// and look at the working copy in Variable. Only the last one goes through the keys to the stored
// clock.
class PanelEdit : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        Start();
        // The limits of a display field are global. With both flags cleared, the steps below meet
        // only the range of the type and the digit count.
        Display_Min_Max_16.flag = Display_Min_Max_32.flag = 0;
    }
    // Home → main menu → SYSTEM → CLOCK → DATE/HOUR SETUP (date order 0).
    static void Open_Clock_Screen() { Press_All({kOk, kDown, kDown, kOk, kOk, kOk}); }
    // Runs one step on a fresh value and returns the result, widened as its type is stored. The
    // repeat age stays as the step left it, so a caller can check it afterwards.
    static std::int32_t Step_At(unsigned type, std::int32_t value, std::uint16_t age, bool up,
                                std::uint8_t digits = 0)
    {
        Type_Var = std::uint8_t(type);
        Field_Digits() = digits;
        std::memcpy(Variable, &value, 4);
        Keys_Repeat_Set(age);
        Value_Step(up);
        // One-byte types are read as signed only if their range goes below 0, as for type 30 at
        // -59. Of the two-byte types, 47 is read as unsigned and the others as signed.
        if (Storage_Size(type) == 1)
            return Type_Range(type).min < 0 ? std::int8_t(Variable[0]) : Variable[0];
        if (Storage_Size(type) == 2)
            return type == 47 ? Get16(Variable) : std::int16_t(Get16(Variable));
        return std::int32_t(Get32(Variable));
    }
};

struct StepCase {
    unsigned type;
    std::int32_t value;
    std::uint16_t age;
    bool up;
    std::uint8_t digits;
    std::int32_t expected;
    // With 0xFFFF the test does not compare the age at all.
    std::uint16_t ageAfter;  // 0xFFFF: unchanged
};

TEST_F(PanelEdit, StepsByTypeAndAge)
{
    // A longer hold picks a larger step: type 47 goes from 100 to 110 at age 32, to 200 at 64 and
    // to 1100 at 96. A large step that would leave the range is refused and the age drops, so the
    // next step is smaller: 32000 + 1000 is refused and 96 becomes 64, where 32100 is accepted.
    // Type 20 likewise refuses -5 + 10. Steps of one wrap instead, as 32767 to -32768.
    const StepCase cases[] = {
        {12, 99, 0, true, 0, 0, 0xFFFF},
        {12, 0, 0, false, 0, 99, 0xFFFF},
        {37, 0xFF, 0, true, 0, 0, 0xFFFF},  // a PIN digit not entered
        {37, 0xFF, 0, false, 0, 9, 0xFFFF},
        {30, -59, 0, false, 0, 59, 0xFFFF},
        // Type 47 with 5 digits: +1, then +10, +100, +1000 as the key is held.
        {47, 100, 31, true, 5, 101, 0xFFFF},
        {47, 100, 32, true, 5, 110, 0xFFFF},
        {47, 100, 64, true, 5, 200, 0xFFFF},
        {47, 100, 96, true, 5, 1100, 0xFFFF},
        {47, 100, 20000, true, 5, 1100, 0xFFFF},
        {47, 32000, 96, true, 5, 32000, 64},  // refused near the limit
        {47, 32000, 64, true, 5, 32100, 0xFFFF},
        {47, 100, 96, true, 3, 200, 0xFFFF},   // capped by 3 digits
        {47, 100, 96, true, 0, 1100, 0xFFFF},  // no digit count: 5 digits
        {45, 0, 25600, true, 0, 100000000, 0xFFFF},
        {45, 0, 25600, true, 4, 1000, 0xFFFF},
        {46, -5, 12800, true, 0, -5, 96},
        // A negative value never crosses 0 by a large step.
        {20, -50, 32, true, 0, -40, 0xFFFF},
        {20, -5, 32, true, 0, -5, 0},
        {20, 5, 32, false, 0, 5, 0},
        {20, 0, 32, false, 0, -10, 0xFFFF},
        {20, 32767, 0, true, 0, -32768, 0xFFFF},
        {28, 250, 40, true, 0, 250, 0},
        {28, 16, 40, true, 0, 32, 0xFFFF},
        {28, 255, 0, true, 0, 0, 0xFFFF},
    };
    for (const StepCase& c : cases) {
        EXPECT_EQ(Step_At(c.type, c.value, c.age, c.up, c.digits), c.expected)
            << "type " << c.type << " value " << c.value << " age " << c.age;
        // Has to follow the Step_At call above, which sets the age and lets the step change it.
        if (c.ageAfter != 0xFFFF) {
            EXPECT_EQ(Keys_Repeat_Age(), c.ageAfter) << "type " << c.type << " value " << c.value;
        }
    }
}

TEST_F(PanelEdit, CharacterRing)
{
    std::string ring;
    Variable[0] = ' ';
    Type_Var = 49;
    // The ring has 63 characters: 10 digits, 52 letters and the space. Starting from the space,
    // step 63 is back on it and step 64 gives 0 again.
    for (int i = 0; i < 64; ++i) {
        Value_Step(true);
        ring += char(Variable[0]);
    }
    EXPECT_EQ(ring, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz 0");
    Variable[0] = '0';
    Value_Step(false);
    EXPECT_EQ(Variable[0], ' ');
    Value_Step(false);
    EXPECT_EQ(Variable[0], 'z');
}

TEST_F(PanelEdit, DateAndTimeParts)
{
    W8(kDateOrder, 0);
    Type_Var = 1;
    const std::uint8_t date[3] = {31, 12, 99};
    std::memcpy(Variable, date, 3);
    // The cursor position chooses the part to change. Day 31 wraps to 1 and the month stays 12, so
    // there is no carry into the next part.
    DC65_Curseur[1] = 0;
    Value_Step(true);
    EXPECT_EQ(std::vector<int>(Variable, Variable + 3), (std::vector<int>{1, 12, 99}));
    DC65_Curseur[1] = 2;
    Value_Step(true);
    EXPECT_EQ(Variable[2], 0);
    // The date order changes only which part a position stands for. The bytes stay day, month,
    // year, so stepping position 0 down takes the year in byte 2 from 0 to 99.
    W8(kDateOrder, 2);  // year/month/day: position 0 is the year
    DC65_Curseur[1] = 0;
    Value_Step(false);
    EXPECT_EQ(Variable[2], 99);
    Type_Var = 2;
    Variable[0] = 59, Variable[1] = 23;  // minute, hour
    // The time is stored with the minute first but edited with the hour first, so position 0
    // changes byte 1, from 23 to 0.
    DC65_Curseur[1] = 0;
    Value_Step(true);
    EXPECT_EQ(Variable[1], 0);
    DC65_Curseur[1] = 1;
    Value_Step(true);
    EXPECT_EQ(Variable[0], 0);
}

TEST_F(PanelEdit, ClockFieldsAreEditedOnTheClock)
{
    Open_Clock_Screen();
    ASSERT_EQ(Etat_courant, 227);
    // Field 0 is the seconds at cells 46-47.
    EXPECT_EQ(IS144_PosCur[0], 46);
    // Up from the first field wraps round to the last.
    Press(kUp);  // the minute, the last field
    EXPECT_EQ(Etat_courant, 239);
    const std::uint8_t minute = R8(kClock + 1);
    // OK opens the field, up adds one, the second OK stores it and 0 is an idle call. The expected
    // minute is taken modulo 60 because 59 steps to 0.
    Press_All({kOk, kUp, kOk, 0});
    EXPECT_EQ(R8(kClock + 1), (minute + 1) % 60);
    EXPECT_EQ(Etat_courant, 239);
}

}  // namespace
}  // namespace simu::panel::test
