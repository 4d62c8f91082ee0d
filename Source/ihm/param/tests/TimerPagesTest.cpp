// The timer pages: codes and presets loaded and stored without widgets,
// the H:M:S bounds, then the pages edited in their blocks' dialogs.
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "PageTestSupport.h"
#include "app/BaseRessources.h"
#include "controls/IhmCtrlBitmap.h"
#include "controls/IhmSpinButton.h"
#include "param/IhmParamFbdTimeSwitch.h"
#include "param/IhmParamFbdTimers.h"

namespace timer_pages_test {

// Pairs a parameter name with its value, both to fill a block and to say what is expected in it
// after a store.
struct Entry {
    const char* name;
    std::int32_t value;
};

// A parameter block with those parameters and parameter outputs.
std::unique_ptr<ParamBlock> Params(std::initializer_list<Entry> params, std::initializer_list<Entry> outputs = {})
{
    // The two lists fill separate ranges of Entries: parameters from index 0, parameter outputs
    // from kParamBlockPsBase. The first list must stay shorter than kParamBlockPsBase, or the
    // outputs would overwrite its tail.
    auto block = std::make_unique<ParamBlock>();
    int i = 0;
    for (const Entry& entry : params)
        block->Entries[i++] = {entry.name, entry.value};
    i = kParamBlockPsBase;
    for (const Entry& entry : outputs)
        block->Entries[i++] = {entry.name, entry.value};
    return block;
}

std::int32_t Value(const ParamBlock& params, const char* name)
{
    // The first letter of the name picks the lookup: "O2R_PS1" is searched among the outputs, "P1"
    // among the parameters. A parameter whose name starts with O could not be read through here.
    return name[0] == 'O' ? GetOutputParamValue(name, params) : GetParamValue(name, params);
}

// A value the page did not write.
constexpr std::int32_t kLeft = -77;

// Adds nothing to its base; it gives these tests a suite name of their own.
class TimerPagesTest : public DialogPageTest {};

}  // namespace
using namespace timer_pages_test;

TEST(TimerHelpers, UnitCodesAndBounds)
{
    // Codes 3, 2 and 6 are the known units, at list indexes 0, 1 and 2. An unknown code such as 7,
    // 0 or -1 falls back to index 0, and 0x102 gives the same index as its low byte, 2.
    const std::pair<int, int> loads[] = {{3, 0}, {2, 1}, {6, 2}, {7, 0}, {0, 0}, {0x102, 1}, {-1, 0}};
    for (const auto& [code, index] : loads)
        EXPECT_EQ(TimeUnitIndexFromCode(code), index) << code;
    // The way back is the inverse for indexes 0 to 2, and an index outside the list, such as 5,
    // gives code 3. An unknown code that is loaded and stored therefore comes out as 3.
    const std::pair<int, int> stores[] = {{0, 3}, {1, 2}, {2, 6}, {5, 3}};
    for (const auto& [index, code] : stores)
        EXPECT_EQ(TimeUnitCodeFromIndex(index), code) << index;

    // One row gives the value in the fields, the least total of seconds allowed, and the limits
    // expected for it. The hours have no column because their maximum is 9 in every row.
    struct Bounds {
        Hms value;
        int lowest;
        int minutesMax;
        int secondsMin;
        int secondsMax;
    };
    // The limit of a field depends on the larger fields. At 9 h the minutes stop at 6, and at 9:06
    // the seconds stop at 7, since 9 * 3600 + 6 * 60 + 7 = 32767; at 9:05 any second up to 59
    // still fits. With a lowest of 1, the seconds start at 1 only while hours and minutes are both
    // zero.
    const Bounds bounds[] = {
        {{9, 6, 0}, 0, 6, 0, 7}, {{9, 5, 0}, 0, 6, 0, 59}, {{8, 59, 0}, 0, 59, 0, 59},
        {{0, 0, 0}, 1, 59, 1, 59}, {{0, 1, 0}, 1, 59, 0, 59},
    };
    for (const Bounds& b : bounds) {
        SCOPED_TRACE(b.value.ToSeconds());
        const HmsLimits limits = TimerHmsLimits(b.value, b.lowest);
        EXPECT_EQ(limits.hoursMax, 9);
        EXPECT_EQ(limits.minutesMax, b.minutesMax);
        EXPECT_EQ(limits.secondsMin, b.secondsMin);
        EXPECT_EQ(limits.secondsMax, b.secondsMax);
    }
    // The largest value the bounds let through is the largest 16-bit preset.
    const HmsLimits top = TimerHmsLimits({9, 6, 0});
    EXPECT_EQ((Hms{9, top.minutesMax, top.secondsMax}).ToSeconds(), kLongestHmsSeconds);
}

TEST_F(TimerPagesTest, LoadAndStoreWithoutWidgets)
{
    // One load and store round trip. The page and its parameters are given as functions so that
    // each case builds its own when it runs, after the active document has been set.
    struct Case {
        const char* name;
        // Tells whether netDoc is the active document. The B/H and BW pages read and write other
        // parameters without one: B/H takes its function from P4_OPTION_1 instead of P1, and its
        // unit from P3_TYPE_UNITE instead of P3_UNITE.
        bool fbdDocument;
        std::function<std::unique_ptr<CIhmParamTimerPage>()> make;
        // Called twice per case: one block is loaded, the other has its values marked and is then
        // stored into.
        std::function<std::unique_ptr<ParamBlock>()> params;
        std::function<void(const CIhmParamTimerPage&)> loaded;
        // The values expected after the store. An entry given as kLeft must not be written by the
        // page; an entry missing from the list is not checked.
        std::vector<Entry> stored;
    };
    const Case cases[] = {
        {"Timer2 flasher, unknown unit", true, [] { return std::make_unique<CIhmParamFbdTimer2>(0); },
         [] { return Params({{"P1", 2}, {"P4_DEMARRAGE", 0}, {"P3_UNITE", 7}, {"P5_RECUP_COUPURE_SECT", 1}}); },
         [](const CIhmParamTimerPage& p) {
             auto& page = dynamic_cast<const CIhmParamFbdTimer2&>(p);
             // The page holds list positions, not codes: flash code 2 is mode 1, and start code 0
             // is the second start, 1. Storing turns them back into 2 and 0, while the unknown
             // unit 7 becomes 3.
             EXPECT_EQ(page.FlashMode(), 1);
             EXPECT_EQ(page.Start(), 1);
             EXPECT_EQ(page.UnitIndex(), 0);
             EXPECT_EQ(page.Retention(), 0);
         },
         {{"P1", 2}, {"P4_DEMARRAGE", 0}, {"P3_UNITE", 3}, {"P5_RECUP_COUPURE_SECT", 1}}},
        {"Timer2 on/off delay", true, [] { return std::make_unique<CIhmParamFbdTimer2>(1); },
         [] { return Params({{"P1", 9}, {"P2_UNITE", 6}}); },
         [](const CIhmParamTimerPage& p) { EXPECT_EQ(p.UnitIndex(), 2); }, {{"P1", kLeft}, {"P2_UNITE", 6}}},
        {"AC in seconds", true, [] { return std::make_unique<CIhmParamFbdTimerAc>(); },
         [] { return Params({{"P2_UNITE", 3}}, {{"O2R_PS1", 3725}, {"O4R_PS2", 32767}}); },
         [](const CIhmParamTimerPage& p) {
             auto& page = dynamic_cast<const CIhmParamFbdTimerAc&>(p);
             // 3725 s is 1 * 3600 + 2 * 60 + 5, and 32767 s is 9:06:07, the longest preset.
             EXPECT_EQ(page.OnDelay().hms, (Hms{1, 2, 5}));
             EXPECT_EQ(page.OffDelay().hms, (Hms{9, 6, 7}));
         },
         {{"O2R_PS1", 3725}, {"O4R_PS2", 32767}, {"P2_UNITE", 3}}},
        {"AC in tenths", true, [] { return std::make_unique<CIhmParamFbdTimerAc>(); },
         [] { return Params({{"P2_UNITE", 2}}, {{"O2R_PS1", 150}, {"O4R_PS2", 4}}); },
         [](const CIhmParamTimerPage& p) {
             // Unit code 2 keeps the preset as a single value, so the H:M:S part stays at zero.
             // The store must then give back 150 from the single value, not 0 from the unused
             // fields.
             EXPECT_EQ(dynamic_cast<const CIhmParamFbdTimerAc&>(p).OnDelay().hms, Hms{}) << "not split";
         },
         {{"O2R_PS1", 150}, {"O4R_PS2", 4}, {"P2_UNITE", 2}}},
        {"B/H in an FBD document", true, [] { return std::make_unique<CIhmParamFbdTimerBh>(0); },
         [] { return Params({{"P1", 1}, {"P3_UNITE", 6}, {"P4_OPTION_1", 0}}, {{"O2R_PS1", 50}}); },
         [](const CIhmParamTimerPage& p) {
             // With a document, P1 holds the function. P4_OPTION_1 is present with another value,
             // to show that it is neither read nor written.
             EXPECT_EQ(dynamic_cast<const CIhmParamFbdTimerBh&>(p).Function(), 1);
             EXPECT_EQ(p.UnitIndex(), 2);
         },
         {{"P1", 1}, {"P3_UNITE", 6}, {"P4_OPTION_1", kLeft}, {"O2R_PS1", 50}}},
        {"B/H without document", false, [] { return std::make_unique<CIhmParamFbdTimerBh>(0); },
         [] { return Params({{"P1", 7}, {"P4_OPTION_1", 0}, {"P3_TYPE_UNITE", 2}}, {{"O2R_PS1", 50}}); },
         [](const CIhmParamTimerPage& p) {
             // Without a document, the 7 in P1 must be ignored and left alone; the function comes
             // from P4_OPTION_1.
             EXPECT_EQ(dynamic_cast<const CIhmParamFbdTimerBh&>(p).Function(), 0);
             EXPECT_EQ(p.UnitIndex(), 1);
         },
         {{"P1", kLeft}, {"P4_OPTION_1", 0}, {"P3_TYPE_UNITE", 2}, {"O2R_PS1", 50}}},
        {"B/H without function", true, [] { return std::make_unique<CIhmParamFbdTimerBh>(1); },
         [] { return Params({{"P1", 5}, {"P3_UNITE", 3}}, {{"O2R_PS1", 50}}); },
         [](const CIhmParamTimerPage& p) { EXPECT_EQ(dynamic_cast<const CIhmParamFbdTimerBh&>(p).Function(), -1); },
         {{"P1", kLeft}, {"O2R_PS1", kLeft}}},
        {"BW without edge", true, [] { return std::make_unique<CIhmParamFbdTimerBw>(); },
         [] { return Params({{"P1", 0}}); },
         [](const CIhmParamTimerPage& p) { EXPECT_EQ(dynamic_cast<const CIhmParamFbdTimerBw&>(p).Edge(), -1); },
         {{"P1", kLeft}}},
        {"BW rising edge", true, [] { return std::make_unique<CIhmParamFbdTimerBw>(); },
         [] { return Params({{"P1", 0x102}}); },
         [](const CIhmParamTimerPage& p) { EXPECT_EQ(dynamic_cast<const CIhmParamFbdTimerBw&>(p).Edge(), 1); },
         {{"P1", 2}}},
        {"BW without document", false, [] { return std::make_unique<CIhmParamFbdTimerBw>(); },
         [] { return Params({{"P1", 1}, {"P4_OPTION_1", 3}}); },
         [](const CIhmParamTimerPage& p) { EXPECT_EQ(dynamic_cast<const CIhmParamFbdTimerBw&>(p).Edge(), 0); },
         {{"P1", kLeft}, {"P4_OPTION_1", 3}}},
        {"LI counting flashes", true, [] { return std::make_unique<CIhmParamFbdTimerLi>(); },
         [] {
             // The flash code in P1 decides what O6R_PS3 means: a number of flashes for 1, a
             // duration for 2, and nothing for 3, where the store leaves it alone.
             return Params({{"P1", 1}, {"P4_DEMARRAGE", 0}, {"P3_UNITE", 2}},
                           {{"O2R_PS1", 61}, {"O4R_PS2", 2}, {"O6R_PS3", 5}});
         },
         [](const CIhmParamTimerPage& p) {
             auto& page = dynamic_cast<const CIhmParamFbdTimerLi&>(p);
             EXPECT_EQ(page.Count().value, 5);
             EXPECT_EQ(page.Start(), 1);
             // 61 gives 0:01:01 although the unit is tenths, unlike the AC page, which leaves its
             // fields at zero. The stored 61 must still come back unchanged.
             EXPECT_EQ(page.OnTime().hms, (Hms{0, 1, 1})) << "split whatever the unit";
         },
         {{"P1", 1}, {"P4_DEMARRAGE", 0}, {"P3_UNITE", 2}, {"O2R_PS1", 61}, {"O4R_PS2", 2}, {"O6R_PS3", 5}}},
        {"LI flashing for a duration", true, [] { return std::make_unique<CIhmParamFbdTimerLi>(); },
         [] { return Params({{"P1", 2}, {"P4_DEMARRAGE", 4}, {"P3_UNITE", 3}}, {{"O6R_PS3", 70}}); },
         [](const CIhmParamTimerPage& p) {
             auto& page = dynamic_cast<const CIhmParamFbdTimerLi&>(p);
             EXPECT_EQ(page.Duration().hms, (Hms{0, 1, 10}));
             // Any start code tried here other than 0 selects the first start. The store writes 1
             // for it, so the 4 that was loaded is not kept.
             EXPECT_EQ(page.Start(), 0);
         },
         {{"P1", 2}, {"P4_DEMARRAGE", 1}, {"O6R_PS3", 70}}},
        {"LI continuous", true, [] { return std::make_unique<CIhmParamFbdTimerLi>(); },
         [] { return Params({{"P1", 3}, {"P3_UNITE", 3}}, {{"O6R_PS3", 70}}); },
         [](const CIhmParamTimerPage& p) { EXPECT_EQ(dynamic_cast<const CIhmParamFbdTimerLi&>(p).FlashMode(), 2); },
         {{"P1", 3}, {"O6R_PS3", kLeft}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the page is made, so that its constructor and its loading see the same
        // document.
        SetActiveProjetDoc(c.fbdDocument ? &netDoc : nullptr);
        auto page = c.make();
        auto params = c.params();
        page->LoadParams(*params);
        c.loaded(*page);
        // Stored over marked values, so that what is left alone shows.
        auto stored = c.params();
        // The scan covers parameters and outputs alike. Only the values of named entries are
        // marked; the names stay, since the lookups need them.
        for (int i = 0; i < kParamBlockEntries; ++i)
            if (stored->Entries[i].Nom)
                stored->Entries[i].Val = kLeft;
        page->StoreParams(*stored);
        // A value still equal to kLeft proves that the page skipped the entry, which comparing
        // with the loaded value could not tell from writing it back unchanged.
        for (const Entry& entry : c.stored)
            EXPECT_EQ(Value(*stored, entry.name), entry.value) << entry.name;
    }
    // The loop may have ended on a case without a document.
    SetActiveProjetDoc(&netDoc);
}

namespace timer_pages_test {

// The order of declaration matters, because the tests read the block by index: GetPsValue(0) is
// the on delay, GetPsValue(1) the off delay and GetParamValue(0) the unit. Unit code 3 opens the
// page in seconds.
TestModel DelayModel()
{
    return TestModel("TIMER_AC")
        .Input("I1L_E")
        .Output("O1R_S")
        .Ps("O2R_PS1")
        .Ps("O4R_PS2")
        .Param("P2_UNITE", kKindWord, 3)
        .Param("P3_RECUP_COUPURE_SECT");
}

// A flasher flashing for a duration (flash code 2) in seconds (unit code 3)
// unless told otherwise.
TestModel FlasherModel(std::int32_t flash = 2, std::int32_t unit = 3)
{
    // Read by index as well: outputs 0 and 2 are the on time and the duration or number of
    // flashes; parameters 0, 1 and 2 are the flash code, the unit and the start. The on time
    // begins at 1 because the page refuses zero, so a test can accept the dialog without touching
    // it.
    return TestModel("TIMER_LI")
        .Input("I1L_E")
        .Output("O1R_S")
        .Ps("O2R_PS1", kKindWord, 1)
        .Ps("O4R_PS2", kKindWord, 1)
        .Ps("O6R_PS3")
        .Param("P1", kKindWord, flash)
        .Param("P3_UNITE", kKindWord, unit)
        .Param("P4_DEMARRAGE", kKindWord, 1);
}

// Fills the three fields without any check, so out of bounds values can be entered on purpose.
// setText does not emit editingFinished; a test that needs the page to react at once must emit it
// itself.
void SetHms(CIhmPropPage& page, const TimerPresetIds& ids, Hms value)
{
    page.Item<QLineEdit>(ids.hours)->setText(QString::number(value.hours));
    page.Item<QLineEdit>(ids.minutes)->setText(QString::number(value.minutes));
    page.Item<QLineEdit>(ids.seconds)->setText(QString::number(value.seconds));
}

}  // namespace

TEST_F(TimerPagesTest, AnOutOfBoundsPresetKeepsTheDialogOpen)
{
    auto block = MakeBlock(6, DelayModel());
    RunDialog<CIhmParamFbdTimerAc>(*block, [&](CIhmDlgParam& host, CIhmParamFbdTimerAc& page) {
        const TimerPresetIds& on = page.OnDelay().ids;
        EXPECT_TRUE(page.Item<QLineEdit>(on.single)->isHidden()) << "seconds: H:M:S shown";
        // 9:07:00 is 32820 s, above 32767. With 9 hours the minutes are the field at fault, hence
        // the message with 6.
        SetHms(page, on, {9, 7, 0});
        // Pressing OK from inside the callback tries the validation while the dialog runs; a
        // result of 0 means that it was refused.
        host.OnCommand(k52::ui::kIdOk);
        EXPECT_EQ(host.result(), 0) << "still open";
        EXPECT_EQ(Shown().back(), QStringLiteral("Tapez un nombre compris entre 0 et 6"));
        // One second too many: 9:06:08 is 32768. The minutes now pass, so the message moves on to
        // the seconds and their limit of 7.
        SetHms(page, on, {9, 6, 8});
        host.OnCommand(k52::ui::kIdOk);
        EXPECT_EQ(Shown().back(), QStringLiteral("Tapez un nombre compris entre 0 et 7"));
        SetHms(page, on, {9, 6, 7});
        // Stands for the user leaving the field, which setText does not signal. The spins take
        // their new limits from it.
        emit page.Item<QLineEdit>(on.seconds)->editingFinished();
        EXPECT_EQ(page.Item<CIhmSpinButton>(on.minutesSpin)->GetMaximum(), 6) << "the spins follow the hours";
        EXPECT_EQ(page.Item<CIhmSpinButton>(on.secondsSpin)->GetMaximum(), 7);
        // A delay of zero is accepted here, unlike the on time of the flasher.
        SetHms(page, page.OffDelay().ids, {0, 0, 0});
        return k52::ui::kIdOk;
    });
    EXPECT_EQ(block->GetPsValue(0), 32767);
    EXPECT_EQ(block->GetPsValue(1), 0);

    // Another unit shows the single value, which is not converted.
    RunDialog<CIhmParamFbdTimerAc>(*block, [&](CIhmDlgParam&, CIhmParamFbdTimerAc& page) {
        auto* list = page.Item<QComboBox>(CIhmParamFbdTimerAc::kUnitList);
        // A key press changes the list as a user would, so the page receives the signals of a
        // user's choice. One step down goes from seconds, index 0, to tenths, index 1.
        QTest::keyClick(list, Qt::Key_Down);
        const TimerPresetIds& on = page.OnDelay().ids;
        EXPECT_FALSE(page.Item<QLineEdit>(on.single)->isHidden());
        EXPECT_TRUE(page.Item<QLineEdit>(on.hours)->isHidden());
        EXPECT_EQ(page.Item<QLabel>(on.unitLabel)->text(), QStringLiteral("x 0,1 s"));
        page.Item<QLineEdit>(on.single)->setText(QStringLiteral("25"));
        return k52::ui::kIdOk;
    });
    // The typed 25 replaces the 32767 left by the first dialog, and the unit is stored as code 2.
    EXPECT_EQ(block->GetPsValue(0), 25);
    EXPECT_EQ(block->GetParamValue(0), 2);
}

// The delay's dialog, laid out on the screen: each delay's fields stand
// inside the frame titled with it, whole, in hours, minutes and seconds as
// after a change of unit to the single value.
TEST_F(TimerPagesTest, EachDelaysFieldsStandWholeInsideTheirFrame)
{
    auto block = MakeBlock(6, DelayModel());
    RunDialog<CIhmParamFbdTimerAc>(*block, [&](CIhmDlgParam& host, CIhmParamFbdTimerAc& page) {
        // The dialog has to be shown for its layout to give the fields their final sizes and
        // positions.
        host.show();
        // Measures the fields that the current unit shows; the argument only labels the failures.
        // A failed ASSERT inside leaves this lambda, not the whole test.
        const auto check = [&](const char* unit) {
            // Lets pending layout and resize events run first; otherwise the positions from before
            // the change of unit could be measured.
            QApplication::processEvents();
            for (const auto& [preset, frame] : {std::pair{&page.OnDelay(), 8645}, std::pair{&page.OffDelay(), 8646}}) {
                QWidget* group = page.GetDlgItem(frame);
                ASSERT_NE(group, nullptr);
                const TimerPresetIds& ids = preset->ids;
                for (const int id : {ids.single, ids.hours, ids.minutes, ids.seconds}) {
                    QWidget* field = page.GetDlgItem(id);
                    // The single value and the H:M:S fields replace each other, so the hidden ones
                    // are skipped: their geometry says nothing about what the user sees.
                    if (!field || !field->isVisibleTo(&host))
                        continue;
                    // Goes through screen coordinates because the field need not be a child of the
                    // frame, so its own position may be relative to another widget.
                    const QRect inGroup(group->mapFromGlobal(field->mapToGlobal(QPoint(0, 0))), field->size());
                    EXPECT_TRUE(group->rect().contains(inGroup)) << unit << ": field " << id << " outside its frame";
                    // A field squashed flat would still lie inside the frame, so its height is
                    // checked too.
                    EXPECT_GE(field->height(), field->minimumSizeHint().height()) << unit << ": field " << id
                                                                                   << " squeezed";
                }
            }
        };
        check("hours, minutes and seconds");
        QTest::keyClick(page.Item<QComboBox>(CIhmParamFbdTimerAc::kUnitList), Qt::Key_Down);
        check("one value");
        return k52::ui::kIdCancel;
    });
}

TEST_F(TimerPagesTest, FlasherTimesAndFlashModes)
{
    auto block = MakeBlock(8, FlasherModel());
    RunDialog<CIhmParamFbdTimerLi>(*block, [&](CIhmDlgParam& host, CIhmParamFbdTimerLi& page) {
        const TimerPresetIds& duration = page.Duration().ids;
        EXPECT_TRUE(page.Item<QLineEdit>(duration.hours)->isEnabled()) << "flashing for a duration";
        EXPECT_FALSE(page.Item<QLineEdit>(page.Count().ids.single)->isEnabled());
        // Both times are zeroed together to show which one is refused. The bounds 1 to 59 in the
        // message are those of a preset whose lowest value is 1, at 0 hours and 0 minutes.
        SetHms(page, page.OnTime().ids, {0, 0, 0});
        SetHms(page, duration, {0, 0, 0});
        host.OnCommand(k52::ui::kIdOk);
        EXPECT_EQ(host.result(), 0);
        EXPECT_EQ(Shown().back(), QStringLiteral("Tapez un nombre compris entre 1 et 59")) << "the on time";
        // Only the on time is corrected; the duration stays at zero and no longer prevents OK.
        SetHms(page, page.OnTime().ids, {0, 0, 1});
        page.Item<QRadioButton>(CIhmParamFbdTimerLi::kStarts[0])->click();
        return k52::ui::kIdOk;
    });
    EXPECT_EQ(block->GetPsValue(0), 1);
    EXPECT_EQ(block->GetPsValue(2), 0) << "an empty duration is accepted";
    EXPECT_EQ(block->GetParamValue(2), 1) << "start with the pulse";

    RunDialog<CIhmParamFbdTimerLi>(*block, [&](CIhmDlgParam&, CIhmParamFbdTimerLi& page) {
        // The dialog opens again on the block just stored, still flashing for a duration. Choosing
        // the first mode must swap which of the two fields is enabled.
        page.Item<QRadioButton>(CIhmParamFbdTimerLi::kFlashModes[0])->click();
        auto* count = page.Item<QLineEdit>(page.Count().ids.single);
        EXPECT_TRUE(count->isEnabled());
        EXPECT_FALSE(page.Item<QLineEdit>(page.Duration().ids.hours)->isEnabled());
        count->setText(QStringLiteral("12"));
        return k52::ui::kIdOk;
    });
    EXPECT_EQ(block->GetParamValue(0), 1);
    // The number of flashes lands in output 2, where the first dialog had stored the duration.
    EXPECT_EQ(block->GetPsValue(2), 12);
}

// A change of unit reads the fields as the unit shown laid them out: the
// number of flashes typed in tenths of a second survives a change to
// seconds, with no message about hidden fields.
TEST_F(TimerPagesTest, AChangeOfUnitKeepsWhatWasTyped)
{
    // Counting flashes (code 1), in tenths of a second (code 2).
    auto block = MakeBlock(8, FlasherModel(1, 2));
    RunDialog<CIhmParamFbdTimerLi>(*block, [&](CIhmDlgParam&, CIhmParamFbdTimerLi& page) {
        auto* count = page.Item<QLineEdit>(page.Count().ids.single);
        EXPECT_TRUE(count->isEnabled()) << "counting flashes";
        count->setText(QStringLiteral("7"));
        // The number of messages is noted before the change of unit, so that the comparison below
        // catches any message the change itself brings up.
        const auto messages = Shown().size();
        auto* list = page.Item<QComboBox>(CIhmParamFbdTimerLi::kUnitList);
        EXPECT_EQ(list->currentIndex(), 1);
        // One step up goes from tenths, index 1, to seconds, index 0, and swaps the single on time
        // for its H:M:S fields.
        QTest::keyClick(list, Qt::Key_Up);
        EXPECT_EQ(Shown().size(), messages) << (Shown().empty() ? "" : Shown().back().toStdString());
        EXPECT_EQ(count->text(), QStringLiteral("7"));
        EXPECT_FALSE(page.Item<QLineEdit>(page.OnTime().ids.hours)->isHidden()) << "seconds: H:M:S shown";
        return k52::ui::kIdOk;
    });
    // The 7 is a count, so the new unit must not convert it.
    EXPECT_EQ(block->GetPsValue(2), 7);
    EXPECT_EQ(block->GetParamValue(1), 3) << "stored in seconds";
}

TEST_F(TimerPagesTest, TheModificationBoxIsDisabledOutsideEditionYetStored)
{
    for (const int mode : {kFctModeEdition, kFctModeSimulation}) {
        SCOPED_TRACE(mode);
        auto block = MakeBlock(6, DelayModel());
        auto params = ParamsOf(*block);
        // The directive is set to 1 and written back to the block before the dialog opens, so the
        // page has a value to load that must survive.
        params->Directive = 1;
        block->UpdateParamValues(params.get());
        // Set before the dialog is run, so that the page is built and loaded in the mode under
        // test.
        netDoc.mode = mode;
        RunDialog<CIhmParamFbdTimerAc>(*block, [&](CIhmDlgParam&, CIhmParamFbdTimerAc& page) {
            auto* box = page.Item<QCheckBox>(CIhmParamFbdTimerAc::kLocked);
            EXPECT_EQ(box->isEnabled(), mode == kFctModeEdition);
            EXPECT_FALSE(box->isChecked());
            return k52::ui::kIdOk;
        });
        // A disabled box must still be stored on OK: in both modes the directive comes back as 1,
        // which the page shows as an unchecked box.
        EXPECT_EQ(ParamsOf(*block)->Directive, 1);
    }
    netDoc.mode = kFctModeEdition;
}

// The flashers show the start with the pulse (4129) and with the pause (4130)
// beside their start radios, the B/H page its functions B (733) and H (735);
// the date page's calendar button carries icon 298.
TEST_F(TimerPagesTest, PicturesBesideTheirRadiosAndTheCalendarIcon)
{
    QTemporaryDir program;
    // Declared before the inner block, so the resources outlive the pages built in it. The program
    // directory is a new temporary one, so no installed files are needed.
    CBaseRessources ressources(program.path() + u'/', {});
    SetBaseRessources(&ressources);
    {
        CIhmParamFbdTimer2 flasher(0);
        CIhmParamFbdTimerLi li;
        CIhmParamFbdTimerBh bh(0);
        // The Timer2 flasher and the LI page use the same control ids, 8708 and 8709, for the same
        // two pictures; the B/H page has its own.
        const struct {
            CIhmParamPropPage* page;
            int id;
            std::uint32_t bitmap;
        } pictures[] = {{&flasher, 8708, 4129}, {&flasher, 8709, 4130}, {&li, 8708, 4129},
                        {&li, 8709, 4130},      {&bh, 1285, 733},        {&bh, 1286, 735}};
        for (const auto& p : pictures) {
            auto* picture = p.page->Item<CIhmCtrlBitmap>(p.id);
            ASSERT_NE(picture, nullptr) << p.id;
            EXPECT_EQ(picture->GetBitmapId(), p.bitmap);
        }
        CIhmParamFbdTimeSwJour date;
        auto* calendar = date.Item<QPushButton>(CIhmParamFbdTimeSwJour::kCalendarButton);
        // The button must show the icon alone, without text beside it.
        EXPECT_FALSE(calendar->icon().isNull());
        EXPECT_TRUE(calendar->text().isEmpty());
    }
    // The pages are gone by now. The pointer is cleared before the local resources are destroyed,
    // or it would be left dangling for later tests.
    SetBaseRessources(nullptr);
}
