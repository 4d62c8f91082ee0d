// Controller Ethernet settings over a scripted loader, and the Ethernet
// controller list's accessors.
#include <cstring>

#include <gtest/gtest.h>

#include "FakeConnexionLoader.h"
#include "FakeDiscoveryTransport.h"
#include "LoaderExchangeArea.h"
#include "base/BaseUserInteraction.h"
#include "connexion/EthernetSettings.h"
#include "discovery/DiscoveryClient.h"
#include "discovery/DiscoveryDatagram.h"
#include "discovery/EthPlcList.h"

namespace {

// Stands in for the user: a message is kept in `shown` and answered with OK at once, so a test can
// check what would have been displayed.
class RecordingInteraction : public IBaseUserInteraction {
public:
    // Only string 128 has a text here; another number gives an empty string.
    QString LoadResString(uint32_t number) override { return number == 128 ? QStringLiteral("vexa soft") : QString(); }
    int MessageBoxText(const QString& text, uint32_t) override
    {
        shown.push_back(text);
        return kBaseIdOk;
    }
    void ShowDeletedFunctions(const QStringList&, bool) override {}
    std::vector<QString> shown;
};

// Installs the recording interaction for the length of one test and scripts a loader whose
// configuration table reads succeed.
class EthernetSettingsTest : public ::testing::Test {
protected:
    EthernetSettingsTest()
    {
        SetBaseUserInteraction(&interaction);
        // Neighbouring bytes differ, so a byte changed or shifted by mistake shows in a
        // comparison. The pattern wraps at 256: byte 36 holds 253 and byte 37 holds 4 (260 - 256).
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<std::uint8_t>(i * 7 + 1);
        // The handler copies `table` when the order runs, not now, so a test may still edit the
        // table after construction.
        loader.On("LIRE_TABCONF", [this](std::int32_t&, std::uint8_t* data) {
            std::memcpy(data, table.data(), table.size());
            return 1;
        });
    }
    // The registered pointer refers to a member, so it is withdrawn before the members are
    // destroyed.
    ~EthernetSettingsTest() override { SetBaseUserInteraction(nullptr); }

    // The callback counts how often the write asks for the session to be closed.
    int Write(const EthernetSettings& settings)
    {
        return WriteEthernetConfig(settings, loader, [this] { ++closed; });
    }

    RecordingInteraction interaction;
    FakeConnexionLoader loader;
    // Parentheses give the vector its size; braces would make it a single byte holding that value.
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(kConfigurationTableBytes);
    int closed = 0;
};

// The whole table is compared, so a change outside the patched ranges fails as surely as a wrong
// patch.
TEST_F(EthernetSettingsTest, AWritePatchesOnlyItsBytesAndClosesTheSession)
{
    EthernetSettings settings;
    settings.name = QStringLiteral("PUMP1");
    settings.modeByte = 1;
    settings.clockRef = 1;
    settings.addressMode = 1;
    // The settings hold addresses with the first octet most significant: 0xC0A80114 is
    // 192.168.1.20.
    settings.ipAddress = 0xC0A80114;
    settings.subnetMask = 0xFFFFFF00;
    settings.gateway = 0xC0A80101;
    settings.peerAddress = 0xC0A80102;
    settings.timeout = 0x1234;
    ASSERT_EQ(Write(settings), 1);
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(loader.writtenTable.size(), table.size());

    std::vector<std::uint8_t> expected = table;
    // Byte 477 becomes 1 and the name fills bytes 478 to 495, padded with spaces to 18 characters;
    // the literal's final null is not copied.
    expected[477] = 1;
    const char label[] = "PUMP1             ";
    std::memcpy(&expected[478], label, 18);
    // These 22 bytes cover 585 to 606: three mode bytes, then address, mask, gateway and peer,
    // four bytes each with the first octet first. The timeout goes the other way, low byte first,
    // so 0x1234 is stored as 34 12. A closing 1 follows it.
    const std::uint8_t patch[] = {1,    1,    1,    0xC0, 0xA8, 0x01, 0x14, 0xFF, 0xFF, 0xFF, 0x00,
                                  0xC0, 0xA8, 0x01, 0x01, 0xC0, 0xA8, 0x01, 0x02, 0x34, 0x12, 1};
    std::memcpy(&expected[585], patch, sizeof patch);
    EXPECT_EQ(loader.writtenTable, expected);
    EXPECT_TRUE(interaction.shown.empty());
}

// Two failures in turn: first the read works and the write is refused, then the read itself is
// refused. Each shows one message, and neither closes the session.
TEST_F(EthernetSettingsTest, FailuresShowErrorAndWriteNothingAfterAFailedRead)
{
    EthernetSettings settings;
    settings.name = QStringLiteral("A");
    loader.Answer("ECRIRE_TABCONF", 0, 5);
    EXPECT_EQ(Write(settings), 0);
    // Replaces the fixture's read handler. The log is cleared next, so the count of writes covers
    // the second attempt alone.
    loader.Answer("LIRE_TABCONF", 0, 5);
    loader.ClearLog();
    EXPECT_EQ(Write(settings), 0);
    EXPECT_EQ(loader.Count("ECRIRE_TABCONF"), 0);
    EXPECT_EQ(interaction.shown, (std::vector<QString>{"Error", "Error"}));
    EXPECT_EQ(closed, 0);
}

// Three refusals: 19 characters where the field holds 18, a control character, and characters
// outside Latin-1. The empty log shows that the name is checked before even the read order is
// sent.
TEST_F(EthernetSettingsTest, NamesTheFieldCannotHoldAreRefusedUnwritten)
{
    for (const QString& name : {QString(19, QChar('N')), QStringLiteral("A\tB"), QStringLiteral("日本")}) {
        EthernetSettings settings;
        settings.name = name;
        loader.ClearLog();
        EXPECT_EQ(Write(settings), 0) << name.toStdString();
        EXPECT_TRUE(loader.Orders().empty());
    }
    // The accepted limit: exactly 18 characters, with a Latin-1 letter above ASCII.
    EXPECT_TRUE(IsValidControllerLabel(QString(18, QChar(0xE9))));
}

// A read takes the addresses from byte 767 on, not from the configured ones at 588 that a write
// patches.
TEST_F(EthernetSettingsTest, AReadTakesTheCurrentAddressesAndKeepsTheUnsetPeerFlag)
{
    // Address, mask and gateway, then the address mode in the thirteenth byte.
    const std::uint8_t current[] = {192, 168, 1, 20, 255, 255, 255, 0, 192, 168, 1, 1, 1};
    std::memcpy(&table[767], current, sizeof current);
    // A zero peer address must leave `peerAddressSet` alone, which the odd starting value 7 makes
    // visible.
    std::memset(&table[600], 0, 4);
    // A mode byte of 0 reads back as client mode 1: the two are opposites.
    table[585] = 0;
    table[604] = 0x0A;
    table[605] = 0x00;
    // The name is read from 567, while a write puts it at 478. Leading spaces are dropped and the
    // text ends at the null, so the rest of the 18 bytes must not appear.
    std::memcpy(&table[567], "  PLC 7\0garbage...", 18);
    EthernetSettings settings;
    settings.peerAddressSet = 7;
    ASSERT_EQ(ReadEthernetConfig(settings, loader), 1);
    EXPECT_EQ(settings.ipAddress, 0xC0A80114u);
    EXPECT_EQ(settings.subnetMask, 0xFFFFFF00u);
    EXPECT_EQ(settings.gateway, 0xC0A80101u);
    EXPECT_EQ(settings.addressMode, 1u);
    EXPECT_EQ(settings.peerAddress, 0u);
    EXPECT_EQ(settings.peerAddressSet, 7u);
    EXPECT_EQ(settings.modeByte, 0u);
    EXPECT_EQ(settings.clientMode, 1u);
    EXPECT_EQ(settings.timeout, 10);
    EXPECT_EQ(settings.name, QStringLiteral("PLC 7"));

    std::uint8_t diagnostic[kTcpIpDiagnosticBytes] = {};
    ASSERT_EQ(ReadTcpIpDiagnostic(diagnostic, loader), 1);
    // The diagnostic keeps the layout of the table from 767: the twelve address bytes come first,
    // and the status at 783 lands at offset 16.
    EXPECT_EQ(std::memcmp(diagnostic, current, 12), 0);
    EXPECT_EQ(std::memcmp(diagnostic + 16, &table[783], kEthStatusBytes), 0);
}

// The last argument selects a group of fields: 1 writes the connection fields, 0 the addressing
// fields. The 0xEE filler reveals bytes that a group must leave alone.
TEST_F(EthernetSettingsTest, TheProgramBlockExchangesOnlyTheChosenGroups)
{
    EthernetSettings settings;
    settings.clientMode = 0;
    settings.clockRef = 1;
    settings.timeout = 0x0102;
    settings.peerAddress = 0x0A000001;
    settings.addressMode = 1;
    settings.ipAddress = 0xC0A80114;
    settings.loadInController = 1;

    std::vector<std::uint8_t> block(kEthBlockBytes, 0xEE);
    EthernetSettingsToProg(block.data(), settings, 1);
    EXPECT_EQ(block[18], 0);
    EXPECT_EQ(block[19], 0);  // no clock reference outside client mode
    // The low byte of timeout 0x0102 comes first here too, while byte 33 takes the peer's first
    // octet.
    EXPECT_EQ(block[37], 0x02);
    EXPECT_EQ(block[33], 0x0A);
    // Bytes 20 and 39 belong to the addressing group, so they keep the filler.
    EXPECT_EQ(block[20], 0xEE);
    EXPECT_EQ(block[39], 0xEE);

    std::vector<std::uint8_t> addressing(kEthBlockBytes, 0xEE);
    EthernetSettingsToProg(addressing.data(), settings, 0);
    std::vector<std::uint8_t> expected(kEthBlockBytes, 0xEE);
    expected[20] = 1;
    expected[21] = 192, expected[22] = 168, expected[23] = 1, expected[24] = 20;
    // Mask and gateway were left at their defaults and are written as zeros, not skipped.
    std::memset(&expected[25], 0, 8);
    expected[39] = 1;
    EXPECT_EQ(addressing, expected);

    // Only the connection fields of `block` were filled. Client mode 0 comes back as mode byte 1,
    // and the nonzero peer address sets its flag.
    EthernetSettings back;
    EthernetSettingsFromProg(back, block.data(), 2);
    EXPECT_EQ(back.clientMode, 0u);
    EXPECT_EQ(back.modeByte, 1u);
    EXPECT_EQ(back.peerAddressSet, 1u);
    EXPECT_EQ(back.timeout, 0x0102);

    EthernetSettings copy;
    // The source holds 1 here, so a 9 afterwards proves that the copy leaves this field out.
    copy.loadInController = 9;
    copy.labelChangeFlag = 9;
    CopyEthernetSettings(copy, settings);
    EXPECT_EQ(copy.loadInController, 9u);
    EXPECT_EQ(copy.ipAddress, settings.ipAddress);
    EXPECT_EQ(DiagnosticPageDefaults().timeout, 10);
    EXPECT_EQ(DiagnosticPageDefaults().labelChangeFlag, 2u);
}

// --- the Ethernet controller list

disc::Entry Line(std::uint32_t host, const std::string& label, std::uint32_t type = 0)
{
    // Identifiers and time are fixed so that tests can compute from them: the serial text is code8
    // followed by the product id, and ages count from 1000.
    disc::Entry entry;
    entry.set_host(host);
    entry.set_productid(123456);
    entry.set_code8(1234567);
    entry.set_label(label);
    entry.set_type(type);
    entry.set_securitylevel(0);
    entry.set_timestamp(1000);
    return entry;
}

TEST(EthPlcEntriesTest, AccessorsFormatTheEntries)
{
    // Entry hosts keep the first octet in the lowest byte, the reverse of the settings' addresses:
    // 0x1401A8C0 is 192.168.1.20.
    disc::DiscoveryTable table;
    *table.add_ligne() = Line(0x1401A8C0, "PUMPSTATION12345   ");
    *table.add_ligne() = Line(0x1501A8C0, std::string("AB\0CD", 5), 1);
    *table.add_ligne() = Line(1, "X", 7);
    table.mutable_ligne(2)->set_ajoutmanuel(true);

    QString text;
    EXPECT_EQ(GetEntryLabel(text, table, 0), 1);
    EXPECT_EQ(text, QStringLiteral("PUMPSTATION12345"));
    // The label was built with an explicit length of 5 to keep its inner null; the text stops
    // there.
    GetEntryLabel(text, table, 1);
    EXPECT_EQ(text, QStringLiteral("AB"));
    GetEntrySerialText(text, table, 0);
    EXPECT_EQ(text, QStringLiteral("1234567123456"));

    // With a timestamp of 1000, an age of 15 is still fresh and 16 is stale. The entry added by
    // hand is not stale even at an age of 600.
    EXPECT_EQ(IsEntryStale(table, 0, 1015), 0);
    EXPECT_EQ(IsEntryStale(table, 0, 1016), 1);
    EXPECT_EQ(IsEntryStale(table, 2, 1600), 0);
    EXPECT_EQ(GetEntryIsManual(table, 2), 1);
    // Index 3 is past the end and gives host 0.
    EXPECT_EQ(GetEntryHost(table, 3), 0u);

    disc::DiscoveryTable twins;
    *twins.add_ligne() = Line(1, "SAME");
    *twins.add_ligne() = Line(2, "SAME");
    // Both start at -1 to show that the call writes both: the labels match, the hosts do not.
    int labels = -1, hosts = -1;
    EXPECT_EQ(FindDuplicateEntries(twins, labels, hosts), 1);
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(hosts, 0);
}

TEST(EthPlcListTest, TheCopyFollowsThePublications)
{
    FakeDiscoveryNetwork network;
    network.SetAddresses({0x0200007F});
    DiscoveryServiceOptions options = network.Options();
    // A long poll keeps the timer out of the test: passes come from the datagram or from a
    // request.
    options.pollTimeout = std::chrono::minutes(10);
    CDiscoveryClient client(options);
    CEthPlcList list(client);
    QString text;
    list.GetIPText(text, 0);
    EXPECT_TRUE(text.isEmpty());  // no copy yet

    // The entry names no host; the list finds it under 0x1401A8C0, the address the datagram came
    // from.
    disc::Entry entry = Line(0, "PLC-A");
    network.Deliver(BuildDiscoveryDatagram(entry, kNotify), {0x1401A8C0, 35007});
    list.Clear();
    int count = -1;
    // The service publishes in its own time, so the fetch is repeated, up to a bound that ends a
    // failing test.
    for (int pass = 0; pass < 5000 && count < 1; ++pass) {
        count = list.Fetch();
        if (count < 1)
            client.SendNotify();  // one more pass of the service
    }
    ASSERT_EQ(count, 1);
    // Nothing was published since the fetch, which is answered with -1, not with the old count.
    EXPECT_EQ(list.FetchCount(), -1);
    EXPECT_EQ(list.FindLabel(QStringLiteral("PLC-A")), 0);
    EXPECT_EQ(list.FindHost(0x1401A8C0), 0);
    EXPECT_EQ(list.FindHost(0x1501A8C0), -1);
    list.GetIPText(text, 0);
    EXPECT_EQ(text, QStringLiteral("192.168.1.20"));
    // With a copy present, an index out of range gives the zero address; without a copy the text
    // stayed empty.
    list.GetIPText(text, 5);
    EXPECT_EQ(text, QStringLiteral("0.0.0.0"));
    list.Shutdown();
    EXPECT_EQ(list.Copy(), nullptr);
    EXPECT_FALSE(client.HasSockets());
}

// The list opened after the service has published several tables shows the
// newest at once, not the first of the pile (a controller heard since would
// show only after a few refreshes, and one gone would show again).
TEST(EthPlcListTest, AListOpenedLateShowsTheNewestPublication)
{
    FakeDiscoveryNetwork network;
    network.SetAddresses({0x0200007F});
    DiscoveryServiceOptions options = network.Options();
    options.pollTimeout = std::chrono::minutes(10);
    CDiscoveryClient client(options);
    CEthPlcList list(client);
    // Delivers one announcement and returns once the service has taken it and been asked for a
    // further pass, so each call leaves its own publication behind.
    const auto heard = [&](std::uint32_t productId, std::uint32_t host) {
        disc::Entry entry = Line(host, "PLC");
        entry.set_productid(productId);
        network.Deliver(BuildDiscoveryDatagram(entry, kNotify), {host, 35007});
        // A request is served in a pass after the one that read the datagram
        // and published the table.
        for (int pass = 0; pass < 5000; ++pass) {
            client.SendNotify();
            // Taken only after the request and released at the end of each turn: the transport
            // needs the same lock to receive, so holding it across SendNotify would stall the
            // service.
            std::lock_guard guard(network.lock);
            if (network.inbox.empty())
                break;
        }
        client.SendNotify();
    };
    for (std::uint32_t controller = 1; controller <= 3; ++controller)
        heard(controller, 0x1401A8C0 + (controller << 24));

    list.Clear();
    // The first publication held one controller, so 3 proves the newest was taken; the -1 after it
    // shows that no older one is still waiting.
    EXPECT_EQ(list.Fetch(), 3);
    EXPECT_EQ(list.FetchCount(), -1);
    list.Shutdown();
}

}  // namespace
