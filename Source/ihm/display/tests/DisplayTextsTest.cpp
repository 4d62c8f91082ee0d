// Texts of display and text blocks from their parameters.
#include "display/DisplayCodes.h"
#include "display/DisplayTexts.h"

#include "base/BaseUserInteraction.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace display;

class Labels : public IBaseUserInteraction {
public:
    QString LoadResString(uint32_t number) override
    {
        switch (number) {
        case 34079: return QStringLiteral("&Date");
        case 34080: return QStringLiteral("&Heure");
        case 34204: return QStringLiteral("&Calibration");
        default: return {};
        }
    }
    int MessageBoxText(const QString&, uint32_t) override { return 1; }
    void ShowDeletedFunctions(const QStringList&, bool) override {}
};

class DisplayTextsTest : public ::testing::Test {
protected:
    void SetUp() override { SetBaseUserInteraction(&labels); }
    void TearDown() override { SetBaseUserInteraction(nullptr); }

    // Parameters from index 0 on.
    void Set(std::initializer_list<std::int32_t> values, int from = 0)
    {
        for (std::int32_t value : values)
            params->Entries[from++].Val = value;
    }
    void SetText(const QString& text, int from)
    {
        for (QChar c : text)
            params->Entries[from++].Val = CharToDisplayCode(c.unicode(), true);
    }

    Labels labels;
    std::unique_ptr<ParamBlock> params = std::make_unique<ParamBlock>();
};

TEST_F(DisplayTextsTest, DisplayLineDateFormatAndFieldClamp)
{
    Set({0x40, 3, 5});
    SetText(QStringLiteral("Hello"), 3);
    EXPECT_EQ(DisplayLineToText(*params), QStringLiteral("Hello"));
    // A damaged count reads no further than the screen.
    Set({0x40, 3, 100000});
    EXPECT_EQ(DisplayLineToText(*params).size(), kScreenCells);
    Set({0x40, 3, -4});
    EXPECT_TRUE(DisplayLineToText(*params).isEmpty());

    EXPECT_EQ(GetDateFormatText(1), QStringLiteral("MM.DD.YY"));
    EXPECT_EQ(GetDateFormatText(2), QStringLiteral("YY.MM.DD"));
    EXPECT_EQ(GetDateFormatText(std::nullopt), QStringLiteral("YY.MM.DD"));
    EXPECT_EQ(GetDateFormatText(0), QStringLiteral("DD.MM.YY"));

    Set({0x80, 65});
    EXPECT_EQ(ClampDisplayFieldWidth(*params, 12), 60);
    EXPECT_EQ(params->Entries[1].Val, 60);
    EXPECT_EQ(ClampDisplayFieldWidth(*params, 5), 60);
}

TEST_F(DisplayTextsTest, TextBlockScreenWithItsVariables)
{
    // "AB" at row 1, column 2; the value of slot 1 at cell 40 (row 2,
    // column 4); the time at cell 0; slot 2 unplaced; slot 3 not written.
    Set({0x40, 20, 2});
    SetText(QStringLiteral("AB"), 3);
    Set({0x82, 0, 2, 0x81, 40, 20, 0x80, 255, 20, 0, 0, 0}, 5);
    TextBlockItems items;
    items.valueLabels[1] = QStringLiteral("B003 SORTIE");

    std::array<QString, 4> names;
    const QString screen = BuildTextBlockDisplay(*params, items, &names);
    ASSERT_EQ(screen.size(), kScreenCells);
    EXPECT_EQ(screen.mid(0, 18), QStringLiteral("HH:MM             "));
    EXPECT_EQ(screen.mid(18, 18), QStringLiteral("  AB              "));
    EXPECT_EQ(screen.mid(36, 18), QStringLiteral("    **#2**        "));
    // Screen order is the reverse of the slots.
    EXPECT_EQ(names[0], QStringLiteral(" #2 B003 SORTIE"));
    EXPECT_EQ(names[1], QStringLiteral("HH:MM Heure"));

    // With a hardware clock the values are numbered after the three clock items.
    items.hardClock = true;
    EXPECT_EQ(BuildTextBlockDisplay(*params, items).mid(36, 18), QStringLiteral("    **#5**        "));

    // An empty screen, and a placeholder cut at its row's end.
    auto blank = std::make_unique<ParamBlock>();
    blank->Entries[0].Val = 0x40;
    for (int slot = 0; slot < 4; ++slot) {
        blank->Entries[3 + 3 * slot].Val = 0x80;
        blank->Entries[4 + 3 * slot].Val = slot == 3 ? 15 : 255;
        blank->Entries[5 + 3 * slot].Val = 20;
    }
    EXPECT_EQ(BuildTextBlockDisplay(*blank, {}), QString(15, u' ') + QStringLiteral("**#") + QString(54, u' '));
}

}  // namespace
