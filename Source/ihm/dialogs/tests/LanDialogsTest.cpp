// The LAN controller windows: the list kept in step with a scripted
// discovery table, the add-controller dialog over a scripted network and
// the controller Ethernet dialog over a scripted controller.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include "DialogTestApp.h"
#include "FlushedFrame.h"
#include "app/BaseRessources.h"
#include "connexion/ParamComm.h"
#include "controls/IhmCtrlList.h"
#include "connexion/SessionComm.h"
#include "dialogs/IhmDiagnostiqueTCPIPPage.h"
#include "dialogs/IhmDlgAddEthPlc.h"
#include "dialogs/IhmDlgComConfigK7.h"
#include "dialogs/IhmDlgConfigDeviceEthernet.h"
#include "dialogs/IhmDlgEthernetDiscovery.h"
#include "dialogs/LanControllerTable.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/IpAddressEdit.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;
using k52::platform::kAnswerNo;
using k52::platform::kAnswerYes;

namespace {

// One line of the scripted table. Tests fill it by position, so a field added anywhere but at the
// end shifts the values in their braces. The default time of 100, read against the fixture's clock
// at 105, is 5 s old and keeps the row listed.
struct Entry {
    QString label;
    QString ip;
    std::int64_t heard = 100;
    bool manual = false;
    bool clockRef = false;
    QString ident = QStringLiteral("K52 ident");
    std::uint32_t productId = 0;
};

// A discovery table the test writes: `readable` false makes a fetch fail.
struct ScriptedTable : ILanControllerTable {
    // These three point into the fixture. The dialog takes ownership of the table, so a test
    // reaches it through them: it rewrites the vector or the flag between two refreshes and the
    // next fetch sees the change. The fixture must outlive the dialog.
    std::vector<Entry>* entries;
    bool* readable;
    std::vector<ILanControllerTable::ControllerIds>* deleted;
    bool refuseDelete = false;
    // As the service's copy: emptied, and filled again only by a fetch that
    // reads something.
    bool copied = false;

    bool SendSearch() override { return true; }
    void Clear() override { copied = false; }
    // A failed fetch answers -1, which is not the 0 of an empty network: the dialog keeps its rows
    // on the one and shows none on the other. A failure does not set the copy, nor does it undo
    // one read earlier.
    int Fetch() override
    {
        copied = copied || *readable;
        return *readable ? static_cast<int>(entries->size()) : -1;
    }
    // The limit itself is still fresh: an entry heard at 100 stays at 115 (15 s) and goes at 116
    // (16 s). One added by hand does not age, so its time may be 0.
    bool IsStale(int i, std::int64_t now) const override { return !At(i).manual && now - At(i).heard > 15; }
    QString Label(int i) const override { return At(i).label; }
    bool IsClockRef(int i) const override { return At(i).clockRef; }
    QString IpText(int i) const override { return At(i).ip; }
    QString SerialText(int i) const override { return At(i).ident; }
    bool IsManual(int i) const override { return At(i).manual; }
    // Both results are flags, not counts: three equal labels still give 1. Starting the inner loop
    // after the outer one keeps an entry from matching itself, and a table of none or one entry
    // leaves both at 0.
    void FindDuplicates(int& labels, int& hosts) const override
    {
        labels = hosts = 0;
        for (std::size_t a = 0; a < entries->size(); ++a)
            for (std::size_t b = a + 1; b < entries->size(); ++b) {
                labels |= (*entries)[a].label == (*entries)[b].label;
                hosts |= (*entries)[a].ip == (*entries)[b].ip;
            }
    }
    // After a Clear with no successful fetch the ids are the default ones, and the entries are not
    // looked at. A caller that needs the ids of a row on show must therefore have taken them while
    // the copy was filled.
    ControllerIds Ids(int i) const override { return copied ? ControllerIds{7, At(i).productId} : ControllerIds{}; }
    // As the service: the entry of those ids goes.
    bool DeleteController(const ControllerIds& ids) override
    {
        // The request is noted before its outcome is known, so a test can tell "not asked" from
        // "asked and refused".
        deleted->push_back(ids);
        if (refuseDelete)
            return false;
        // Every entry with that product id goes. Entries written without one share the id 0, so a
        // test that deletes must number its entries.
        return std::erase_if(*entries, [&](const Entry& entry) { return ids == ControllerIds{7, entry.productId}; }) > 0;
    }
    // No bounds check: the index must come from the count given by the last successful fetch, with
    // the entries unchanged since.
    const Entry& At(int i) const { return (*entries)[static_cast<std::size_t>(i)]; }
};

// Common ground of the tests: the scripted entries, a clock moved by hand and a message host that
// answers the boxes. The members are declared here, so each test starts with an empty table that
// can be read, at time 105.
struct LanFixture : ::testing::Test {
    LanFixture() { DialogTestApp(); }

    // Builds a list dialog over the fixture's entries and initialises it, without refreshing it:
    // the test calls Refresh once its table is ready.
    std::unique_ptr<CIhmDlgEthernetDiscovery> MakeList()
    {
        auto table = std::make_unique<ScriptedTable>();
        table->entries = &entries;
        table->readable = &readable;
        table->deleted = &deleted;
        auto dialog = std::make_unique<CIhmDlgEthernetDiscovery>(std::move(table));
        // The clock reads the member at each call, so a test ages the rows by changing it, without
        // waiting. It is set before Initialise so that the dialog does not start on another time.
        dialog->SetClock([this] { return now; });
        dialog->Initialise();
        return dialog;
    }
    QStringList Labels(const CIhmDlgEthernetDiscovery& dialog) const
    {
        QStringList labels;
        for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row)
            labels << dialog.List()->topLevelItem(row)->text(0);
        return labels;
    }
    // Makes the row current from the program, not by a click. A row past the end gives a null
    // item, which selects nothing.
    void Select(CIhmDlgEthernetDiscovery& dialog, int row)
    {
        dialog.List()->setCurrentItem(dialog.List()->topLevelItem(row));
    }

    std::vector<Entry> entries;
    bool readable = true;
    std::vector<ILanControllerTable::ControllerIds> deleted;
    std::int64_t now = 105;
    k52::platform::ScriptedMessageHost host;
    // Declared after the host it refers to: it is built once the host exists and is destroyed
    // before it.
    k52::platform::MessageHostScope scope{host};
};

TEST_F(LanFixture, TheStatusTellsAnEmptyNetworkAndRepeatedLabelsOrAddresses)
{
    const QString none = LoadShellString(10010);
    const QString labels = LoadShellString(10032);
    const QString hosts = LoadShellString(10033);
    struct Case {
        std::vector<Entry> entries;
        QString status;
        bool visible;
    };
    // With a label and an address both repeated, the two texts are joined, labels first. Distinct
    // entries hide the status, and their empty text is not compared.
    const Case cases[] = {
        {{}, none, true},
        {{{QStringLiteral("Pompe"), QStringLiteral("10.0.0.1")}, {QStringLiteral("Four"), QStringLiteral("10.0.0.2")}},
         {}, false},
        {{{QStringLiteral("Pompe"), QStringLiteral("10.0.0.1")}, {QStringLiteral("Pompe"), QStringLiteral("10.0.0.2")}},
         labels, true},
        {{{QStringLiteral("Pompe"), QStringLiteral("10.0.0.1")}, {QStringLiteral("Four"), QStringLiteral("10.0.0.1")}},
         hosts, true},
        {{{QStringLiteral("Pompe"), QStringLiteral("10.0.0.1")}, {QStringLiteral("Pompe"), QStringLiteral("10.0.0.1")}},
         labels + hosts, true},
    };
    for (const Case& c : cases) {
        entries = c.entries;
        // A new dialog for each case, so that no status or row is left over from the case before.
        auto dialog = MakeList();
        dialog->Refresh();
        EXPECT_EQ(dialog->IsStatusVisible(), c.visible) << c.status.toStdString();
        if (c.visible) {
            EXPECT_EQ(dialog->StatusText(), c.status);
        }
        EXPECT_EQ(dialog->List()->topLevelItemCount(), static_cast<int>(c.entries.size()));
        EXPECT_EQ(dialog->LabelColumnWidth(), CIhmDlgEthernetDiscovery::kLabelWidthFewRows);
    }
}

TEST_F(LanFixture, RowsFollowTheTableUnlessItCannotBeReadAndStaleEntriesGo)
{
    // The pump is the clock reference and the second entry is added by hand, so each row carries
    // one of the two marks checked below. The second has time 0, which would be long stale if its
    // age counted.
    entries = {{QStringLiteral("Pompe"), QStringLiteral("10.0.0.1"), 100, false, true},
               {QStringLiteral("Manuel"), QStringLiteral("10.0.0.9"), 0, true}};
    auto dialog = MakeList();
    dialog->Refresh();
    EXPECT_EQ(Labels(*dialog), (QStringList{QStringLiteral("Pompe"), QStringLiteral("Manuel")}));
    EXPECT_EQ(dialog->List()->topLevelItem(0)->text(CIhmDlgEthernetDiscovery::kColClock), QStringLiteral("\u25CF"));
    EXPECT_EQ(dialog->List()->topLevelItem(1)->text(CIhmDlgEthernetDiscovery::kColManual), QStringLiteral("y"));

    readable = false;
    // The entries are emptied as well as made unreadable: a dialog that took the failure for an
    // empty table would drop to 0 rows instead of keeping its 2.
    entries.clear();
    dialog->Refresh();
    EXPECT_EQ(Labels(*dialog).size(), 2);

    readable = true;
    entries = {{QStringLiteral("Pompe"), QStringLiteral("10.0.0.1"), 100},
               {QStringLiteral("Manuel"), QStringLiteral("10.0.0.9"), 0, true}};
    // 116 - 100 = 16, just past the limit of 15. The entry added by hand is 116 s old by the same
    // sum and stays.
    now = 116;  // 16 s without a word from the pump
    dialog->Refresh();
    EXPECT_EQ(Labels(*dialog), QStringList{QStringLiteral("Manuel")});
    Select(*dialog, 0);
    // The row left is now the first. With configuring not turned off, its menu has three entries,
    // in this order; the test without configuring finds 10007 alone.
    EXPECT_EQ(dialog->ContextEntries(), (std::vector<int>{10007, 38079, 38080}));
}

TEST_F(LanFixture, FifteenRowsNarrowTheLabelColumn)
{
    // Fifteen rows are the first count to get the narrower column; the fourteen left after the pop
    // below go back to the wide one. The width is thus worked out again at each refresh, not once
    // at opening.
    for (int i = 0; i < 15; ++i)
        entries.push_back({QStringLiteral("C%1").arg(i), QStringLiteral("10.0.0.%1").arg(i + 1)});
    auto dialog = MakeList();
    dialog->Refresh();
    EXPECT_EQ(dialog->LabelColumnWidth(), CIhmDlgEthernetDiscovery::kLabelWidth);
    entries.pop_back();
    dialog->Refresh();
    EXPECT_EQ(dialog->LabelColumnWidth(), CIhmDlgEthernetDiscovery::kLabelWidthFewRows);
}

TEST_F(LanFixture, WithoutConfiguringTheMenuOffersNoConfigureEntry)
{
    entries = {{QStringLiteral("Pompe"), QStringLiteral("10.0.0.1")}};
    auto dialog = MakeList();
    // Turned off after Initialise, as the setting may still change on a dialog already built. The
    // menu is read twice: empty with no row selected, then with the one entry that remains.
    dialog->SetConfigureAllowed(false);
    dialog->Refresh();
    EXPECT_TRUE(dialog->ContextEntries().empty());  // nothing selected
    Select(*dialog, 0);
    EXPECT_EQ(dialog->ContextEntries(), std::vector<int>{10007});
}

TEST_F(LanFixture, ALabelWithAnAmpersandShowsAndReturnsLiterally)
{
    entries = {{QStringLiteral("A&B"), QStringLiteral("192.168.1.20")}};
    auto dialog = MakeList();
    dialog->resize(400, 300);
    dialog->show();
    dialog->Refresh();
    Select(*dialog, 0);
    dialog->OnContextEntry(CIhmDlgEthernetDiscovery::kEntrySelect);
    EXPECT_EQ(dialog->GetChosenLabel(), QStringLiteral("A&B"));
    EXPECT_EQ(dialog->GetChosenAddress(), 0xC0A80114u);
    EXPECT_EQ(dialog->GetChosenAddressNetwork(), 0x1401A8C0u);
    EXPECT_EQ(dialog->GetChosenIdent(), QStringLiteral("K52 ident"));

    // The cell as drawn equals a list showing the very text "A&B", not its
    // doubled or mnemonic form.
    const auto cell = [&](const QString& text) {
        // The selection is cleared before each picture, so that the highlight cannot make two
        // cells differ. The rectangle is asked for again after the text is set.
        dialog->List()->clearSelection();
        dialog->List()->topLevelItem(0)->setText(0, text);
        const QRect rect = dialog->List()->visualItemRect(dialog->List()->topLevelItem(0));
        return ShownFrame(*dialog->List()->viewport(), rect);
    };
    dialog->List()->clearSelection();
    const QRect rect = dialog->List()->visualItemRect(dialog->List()->topLevelItem(0));
    // Taken before the first call of the helper, which overwrites the text of this same row.
    const QImage shown = ShownFrame(*dialog->List()->viewport(), rect);
    // The two wrong forms must draw differently, otherwise the equality at the end would prove
    // nothing. The right text comes last and is drawn afresh by the same path.
    EXPECT_NE(shown, cell(QStringLiteral("A&&B")));
    EXPECT_NE(shown, cell(QStringLiteral("AB")));
    EXPECT_EQ(shown, cell(QStringLiteral("A&B")));
}

// The chosen controller's label field shows the longest label a controller
// announces whole, from its first letter.
TEST_F(LanFixture, TheChosenLabelShowsWhole)
{
    const QString longest = QStringLiteral("VXA 12345678123456");
    // 4 characters and 14 digits make 18. If the limit in the Ethernet dialog changes, this sample
    // is no longer the longest label and the test stops here.
    ASSERT_EQ(longest.size(), CIhmDlgConfigDeviceEthernet::kLabelChars);
    entries = {{longest, QStringLiteral("127.0.0.1")}};
    auto dialog = MakeList();
    dialog->show();
    dialog->Refresh();
    Select(*dialog, 0);
    dialog->OnContextEntry(CIhmDlgEthernetDiscovery::kEntrySelect);
    auto* field = dialog->Item<QLineEdit>(CIhmDlgEthernetDiscovery::kChosenLabel);
    ASSERT_EQ(field->text(), longest);
    QStyleOptionFrame option;
    // The room for text is worked out as the style does it. The option taken from the widget lacks
    // the frame width, which has to be set by hand or the rectangle comes out too wide; the text
    // margins are then taken off as well.
    option.initFrom(field);
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field)
                               .marginsRemoved(field->textMargins());
    EXPECT_GE(contents.width(), field->fontMetrics().horizontalAdvance(longest))
        << "the field is narrower than its label";
    // Setting the text of a line edit puts the cursor at its end, and the field scrolls to keep
    // the cursor in view. Position 0 is what keeps the first letters showing.
    EXPECT_EQ(field->cursorPosition(), 0) << "the field shows the label's end, not its start";
}

TEST_F(LanFixture, AnEntryIsRemovedOnlyAfterYes)
{
    // The pump is not added by hand and its time is 0, so at 105 it is stale and not listed. Row 0
    // on the screen is therefore entry 1 of the table, with product id 12: a removal that used the
    // row number as a table index would hit the pump.
    entries = {{QStringLiteral("Pompe"), QStringLiteral("10.0.0.1"), 0, false, false, QStringLiteral("K52 ident"), 11},
               {QStringLiteral("Manuel"), QStringLiteral("10.0.0.9"), 0, true, false, QStringLiteral("K52 ident"), 12}};
    auto dialog = MakeList();
    dialog->Refresh();
    Select(*dialog, 0);
    host.Answer(kAnswerNo);
    dialog->OnContextEntry(CIhmDlgEthernetDiscovery::kEntryRemove);
    EXPECT_TRUE(deleted.empty());
    // A refresh that finds nothing new meanwhile empties the table's copy:
    // the row shown is still the one deleted.
    readable = false;
    dialog->Refresh();
    host.Answer(kAnswerYes);
    dialog->OnContextEntry(CIhmDlgEthernetDiscovery::kEntryRemove);
    // An emptied copy gives default ids, so {7, 12} can come only from what the dialog kept with
    // the row.
    EXPECT_EQ(deleted, (std::vector<ILanControllerTable::ControllerIds>{{7, 12}}));
    // One question for the No and one for the Yes, and no further box after the removal.
    ASSERT_EQ(host.shown().size(), 2u);
    EXPECT_EQ(host.shown()[0].text, QStringLiteral("Voulez vous vraiment supprimer ce controleur?"));
}

// Two controllers added by hand behind one address: removing one takes off
// that one, not the first at the address.
TEST_F(LanFixture, TheControllerRemovedIsTheOneOfTheRowNotAnotherAtItsAddress)
{
    // Same address, different product ids: 11 and 22. The second row is the one selected, so a
    // search by address would find the first and delete 11.
    entries = {{QStringLiteral("Pompe"), QStringLiteral("127.0.0.1"), 0, true, false, QStringLiteral("1"), 11},
               {QStringLiteral("Chaudière"), QStringLiteral("127.0.0.1"), 0, true, false, QStringLiteral("2"), 22}};
    auto dialog = MakeList();
    dialog->Refresh();
    Select(*dialog, 1);
    host.Answer(kAnswerYes);
    dialog->OnContextEntry(CIhmDlgEthernetDiscovery::kEntryRemove);
    EXPECT_EQ(deleted, (std::vector<ILanControllerTable::ControllerIds>{{7, 22}}));
    // The scripted table has really erased the entry, so this refresh shows that the row goes with
    // it.
    dialog->Refresh();
    EXPECT_EQ(Labels(*dialog), QStringList{QStringLiteral("Pompe")});
}

TEST_F(LanFixture, TheAddDialogResolvesSearchesAndMapsBothPorts)
{
    CIhmDlgAddEthPlc dialog;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> searched;
    // The search returns this object by reference to the test, so changing it later turns the same
    // dialog's search from failed to successful.
    HostAnswer answer;
    dialog.SetNetwork([](const QString& name) { return name == QStringLiteral("pompe.local") ? 0x0A000063u : ~0u; },
                      [&](std::uint32_t address, std::uint16_t port, int seconds) {
                          EXPECT_EQ(seconds, 10);
                          searched.emplace_back(address, port);
                          return answer;
                      });
    dialog.Initialise();
    EXPECT_FALSE(dialog.GetDlgItem(CIhmDlgAddEthPlc::kTcpPort)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(CIhmDlgAddEthPlc::kHostName)->isEnabled());

    dialog.Item<QRadioButton>(CIhmDlgAddEthPlc::kByName)->click();
    EXPECT_TRUE(dialog.GetDlgItem(CIhmDlgAddEthPlc::kHostName)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(CIhmDlgAddEthPlc::kAddress)->isEnabled());
    // A name that does not resolve ends OK with its own message, before the network is searched.
    dialog.Item<QLineEdit>(CIhmDlgAddEthPlc::kHostName)->setText(QStringLiteral("inconnu"));
    dialog.OnCommand(kIdOk);
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text, LoadShellString(36424));
    EXPECT_TRUE(searched.empty());

    dialog.Item<QLineEdit>(CIhmDlgAddEthPlc::kHostName)->setText(QStringLiteral("pompe.local"));
    QTest::mouseClick(dialog.Item<QAbstractButton>(CIhmDlgAddEthPlc::kCustomPorts), Qt::LeftButton);
    // The two ports differ on purpose, so that a mix-up shows: 5021 must go to the search and the
    // registration, 5020 to the TCP entry of the port map.
    dialog.Item<QLineEdit>(CIhmDlgAddEthPlc::kTcpPort)->setText(QStringLiteral("5020"));
    dialog.Item<QLineEdit>(CIhmDlgAddEthPlc::kDiscoveryPort)->setText(QStringLiteral("5021"));
    dialog.OnCommand(kIdOk);
    ASSERT_EQ(host.shown().size(), 2u);
    EXPECT_EQ(host.shown()[1].text, QStringLiteral("FAILED"));
    // A search without an answer leaves the dialog open with what was typed, so that OK can be
    // tried again below on the same fields.
    EXPECT_EQ(dialog.result(), 0);

    std::vector<std::pair<std::uint32_t, std::uint16_t>> registered;
    dialog.SetRegistration([&](std::uint32_t address, std::uint16_t port) {
        registered.emplace_back(address, port);
        return true;
    });
    answer.found = true;
    dialog.OnCommand(kIdOk);
    EXPECT_EQ(dialog.result(), kIdOk);
    // Kept as added by hand, under the address the name stood for.
    EXPECT_EQ(registered, (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{0x0A000063u, 5021}}));
    EXPECT_EQ(dialog.GetFoundAddress(), 0x0A000063u);
    // Two searches for three presses of OK: the unknown name did not get that far.
    ASSERT_EQ(searched.size(), 2u);
    EXPECT_EQ(searched[1], (std::pair<std::uint32_t, std::uint16_t>{0x0A000063u, 5021}));
    std::uint16_t port = 0;
    ASSERT_TRUE(GetMapPortEthernet().FindTcpPort(0x6300000Au, port));
    EXPECT_EQ(port, 5020);
    ASSERT_TRUE(GetMapPortEthernet().FindDiscoveryPort(0x6300000Au, port));
    EXPECT_EQ(port, 5021);
    EXPECT_TRUE(dialog.GetFoundIdentification().isEmpty());
    DeleteMapPortEthernet();
}

// Two controllers behind one address, each added with its own ports: the
// ports typed go to the controller that answered, and the other keeps its
// own.
TEST_F(LanFixture, TheAddedPortsAreThoseOfTheControllerThatAnswered)
{
    const struct {
        const char* identification;
        const char* tcp;
        const char* discovery;
    } added[] = {{"12345678123456", "5020", "5021"}, {"76543218765432", "5030", "5031"}};
    for (const auto& controller : added) {
        CIhmDlgAddEthPlc dialog;
        // The address is typed here, not a name, so the resolver knows none. The search answers
        // with the identification of the controller in hand, which is what tells the two apart.
        dialog.SetNetwork([](const QString&) { return ~0u; },
                          [&](std::uint32_t, std::uint16_t, int) {
                              return HostAnswer{true, QString::fromLatin1(controller.identification)};
                          });
        dialog.SetRegistration([](std::uint32_t, std::uint16_t) { return true; });
        dialog.Initialise();
        dialog.Item<IpAddressEdit>(CIhmDlgAddEthPlc::kAddress)->SetAddress(0x0A000063u);
        QTest::mouseClick(dialog.Item<QAbstractButton>(CIhmDlgAddEthPlc::kCustomPorts), Qt::LeftButton);
        dialog.Item<QLineEdit>(CIhmDlgAddEthPlc::kTcpPort)->setText(QString::fromLatin1(controller.tcp));
        dialog.Item<QLineEdit>(CIhmDlgAddEthPlc::kDiscoveryPort)->setText(QString::fromLatin1(controller.discovery));
        dialog.OnCommand(kIdOk);
        ASSERT_EQ(dialog.result(), kIdOk);
        EXPECT_EQ(dialog.GetFoundIdentification(), QString::fromLatin1(controller.identification));
    }
    // Checked in a second pass, once both are added: had the second controller overwritten the
    // first one's ports at their common address, a check inside the first loop would have missed
    // it.
    for (const auto& controller : added) {
        SCOPED_TRACE(controller.identification);
        std::uint16_t tcp = 0;
        std::uint16_t discovery = 0;
        ASSERT_TRUE(GetMapPortEthernet().FindTcpPort(0x6300000Au, QString::fromLatin1(controller.identification), tcp));
        ASSERT_TRUE(
            GetMapPortEthernet().FindDiscoveryPort(0x6300000Au, QString::fromLatin1(controller.identification), discovery));
        EXPECT_EQ(QString::number(tcp), QString::fromLatin1(controller.tcp));
        EXPECT_EQ(QString::number(discovery), QString::fromLatin1(controller.discovery));
    }
    DeleteMapPortEthernet();
}

// A controller just added is the chosen one even with another row selected;
// its row, once listed, names it, and OK keeps it.
TEST_F(LanFixture, AControllerAddedBecomesTheChosenOne)
{
    entries = {{QStringLiteral("Pompe"), QStringLiteral("10.0.0.1"), 100}};
    auto dialog = MakeList();
    dialog->Refresh();
    Select(*dialog, 0);
    // No row has this address yet, so the label stays empty although another row is selected. The
    // choice passes to the address given, and the label follows when a refresh lists the entry.
    dialog->ChooseAdded(0x7F000001u);
    EXPECT_EQ(dialog->GetChosenAddress(), 0x7F000001u);
    EXPECT_TRUE(dialog->GetChosenLabel().isEmpty());

    entries.push_back({QStringLiteral("K52EMU"), QStringLiteral("127.0.0.1"), 100, true, false, QStringLiteral("E1")});
    dialog->Refresh();
    EXPECT_EQ(dialog->GetChosenLabel(), QStringLiteral("K52EMU"));
    EXPECT_EQ(dialog->GetChosenIdent(), QStringLiteral("E1"));
    dialog->OnCommand(kIdOk);
    EXPECT_EQ(dialog->result(), kIdOk);
    EXPECT_EQ(dialog->GetChosenAddressNetwork(), 0x0100007Fu);
    EXPECT_EQ(dialog->GetChosenLabel(), QStringLiteral("K52EMU"));
}

// Two controllers behind one address: the chosen one stays the one of its
// identification, whose new name the list shows; one added becomes chosen
// by the identification of the controller that answered, not by the first
// row at its address.
TEST_F(LanFixture, TheChosenControllerIsTheOneOfItsIdentificationAtItsAddress)
{
    entries = {{QStringLiteral("Pompe"), QStringLiteral("127.0.0.1"), 100, true, false, QStringLiteral("12345678123456")},
               {QStringLiteral("Chaudière"), QStringLiteral("127.0.0.1"), 100, true, false,
                QStringLiteral("76543218765432")}};
    auto dialog = MakeList();
    // The second entry is chosen on purpose: a match by address alone would stop at the first,
    // "Pompe".
    dialog->SetChosen(QStringLiteral("Chaudière"), 0x7F000001u, QStringLiteral("76543218765432"));
    dialog->Refresh();
    EXPECT_EQ(dialog->GetChosenLabel(), QStringLiteral("Chaudière"));
    EXPECT_EQ(dialog->GetChosenIdent(), QStringLiteral("76543218765432"));
    // The new name reaches the dialog at the next refresh. The identification has not changed, so
    // the label given to SetChosen must not be needed to find the row again.
    entries[1].label = QStringLiteral("Chaudière 2");
    dialog->Refresh();
    EXPECT_EQ(dialog->GetChosenLabel(), QStringLiteral("Chaudière 2")) << "renamed, it keeps its place";

    dialog->ChooseAdded(0x7F000001u, QStringLiteral("76543218765432"));
    dialog->Refresh();
    EXPECT_EQ(dialog->GetChosenLabel(), QStringLiteral("Chaudière 2"));
    dialog->OnCommand(kIdOk);
    EXPECT_EQ(dialog->result(), kIdOk);
    EXPECT_EQ(dialog->GetChosenIdent(), QStringLiteral("76543218765432"));
    EXPECT_EQ(dialog->GetChosenAddressNetwork(), 0x0100007Fu);
}

// Whether the row shows, on the screen, in the colour of a highlighted row:
// most of its pixels near it (the focus frame blends into its edge).
bool ShowsHighlighted(CIhmDlgEthernetDiscovery& dialog, int row)
{
    CIhmCtrlList& list = *dialog.List();
    // The picture is of the row's own rectangle in the viewport, so the row must be visible in a
    // shown window.
    const QImage frame = ShownFrame(*list.viewport(), list.visualItemRect(list.topLevelItem(row)));
    const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);
    const auto near = [&](QColor c) {
        // Each colour channel may differ by up to 23, to allow for blending at the edges.
        return std::abs(c.red() - highlight.red()) < 24 && std::abs(c.green() - highlight.green()) < 24 &&
               std::abs(c.blue() - highlight.blue()) < 24;
    };
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            count += near(frame.pixelColor(x, y)) ? 1 : 0;
    // More than half of the pixels must match: a row of 100 by 20 needs 1001 of its 2000. Text in
    // another colour may take the rest. An empty picture counts as not highlighted.
    return !frame.isNull() && count * 2 > frame.width() * frame.height();
}

// The highlighted row is the chosen controller's when the dialog opens and
// when the choice is made otherwise than by highlighting a row, and it stays
// with its controller as rows come before it; a row the person highlights
// stays theirs. Enter, which takes the highlighted row, keeps the controller
// the person saw highlighted.
TEST_F(LanFixture, TheHighlightedRowIsTheChosenControllers)
{
    const Entry vxa{QStringLiteral("VXA 11111111111111"), QStringLiteral("10.0.0.1"), 100, false, false,
                    QStringLiteral("11111111111111"), 1};
    const Entry pump{QStringLiteral("PUMPT"), QStringLiteral("10.0.0.2"), 100, false, false,
                     QStringLiteral("22222222222222"), 2};
    constexpr std::uint32_t kPumpAddress = 0x0A000002u;
    constexpr std::uint32_t kVxaAddress = 0x0A000001u;
    struct Case {
        const char* name;
        std::vector<Entry> first;  // the table when the dialog opens
        bool chosenBefore;         // the pump is the current controller
        int clickedRow;            // the row the person clicks first, or -1
        bool pumpAdded;            // then the person adds the pump by its address
        int highlightedRow;        // after the next refresh lists both
    };
    // In the second and fourth cases the pump starts at row 0 and ends at row 1, as the VXA comes
    // before it; a highlight kept by row number would end on the VXA. In the last, the clicked VXA
    // stays highlighted even when the current controller at last appears below it.
    const Case cases[] = {
        {"the current controller, on opening", {vxa, pump}, true, -1, false, 1},
        {"the current controller, then one listed before it", {pump}, true, -1, false, 1},
        {"a controller added while another row is highlighted", {vxa, pump}, false, 0, true, 1},
        {"a row the person highlighted, then one listed before it", {pump}, false, 0, false, 1},
        {"a row the person highlighted before the current controller is listed", {vxa}, true, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entries = c.first;
        // Built here and not by MakeList, because the current controller has to be set before
        // Initialise, as when the dialog opens.
        auto table = std::make_unique<ScriptedTable>();
        table->entries = &entries;
        table->readable = &readable;
        table->deleted = &deleted;
        CIhmDlgEthernetDiscovery dialog(std::move(table));
        dialog.SetClock([this] { return now; });
        if (c.chosenBefore)
            dialog.SetChosen(pump.label, kPumpAddress, pump.ident);
        dialog.Initialise();
        dialog.resize(420, 320);
        dialog.show();
        // The highlight is checked on pixels, so the window has to be on the screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.Refresh();
        CIhmCtrlList& list = *dialog.List();
        if (c.clickedRow >= 0) {
            const QRect row = list.visualItemRect(list.topLevelItem(c.clickedRow));
            // A real click, not Select: the test is about a row the person chooses, as against one
            // highlighted by the program.
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center());
            ASSERT_TRUE(list.topLevelItem(c.clickedRow)->isSelected());
        }
        if (c.pumpAdded)
            dialog.ChooseAdded(kPumpAddress, pump.ident);
        // Both controllers are now listed, the VXA first, whatever the table held at opening.
        entries = {vxa, pump};
        dialog.Refresh();

        ASSERT_EQ(list.topLevelItemCount(), 2);
        ASSERT_EQ(list.topLevelItem(1)->text(CIhmDlgEthernetDiscovery::kColLabel), pump.label);
        // The label field follows the chosen controller, not the highlight: in the last case it
        // names the pump while the VXA is highlighted.
        if (c.chosenBefore || c.pumpAdded) {
            EXPECT_EQ(dialog.Item<QLineEdit>(CIhmDlgEthernetDiscovery::kChosenLabel)->text(), pump.label);
        }
        // With exactly two rows, asserted above, 1 minus the row is the other one.
        const int other = 1 - c.highlightedRow;
        EXPECT_TRUE(list.topLevelItem(c.highlightedRow)->isSelected());
        EXPECT_FALSE(list.topLevelItem(other)->isSelected());
        EXPECT_TRUE(ShowsHighlighted(dialog, c.highlightedRow)) << "the row shows no highlight";
        EXPECT_FALSE(ShowsHighlighted(dialog, other)) << "the other row shows highlighted";

        list.setFocus();
        // Enter takes the highlighted row. In the last case the result is therefore the VXA,
        // although the pump was the current controller.
        QTest::keyClick(&list, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), kIdOk);
        const Entry& chosen = c.highlightedRow == 1 ? pump : vxa;
        EXPECT_EQ(dialog.GetChosenLabel(), chosen.label);
        EXPECT_EQ(dialog.GetChosenAddress(), c.highlightedRow == 1 ? kPumpAddress : kVxaAddress);
    }
}

TEST_F(LanFixture, ClearingTheCustomPortsPutsTheDefaultsBack)
{
    CIhmDlgAddEthPlc dialog;
    dialog.Initialise();
    auto* custom = dialog.Item<QAbstractButton>(CIhmDlgAddEthPlc::kCustomPorts);
    // The first click opens the two port fields and the second, below, closes them. The 1 and 2
    // typed in between must not survive it.
    QTest::mouseClick(custom, Qt::LeftButton);
    EXPECT_TRUE(dialog.GetDlgItem(CIhmDlgAddEthPlc::kTcpPort)->isEnabled());
    dialog.Item<QLineEdit>(CIhmDlgAddEthPlc::kTcpPort)->setText(QStringLiteral("1"));
    dialog.Item<QLineEdit>(CIhmDlgAddEthPlc::kDiscoveryPort)->setText(QStringLiteral("2"));
    QTest::mouseClick(custom, Qt::LeftButton);
    EXPECT_EQ(dialog.Item<QLineEdit>(CIhmDlgAddEthPlc::kTcpPort)->text(), QStringLiteral("42424"));
    EXPECT_EQ(dialog.Item<QLineEdit>(CIhmDlgAddEthPlc::kDiscoveryPort)->text(), QStringLiteral("35007"));
    EXPECT_FALSE(dialog.GetDlgItem(CIhmDlgAddEthPlc::kDiscoveryPort)->isEnabled());
}

// A controller played from a list. The three functions it makes read the state, stop the
// controller and close the link; they hold a pointer to this object, so it must stay in place and
// outlive the dialog, and the tests declare it first.
struct ControllerScript {
    std::vector<int> states;  // one per read; -1 a failed read
    int stopResult = 1;
    int stops = 0;
    int closes = 0;
    CIhmDlgConfigDeviceEthernet::Controller Make()
    {
        return {[this](int& state) {
                    // Each read uses up one state. An exhausted list acts as a failed read: the
                    // state is -1 and the result 0, where a success returns 1. The number of
                    // states left thus shows whether the dialog has asked.
                    const int next = states.empty() ? -1 : states.front();
                    if (!states.empty())
                        states.erase(states.begin());
                    state = next;
                    return next < 0 ? 0 : 1;
                },
                [this] {
                    // Counts the attempts, including one that is refused through the scripted
                    // result.
                    ++stops;
                    return stopResult;
                },
                [this] { ++closes; }};
    }
};

TEST_F(LanFixture, TheControllerLabelKeepsLettersDigitsAndSpaces)
{
    ControllerScript script;
    EthernetSettings settings = DiagnosticPageDefaults();
    CIhmDlgConfigDeviceEthernet dialog(settings);
    dialog.SetController(script.Make());
    dialog.Initialise();
    auto* label = dialog.Item<QLineEdit>(CIhmDlgConfigDeviceEthernet::kLabel);
    label->setFocus();
    // Characters are sent one by one as key presses, since the filter under test works on typing.
    // The hyphen, the underscore and the accented letter are dropped, and the space is kept:
    // "Ab-c_é d" becomes "Abc d".
    for (QChar c : QStringLiteral("Ab-c_é d")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(label, &press);
    }
    EXPECT_EQ(label->text(), QStringLiteral("Abc d"));
    // Text set by the program is cut as well: 25 characters become 18.
    label->setText(QString(25, QLatin1Char('x')));
    EXPECT_EQ(label->text().size(), 18);
    EXPECT_TRUE(dialog.GetDlgItem(CIhmDlgConfigDeviceEthernet::kTimeout)->isHidden());
    EXPECT_TRUE(dialog.GetDlgItem(CIhmDlgConfigDeviceEthernet::kReservedUsed)->isHidden());
}

TEST_F(LanFixture, OkWantsAValidStaticAddressAndAStoppedController)
{
    struct Case {
        std::vector<int> states;
        std::vector<int> answers;
        int stopResult;
        int expected;
        int stops;
        QStringList messages;
    };
    const QString stop = LoadShellString(37066);
    // State 22 lets OK through without a question. A failed read keeps the dialog open with no
    // box. State 21 asks first, and then needs both a Yes and a stop that succeeds; with the stop
    // refused, one attempt is counted and the dialog stays open.
    const Case cases[] = {
        {{22}, {}, 1, kIdOk, 0, {}},
        {{-1}, {}, 1, 0, 0, {}},
        {{21}, {kAnswerNo}, 1, 0, 0, {stop}},
        {{21}, {kAnswerYes}, 1, kIdOk, 1, {stop}},
        {{21}, {kAnswerYes}, 0, 0, 1, {stop}},
    };
    for (const Case& c : cases) {
        ControllerScript script;
        script.states = c.states;
        script.stopResult = c.stopResult;
        // A host of its own for each case, laid over the fixture's. The boxes of one case do not
        // add to the next, and the fixture's host is still empty for the count in the last part of
        // this test.
        k52::platform::ScriptedMessageHost answers;
        k52::platform::MessageHostScope answering(answers);
        for (int answer : c.answers)
            answers.Answer(answer);
        EthernetSettings settings = DiagnosticPageDefaults();
        settings.addressMode = 1;
        settings.ipAddress = 0xC0A80001u;
        CIhmDlgConfigDeviceEthernet dialog(settings);
        dialog.SetController(script.Make());
        dialog.Initialise();
        dialog.OnCommand(kIdOk);
        EXPECT_EQ(dialog.result(), c.expected);
        EXPECT_EQ(script.stops, c.stops);
        QStringList shown;
        for (const auto& box : answers.shown())
            shown << box.text;
        EXPECT_EQ(shown, c.messages);
    }

    ControllerScript script;
    script.states = {22};
    EthernetSettings settings = DiagnosticPageDefaults();
    CIhmDlgConfigDeviceEthernet dialog(settings);
    dialog.SetController(script.Make());
    dialog.Initialise();
    dialog.Item<QRadioButton>(CIhmDlgConfigDeviceEthernet::kStatic)->click();
    EXPECT_TRUE(dialog.GetDlgItem(CIhmDlgConfigDeviceEthernet::kIp)->isEnabled());
    dialog.Item<IpAddressEdit>(CIhmDlgConfigDeviceEthernet::kIp)->SetAddress(0xFFFFFFFFu);
    dialog.OnCommand(kIdOk);
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text, LoadShellString(37698));
    EXPECT_EQ(script.states.size(), 1u);  // the controller was not asked
    dialog.OnCommand(kIdCancel);
    // One close for the Cancel; the refused OK before it must not have closed the link already.
    EXPECT_EQ(script.closes, 1);
}

}  // namespace

// The serial-port dialog and the contract of its command.
namespace {

// Adds a serial session and a list of ports, one of which carries a description after its name, to
// tell the full entry from the bare port.
struct PortFixture : LanFixture {
    QStringList ports{QStringLiteral("COM1"), QStringLiteral("COM3 USB Serial"), QStringLiteral("COM4")};
    std::vector<QString> setComm;
    CSessionComm session{120};
    CIhmDlgComConfigK7::CommSetter Recorder()
    {
        // Stands for the setter of the communication and notes the ports in order. The second
        // argument must stay empty, since this dialog chooses a serial port.
        return [this](const QString& port, const QString& ethernet) {
            EXPECT_TRUE(ethernet.isEmpty());
            setComm.push_back(port);
        };
    }
};

TEST_F(PortFixture, AnUnlistedPortIsShownSelectedAndAChoiceAppliesAtOnce)
{
    CIhmDlgComConfigK7 dialog(ports, &session, Recorder());
    dialog.SelectPort(QStringLiteral("COM9"));
    // The port is not in the list given, hence -1. The combo box still shows it, as an entry on
    // top of the three: 4 in all.
    EXPECT_EQ(dialog.ChosenEntry(), -1);
    dialog.Initialise();
    auto* combo = dialog.Item<QComboBox>(CIhmDlgComConfigK7::kPorts);
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentText(), QStringLiteral("COM9"));
    // Opening the dialog on a port must not apply it.
    EXPECT_TRUE(setComm.empty());

    combo->setCurrentIndex(combo->findText(QStringLiteral("COM3 USB Serial")));
    // The choice is passed on at once, without OK, and with the whole entry, description included.
    // The entry number counts in the list given, where this port is at 1.
    dialog.OnSelectionChanged();
    EXPECT_EQ(setComm, std::vector<QString>{QStringLiteral("COM3 USB Serial")});
    EXPECT_EQ(dialog.ChosenEntry(), 1);

    CIhmDlgComConfigK7 listed(ports, &session, Recorder());
    // The bare name finds the entry that has a description after it.
    listed.SelectPort(QStringLiteral("COM3"));
    EXPECT_EQ(listed.ChosenEntry(), 1);
}

TEST_F(PortFixture, TheTestGivesTheSessionTheBarePortThenItsOwnBack)
{
    session.SetPortCom(QStringLiteral("COM1"));
    CIhmDlgComConfigK7 dialog(ports, &session, Recorder());
    QString duringTest;
    // Takes the place of opening the port and notes which one the session holds at that moment.
    // The 1 it returns counts as success.
    dialog.SetOpener([&](CSessionComm& link) {
        duringTest = link.Params().GetPortCom();
        return 1;
    });
    dialog.SelectPort(QStringLiteral("COM3"));
    dialog.Initialise();
    dialog.OnCommand(CIhmDlgComConfigK7::kTest);
    EXPECT_EQ(duringTest, QStringLiteral("COM3"));
    // The test hands on "COM3" without its description, unlike a choice made in the list.
    EXPECT_EQ(setComm, std::vector<QString>{QStringLiteral("COM3")});
    // The session had COM1 before the test and has it again afterwards: trying a port does not
    // adopt it.
    EXPECT_EQ(session.Params().GetPortCom(), QStringLiteral("COM1"));
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text, LoadShellString(36141));
}

TEST_F(PortFixture, CancelThroughTheCommandRestoresThePortAndTheLinkKind)
{
    session.SetPortCom(QStringLiteral("COM4"));
    session.SetLinkKind(kCommLinkTcp);
    {
        // The hook runs in place of the modal loop: it gets the dialog the command has built, acts
        // on it and returns its result. The cast to a reference throws if another dialog is shown.
        ModalHookScope hook([this](QDialog& shown) {
            auto& dialog = dynamic_cast<CIhmDlgComConfigK7&>(shown);
            auto* combo = dialog.Item<QComboBox>(CIhmDlgComConfigK7::kPorts);
            EXPECT_EQ(combo->currentText(), QStringLiteral("COM4"));
            combo->setCurrentIndex(combo->findText(QStringLiteral("COM1")));
            dialog.OnSelectionChanged();
            // Changed while the dialog is open, so that the command has something to put back:
            // without its restoring, the link kind would stay serial instead of TCP.
            session.SetLinkKind(kCommLinkSerial);  // as the frame's set-up does
            dialog.OnCommand(kIdCancel);
            return dialog.result();
        });
        EXPECT_EQ(RunComPortCommand(ports, session, Recorder()), kIdCancel);
    }
    // The first entry is the choice applied at once, the second the port the session had at
    // opening, applied again by the cancelled command.
    EXPECT_EQ(setComm, (std::vector<QString>{QStringLiteral("COM1"), QStringLiteral("COM4")}));
    EXPECT_EQ(session.GetLinkKind(), static_cast<std::uint32_t>(kCommLinkTcp));

    setComm.clear();
    {
        ModalHookScope hook([](QDialog& shown) {
            auto& dialog = dynamic_cast<CIhmDlgComConfigK7&>(shown);
            auto* combo = dialog.Item<QComboBox>(CIhmDlgComConfigK7::kPorts);
            // Typed, not chosen, and absent from the list. OK applies it, once.
            combo->setEditText(QStringLiteral("COM7"));
            dialog.OnCommand(kIdOk);
            return dialog.result();
        });
        EXPECT_EQ(RunComPortCommand(ports, session, Recorder()), kIdOk);
    }
    EXPECT_EQ(setComm, std::vector<QString>{QStringLiteral("COM7")});
}

}  // namespace

// The TCP/IP diagnostic page.
namespace {

TEST_F(LanFixture, TheDiagnosticPageShowsWhatTheControllerUses)
{
    struct Case {
        bool readable;
        std::uint32_t mode;
        std::uint16_t timeout;
        std::uint32_t shownIp;
        int shownTimeout;
        QString label;
    };
    const Case cases[] = {
        {true, 0, 40000, 0xC0A8010Au, 32767, QStringLiteral("Pompe")},  // dynamic: the status block's
        {true, 1, 20, 0x0A000001u, 20, QStringLiteral("Pompe")},        // static: the settings'
        {false, 1, 20, 0, 10, QString()},                               // no answer: the fresh record
    };
    for (const Case& c : cases) {
        // The factory returns a bare pointer, owned here from the start, so that a failed
        // assertion does not leak the page.
        auto page = std::unique_ptr<CIhmCtrlColorPropertyPage>(CreateDiagnosticPage(QStringLiteral("CIhmDiagnostiqueTCPIPPage")));
        auto* diagnostic = dynamic_cast<CIhmDiagnostiqueTCPIPPage*>(page.get());
        ASSERT_TRUE(diagnostic);
        diagnostic->SetReader({[&](EthernetSettings& settings) {
                                   settings.name = QStringLiteral("Pompe");
                                   settings.addressMode = c.mode;
                                   settings.ipAddress = 0x0A000001u;
                                   settings.timeout = c.timeout;
                                   // The settings are already written when the read reports a
                                   // failure. The page must then show none of them: address 0,
                                   // time-out 10 and no label.
                                   return c.readable ? 1 : 0;
                               },
                               [](std::uint8_t* status) {
                                   // The first four bytes are the address, highest first. The
                                   // buffer given must hold at least the 12 bytes copied.
                                   const std::uint8_t bytes[] = {192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1};
                                   std::memcpy(status, bytes, sizeof bytes);
                                   return 1;
                               }});
        // Activating the page is what reads the controller, so the reader has to be set before.
        diagnostic->OnSetActive();
        EXPECT_EQ(diagnostic->Item<IpAddressEdit>(CIhmDlgConfigDeviceEthernet::kIp)->GetAddress(), c.shownIp);
        EXPECT_EQ(diagnostic->Item<QLineEdit>(CIhmDlgConfigDeviceEthernet::kTimeout)->text().toInt(), c.shownTimeout);
        EXPECT_EQ(diagnostic->Item<QLineEdit>(CIhmDlgConfigDeviceEthernet::kLabel)->text(), c.label);
        // The page displays and does not edit: the label can be read but not typed in, and the
        // address mode cannot be changed.
        EXPECT_TRUE(diagnostic->Item<QLineEdit>(CIhmDlgConfigDeviceEthernet::kLabel)->isReadOnly());
        EXPECT_FALSE(diagnostic->GetDlgItem(CIhmDlgConfigDeviceEthernet::kStatic)->isEnabled());
    }
    // An unknown page name gives null, not a default page.
    EXPECT_EQ(CreateDiagnosticPage(QStringLiteral("Autre")), nullptr);
}

}  // namespace

namespace {

// The controller's Ethernet dialog of a static address: Tab from its name
// reaches the address mode on the checked "static" button, not on the first
// of the group, and Up moves to "dynamic" and chooses it, which turns the
// address fields off.
TEST_F(LanFixture, TabFromTheNameReachesTheCheckedAddressMode)
{
    // Left without states: the dialog ends by a rejection, so no state has to be read.
    ControllerScript script;
    EthernetSettings settings = DiagnosticPageDefaults();
    settings.addressMode = 1;
    CIhmDlgConfigDeviceEthernet dialog(settings);
    dialog.SetController(script.Make());
    auto* dynamic = dialog.Item<QRadioButton>(CIhmDlgConfigDeviceEthernet::kDynamic);
    auto* fixed = dialog.Item<QRadioButton>(CIhmDlgConfigDeviceEthernet::kStatic);
    ModalHookScope hook([&](QDialog& shown) {
        shown.show();
        // Focus is given only in an active window; without this wait the focus checks below could
        // find no widget.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
        auto* name = dialog.Item<QLineEdit>(CIhmDlgConfigDeviceEthernet::kLabel);
        name->setFocus();
        EXPECT_TRUE(fixed->isChecked());
        QTest::keyClick(name, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), fixed);
        // The arrow both moves the focus within the group and checks the button reached, which
        // must disable the address field as a click would.
        QTest::keyClick(fixed, Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), dynamic);
        EXPECT_TRUE(dynamic->isChecked());
        EXPECT_FALSE(dialog.GetDlgItem(CIhmDlgConfigDeviceEthernet::kIp)->isEnabled());
        // Ends the dialog from inside the hook, which has to return a result just as the modal
        // loop would.
        shown.reject();
        return shown.result();
    });
    dialog.DoModal();
}

}  // namespace
