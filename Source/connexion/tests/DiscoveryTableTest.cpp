// The discovery table, the memory of manual additions and the datagram codec.
#include <gtest/gtest.h>

#include "discovery/DiscoveryDatagram.h"
#include "discovery/TableDiscovery.h"

namespace {

// Product id 5 with code8 7 is the identity that the delete test looks up; host values are small
// numbers because the table only compares them.
disc::Entry Heard(std::uint32_t productId, std::uint32_t host, const std::string& label = "PUMP")
{
    disc::Entry entry;
    entry.set_productid(productId);
    entry.set_host(host);
    entry.set_code8(7);
    entry.set_label(label);
    entry.set_type(0);
    entry.set_securitylevel(0);
    return entry;
}

// The order of declaration matters: the clock reads `now`, the memory of additions is built on the
// clock, and the table on both. Tests move `now` directly, as no other thread is involved.
class TableTest : public ::testing::Test {
protected:
    std::int64_t now = 1'700'000'000;
    DiscoveryClock clock = [this] { return now; };
    ManualAddList manual{clock};
    CTableDiscovery table{manual, clock};
};

TEST_F(TableTest, ANotifyStaysThirtySecondsAndGoesAtTheFirstExpiryAfter)
{
    ASSERT_TRUE(table.Update(Heard(5, 0x0A), kNotify));
    // An age of exactly 30 is still kept; the entry goes at 31, and only when ExpireEntries is
    // called.
    now += 30;
    table.ExpireEntries();
    EXPECT_EQ(table.Size(), 1u);
    now += 1;
    EXPECT_TRUE(table.ExpireEntries());
    EXPECT_EQ(table.Size(), 0u);
}

TEST_F(TableTest, AnAnswerWithinTheMemoryIsManualUntilANotifyReplacesIt)
{
    manual.Register(0x0A, 4000);
    // 250 seconds is the last age at which an addition is remembered; the next test shows 251 to
    // be too late.
    now += 250;
    ASSERT_TRUE(table.Update(Heard(5, 0x0A), kSearchResp));
    // The answer uses the remembered addition up; from here on the mark lives in the entry alone.
    EXPECT_EQ(manual.Size(), 0u);
    // Manual entries do not age, so even an hour later the expiry leaves this one in place.
    now += 3600;
    table.ExpireEntries();
    ASSERT_EQ(table.Size(), 1u);
    EXPECT_TRUE(table.ToTable().ligne(0).ajoutmanuel());

    // A later answer keeps the mark; a notify clears it and the entry ages.
    table.Update(Heard(5, 0x0A), kSearchResp);
    EXPECT_TRUE(table.ToTable().ligne(0).ajoutmanuel());
    table.Update(Heard(5, 0x0A), kNotify);
    // The mark is absent, not merely false, so it takes no room in the published form.
    EXPECT_FALSE(table.ToTable().ligne(0).has_ajoutmanuel());
    now += 31;
    table.ExpireEntries();
    EXPECT_EQ(table.Size(), 0u);
}

TEST_F(TableTest, AnAnswerAfterTheMemoryIsUnmarkedAndTheAdditionForgotten)
{
    manual.Register(0x0A, 4000);
    now += 251;
    table.Update(Heard(5, 0x0A), kSearchResp);
    EXPECT_FALSE(table.ToTable().ligne(0).ajoutmanuel());
    // The late answer still removes the outdated addition, without marking the entry.
    EXPECT_EQ(manual.Size(), 0u);
}

TEST_F(TableTest, OneProductIdIsOneEntryTheLastHeardAndSignedOrderRules)
{
    table.Update(Heard(5, 0x0A, "A"), kNotify);
    table.Update(Heard(5, 0x0B, "B"), kNotify);
    // Read as a signed 32-bit number, 0x80000001 is -2147483647, so it is listed before 5 although
    // its unsigned value is far larger.
    table.Update(Heard(0x80000001u, 0x0C, "C"), kSearchResp);
    const disc::DiscoveryTable published = table.ToTable();
    ASSERT_EQ(published.ligne_size(), 2);
    EXPECT_EQ(published.ligne(0).productid(), 0x80000001u);
    EXPECT_EQ(published.ligne(1).host(), 0x0Bu);
    EXPECT_EQ(published.ligne(1).label(), "B");
    EXPECT_EQ(published.ligne(1).timestamp(), static_cast<std::uint32_t>(now));
}

TEST_F(TableTest, KindsOneAndThreeChangeNothing)
{
    // Only notifies and search answers enter the table; a search or an undecoded datagram returns
    // false and adds no entry.
    EXPECT_FALSE(table.Update(Heard(5, 0x0A), kSearch));
    EXPECT_FALSE(table.Update(Heard(6, 0x0A), kUndecoded));
    EXPECT_EQ(table.Size(), 0u);
}

TEST_F(TableTest, DeletesFindManualByHostAndAnyByIdentity)
{
    table.Update(Heard(5, 0x0A), kNotify);
    // The host matches, but the entry came from a notify and is not manual, so this delete leaves
    // it alone.
    EXPECT_FALSE(table.DeleteManualByHost(0x0A));
    manual.Register(0x0B, 35007);
    table.Update(Heard(6, 0x0B), kSearchResp);
    EXPECT_TRUE(table.DeleteManualByHost(0x0B));
    // Both parts of the identity must match: code8 comes first, then the product id. With 8
    // instead of 7 nothing is removed, while the next call removes an entry that was never manual.
    EXPECT_FALSE(table.DeleteByProdId(8, 5));
    EXPECT_TRUE(table.DeleteByProdId(7, 5));
    EXPECT_EQ(table.Size(), 0u);
}

TEST_F(TableTest, ThePublishedFormCopiesMarksButNeverTheClockReference)
{
    disc::Entry entry = Heard(5, 0x0A);
    entry.set_isclockref(true);
    entry.mutable_clockref()->set_timezone(1);
    entry.mutable_clockref()->set_year(2026);
    entry.mutable_clockref()->set_month(1);
    entry.mutable_clockref()->set_day(1);
    table.Update(entry, kNotify);
    disc::DiscoveryTable decoded;
    ASSERT_TRUE(decoded.ParseFromString(table.ToMessage()));
    EXPECT_TRUE(decoded.ligne(0).isclockref());
    // The flag is published, but the time that came with it is dropped.
    EXPECT_FALSE(decoded.ligne(0).has_clockref());
    EXPECT_FALSE(decoded.ligne(0).has_ajoutmanuel());
}

TEST_F(TableTest, AFullTableIgnoresNewIdsButRefreshesKnownOnes)
{
    for (std::uint32_t id = 0; id < CTableDiscovery::kMaxEntries; ++id)
        table.Update(Heard(id, 1), kNotify);
    // The loop filled the table with ids from 0 upward, so 100000 is new and refused, while id 3
    // is already present and may still be updated.
    EXPECT_FALSE(table.Update(Heard(100000, 1), kNotify));
    EXPECT_TRUE(table.Update(Heard(3, 2), kNotify));
    EXPECT_EQ(table.Size(), CTableDiscovery::kMaxEntries);
}

TEST_F(TableTest, ManualAdditionsKeepTheirFirstPortAndAgeInWholeSeconds)
{
    manual.Register(0x0A, 4000);
    now += 100;
    // A second registration keeps port 4000 but restarts the age, so the addition outlives 250
    // seconds from the first one.
    manual.Register(0x0A, 5000);
    EXPECT_EQ(manual.Ports().at(0x0A), 4000u);
    now += 250;  // refreshed 250 s ago: still kept
    manual.Purge();
    EXPECT_EQ(manual.Size(), 1u);
    now += 1;
    manual.Purge();
    EXPECT_EQ(manual.Size(), 0u);
    EXPECT_FALSE(manual.WasAddedRecently(0x0A));

    manual.Register(0x0B, 1);
    now -= 10;  // the clock went back
    // A negative age counts as recent. The question also uses the addition up, which is why asking
    // again gives false.
    EXPECT_TRUE(manual.WasAddedRecently(0x0B));
    EXPECT_FALSE(manual.WasAddedRecently(0x0B));
}

// --- datagrams

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    // Appending value by value keeps zero bytes, at which a string built from a plain literal
    // would stop.
    for (const int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}

TEST(DiscoveryDatagramTest, BuiltDatagramsAreTheHandEncodedBytes)
{
    disc::Entry own = MakeOwnDiscoveryEntry();
    own.set_host(0x0100007F);  // 127.0.0.1
    // magic; host (field 1) 0x0100007F; productId (2) 999; notify (3) {label
    // "OSTRANE", type 1, securityLevel 0}; code8 (6) 0
    const std::string magic = Bytes({0x44, 0x6B, 0x71, 0x37});
    // Varints carry seven bits per byte, lowest first: 999 is 7 * 128 + 103, giving 0x67 with the
    // continuation bit, 0xE7, then 0x07.
    const std::string head = Bytes({0x08, 0xFF, 0x80, 0x80, 0x08, 0x10, 0xE7, 0x07});
    const std::string notifyBody = Bytes({0x0A, 0x07}) + "OSTRANE" + Bytes({0x10, 0x01, 0x18, 0x00});
    const std::string tail = Bytes({0x30, 0x00});
    // The body is 2 + 7 + 4 = 13 bytes, hence the length 0x0D. The notify and the answer share it
    // and differ only in the field tag, 0x1A against 0x2A.
    EXPECT_EQ(BuildDiscoveryDatagram(own, kNotify),
              magic + head + Bytes({0x1A, 0x0D}) + notifyBody + tail);
    EXPECT_EQ(BuildDiscoveryDatagram(own, kSearchResp),
              magic + head + Bytes({0x2A, 0x0D}) + notifyBody + tail);

    // A search: type then the label, present even when empty.
    disc::Entry search = own;
    search.set_label("");
    search.set_type(0);
    EXPECT_EQ(BuildDiscoveryDatagram(search, kSearch),
              magic + head + Bytes({0x22, 0x04, 0x08, 0x00, 0x12, 0x00}) + tail);
}

TEST(DiscoveryDatagramTest, DecodingCutsNotifyLabelsAndTakesTheLastKind)
{
    const std::string label25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    disc::DiscoveryMessage message;
    message.set_host(0x1401A8C0);
    message.set_productid(42);
    message.set_code8(3);
    message.mutable_searchresp()->set_label(label25);
    message.mutable_searchresp()->set_type(disc::VEXA);
    message.mutable_searchresp()->set_securitylevel(disc::USER);
    std::string bytes = message.SerializeAsString();

    disc::Entry entry;
    int kind = kUndecoded;
    ASSERT_TRUE(HandleDiscoveryDatagram(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), kind, entry));
    EXPECT_EQ(kind, kSearchResp);
    // A search answer keeps all 25 characters; the cut to 18 applies to the notify below.
    EXPECT_EQ(entry.label(), label25);
    EXPECT_EQ(entry.host(), 0x1401A8C0u);
    EXPECT_EQ(entry.securitylevel(), 2u);

    // With a notify too, the notify fills the entry (label cut) and the kind stays 2.
    message.mutable_notify()->set_label(label25);
    message.mutable_notify()->set_type(disc::OSTRANE);
    message.mutable_notify()->set_securitylevel(disc::ADMIN);
    message.mutable_notify()->set_isclockref(true);
    bytes = message.SerializeAsString();
    disc::Entry both;
    ASSERT_TRUE(HandleDiscoveryDatagram(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), kind, both));
    EXPECT_EQ(kind, kSearchResp);
    EXPECT_EQ(both.label(), label25.substr(0, 18));
    EXPECT_EQ(both.type(), 1u);
    EXPECT_TRUE(both.isclockref());
}

TEST(DiscoveryDatagramTest, AMissingRequiredFieldIsReportedAndLeavesTheKind)
{
    disc::DiscoveryMessage message;
    message.set_host(1);
    message.set_productid(2);  // no code8
    // The partial form is needed because the ordinary serialisation requires all required fields
    // to be set.
    const std::string bytes = message.SerializePartialAsString();
    disc::Entry entry;
    int kind = kUndecoded;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(HandleDiscoveryDatagram(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), kind, entry));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "erreur lors du parsing du message\n");
    // The kind is left as the caller set it, so it says something about the datagram only after a
    // true result.
    EXPECT_EQ(kind, kUndecoded);
}

TEST(DiscoveryDatagramTest, HostFormCarriesTheFirstOctetLowest)
{
    disc::DiscoveryMessage message;
    message.set_host(0x1401A8C0);  // 192.168.1.20
    message.set_productid(0);
    message.set_code8(0);
    // The low seven bits of 0x1401A8C0 are 0x40, sent as 0xC0 with the continuation bit; D1 86 A0
    // 01 follow in the same way. The zero product id and code8 are still written, because they
    // were set explicitly.
    EXPECT_EQ(message.SerializeAsString(), Bytes({0x08, 0xC0, 0xD1, 0x86, 0xA0, 0x01, 0x10, 0x00, 0x30, 0x00}));
}

}  // namespace
