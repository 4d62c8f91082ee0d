// The filtered edit and the up-down arrows of numeric fields.
#include "controls/EditFilter.h"
#include "controls/IhmCtrlEdit.h"
#include "controls/IhmSpinButton.h"
#include "controls/SpinAcceleration.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "ControlsTestSupport.h"
#include "platform/ui/Dialog.h"

namespace {

// DefaultEditRange fills a range passed in by reference. This wrapper returns it by value instead,
// so that the case table below can name a type's default bounds inside its initialisers.
EditRange RangeOf(int type)
{
    EditRange range;
    DefaultEditRange(type, range);
    return range;
}

// Records the commands the dialog gets, the change of a field included.
class RecordingDialog : public k52::ui::Dialog {
public:
    RecordingDialog() : k52::ui::Dialog(0) {}
    bool OnCommand(int id) override
    {
        // The id is noted before the base class handles it, so it stays on the list whatever the
        // base returns.
        commands.push_back(id);
        return k52::ui::Dialog::OnCommand(id);
    }
    std::vector<int> commands;
};

}  // namespace

// Each case goes through two steps: the characters the type does not take are dropped, then the
// remaining value is brought into the range. A value already inside keeps its spelling: "0x5"
// loses its x and stays "05", while "061" reads as 61 and becomes "60".
TEST(EditFilter, TypedTextBecomesCleanText)
{
    // Built from code points, so the test does not depend on the encoding of this source file.
    const QString pound = QString(QChar(0xA3)) + QChar(0xA7) + QStringLiteral("a_b");
    struct Case {
        int type;
        EditRange range;
        QString typed;
        QString shown;
    } cases[] = {
        {4, {1, 60}, "75", "60"},
        {4, {1, 60}, "0", "1"},
        {4, {1, 60}, "0x5", "05"},
        {4, {1, 60}, "061", "60"},  // decimal, not octal
        {4, {1, 60}, "08", "08"},
        {2, RangeOf(2), "12-3", "123"},
        {2, RangeOf(2), "-40000", "-32768"},
        {2, RangeOf(2), "40000", "32767"},
        {2, RangeOf(2), "-5", "-5"},
        {2, RangeOf(2), "+-5", "+5"},
        {5, RangeOf(5), "4294967296", "4294967295"},
        {5, RangeOf(5), "99999999999999999999", "4294967295"},  // past 64 bits
        {3, RangeOf(3), "3000000000", "2147483647"},
        {3, RangeOf(3), "-3000000000", "-2147483648"},
        {6, RangeOf(6), "12G4F", "124F"},
        {6, {0, 0xFFF8}, "FFFF", "FFF8"},
        {6, RangeOf(6), "1a2b3", "1a2b"},
        {7, {16, 0xFFFFFFFF}, "f", "10"},
        {1, RangeOf(1), "10", "1"},
        {1, RangeOf(1), "21", "1"},
        {8, {}, "+12+3", "+123"},
        {8, {}, "a+1", "+1"},
        {9, {}, pound, pound},
        {9, {}, QStringLiteral("caf") + QChar(0xE9), QStringLiteral("caf")},
        {10, {}, QStringLiteral("anything %s"), QStringLiteral("anything %s")},
        {4, {1, 60}, "", ""},
    };
    // The caret is placed after the last character, as when typing. The third argument is the
    // length limit, and 0 means none: twenty digits get through to the range check. Type 6 still
    // cuts "1a2b3" to four hexadecimal digits, and type 7 writes its bound in hexadecimal, so "f"
    // (15) under a minimum of 16 becomes "10".
    for (const Case& c : cases) {
        const EditFilterResult result = FilterEditText(c.type, c.range, 0, c.typed, static_cast<int>(c.typed.size()),
                                                       static_cast<int>(c.typed.size()));
        EXPECT_EQ(result.text, c.shown) << "type " << c.type << " typed " << c.typed.toStdString();
    }
}

TEST(EditFilter, SelectionFollowsRemovalsAndStaysInsideTheText)
{
    // "12x|34": the x goes, the caret stays right after the 2.
    EditFilterResult result = FilterEditText(4, RangeOf(4), 0, QStringLiteral("12x34"), 3, 3);
    EXPECT_EQ(result.text, QStringLiteral("1234"));
    EXPECT_EQ(result.selectionStart, 2);
    EXPECT_TRUE(result.putBack);

    // The limit of 3 cuts the text to "123". The selection ends are then clamped one by one, 99 to
    // 3 and -4 to 0, and are not swapped although the start is now past the end.
    result = FilterEditText(4, RangeOf(4), 3, QStringLiteral("12345"), 99, -4);
    EXPECT_EQ(result.text, QStringLiteral("123"));
    EXPECT_EQ(result.selectionStart, 3);
    EXPECT_EQ(result.selectionEnd, 0);

    // putBack tells the caller that the field's text must be rewritten. Nothing was removed here,
    // so it stays false.
    result = FilterEditText(4, RangeOf(4), 0, QStringLiteral("12"), 2, 2);
    EXPECT_FALSE(result.putBack);
}

// The order of calls matters: a bound given before the first SetValueType survives it, and only
// the bound not given takes the type's default. Here the maximum stays 60 and the minimum becomes
// 0.
TEST(EditFilter, FirstValueTypeGivesDefaultsUnlessABoundWasGiven)
{
    ControlsTestApp();
    CIhmCtrlEdit edit;
    EXPECT_EQ(edit.GetRange().maximum, 4294967295LL);
    edit.SetMaximum(60);
    edit.SetValueType(4);
    EXPECT_EQ(edit.GetRange().minimum, 0);
    EXPECT_EQ(edit.GetRange().maximum, 60);
    // Type 2 has a default minimum of -32768, as the first test shows. The 0 found afterwards
    // proves that a second call loads no defaults.
    edit.SetValueType(2);
    EXPECT_EQ(edit.GetRange().minimum, 0) << "later calls change only the type";
    EXPECT_EQ(edit.GetValueType(), 2);
}

TEST(EditFilter, FieldCleansTypedTextKeepsTheCaretAndTellsNoOne)
{
    ControlsTestApp();
    RecordingDialog dialog;
    auto* edit = new CIhmCtrlEdit(&dialog);
    dialog.SetControl(1001, edit);
    edit->SetValueType(4);
    dialog.show();
    QTest::keyClicks(edit, QStringLiteral("1234"));
    // With the caret between 2 and 3, the z makes "12z34" for a moment. Its removal must bring the
    // caret back to 2, not send it to the end of the text.
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, QStringLiteral("z"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
    EXPECT_EQ(edit->cursorPosition(), 2);
    edit->end(false);
    // The first 9 gives 12349, which fits. The second gives 123499, above the type's maximum, so
    // the field shows 65535.
    QTest::keyClicks(edit, QStringLiteral("99"));
    EXPECT_EQ(edit->text(), QStringLiteral("65535"));
    EXPECT_TRUE(dialog.commands.empty());
}

TEST(SpinSetup, AccelerationFollowsTheRange)
{
    using Table = std::vector<SpinAccel>;
    // Each entry is {seconds held, step}. The last two steps follow the width R of the range: 2R /
    // 100 is 655 and 5R / 100 is 1638 for R = 32767.
    EXPECT_EQ(SpinAccelerationTable(0, 32767), (Table{{0, 1}, {1, 10}, {3, 50}, {4, 100}, {6, 655}, {9, 1638}}));
    EXPECT_EQ(SpinAccelerationTable(1, 60), (Table{{0, 1}, {1, 10}, {3, 20}, {4, 50}}));
    // Reversed bounds give the same table: only the distance between them counts.
    EXPECT_EQ(SpinAccelerationTable(60, 1), SpinAccelerationTable(1, 60));
    EXPECT_EQ(SpinAccelerationTable(0, 49), (Table{{0, 1}, {1, 10}, {3, 20}}));
    EXPECT_EQ(SpinAccelerationTable(0, 100), (Table{{0, 1}, {1, 10}, {3, 50}, {4, 100}}));
    // For R = 500, 2R / 100 is only 10, so the entry at 6 seconds keeps the step of 100 and none
    // follows it.
    EXPECT_EQ(SpinAccelerationTable(0, 500), (Table{{0, 1}, {1, 10}, {3, 50}, {4, 100}, {6, 100}}));
    // 4294967295 wide: 2R / 100 and 5R / 100 without 32-bit overflow.
    EXPECT_EQ(SpinAccelerationTable(INT32_MIN, INT32_MAX),
              (Table{{0, 1}, {1, 10}, {3, 50}, {4, 100}, {6, 85899345}, {9, 214748364}}));
}

TEST(SpinSetup, PreparesTheArrowsBuddyAndLabel)
{
    ControlsTestApp();
    k52::ui::Dialog dialog(0);
    auto* spin = new CIhmSpinButton(&dialog);
    auto* buddy = new QLineEdit(&dialog);
    auto* label = new QLabel(&dialog);
    dialog.SetControl(10, spin);
    dialog.SetControl(11, buddy);
    dialog.SetControl(12, label);

    // The arguments after the dialog are the ids of the arrows, the buddy and the label, then both
    // bounds and the wrap mode. The result is 1 on success and 0 when the arrows cannot be set up.
    EXPECT_EQ(SetupSpinButton(&dialog, 10, 11, 12, 0, 32767, 1), 1);
    EXPECT_EQ(label->text(), QStringLiteral("(0...32767)"));
    EXPECT_EQ(spin->GetBuddy(), buddy);
    EXPECT_TRUE(spin->IsWrap());
    EXPECT_EQ(spin->GetAccel().size(), 6u);

    // An id of 0 leaves out the buddy or the label. The reversed bounds are stored as given,
    // because their order sets the direction of the arrows, and mode 2 turns off the wrap set
    // above.
    EXPECT_EQ(SetupSpinButton(&dialog, 10, 0, 0, 60, 1, 2), 1);
    EXPECT_FALSE(spin->IsWrap());
    EXPECT_EQ(spin->GetMinimum(), 60);
    EXPECT_EQ(spin->GetMaximum(), 1);
    EXPECT_EQ(label->text(), QStringLiteral("(0...32767)")) << "no label given";

    EXPECT_EQ(SetupSpinButton(nullptr, 10, 0, 0, 0, 5, 0), 0);
    EXPECT_EQ(SetupSpinButton(&dialog, 99, 0, 0, 0, 5, 0), 0);
    EXPECT_EQ(SetupSpinButton(&dialog, 11, 0, 0, 0, 5, 0), 0) << "not an up-down control";
}

TEST(SpinSetup, HeldArrowStepsByTheTimeHeldAndWraps)
{
    ControlsTestApp();
    k52::ui::Dialog dialog(0);
    auto* spin = new CIhmSpinButton(&dialog);
    auto* buddy = new QLineEdit(&dialog);
    dialog.SetControl(10, spin);
    dialog.SetControl(11, buddy);
    std::int64_t now = 0;
    // The arrows read the time, in milliseconds, from this variable, so the test can hold an arrow
    // for seconds without waiting.
    spin->SetClock([&] { return now; });
    ASSERT_EQ(SetupSpinButton(&dialog, 10, 11, 0, 1, 60, 0), 1);

    spin->SetPos(1);
    spin->PressArrow(1);
    EXPECT_EQ(buddy->text(), QStringLiteral("2"));
    // One second held selects the step of 10: 2 becomes 12. At three seconds the step is 20 and
    // gives 32, and at four it is 50, where 82 is cut to 60.
    now = 1000;
    spin->RepeatArrow();
    EXPECT_EQ(spin->GetPos(), 12);
    now = 3000;
    spin->RepeatArrow();
    EXPECT_EQ(spin->GetPos(), 32);
    now = 4000;
    spin->RepeatArrow();
    EXPECT_EQ(spin->GetPos(), 60) << "stops at the end without wrap";
    spin->ReleaseArrow();

    // Reversed range: up goes from 60 toward 1; wrap passes from one end to
    // the other.
    ASSERT_EQ(SetupSpinButton(&dialog, 10, 11, 0, 60, 1, 1), 1);
    // The next step starts from the buddy's text, not from the position last set: from 2, up leads
    // to 1. The clock still reads 4000, yet the step is 1, since the time held counts from the new
    // press.
    buddy->setText(QStringLiteral("2"));
    spin->PressArrow(1);
    EXPECT_EQ(spin->GetPos(), 1);
    spin->ReleaseArrow();
    spin->PressArrow(1);
    EXPECT_EQ(spin->GetPos(), 60);
    spin->ReleaseArrow();
}
