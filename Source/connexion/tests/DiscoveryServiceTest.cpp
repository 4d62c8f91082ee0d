// The discovery service thread and its client, on a recording send layer:
// no socket is opened.
#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <zmq.hpp>

#include "FakeDiscoveryTransport.h"
#include "discovery/DiscoveryClient.h"
#include "discovery/DiscoveryDatagram.h"

namespace {

// Hosts here carry the first octet in the lowest byte, so 0x0200007F reads 7F 00 00 02. The
// client's search, addition and lookup calls take the opposite order: 0xC0A80114 in a call is
// 0x1401A8C0 in a datagram or an entry. DeleteController is the exception and takes the entry
// form.
constexpr std::uint32_t kOwnA = 0x0200007F;  // 127.0.0.2
constexpr std::uint32_t kOwnB = 0x0300007F;  // 127.0.0.3
constexpr DiscoveryPeer kPeer{0x0900007F, 4321};

std::string Datagram(std::uint32_t productId, const std::string& label, int kind)
{
    disc::Entry entry;
    // Matches none of the source addresses used below. Tests that expect the sender's address in
    // an entry thereby show that the table takes the host from where the datagram came from, not
    // from this field.
    entry.set_host(0x01020304);
    entry.set_productid(productId);
    entry.set_code8(11);
    entry.set_label(label);
    entry.set_type(0);
    entry.set_securitylevel(0);
    return BuildDiscoveryDatagram(entry, kind);
}

// Checks the four-byte prefix and parses the rest. Both checks are non-fatal, so after a mismatch
// the caller goes on with whatever was parsed.
disc::DiscoveryMessage Decoded(const std::string& datagram)
{
    disc::DiscoveryMessage message;
    EXPECT_EQ(datagram.substr(0, 4), "Dkq7");
    EXPECT_TRUE(message.ParseFromString(datagram.substr(4)));
    return message;
}

class ServiceTest : public ::testing::Test {
protected:
    // Ten minutes between polls keeps the time-out out of play: what a test observes comes from
    // its own requests and the datagrams it delivers.
    explicit ServiceTest(std::chrono::milliseconds poll = std::chrono::minutes(10))
    {
        network.SetAddresses({kOwnA, kOwnB});
        DiscoveryServiceOptions options = network.Options([this] { return now.load(); });
        options.pollTimeout = poll;
        client = std::make_unique<CDiscoveryClient>(options);
        EXPECT_EQ(client->Start(), 1);
    }

    // The table once the service has handled what was delivered.
    disc::DiscoveryTable TableWhen(const std::function<bool(const disc::DiscoveryTable&)>& done)
    {
        disc::DiscoveryTable table;
        // Each pass is a full request and reply with the service thread, so the loop is paced by
        // the service and needs no sleeps. A failed request uses up a pass without calling the
        // predicate.
        for (int pass = 0; pass < 5000; ++pass) {
            table.Clear();
            if (client->RequestTable(table) && done(table))
                return table;
        }
        // ADD_FAILURE does not leave the function: the caller still gets the last table, perhaps
        // an empty one, and the test runs on marked as failed.
        ADD_FAILURE() << "the service never got there";
        return table;
    }

    // Atomic because the service can read the clock from its own thread while a test moves it. The
    // client is declared last so that it is destroyed first, before the network and the clock its
    // options refer to.
    std::atomic<std::int64_t> now{1'700'000'000};
    FakeDiscoveryNetwork network;
    std::unique_ptr<CDiscoveryClient> client;
};

TEST_F(ServiceTest, EveryRequestGetsItsReplyAndKillEndsTheThread)
{
    EXPECT_TRUE(client->SendSearch());
    EXPECT_TRUE(client->SendNotify());
    // Port 0 selects the default: the datagram is expected at port 35007 of 0x1401A8C0.
    EXPECT_TRUE(client->SendSearchToIp(0xC0A80114, 0));
    // Only the port and the address matter here. The search that goes out carries product id 1,
    // code8 1 and an empty label instead of the other arguments.
    EXPECT_TRUE(client->AddController("ignored", 9, 1234, 5, 4000, 0xC0A80115));
    // Both deletes are refused because nothing has been heard yet; the addition above created no
    // entry, it only sent a search.
    EXPECT_FALSE(client->DeleteController(0x1501A8C0));
    EXPECT_FALSE(client->DeleteByProdId(5, 1234));

    const auto sent = network.SentDatagrams();
    // Four sending requests over two own addresses make eight datagrams, and the refused deletes
    // send none. Indexes 0, 2, 4 and 6 are therefore the first datagram of the search, the notify,
    // the search to one address and the addition.
    ASSERT_EQ(sent.size(), 8u);  // once per own address each
    const disc::DiscoveryMessage search = Decoded(sent[0].datagram);
    EXPECT_TRUE(sent[0].broadcast);
    EXPECT_EQ(search.host(), kOwnA);
    EXPECT_EQ(search.productid(), 999u);
    EXPECT_EQ(search.code8(), 0u);
    // The empty label must be present on the wire, not merely read back as the default.
    EXPECT_TRUE(search.search().has_label());
    EXPECT_EQ(search.search().label(), "");
    EXPECT_EQ(search.search().type(), disc::VEXA);

    const disc::DiscoveryMessage notify = Decoded(sent[2].datagram);
    EXPECT_EQ(notify.notify().label(), "OSTRANE");
    EXPECT_EQ(notify.notify().type(), disc::OSTRANE);

    EXPECT_FALSE(sent[4].broadcast);
    EXPECT_EQ(sent[4].destination, (DiscoveryPeer{0x1401A8C0, 35007}));

    const disc::DiscoveryMessage add = Decoded(sent[6].datagram);
    EXPECT_EQ(sent[6].destination, (DiscoveryPeer{0x1501A8C0, 4000}));
    EXPECT_EQ(add.productid(), 1u);
    EXPECT_EQ(add.code8(), 1u);
    EXPECT_EQ(add.search().label(), "");

    CDiscoveryThreadRecord* record = client->ServiceRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(client->Kill());
    EXPECT_FALSE(client->HasSockets());
    EXPECT_EQ(client->ServiceRecord(), nullptr);
}

TEST_F(ServiceTest, UnknownAndUndecodableRequestsAreRefusedAndTheServiceGoesOn)
{
    zmq::socket_t raw(*client->Context(), zmq::socket_type::req);
    raw.set(zmq::sockopt::linger, 0);
    raw.connect(kDiscoveryReqEndpoint);
    // On the wire the first is field 1 with the value 7, the second a varint that never ends. The
    // lengths are given explicitly, and each reply is taken before the next send because a REQ
    // socket must alternate the two.
    for (const std::string& request : {std::string("\x08\x07", 2), std::string("\xFF\xFF\xFF", 3)}) {
        raw.send(zmq::buffer(request));
        zmq::message_t reply;
        ASSERT_TRUE(raw.recv(reply));
        disc::Reply decoded;
        ASSERT_TRUE(decoded.ParseFromArray(reply.data(), static_cast<int>(reply.size())));
        EXPECT_EQ(decoded.status(), disc::rKO);
        // A refusal of this sort carries the bare status, which ParseDiscoveryReply turns into -1.
        EXPECT_FALSE(decoded.has_codeerreur());
    }
    EXPECT_TRUE(client->SendNotify());
}

TEST_F(ServiceTest, HeardControllersAreKnownByReversedHostAndExactLabel)
{
    network.Deliver(Datagram(5, "ABC ", kNotify), {0x1401A8C0, 35007});
    // Waits until the datagram has reached the table; without this the lookups below could run
    // before it was handled.
    TableWhen([](const disc::DiscoveryTable& t) { return t.ligne_size() == 1; });
    EXPECT_TRUE(client->IsHostKnown(0xC0A80114));
    EXPECT_FALSE(client->IsHostKnown(0x1401A8C0));
    // The trailing space belongs to the label, so neither trimming nor prefix matching takes
    // place.
    EXPECT_FALSE(client->IsLabelKnown("ABC"));
    EXPECT_TRUE(client->IsLabelKnown("ABC "));
}

// A search counts as answered only by what is heard after it went out: the
// entry of a controller heard before is no answer, and of two controllers
// at one address the one heard since is the one that answered.
TEST_F(ServiceTest, AHostAnswersASearchOnlyWhenHeardAfterItAndTheAnswerNamesTheController)
{
    const auto productIds = [](const std::vector<disc::Entry>& entries) {
        std::vector<std::uint32_t> ids;
        for (const disc::Entry& entry : entries)
            ids.push_back(entry.productid());
        return ids;
    };
    EXPECT_TRUE(client->HostHeard(0xC0A80114).empty());
    network.Deliver(Datagram(5, "ABC ", kNotify), {0x1401A8C0, 35007});
    TableWhen([](const disc::DiscoveryTable& t) { return t.ligne_size() == 1; });
    // Keeps, by product id, the time at which each controller at this address was last heard.
    // HostHeardAfter compares the present entries with it.
    const CDiscoveryClient::HostHearings before = client->HostHeard(0xC0A80114);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_TRUE(client->IsHostKnown(0xC0A80114));
    EXPECT_TRUE(client->HostHeardAfter(0xC0A80114, before).empty()) << "heard before the search only";
    EXPECT_TRUE(client->HostHeardAfter(0xC0A80115, {}).empty()) << "never heard";

    // Another controller answers at the same address, on a port of its own.
    network.Deliver(Datagram(6, "DEF", kSearchResp), {0x1401A8C0, 36000});
    TableWhen([](const disc::DiscoveryTable& t) { return t.ligne_size() == 2; });
    // The clock has not moved, yet controller 6 counts as an answer because it is absent from the
    // earlier hearings. Controller 5 still has its old time and is left out.
    EXPECT_EQ(productIds(client->HostHeardAfter(0xC0A80114, before)), std::vector<std::uint32_t>{6});

    // Entry times are whole seconds, so the clock must move for a repeated notify from controller
    // 5 to get a later time than the one in `before`.
    now += 2;
    network.Deliver(Datagram(5, "ABC ", kNotify), {0x1401A8C0, 35007});
    TableWhen([&](const disc::DiscoveryTable& t) { return t.ligne(0).timestamp() > before.at(5); });
    EXPECT_EQ(productIds(client->HostHeardAfter(0xC0A80114, before)), (std::vector<std::uint32_t>{5, 6}));
    EXPECT_EQ(productIds(client->HostHeardAfter(0xC0A80114, {})), (std::vector<std::uint32_t>{5, 6}));
}

TEST_F(ServiceTest, OwnDatagramsAreIgnoredAndOnlyTheOwnLabelIsAnswered)
{
    network.Deliver(Datagram(5, "MINE", kNotify), {kOwnB, 35007});
    network.Deliver(Datagram(6, "ostrane", kSearch), kPeer);
    network.Deliver(Datagram(7, "", kSearch), kPeer);
    network.Deliver(Datagram(8, "OSTRANE", kSearch), kPeer);
    // This notify marks the end of the sequence: the datagrams are taken in order, so once product
    // id 9 is in the table the four before it have been dealt with.
    network.Deliver(Datagram(9, "LAST", kNotify), kPeer);
    const disc::DiscoveryTable table = TableWhen([](const disc::DiscoveryTable& t) { return t.ligne_size() > 0; });
    ASSERT_EQ(table.ligne_size(), 1);
    EXPECT_EQ(table.ligne(0).productid(), 9u);
    EXPECT_EQ(table.ligne(0).host(), kPeer.host);

    const auto sent = network.SentDatagrams();
    // One answer per own address, all for the exact label. The lower-case and the empty searches
    // get none, and no search creates an entry.
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& answer : sent) {
        EXPECT_EQ(answer.destination, kPeer);
        EXPECT_EQ(Decoded(answer.datagram).searchresp().label(), "OSTRANE");
    }
}

TEST_F(ServiceTest, AnAddedControllerThatAnswersIsManual)
{
    ASSERT_TRUE(client->AddController("", 0, 0, 0, kPeer.port, 0x7F000009));
    EXPECT_EQ(network.SentDatagrams().back().destination, kPeer);
    network.Deliver(Datagram(77, "ADDED", kSearchResp), kPeer);
    const disc::DiscoveryTable table = TableWhen([](const disc::DiscoveryTable& t) { return t.ligne_size() == 1; });
    EXPECT_TRUE(table.ligne(0).ajoutmanuel());
    // The manual port got its socket at the rebuild the addition caused.
    TableWhen([this](const disc::DiscoveryTable&) {
        // The table is ignored here; the requests only give the service further passes. The lock
        // is needed because the service thread changes the counter.
        std::lock_guard guard(network.lock);
        return network.opens >= 2;
    });
    // Works because the entry is marked manual; the table refuses this delete for an entry known
    // only from a notify.
    EXPECT_TRUE(client->DeleteController(kPeer.host));
    EXPECT_TRUE(TableWhen([](const disc::DiscoveryTable&) { return true; }).ligne().empty());
}

TEST_F(ServiceTest, APublicationIsTakenOnceAndTheTableKeepsIt)
{
    network.Deliver(Datagram(5, "ONE", kNotify), kPeer);
    disc::DiscoveryTable table;
    bool received = false;
    for (int pass = 0; pass < 5000 && !received; ++pass) {
        // A publication with another number of entries is used up and the loop goes on to the next
        // one.
        received = client->ReceivePublished(table) && table.ligne_size() == 1;
        if (!received)
            client->SendNotify();  // one more pass of the service
    }
    ASSERT_TRUE(received);
    // A false return must leave the caller's table as it was, which the two checks below confirm.
    EXPECT_FALSE(client->ReceivePublished(table));
    ASSERT_EQ(table.ligne_size(), 1);
    EXPECT_EQ(table.ligne(0).label(), "ONE");
}

TEST_F(ServiceTest, TheAddressCountDecidesTheRebuild)
{
    // Requests are served one after the other, so whatever the service does between the two
    // notifies is finished when the count is read.
    const auto opensAfterTwoPasses = [this] {
        client->SendNotify();
        client->SendNotify();
        return network.OpenCount();
    };
    const int first = opensAfterTwoPasses();
    network.SetAddresses({kOwnA});
    const int afterCount = opensAfterTwoPasses();
    EXPECT_GT(afterCount, first);
    // Still one address, though a different one: the number is compared, not the addresses, so the
    // sockets are not opened again.
    network.SetAddresses({kOwnB});
    EXPECT_EQ(opensAfterTwoPasses(), afterCount);

    network.SetAddresses({});
    // The result is left unchecked because this request may still be served with the earlier
    // sockets. From the next one on, every sending request is refused for want of an own address.
    client->SendNotify();
    EXPECT_FALSE(client->SendNotify());
    EXPECT_FALSE(client->SendSearch());
    EXPECT_FALSE(client->SendSearchToIp(0x7F000009, 0));
    EXPECT_FALSE(client->AddController("", 0, 0, 0, 4000, 0x7F000009));
}

TEST_F(ServiceTest, APostedSearchIsBroadcastAndTheRequestsAfterItGetTheirOwnAnswers)
{
    // A post returns without waiting for its reply, which stays owed. The next use of the request
    // socket has to take that reply first, or later requests would read the answer of an earlier
    // one.
    ASSERT_TRUE(client->PostSearch());
    ASSERT_TRUE(client->PostSearch()) << "a second post takes the first one's answer";
    // The search succeeded and this host is unknown, so a true result here would mean that the
    // search's reply had been taken for the delete's.
    EXPECT_FALSE(client->DeleteController(0x1501A8C0)) << "not the search's answer";
    EXPECT_TRUE(client->SendNotify());

    const auto sent = network.SentDatagrams();
    ASSERT_EQ(sent.size(), 6u);  // two searches and a notify, once per own address each
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(sent[i].broadcast);
        EXPECT_TRUE(Decoded(sent[i].datagram).has_search());
    }
    EXPECT_TRUE(Decoded(sent[4].datagram).has_notify());

    // Closed with an answer still owed: started again, the client asks afresh.
    ASSERT_TRUE(client->PostSearch());
    client->Close();
    ASSERT_EQ(client->Start(), 1);
    EXPECT_TRUE(client->SendNotify());
}

TEST_F(ServiceTest, FloodsAndLongLabelsStayWithinTheCaps)
{
    // Sent as a search answer because the decoder cuts only notify labels, to 18 characters. The
    // label therefore reaches the kMaxLabelBytes limit. It goes first, so its entry exists before
    // the flood fills the table.
    network.Deliver(Datagram(3, std::string(3900, 'L'), kSearchResp), kPeer);
    for (std::uint32_t id = 0; id < 1000; ++id)
        network.Deliver(Datagram(id + 10, "X", kNotify), kPeer);
    TableWhen([this](const disc::DiscoveryTable&) {
            std::lock_guard guard(network.lock);
            return network.inbox.empty();
        });
    // The last request may have been served before the last datagram.
    const disc::DiscoveryTable settled = TableWhen([](const disc::DiscoveryTable& t) {
        return t.ligne_size() == static_cast<int>(CTableDiscovery::kMaxEntries);
    });
    // Entries are ordered by product id and the flood starts at 10, so 3 comes first.
    EXPECT_EQ(settled.ligne(0).productid(), 3u);
    EXPECT_EQ(settled.ligne(0).label().size(), kMaxLabelBytes);

    std::vector<std::uint8_t> small(16, 0xAB);
    std::size_t size = 99;
    // A buffer that is too small fails without writing: the size keeps its 99 and the bytes their
    // 0xAB.
    EXPECT_FALSE(client->RequestTableRaw(small.data(), small.size(), size));
    EXPECT_EQ(size, 99u);
    EXPECT_EQ(small, std::vector<std::uint8_t>(16, 0xAB));
    std::vector<std::uint8_t> big(64 * 1024);
    ASSERT_TRUE(client->RequestTableRaw(big.data(), big.size(), size));
    disc::DiscoveryTable raw;
    EXPECT_TRUE(raw.ParseFromArray(big.data(), static_cast<int>(size)));
    EXPECT_EQ(raw.ligne_size(), static_cast<int>(CTableDiscovery::kMaxEntries));
}

// --- the client against a REP peer of the test's own

class PeerTest : public ::testing::Test {
protected:
    // Connect is used without Start, so no service thread runs and the test's own REP socket takes
    // the endpoint. The short time-out keeps the silent-peer case quick.
    PeerTest()
    {
        client.SetReplyTimeout(std::chrono::milliseconds(100));
        EXPECT_EQ(client.Connect(), 1);
        rep = std::make_unique<zmq::socket_t>(*client.Context(), zmq::socket_type::rep);
        rep->set(zmq::sockopt::linger, 0);
        rep->bind(kDiscoveryReqEndpoint);
    }
    ~PeerTest() override
    {
        // The socket was made on the client's context and must go first: a ZeroMQ context cannot
        // finish terminating while one of its sockets is open.
        rep.reset();
        client.Close();
    }

    // Blocks until a request arrives, so it runs on a second thread while the client waits for its
    // reply. The test leaves `rep` alone until that thread is joined, as ZeroMQ sockets are not
    // for concurrent use.
    void Answer(disc::rStatus status)
    {
        zmq::message_t request;
        ASSERT_TRUE(rep->recv(request));
        disc::Reply reply;
        reply.set_status(status);
        rep->send(zmq::buffer(reply.SerializeAsString()));
    }

    CDiscoveryClient client;
    std::unique_ptr<zmq::socket_t> rep;
};

TEST_F(PeerTest, AKillAnsweredKoKeepsTheSockets)
{
    std::thread peer([this] { Answer(disc::rKO); });
    EXPECT_FALSE(client.Kill());
    peer.join();
    EXPECT_TRUE(client.HasSockets());
}

TEST_F(PeerTest, ASilentPeerFailsTheRequestAndTheNextOneWorks)
{
    std::promise<void> timedOut;
    // Holds the reply back until the client has given up. The late send is still needed, since a
    // REP socket must answer one request before it can receive the next.
    std::thread peer([this, done = timedOut.get_future()]() mutable {
        zmq::message_t first;
        ASSERT_TRUE(rep->recv(first));
        done.wait();
        rep->send(zmq::buffer(std::string("late")));  // to a socket that is gone
        Answer(disc::rOK);
    });
    EXPECT_FALSE(client.SendNotify());
    timedOut.set_value();
    // A REQ socket that still awaits a reply cannot send again, so success here depends on the
    // client having replaced its socket after the time-out.
    EXPECT_TRUE(client.SendNotify());
    peer.join();
}

TEST(DiscoveryReplyTest, RepliesParseToZeroTheirCodeOrMinusOne)
{
    disc::Reply reply;
    reply.set_status(disc::rOK);
    std::string bytes = reply.SerializeAsString();
    EXPECT_EQ(ParseDiscoveryReply(bytes.data(), bytes.size()), 0);
    reply.set_status(disc::rKO);
    bytes = reply.SerializeAsString();
    EXPECT_EQ(ParseDiscoveryReply(bytes.data(), bytes.size()), -1);
    reply.set_codeerreur(disc::ERREUR_DELETING_VEXA);
    bytes = reply.SerializeAsString();
    // A refusal with an error code yields that code's number, here 4. Without one it yields -1,
    // the same as bytes that do not parse.
    EXPECT_EQ(ParseDiscoveryReply(bytes.data(), bytes.size()), 4);
    EXPECT_EQ(ParseDiscoveryReply("\xFF", 1), -1);
}

}  // namespace
