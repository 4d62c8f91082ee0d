// The dialogs of a live controller or simulation: the clock setting and the
// forcing of a link, driven as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstring>

#include "DialogTestApp.h"
#include "dialogs/DiagnosticValues.h"
#include "controls/IhmSpinButton.h"
#include "dialogs/IhmDlgForcage.h"
#include "dialogs/IhmDlgReglageHorloge.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;

namespace controller_dialogs_test {
// Each order is logged before its scripted result is returned, so a refused order counts in the
// log just like an accepted one. The results start as true, so a test only sets what it wants
// refused.
struct FakeClockOrders : IClockOrders {
    bool WriteHeure(int destination, const ClockRecord& clock) override
    {
        log.push_back({1, destination, clock});
        return clockOk;
    }
    bool WriteHeureDerive(int destination, const ClockRecord& clock) override
    {
        log.push_back({2, destination, clock});
        return driftOk;
    }
    // Holds the record by value, so what the dialog does to its own record after sending cannot
    // change what was logged.
    struct Sent {
        int order;  // 1 the time, 2 the drift
        int destination;
        ClockRecord record;
    };
    std::vector<Sent> log;
    bool clockOk = true;
    bool driftOk = true;
};

// The members' order matters: scope takes host, so host must be declared first to be built before
// it and destroyed after it. Tests that loop over cases share the one host and the one orders
// object.
struct ControllerDialogsFixture : ::testing::Test {
    ControllerDialogsFixture() { DialogTestApp(); }
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope scope{host};
    FakeClockOrders orders;
};

// Wednesday 16 December 2026, 14:30:05, drift -3, summer-time bytes 7-12.
ClockRecord ReadClock()
{
    // The fields run second, minute, hour, weekday, day, month, year, six more bytes, drift. The
    // weekday counts from Monday as 0, so Wednesday is 2. The year counts from 2000, so 26 is
    // 2026. The drift is a signed value kept in a byte: 0xFD is 253, and 253 - 256 = -3.
    return {5, 30, 14, 2, 16, 12, 26, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xFD};
}

QPushButton* WriteButton(CIhmDlgReglageHorloge& dialog)
{
    return dialog.Item<QPushButton>(CIhmDlgReglageHorloge::kWrite);
}

// Selecting all first makes the first key replace the old text instead of adding to it. Real key
// events also pass through any validator and emit textEdited, which setText would not do.
void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}
}  // namespace
using namespace controller_dialogs_test;

TEST_F(ControllerDialogsFixture, ClockCorrectsWhatTheControllerHoldsAndFollowsTheDateFormat)
{
    struct Case {
        ClockRecord record;
        int format;
        QDate shown;
        const char* display;
    };
    // The all-zero record has day 0 and month 0, and both are raised to 1, which gives 1 January
    // 2000. In the second record only the month, 13, is impossible: it becomes January while day
    // 10 and year 5 are kept.
    const Case cases[] = {
        {ClockRecord{}, 0, QDate(2000, 1, 1), "dd/MM/yyyy"},
        {ClockRecord{0, 0, 0, 0, 10, 13, 5}, 1, QDate(2005, 1, 10), "MM/dd/yyyy"},
        {ReadClock(), 2, QDate(2026, 12, 16), "yyyy/MM/dd"},
        {ReadClock(), 7, QDate(2026, 12, 16), "dd/MM/yyyy"},  // an unknown format is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        CIhmDlgReglageHorloge dialog(5, orders);
        // The record and the format are both handed over before Initialise, because the checks
        // read the controls straight after it.
        dialog.SetClock(c.record);
        dialog.SetMode(c.format);
        dialog.Initialise();
        auto* picker = dialog.Item<QDateEdit>(CIhmDlgReglageHorloge::kDate);
        EXPECT_EQ(picker->date(), c.shown);
        EXPECT_EQ(picker->displayFormat(), QString::fromLatin1(c.display));
        EXPECT_EQ(picker->minimumDate(), QDate(2000, 1, 1));
        // The year is stored as an offset from 2000 and a byte holds at most 255, hence 2255 as
        // the last year.
        EXPECT_EQ(picker->maximumDate(), QDate(2255, 12, 31));
        // This also holds for the two records whose date had to be corrected: showing a corrected
        // date does not count as a change by the user.
        EXPECT_FALSE(WriteButton(dialog)->isEnabled()) << "nothing changed yet";
    }
}

TEST_F(ControllerDialogsFixture, ClockWriteSendsTheEditedRecordThenTheDrift)
{
    CIhmDlgReglageHorloge dialog(3, orders);
    dialog.SetClock(ReadClock());
    dialog.Initialise();
    EXPECT_EQ(ControlText(dialog, CIhmDlgReglageHorloge::kDrift), QStringLiteral("-3"));
    // The first edit alone must enable the button; the drift and the date are changed only after
    // that check.
    Type(dialog.Item<QLineEdit>(CIhmDlgReglageHorloge::kHour), QStringLiteral("9"));
    EXPECT_TRUE(WriteButton(dialog)->isEnabled());
    Type(dialog.Item<QLineEdit>(CIhmDlgReglageHorloge::kDrift), QStringLiteral("-59"));
    dialog.Item<QDateEdit>(CIhmDlgReglageHorloge::kDate)->setDate(QDate(2027, 3, 1));  // a Monday
    QTest::mouseClick(WriteButton(dialog), Qt::LeftButton);
    ASSERT_EQ(orders.log.size(), 2u);
    // Hour 14 becomes 9 and the date 16, 12, 26 becomes 1, 3, 27. Nobody edits the weekday: it
    // goes from 2 to 0 because it follows the new date. Second, minute and the six bytes 0xA1 to
    // 0xA6 must come back untouched. The drift of -59 is stored as 256 - 59 = 197.
    const ClockRecord expected{5, 30, 9, 0, 1, 3, 27, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, static_cast<std::uint8_t>(-59)};
    EXPECT_EQ(orders.log[0].order, 1);
    EXPECT_EQ(orders.log[0].destination, 3);
    EXPECT_EQ(orders.log[0].record, expected);
    // The drift order carries the same full record, new time and date included, not just the drift
    // byte.
    EXPECT_EQ(orders.log[1].order, 2);
    EXPECT_EQ(orders.log[1].record, expected);
    EXPECT_FALSE(WriteButton(dialog)->isEnabled()) << "both orders succeeded";
}

TEST_F(ControllerDialogsFixture, ClockWriteFailuresAndRangesKeepTheDialogAsItWas)
{
    struct Case {
        const char* name;
        bool clockOk;
        bool driftOk;
        const char* drift;
        std::size_t sent;
        bool enabledAfter;
    };
    // The time goes first, so refusing it stops the sequence after one order, while a refused
    // drift leaves two in the log. A drift of 60 is out of range and is caught before anything is
    // sent. In all three cases the button stays enabled, so the user can try again.
    for (const Case& c : {Case{"time refused", false, true, "0", 1, true},
                          Case{"drift refused", true, false, "0", 2, true},
                          Case{"drift 60", true, true, "60", 0, true}}) {
        SCOPED_TRACE(c.name);
        // Assigning a fresh object empties the log and puts both results back to true, so the
        // refusals of one case do not leak into the next.
        orders = FakeClockOrders{};
        orders.clockOk = c.clockOk;
        orders.driftOk = c.driftOk;
        // The host gathers messages across the whole loop, so each case compares against the count
        // taken before it.
        const std::size_t messages = host.shown().size();
        CIhmDlgReglageHorloge dialog(5, orders);
        dialog.SetClock(ReadClock());
        dialog.Initialise();
        // Typing 0 over the -3 of the record is itself the change that enables the button; without
        // an edit the click would do nothing.
        Type(dialog.Item<QLineEdit>(CIhmDlgReglageHorloge::kDrift), QString::fromLatin1(c.drift));
        QTest::mouseClick(WriteButton(dialog), Qt::LeftButton);
        EXPECT_EQ(orders.log.size(), c.sent);
        EXPECT_EQ(WriteButton(dialog)->isEnabled(), c.enabledAfter);
        // Only the range error speaks through the host here. A refused order adds no message, so
        // the count must stay as it was.
        EXPECT_EQ(host.shown().size(), messages + (c.sent == 0 ? 1 : 0)) << "the range message";
    }
}

TEST_F(ControllerDialogsFixture, ClockOkAndCancelWriteNothing)
{
    for (bool enter : {true, false}) {
        SCOPED_TRACE(enter);
        orders = FakeClockOrders{};
        CIhmDlgReglageHorloge dialog(5, orders);
        dialog.SetClock(ReadClock());
        int result = 0;
        // The hook plays the user while DoModal runs, then hands back the result the dialog has
        // reached.
        ModalHookScope hook([&](QDialog& shown) {
            auto& clock = static_cast<CIhmDlgReglageHorloge&>(shown);
            // The OK button is hidden, yet Enter must still close the dialog with kIdOk.
            EXPECT_TRUE(clock.GetDlgItem(kIdOk)->isHidden());
            // The edit leaves a pending change, so an empty log proves that closing drops it, not
            // merely that there was nothing to write.
            Type(clock.Item<QLineEdit>(CIhmDlgReglageHorloge::kMinute), QStringLiteral("45"));
            if (enter)
                QTest::keyClick(&clock, Qt::Key_Return);
            else
                QTest::mouseClick(clock.Item<QPushButton>(kIdCancel), Qt::LeftButton);
            return clock.result();
        });
        result = dialog.DoModal();
        EXPECT_EQ(result, enter ? kIdOk : kIdCancel);
        EXPECT_TRUE(orders.log.empty());
    }
}

// Enter in an hour of 25: one range message, the dialog stays open.
TEST_F(ControllerDialogsFixture, ClockEnterOnAValueOutOfRangeSaysSoOnce)
{
    CIhmDlgReglageHorloge dialog(5, orders);
    dialog.SetClock(ReadClock());
    ModalHookScope hook([&](QDialog& shown) {
        // A widget gets the keyboard focus only in an active window, so the dialog is shown and
        // activated before setFocus.
        shown.show();
        QApplication::setActiveWindow(&shown);
        auto* hour = dialog.Item<QLineEdit>(CIhmDlgReglageHorloge::kHour);
        hour->setFocus();
        Type(hour, QStringLiteral("25"));
        // Enter is sent to the edit that holds the bad value, not to the dialog, so it takes the
        // same way up as a real key press.
        QTest::keyClick(hour, Qt::Key_Return);
        return shown.result();
    });
    // A result of 0 means neither OK nor Cancel ended the dialog before the hook returned.
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(host.shown().size(), 1u);
}

TEST_F(ControllerDialogsFixture, AnalogueForcingKeepsWithinItsFormAndBounds)
{
    // 16-bit form: 32768 typed is refused, the dialog stays.
    {
        // 32768 is one above the maximum of 32767. The result of 0 after OK shows the dialog still
        // open, so it takes the Cancel click to end it.
        CIhmDlgForcageAnal dialog(-32768, 32767, false);
        ModalHookScope hook([&](QDialog&) {
            Type(dialog.Item<QLineEdit>(CIhmDlgForcageAnal::kValue), QStringLiteral("32768"));
            QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
            EXPECT_EQ(dialog.result(), 0);
            EXPECT_EQ(host.shown().size(), 1u);
            QTest::mouseClick(dialog.Item<QPushButton>(kIdCancel), Qt::LeftButton);
            return dialog.result();
        });
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
        EXPECT_TRUE(dialog.m_bCancelled);
        EXPECT_FALSE(dialog.m_rcWindow.isEmpty()) << "the rectangle is kept on Cancel";
    }
    // A preset of -1 (0xFFFF in 16 bits) comes back as -1.
    for (bool wide : {false, true}) {
        CIhmDlgForcageAnal dialog(-32768, 32767, wide);
        // Read as unsigned, 0xFFFF is 65535, which lies above the maximum. In the 16-bit form it
        // must be taken as signed: 65535 - 65536 = -1. The wide form is given -1 directly, and
        // both must show and return the same number.
        dialog.SetValueType(wide ? -1 : 0xFFFF);
        ModalHookScope hook([&](QDialog&) {
            EXPECT_EQ(ControlText(dialog, CIhmDlgForcageAnal::kValue), QStringLiteral("-1"));
            QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
            return dialog.result();
        });
        EXPECT_EQ(dialog.DoModal(), kIdOk);
        // Starts at a value other than the expected one, so -1 can only come from GetValue.
        std::int32_t value = 0;
        dialog.GetValue(value);
        EXPECT_EQ(value, -1);
        EXPECT_FALSE(dialog.m_rcWindow.isEmpty()) << "the rectangle is kept on OK";
    }
}

TEST_F(ControllerDialogsFixture, HoldingTheUpArrowAcceleratesUpToTheMaximum)
{
    CIhmDlgForcageAnal dialog(0, 2000, true);
    dialog.Initialise();
    std::int64_t now = 0;
    CIhmSpinButton& spin = dialog.Spin();
    // The spin button reads the time from this lambda, which captures now by reference. Setting
    // now moves the clock without waiting, and it must be in place before PressArrow so that the
    // hold starts at 0.
    spin.SetClock([&] { return now; });
    auto* edit = dialog.Item<QLineEdit>(CIhmDlgForcageAnal::kValue);
    spin.PressArrow(1);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    // The step grows with the time held: 1 up to 999 ms, 10 from 1000, 100 at 3000, 1000 at 5000.
    // The value therefore runs 1, 2, 12, 112, 1112, and the last step would give 2112 but stops at
    // the maximum of 2000. The first pair spells out its type so that the others can be plain
    // braces.
    for (auto [at, expected] : {std::pair{999, "2"}, {1000, "12"}, {3000, "112"}, {5000, "1112"}, {6000, "2000"}}) {
        now = at;
        spin.RepeatArrow();
        EXPECT_EQ(edit->text(), QString::fromLatin1(expected)) << at;
    }
    spin.ReleaseArrow();
}

TEST_F(ControllerDialogsFixture, PermanentForcingOnUnlessOffIsChosen)
{
    struct Case {
        int preset;
        int click;  // the radio clicked, 0 none
        int button;
        int state;
    };
    // With a preset of -1 and no click, OK gives 1: anything but a chosen Off counts as on. The
    // next two cases switch the preset over by a click, and Cancel leaves the preset of 0 as it
    // was.
    for (const Case& c : {Case{-1, 0, kIdOk, 1}, Case{1, CIhmDlgForcagePermanent::kOff, kIdOk, 0},
                          Case{0, CIhmDlgForcagePermanent::kOn, kIdOk, 1}, Case{0, 0, kIdCancel, 0}}) {
        SCOPED_TRACE(c.preset);
        CIhmDlgForcagePermanent dialog;
        dialog.m_nState = c.preset;
        ModalHookScope hook([&](QDialog&) {
            // Zero stands for no click, so neither radio button may have 0 as its identifier.
            if (c.click)
                QTest::mouseClick(dialog.Item<QRadioButton>(c.click), Qt::LeftButton);
            QTest::mouseClick(dialog.Item<QPushButton>(c.button), Qt::LeftButton);
            return dialog.result();
        });
        EXPECT_EQ(dialog.DoModal(), c.button);
        EXPECT_EQ(dialog.m_nState, c.state);
        EXPECT_FALSE(dialog.m_rcWindow.isEmpty());
    }
}

// A link's forcing reaches the dialogs through the interface the links use.
TEST_F(ControllerDialogsFixture, TheLinksForcingAsksTheRealDialogs)
{
    CIhmForcingDialogs dialogs;
    // The dialogs are created inside the Ask calls, out of the test's reach, so one hook serves
    // both and tells them apart by their type.
    ModalHookScope hook([&](QDialog& shown) {
        if (auto* analogue = dynamic_cast<CIhmDlgForcageAnal*>(&shown)) {
            EXPECT_EQ(analogue->m_nMin, -100);
            EXPECT_EQ(analogue->m_nMax, 100);
            Type(analogue->Item<QLineEdit>(CIhmDlgForcageAnal::kValue), QStringLiteral("-42"));
        } else {
            auto& onOff = static_cast<CIhmDlgForcagePermanent&>(shown);
            // The state of 1 passed in below must show as On before the user picks Off.
            EXPECT_TRUE(onOff.Item<QRadioButton>(CIhmDlgForcagePermanent::kOn)->isChecked());
            QTest::mouseClick(onOff.Item<QRadioButton>(CIhmDlgForcagePermanent::kOff), Qt::LeftButton);
        }
        QTest::mouseClick(static_cast<Dialog&>(shown).Item<QPushButton>(kIdOk), Qt::LeftButton);
        return shown.result();
    });
    // 7 differs from the typed -42, so the result proves that the dialog's value was written back
    // through the reference.
    std::int32_t value = 7;
    ASSERT_TRUE(dialogs.AskAnalogValue(false, -100, 100, value));
    EXPECT_EQ(value, -42);
    std::int32_t state = 1;
    ASSERT_TRUE(dialogs.AskOnOffValue(state));
    EXPECT_EQ(state, 0);
}

TEST(DiagnosticValues, ShowWhatTheControllerSaysAsTheUserReadsIt)
{
    DialogTestApp();
    struct Case {
        QString shown;
        QString expected;
    };
    // Each flag starts opposite to what is expected, which proves the function both clears and
    // sets it. The two high bits alone still read as no error; adding 5 in the low bits gives the
    // text 5.
    bool amber = true;
    const QString noError = DiagErrorCodeText((1u << 26) | (1u << 30), amber);
    EXPECT_FALSE(amber);
    bool amberFive = false;
    const QString five = DiagErrorCodeText((1u << 26) | (1u << 30) | 5u, amberFive);
    EXPECT_TRUE(amberFive);
    // Byte i holds i + 1, so the text tells which bytes were read: offset 9 gives 10.11.12 and
    // offset 21 gives 22.23.24.
    const std::uint8_t versions[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    // The signal follows -113 + 2 x value: 31 gives -51 and 97 gives 81, the last value accepted
    // before 98 turns unknown. An absent half of the cycle shows as a question mark, and two
    // absent halves collapse into a single one.
    const Case cases[] = {
        {DiagSignalText(0), QStringLiteral("-113 dBm")},
        {DiagSignalText(31), QStringLiteral("-51 dBm")},
        {DiagSignalText(97), QStringLiteral("81 dBm")},
        {DiagSignalText(98), QStringLiteral("Inconnue")},
        {noError, QStringLiteral("Pas d'erreur")},
        {five, QStringLiteral("5")},
        {DiagVersionText(versions, 0), QStringLiteral("1.2.03")},
        {DiagVersionText(versions, 9, 21), QStringLiteral("10.11.12/22.23.24")},
        {DiagCycleText(4, 10), QStringLiteral("4 x 10 ms")},
        {DiagCycleText(4, std::nullopt), QStringLiteral("4 x ? ms")},
        {DiagCycleText(std::nullopt, 10), QStringLiteral("? x 10 ms")},
        {DiagCycleText(std::nullopt, std::nullopt), QStringLiteral("?")},
        {DiagRunStateText(0), QStringLiteral("Arrêt")},
        {DiagRunStateText(1), QStringLiteral("Marche")},
        {DiagRunStateText(7), QStringLiteral("Bloqué en erreur")},
        {DiagWatchdogText(2), QStringLiteral("Erreur")},
        {DiagWatchdogText(3), QStringLiteral("?")},
        {DiagInputFilterText(2), QStringLiteral("Lent (3ms)")},
        {DiagInputFilterText(0), QStringLiteral("?")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, c.expected);
}

TEST(DiagnosticValues, ImageTextsStayWithinTheirFieldAndTheImage)
{
    std::vector<std::uint8_t> image(200, 0);
    // The bytes E9 and F4 are é and ô in Latin-1, and the spaces at the end must be dropped. The
    // copy below leaves out the terminator, so the field ends in the zeros of the image.
    const char author[] = "J\xE9r\xF4me   ";
    std::memcpy(image.data() + 128, author, sizeof author - 1);
    EXPECT_EQ(DiagImageText(image.data(), image.size(), 128, 32), QStringLiteral("Jérôme"));
    EXPECT_EQ(DiagImageText(image.data(), image.size(), 160, 24), QStringLiteral("?")) << "empty";
    // The field would run from 190 to 222, but the image ends at 200, so only 10 characters
    // remain.
    std::fill(image.begin() + 190, image.end(), 'x');
    EXPECT_EQ(DiagImageText(image.data(), image.size(), 190, 32), QString(10, u'x')) << "cut at the image's end";
    EXPECT_EQ(DiagImageText(image.data(), image.size(), 767, 8), QStringLiteral("?")) << "outside the image";
    // Fills 42 bytes from 128, well past the field's end at 160, so a reader that stops only at a
    // zero would return too many.
    std::fill(image.begin() + 128, image.begin() + 170, 'a');
    EXPECT_EQ(DiagImageText(image.data(), image.size(), 128, 32).size(), 32) << "never past the field";
}
