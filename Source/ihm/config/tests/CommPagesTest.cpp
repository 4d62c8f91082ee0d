// The communication dialog on a copy of the configuration table, without a
// document: the pages each variant shows, OK and Cancel over every page,
// and the serial Modbus, GSM/GPRS, remote-access, Ethernet and Modbus TCP
// pages driven by their controls.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "ConfigTestApp.h"
#include "app/BaseRessources.h"
#include "config/CommSettingsRecords.h"
#include "config/CommunicationConfiguration.h"
#include "config/IhmDlgConfigCommCible.h"
#include "config/IhmDlgConfigCommCibleSheet.h"
#include "config/IhmDlgConfigCommDataLog.h"
#include "config/IhmDlgConfigCommEthernet.h"
#include "config/IhmDlgConfigCommGprs.h"
#include "config/IhmDlgConfigCommModbus.h"
#include "config/IhmDlgConfigCommModbusIp.h"
#include "config/IhmDlgConfigCommTsla.h"
#include "dev/DevVexa.h"
#include "doc/DocCommands.h"
#include "controls/IhmSpinButton.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/IpAddressEdit.h"

namespace {

using k52::platform::kAnswerCancel;
using k52::platform::kAnswerOk;
using k52::ui::kIdCancel;
using k52::ui::kIdOk;
using Sheet = CIhmDlgConfigCommCibleSheet;
using Modbus = CIhmDlgConfigCommModbus;

using config_test::App;

// Gives each test its own target, controller and scripted message host, so a header byte written
// by one test never reaches the next. The dialogs are locals of the tests and so die before the
// controller and target they were given.
struct CommFixture : ::testing::Test {
    CommFixture() { App(); }

    // The dialog for the variant, initialised as the modal run does.
    std::unique_ptr<CIhmDlgConfigCommCible> Open(int variant)
    {
        // The variant goes to both sides: the dialog works from the controller, while Store later
        // reads it back from the target. Setting only one would load and store with different
        // variants.
        target.commVariant = variant;
        controller.SetCommVariant(variant);
        auto dialog = std::make_unique<CIhmDlgConfigCommCible>();
        CommPageContext context{&target, nullptr};
        LoadCommunicationPages(*dialog, context, variant);
        dialog->CreateSheet(&controller);
        dialog->Initialise();
        return dialog;
    }
    // Writes the pages back into the target's header. OK alone does not do this in these tests:
    // each one that calls it first asserts that the dialog ended with kIdOk, then compares the
    // header bytes.
    void Store(CIhmDlgConfigCommCible& dialog)
    {
        CommPageContext context{&target, nullptr};
        StoreCommunicationTable(dialog, context, target.commVariant);
    }
    static QStringList Tabs(const CIhmDlgConfigCommCible& dialog)
    {
        QStringList titles;
        for (const auto& [position, page] : dialog.Sheet().AddedPages())
            titles << page->GetTitle();
        return titles;
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& box : host.shown())
            texts << box.text;
        return texts;
    }
    // Sends one key press per character, because a line edit inserts the event's text at its
    // cursor as it does for a real key. Length limits and filters thus act after each character,
    // which setting the whole text at once would not show.
    static void Type(QLineEdit& edit, const QString& text)
    {
        edit.setFocus();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&edit, &press);
        }
    }
    // A question is the warning, a line break and the common string 38021. Plain refusals such as
    // 37698 come without that second part, so tests compare those with LoadShellString alone.
    static QString Question(std::uint32_t warning)
    {
        return LoadShellString(warning) + QLatin1Char('\n') + LoadShellString(38021);
    }

    DocCommTarget target;
    CDevVexa controller;
    k52::platform::ScriptedMessageHost host;
    // Declared after the host so that it is destroyed first; the scope must not outlive the host
    // it refers to. A test that needs its own answers opens another scope over this one.
    k52::platform::MessageHostScope scope{host};
};

TEST_F(CommFixture, EachVariantShowsItsPagesAndTheFirstIsActive)
{
    const QStringList modbus{"MODBUS"};
    const QStringList gprs{"MODBUS", "GSM/GPRS", "SMTP", "FTP", "Archivage datalog"};
    const QStringList ethernet{"MODBUS", "SMTP", "FTP", "Archivage datalog", "ETHERNET", "MODBUS TCP/IP"};
    // Variants 0, 6 and 255 show the serial page alone. The place of a title in its list is also
    // the number other tests give SetActivePage: in variant 3, 3 is the data log, 4 ETHERNET and 5
    // MODBUS TCP/IP, while in variant 1, 1 is GSM/GPRS.
    for (auto [variant, tabs] : {std::pair{0, modbus}, std::pair{6, modbus}, std::pair{255, modbus},
                                 std::pair{1, gprs}, std::pair{2, gprs}, std::pair{3, ethernet}, std::pair{4, ethernet}}) {
        auto dialog = Open(variant);
        EXPECT_EQ(Tabs(*dialog), tabs) << variant;
        EXPECT_EQ(dialog->Sheet().GetPageCount(), tabs.size());
        EXPECT_EQ(dialog->Sheet().GetActivePage(), dialog->Sheet().PageAt(Sheet::kModbus)) << variant;
        EXPECT_EQ(dialog->Sheet().IsPresent(Sheet::kTsla), 0);
        EXPECT_EQ(dialog->windowTitle(), LoadShellString(41870));
    }
    // None of these variants adds this page to the sheet, so its title can only be checked on a
    // page built on its own.
    EXPECT_EQ(CIhmDlgConfigCommTsla().GetTitle(), QStringLiteral("tessila"));
}

TEST_F(CommFixture, OkChecksEveryPageAndCancelRevertsThem)
{
    // The program has Modbus blocks and its interface starts on. The click below switches the
    // interface off, which leaves those blocks without use and makes OK ask question 10037.
    target.hasModbusBlocks = true;
    target.header[kCommModbusEnabled] = 1;
    auto dialog = Open(3);
    Sheet& sheet = dialog->Sheet();
    sheet.Modbus().Item<QCheckBox>(Modbus::kInterface)->click();
    sheet.SetActivePage(4);  // ETHERNET
    CIhmDlgConfigCommEthernet& ethernet = sheet.Ethernet();
    ethernet.Item<QAbstractButton>(CIhmDlgConfigCommEthernet::kLoad)->click();
    ethernet.Item<QAbstractButton>(CIhmDlgConfigCommEthernet::kStatic)->click();
    ethernet.Item<k52::ui::IpAddressEdit>(CIhmDlgConfigCommEthernet::kIp)->SetAddress(0xFFFFFFFFu);

    host.Answer(kAnswerCancel);
    dialog->OnCommand(kIdOk);
    EXPECT_EQ(Shown(), (QStringList{Question(10037), LoadShellString(37698)}));
    EXPECT_EQ(dialog->result(), 0);

    const auto before = target.header;
    dialog->OnCommand(kIdCancel);
    EXPECT_EQ(dialog->result(), kIdCancel);
    EXPECT_EQ(target.header, before);
    EXPECT_EQ(Shown().size(), 2);  // Cancel checks nothing
}

// Enter and Escape on a page act on the whole window: OK and Cancel, with
// the sheet still in its place.
TEST_F(CommFixture, EnterAndEscapeOnAPagePressOkAndCancel)
{
    // Nothing is stored between the two passes, so the second dialog opens on the same header as
    // the first.
    for (const auto& [key, result] : {std::pair{Qt::Key_Return, kIdOk}, std::pair{Qt::Key_Escape, kIdCancel}}) {
        SCOPED_TRACE(key);
        auto dialog = Open(0);
        dialog->show();
        auto* box = dialog->Sheet().Modbus().Item<QCheckBox>(Modbus::kInterface);
        box->setFocus();
        // Space toggles the focused check box, so Enter and Escape are tried on a page that
        // already has an edit pending.
        QTest::keyClick(box, Qt::Key_Space);
        QTest::keyClick(box, key);
        EXPECT_EQ(dialog->result(), result);
        EXPECT_EQ(dialog->Sheet().result(), 0) << "the sheet inside never ends on its own";
    }
}

TEST_F(CommFixture, TheSerialRecordIsNormalisedForTheControls)
{
    struct Case {
        std::uint8_t stop, parity, mode, timeout;
        int stopIndex, parityIndex, modeIndex, shownTimeout;
    };
    // Stop bits of 2 give index 1, and the unknown values 0 and 3 fall back to index 0. Parity 5
    // and mode 7 fall back to 0 as well, while parity 1 and 2 are kept as indexes. A timeout of 0
    // is raised to 1; 9 and 127 pass unchanged.
    const Case cases[] = {
        {0, 5, 7, 0, 0, 0, 0, 1},
        {3, 1, 1, 9, 0, 1, 1, 9},
        {2, 2, 0, 127, 1, 2, 0, 127},
    };
    for (const Case& c : cases) {
        Modbus page;
        ModbusSerialSettings record;
        record.enabled = 1;
        record.stopBits = c.stop;
        record.parity = c.parity;
        record.mode = c.mode;
        record.timeout = c.timeout;
        // The page is used without a sheet: SetRecord alone does the normalising, and the results
        // are read from its members, not from its controls.
        page.SetRecord(record);
        EXPECT_EQ(page.m_stopIndex, c.stopIndex);
        EXPECT_EQ(page.m_parityIndex, c.parityIndex);
        EXPECT_EQ(page.m_modeIndex, c.modeIndex);
        EXPECT_EQ(page.m_timeout, c.shownTimeout);
    }
}

TEST_F(CommFixture, StopBitsRuleTheParityBothWays)
{
    // One stop bit goes with even or odd parity, two stop bits with none. The test starts at one
    // stop bit, where "none" is already greyed on loading, then changes to two and back.
    target.header[kCommModbusEnabled] = 1;
    target.header[kCommModbusStopBits] = 1;
    target.header[kCommModbusParity] = 1;
    auto dialog = Open(0);
    Modbus& page = dialog->Sheet().Modbus();
    EXPECT_FALSE(page.GetDlgItem(Modbus::kParityNone)->isEnabled());
    page.Item<QAbstractButton>(Modbus::kStop2)->click();
    EXPECT_TRUE(page.Item<QAbstractButton>(Modbus::kParityNone)->isChecked());
    EXPECT_FALSE(page.GetDlgItem(Modbus::kParityEven)->isEnabled());
    EXPECT_FALSE(page.GetDlgItem(Modbus::kParityOdd)->isEnabled());
    // The "none" forced by two stop bits is not allowed with one, so the page has to choose a
    // parity itself, and it takes even.
    page.Item<QAbstractButton>(Modbus::kStop1)->click();
    EXPECT_TRUE(page.Item<QAbstractButton>(Modbus::kParityEven)->isChecked());
    EXPECT_FALSE(page.GetDlgItem(Modbus::kParityNone)->isEnabled());
}

// A program whose interface is off opens with the serial settings greyed,
// as switching it off greys them.
TEST_F(CommFixture, AnInterfaceOffOpensWithItsSerialSettingsGreyed)
{
    // No control is clicked in this test: the greying has to come from the loaded byte alone, not
    // from the check box's handler reacting to a change.
    target.header[kCommModbusEnabled] = 0;
    auto dialog = Open(0);
    dialog->show();
    Modbus& page = dialog->Sheet().Modbus();
    for (int id : {Modbus::kMaster, Modbus::kSlave, Modbus::kSpeed, Modbus::kStop1, Modbus::kStop2, Modbus::kParityEven,
                   Modbus::kParityOdd, Modbus::kParityNone, Modbus::kRtu, Modbus::kAscii, Modbus::kTimeout})
        EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
}

TEST_F(CommFixture, AnInterfaceSwitchedOffKeepsItsSerialSettings)
{
    // The settings get values other than zero, so a page that cleared its greyed controls, or
    // skipped them when storing, would show up in the header afterwards.
    target.header[kCommModbusEnabled] = 1;
    target.header[kCommModbusAddress] = 17;
    target.header[kCommModbusSpeed] = 2;
    target.header[kCommModbusStopBits] = 2;
    target.header[kCommModbusParity] = 2;
    // This byte holds two settings: 0x80 marks the master and the low bit is the mode. Switching
    // the interface off must clear the first and keep the second, so 0x81 is stored as 0x01.
    target.header[kCommModbusMode] = 0x81;
    target.header[kCommModbusTimeout] = 12;
    auto dialog = Open(0);
    Modbus& page = dialog->Sheet().Modbus();
    page.Item<QCheckBox>(Modbus::kInterface)->click();
    // Master is the exception among the greyed controls: it is unticked as well, where the others
    // keep their value.
    EXPECT_FALSE(page.Item<QCheckBox>(Modbus::kMaster)->isChecked());
    for (int id : {Modbus::kMaster, Modbus::kSlave, Modbus::kSpeed, Modbus::kStop1, Modbus::kParityNone, Modbus::kRtu,
                   Modbus::kTimeout})
        EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
    dialog->OnCommand(kIdOk);
    ASSERT_EQ(dialog->result(), kIdOk);
    Store(*dialog);
    const auto& h = target.header;
    EXPECT_EQ(h[kCommModbusEnabled], 0);
    EXPECT_EQ(h[kCommModbusAddress], 17);
    EXPECT_EQ(h[kCommModbusSpeed], 2);
    EXPECT_EQ(h[kCommModbusStopBits], 2);
    EXPECT_EQ(h[kCommModbusParity], 2);
    EXPECT_EQ(h[kCommModbusMode], 0x01);  // the master bit went with the interface
    EXPECT_EQ(h[kCommModbusTimeout], 12);
}

TEST_F(CommFixture, TheSerialPageAsksBeforeItsChoiceLeavesBlocksWithoutUse)
{
    struct Case {
        std::uint8_t enabled, mode;
        bool exchange, client;
        std::uint32_t warning;
    };
    // With the interface off, exchange blocks bring 10037. With it on, mode 0x00 (slave) leaves
    // client blocks without use, 10039, and mode 0x80 (master) does the same to exchange blocks,
    // 10040. A master whose program has both kinds is not asked, nor is a slave with exchange
    // blocks only.
    const Case cases[] = {
        {0, 0x00, true, false, 10037}, {1, 0x00, false, true, 10039}, {1, 0x80, true, false, 10040},
        {1, 0x80, true, true, 0},      {0, 0x00, false, false, 0},    {1, 0x00, true, false, 0},
    };
    for (const Case& c : cases) {
        // The fixture's target lives through the whole loop, so it is reset here; otherwise the
        // flags and bytes of one case would carry into the next.
        target = DocCommTarget{};
        target.header[kCommModbusEnabled] = c.enabled;
        target.header[kCommModbusMode] = c.mode;
        target.hasModbusBlocks = c.exchange;
        target.hasModbusTcpBlocks = c.client;
        for (int answer : {kAnswerCancel, kAnswerOk}) {
            // A new host for each answer keeps the count of shown boxes at one per dialog. The
            // dialog is created after it and so is destroyed while this host is still in place.
            k52::platform::ScriptedMessageHost answers;
            k52::platform::MessageHostScope answering(answers);
            answers.Answer(answer);
            auto dialog = Open(0);
            dialog->OnCommand(kIdOk);
            if (c.warning == 0) {
                EXPECT_TRUE(answers.shown().empty());
                EXPECT_EQ(dialog->result(), kIdOk);
                // Without a question the scripted answer is never used, so a second pass would
                // only repeat the first.
                break;
            }
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.shown()[0].text, Question(c.warning));
            // OK accepts the blocks left without use and lets the dialog end; Cancel leaves it
            // open with result 0.
            EXPECT_EQ(dialog->result(), answer == kAnswerOk ? kIdOk : 0) << c.warning;
        }
    }
}

TEST_F(CommFixture, TheGprsPageChecksThePinAndFiltersTheSmsServer)
{
    auto dialog = Open(1);
    CIhmDlgConfigCommGprs& page = dialog->Sheet().Gprs();
    // The page has to be shown for its PIN to be checked: a page that never was shown lets a
    // two-digit PIN through, as the next test relies on.
    dialog->Sheet().SetActivePage(1);
    auto* pin = page.Item<QLineEdit>(CIhmDlgConfigCommGprs::kPin);
    pin->setText(QStringLiteral("123"));
    dialog->OnCommand(kIdOk);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("GPRS : Le code PIN doit comporter 4 chiffres.")});
    EXPECT_EQ(dialog->result(), 0);
    // An empty PIN is accepted, unlike one of three digits, and is stored with a first byte of 0,
    // which the last check reads.
    pin->clear();
    auto* sms = page.Item<QLineEdit>(CIhmDlgConfigCommGprs::kSmsServer);
    sms->clear();
    // The spaces are dropped, and so is the second plus, since only a leading one may stay: "+33 6
    // 12+3" becomes "+336123". These seven characters are followed by a zero byte in the stored
    // field.
    Type(*sms, QStringLiteral("+33 6 12+3"));
    EXPECT_EQ(sms->text(), QStringLiteral("+336123"));
    // Twenty-five characters are the most this field takes. The extra "z" differs from the rest,
    // so the comparison shows that the last key was ignored and did not replace an earlier
    // character.
    const QString apn(25, QLatin1Char('a'));
    auto* apnEdit = page.Item<QLineEdit>(CIhmDlgConfigCommGprs::kApn);
    apnEdit->clear();
    Type(*apnEdit, apn + QLatin1Char('z'));
    EXPECT_EQ(apnEdit->text(), apn);
    EXPECT_EQ(page.Item<QLineEdit>(CIhmDlgConfigCommGprs::kPassword)->echoMode(), QLineEdit::Password);
    dialog->OnCommand(kIdOk);
    ASSERT_EQ(dialog->result(), kIdOk);
    Store(*dialog);
    const std::uint8_t* area = target.header.data() + kCommArea;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(area + kGprsApn), 25), apn.toLatin1());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(area + kGprsSmsServer), 7), QByteArray("+336123"));
    EXPECT_EQ(area[kGprsSmsServer + 7], 0);
    EXPECT_EQ(area[kGprsPin], 0);
}

TEST_F(CommFixture, ANeverShownGprsPageStoresWhatItLoadedAndAFreshOneHasTheDefaults)
{
    // A page built without a record starts from its own defaults. The dialog opened below has to
    // show the target's bytes in their place, and none of these defaults may reach the header.
    EXPECT_EQ(CIhmDlgConfigCommGprs().m_pin, QStringLiteral("9472"));
    EXPECT_EQ(CIhmDlgConfigCommGprs().m_password, QStringLiteral("Tyrnwkqzvbhxmlse"));
    std::uint8_t* area = target.header.data() + kCommArea;
    // These bytes would not survive a pass through the page's rules: a PIN of two digits, and 0xE9
    // where a phone number is expected. The login is copied without a terminating zero. The header
    // must still come back identical byte for byte.
    std::memcpy(area + kGprsPin, "12", 2);
    std::memcpy(area + kGprsLogin, "0123456789abcdef", 16);
    area[kGprsSmsServer] = 0xE9;
    const auto before = target.header;
    auto dialog = Open(1);
    dialog->OnCommand(kIdOk);  // a two-digit PIN passes when the page never showed
    ASSERT_EQ(dialog->result(), kIdOk);
    Store(*dialog);
    EXPECT_EQ(target.header, before);
}

TEST_F(CommFixture, TheRemoteAccessPageWantsFourDigits)
{
    CIhmDlgConfigCommTsla page;
    // No sheet is there to activate the page, so the test does it before touching the controls.
    page.OnSetActive();
    page.Item<QLineEdit>(CIhmDlgConfigCommTsla::kPin)->clear();
    // An empty PIN is refused here, where the GSM/GPRS page accepts it. This refusal accounts for
    // the one message counted at the end; the valid PIN adds none.
    EXPECT_EQ(page.ValidatePage(), 0);
    page.Item<QLineEdit>(CIhmDlgConfigCommTsla::kPin)->setText(QStringLiteral("1234"));
    EXPECT_EQ(page.ValidatePage(), 1);
    EXPECT_EQ(FieldText(page.Record().pin), QStringLiteral("1234"));
    EXPECT_EQ(Shown().size(), 1);
}

TEST_F(CommFixture, TheEthernetPagesShareTheAreaWithoutOverwritingEachOther)
{
    std::uint8_t* area = target.header.data() + kCommArea;
    // The 0xAA pattern makes a stray write visible, since a byte wrongly cleared or set no longer
    // matches. The three bytes set after it are choices the pages must be able to read, and the
    // snapshot is taken once they are in place.
    std::fill(area, area + 40, std::uint8_t{0xAA});
    area[kEthBlockRole] = 1;
    area[kEthBlockLoadInController] = 1;
    area[kEthBlockAddressMode] = 0;
    const auto before = target.header;
    auto dialog = Open(3);
    Sheet& sheet = dialog->Sheet();
    sheet.SetActivePage(4);
    CIhmDlgConfigCommEthernet& ethernet = sheet.Ethernet();
    ethernet.Item<k52::ui::IpAddressEdit>(CIhmDlgConfigCommEthernet::kIp)->SetAddress(0);  // dynamic: accepted
    sheet.SetActivePage(5);
    CIhmDlgConfigCommModbusIp& modbus = sheet.ModbusIp();
    // Role 1 leaves the clock choice open, and the peer bytes, still 0xAA, count as a reserved
    // address, so its box is ticked. The two clicks that follow undo both: server only greys the
    // clock, and the unticked box clears the address.
    EXPECT_TRUE(modbus.GetDlgItem(CIhmDlgConfigCommModbusIp::kClock)->isEnabled());
    EXPECT_TRUE(modbus.Item<QCheckBox>(CIhmDlgConfigCommModbusIp::kReservedUsed)->isChecked());
    modbus.Item<QAbstractButton>(CIhmDlgConfigCommModbusIp::kServer)->click();
    EXPECT_FALSE(modbus.GetDlgItem(CIhmDlgConfigCommModbusIp::kClock)->isEnabled());
    modbus.Item<QAbstractButton>(CIhmDlgConfigCommModbusIp::kReservedUsed)->click();
    dialog->OnCommand(kIdOk);
    ASSERT_EQ(dialog->result(), kIdOk);
    EXPECT_TRUE(Shown().isEmpty());  // no client block: no question
    Store(*dialog);
    // Nothing outside the two parts (area bytes 18 to 39) moved.
    for (std::size_t i = 0; i < target.header.size(); ++i) {
        // The index runs over the whole header, so the offsets within the area need kCommArea
        // added. Both bounds belong to the pages' own bytes, which are checked separately below.
        if (i < kCommArea + kEthBlockRole || i > kCommArea + kEthBlockLoadInController) {
            EXPECT_EQ(target.header[i], before[i]) << i;
        }
    }
    EXPECT_EQ(area[kEthBlockRole], 0);
    EXPECT_EQ(area[kEthBlockClockRef], 0);  // server only: never the time reference
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(area[kEthBlockPeer + i], 0);
    // The address part: the dynamic address typed as 0.0.0.0, the rest as it was.
    for (std::size_t i = kEthBlockAddressMode; i <= kEthBlockGateway + 3; ++i) {
        // Only the four address bytes were edited. The others are compared with the snapshot,
        // where they are 0xAA except the address mode, which was set to 0.
        const bool typed = i >= kEthBlockAddress && i < kEthBlockAddress + 4;
        EXPECT_EQ(area[i], typed ? 0 : before[kCommArea + i]) << i;
    }

    // A reserved address of 0 reads back unticked.
    auto again = Open(3);
    // This dialog loads the header that Store has just written, so the unticked box is followed
    // all the way through storing and loading.
    again->Sheet().SetActivePage(5);
    EXPECT_FALSE(again->Sheet().ModbusIp().Item<QCheckBox>(CIhmDlgConfigCommModbusIp::kReservedUsed)->isChecked());
}

// A field the page refuses keeps the dialog open for the person to mend,
// with the page's other edits still there.
TEST_F(CommFixture, ARefusedFieldKeepsTheDialogAndThePagesEdits)
{
    target.header[kCommArea + kEthBlockRole] = 1;
    auto dialog = Open(3);
    Sheet& sheet = dialog->Sheet();
    sheet.SetActivePage(5);
    CIhmDlgConfigCommModbusIp& modbus = sheet.ModbusIp();
    auto* reserved = modbus.Item<QCheckBox>(CIhmDlgConfigCommModbusIp::kReservedUsed);
    // The starting state is read rather than assumed, so the last check holds whichever way the
    // box was loaded. It would fail if the refusal reloaded the page from its record.
    const bool reservedBefore = reserved->isChecked();
    reserved->click();
    // The emptied timeout is the field that OK refuses. The box was clicked before it, so one page
    // holds both a valid edit and a refused one.
    modbus.Item<QLineEdit>(CIhmDlgConfigCommModbusIp::kTimeout)->clear();
    dialog->OnCommand(kIdOk);
    EXPECT_EQ(Shown().size(), 1) << "the refusal is told";
    EXPECT_EQ(dialog->result(), 0) << "the dialog stays open";
    EXPECT_NE(reserved->isChecked(), reservedBefore) << "the other edit is kept";
}

TEST_F(CommFixture, ServerOnlyAsksOnlyWhenTheProgramHasModbusTcpClients)
{
    // Role 0 is server only. The program's client blocks then have no use, which is what question
    // 10031 asks about.
    target.header[kCommArea + kEthBlockRole] = 0;
    for (bool clients : {false, true}) {
        target.hasModbusIpBlocks = clients;
        // The host belongs to one pass, so the boxes counted are those of one dialog. Without
        // client blocks the scripted Cancel is left unused and OK ends the dialog.
        k52::platform::ScriptedMessageHost answers;
        k52::platform::MessageHostScope answering(answers);
        answers.Answer(kAnswerCancel);
        auto dialog = Open(3);
        dialog->OnCommand(kIdOk);
        EXPECT_EQ(answers.shown().size(), clients ? 1u : 0u);
        EXPECT_EQ(dialog->result(), clients ? 0 : kIdOk);
        if (clients) {
            EXPECT_EQ(answers.shown()[0].text, Question(10031));
        }
    }
}

TEST_F(CommFixture, StaticZeroIsRefusedEvenWithoutLoadingTheAddresses)
{
    // Mode 1 is static, where a zero address is refused; in mode 0 the same address is accepted.
    // The Ethernet page is never made active here, yet OK still checks it, unlike the PIN of a
    // GSM/GPRS page that was not shown.
    target.header[kCommArea + kEthBlockAddressMode] = 1;
    target.header[kCommArea + kEthBlockLoadInController] = 0;
    auto dialog = Open(3);
    dialog->OnCommand(kIdOk);
    EXPECT_EQ(Shown(), QStringList{LoadShellString(37698)});
    EXPECT_EQ(dialog->result(), 0);
}

// A message host that also notes what the period's fields read while each
// box is up: what the person sees beside the message.
class FieldsAtMessage : public k52::platform::ScriptedMessageHost {
public:
    // The reader is called later, each time a box opens, so whatever it refers to must live as
    // long as this host is in use.
    explicit FieldsAtMessage(std::function<QString()> read) : m_read(std::move(read)) {}
    int ShowMessageBox(const QString& text, unsigned type) override
    {
        // The fields are read before the base class answers, so the entry holds what stood on the
        // page when the box opened, not what the code did after the answer.
        seen << m_read();
        return ScriptedMessageHost::ShowMessageBox(text, type);
    }
    QStringList seen;

private:
    std::function<QString()> m_read;
};

// Too many weeks typed and left: the field already reads the corrected
// count when the message tells of it, and its arrows agree.
TEST_F(CommFixture, AWeekCountBeyondTheLimitShowsItsCorrectionWithTheMessage)
{
    using DataLog = CIhmDlgConfigCommDataLog;
    auto dialog = Open(3);
    dialog->show();
    dialog->activateWindow();
    // The correction depends on the focus leaving a field, and focus events need an active window,
    // so the test stops here if the window does not become one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->Sheet().SetActivePage(3);
    DataLog& page = dialog->Sheet().DataLog();
    for (const int radio : {DataLog::kToFile, DataLog::kPeriodic}) {
        auto* button = page.Item<QRadioButton>(radio);
        // The click lands near the left edge, on the button's mark: the centre of a wide button
        // can lie beyond its text, where a click does nothing.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }
    auto* weeks = page.Item<QLineEdit>(DataLog::kWeeks);
    auto* days = page.Item<QLineEdit>(DataLog::kDays);
    ASSERT_TRUE(weeks->isEnabled());
    FieldsAtMessage watch([&] { return weeks->text() + QLatin1Char('/') + days->text(); });
    k52::platform::MessageHostScope watching(watch);
    QTest::mouseClick(weeks, Qt::LeftButton);
    // Selecting the text first makes the 9 replace the old count instead of being added to it.
    QTest::keyClick(weeks, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(weeks, QStringLiteral("9"));
    // Clicking the days takes the focus from the weeks, and leaving the field is what brings the
    // correction and its message.
    QTest::mouseClick(days, Qt::LeftButton);
    ASSERT_EQ(watch.shown().size(), 1u);
    EXPECT_EQ(watch.shown()[0].text, LoadShellString(34252));
    // The 9 already reads 4 while the box is up, with the days still at 0. A correction made only
    // after the message would have left "9/0" here.
    EXPECT_EQ(watch.seen, QStringList{QStringLiteral("4/0")}) << "the message speaks of a field that reads otherwise";
    EXPECT_EQ(weeks->text(), QStringLiteral("4"));
    EXPECT_EQ(page.Item<CIhmSpinButton>(DataLog::kWeeksSpin)->GetPos(), 4);
}

TEST(DatalogPeriodRule, BoundsZeroAndTheThirtyOneDays)
{
    struct Case {
        DatalogPeriod in;
        bool automation;
        DatalogPeriod out;
        bool corrected;
    };
    // The flag does not report each change. Nine weeks cut to 4 and 30 hours cut to 23 are
    // reported; the 5 hours and 10 minutes dropped beyond 31 days are not, nor is an empty period
    // turned into one hour, or into one minute in automation.
    const Case cases[] = {
        {{4, 3, 5, 10}, false, {4, 3, 0, 0}, false},
        {{0, 0, 0, 0}, false, {0, 0, 1, 0}, false},
        {{0, 0, 0, 0}, true, {0, 0, 0, 1}, false},
        {{9, 0, 0, 0}, false, {4, 0, 0, 0}, true},
        {{9, 20, 0, 0}, false, {4, 3, 0, 0}, false},
        {{0, 2, 30, 0}, false, {0, 2, 23, 0}, true},
    };
    for (const Case& c : cases) {
        DatalogPeriod period = c.in;
        DatalogPeriodRanges ranges;
        EXPECT_EQ(ApplyDatalogPeriodRule(period, c.automation, true, &ranges), c.corrected);
        EXPECT_EQ(period, c.out) << c.in.weeks << ' ' << c.in.days << ' ' << c.in.hours;
        // Four weeks and three days are 7 * 4 + 3 = 31 days, the longest period, so no hour can be
        // added and the upper bound falls to 0.
        if (7 * period.weeks + period.days == 31) {
            EXPECT_EQ(ranges.hoursMax, 0u);
        }
        // An empty period raises the hours' lower bound only when it became
        // one hour; a minute in automation leaves both controls free down to
        // 0. The minutes, hidden from the user, are never raised: the hour
        // stays 60 minutes.
        const bool raised = c.in == DatalogPeriod{} && !c.automation;
        EXPECT_EQ(ranges.hoursMin, raised ? 1u : 0u) << c.automation;
        EXPECT_EQ(ranges.minutesMin, 0u) << c.automation;
    }
    // The joined value counts minutes: 31 days * 24 * 60 = 44640.
    EXPECT_EQ(SplitDatalogPeriod(44640), (DatalogPeriod{4, 3, 0, 0}));
    EXPECT_EQ(JoinDatalogPeriod({4, 3, 0, 0}), 44640u);
    // Four different parts make a swapped pair visible: 9 days, 3 hours and 4 minutes join to
    // 12960 + 180 + 4 = 13144, which must split into the same four.
    EXPECT_EQ(SplitDatalogPeriod(JoinDatalogPeriod({1, 2, 3, 4})), (DatalogPeriod{1, 2, 3, 4}));
}

}  // namespace
