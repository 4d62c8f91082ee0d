// The discovery service on real UDP sockets, each case inside a network
// namespace of its own where only loopback exists: the workshop's addresses
// are 127.0.0.2 and 127.0.0.3, the peer sends from 127.0.0.9, broadcasts go to
// 127.255.255.255. No datagram can leave the machine.
#include <arpa/inet.h>

#include <thread>

#include "NetworkNamespaceCase.h"
#include "discovery/DiscoveryClient.h"
#include "discovery/DiscoveryDatagram.h"

namespace {

constexpr std::uint32_t kLanOwnA = 0x0200007F;  // 127.0.0.2
constexpr std::uint32_t kLanOwnB = 0x0300007F;  // 127.0.0.3
constexpr std::uint32_t kPeerHost = 0x0900007F;  // 127.0.0.9
constexpr std::uint32_t kLoopbackBroadcast = 0xFFFFFF7F;  // 127.255.255.255

sockaddr_in Address(std::uint32_t host, std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    std::memcpy(&address.sin_addr.s_addr, &host, 4);  // the host form is the memory order here
    return address;
}

// A UDP socket of the test, with a receive time-out so a failing case ends.
int Bound(std::uint32_t host, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address = Address(host, port);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    return fd;
}

std::uint16_t PortOf(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

void SendFrom(int fd, const std::string& datagram, std::uint32_t host, std::uint16_t port)
{
    sockaddr_in to = Address(host, port);
    ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// One datagram with its source; false after the time-out.
bool ReceiveOn(int fd, disc::DiscoveryMessage& message, std::uint32_t& sourceHost)
{
    char buffer[4096];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 4)
        return false;
    std::memcpy(&sourceHost, &from.sin_addr.s_addr, 4);
    return std::memcmp(buffer, "Dkq7", 4) == 0 && message.ParseFromArray(buffer + 4, static_cast<int>(got - 4));
}

bool NothingWaiting(int fd)
{
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) < 0;
}

std::string PeerDatagram(std::uint32_t productId, const std::string& label, int kind)
{
    disc::Entry entry;
    entry.set_host(kPeerHost);
    entry.set_productid(productId);
    entry.set_code8(1);
    entry.set_label(label);
    entry.set_type(0);
    entry.set_securitylevel(0);
    return BuildDiscoveryDatagram(entry, kind);
}

DiscoveryServiceOptions LoopbackOptions()
{
    DiscoveryServiceOptions options;
    options.listAddresses = [] { return std::vector<std::uint32_t>{kLanOwnA, kLanOwnB}; };
    options.makeTransport = [] {
        UdpTransportSettings settings;
        settings.broadcastHost = kLoopbackBroadcast;
        settings.loopbackHost = 0;  // loopback addresses stand for the LAN here
        return MakeUdpDiscoveryTransport(settings);
    };
    return options;
}

// The next publication with `count` entries, taken as they come; false when
// none came within a time-out that only a failing case reaches.
bool PublishedWith(CDiscoveryClient& client, int count, disc::DiscoveryTable& table)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (client.ReceivePublished(table) && table.ligne_size() == count)
            return true;
        std::this_thread::yield();
    }
    return false;
}

TEST(DiscoveryLanTest, PeersAreHeardOwnDatagramsIgnoredAndTheOwnLabelAnswered)
{
    RUN_IN_NAMESPACE();
    DiscoveryServiceOptions options = LoopbackOptions();
    options.pollTimeout = std::chrono::minutes(10);  // only changes publish
    CDiscoveryClient client(options);
    ASSERT_EQ(client.Start(), 1);
    ASSERT_TRUE(client.SendNotify());  // the sockets are open once this is answered
    const int peer = Bound(kPeerHost, 0);
    const int own = Bound(kLanOwnB, 0);

    SendFrom(own, PeerDatagram(50, "SELF", kNotify), kLanOwnA, 35007);
    SendFrom(peer, PeerDatagram(60, "ostrane", kSearch), kLanOwnA, 35007);
    SendFrom(peer, PeerDatagram(61, "", kSearch), kLanOwnA, 35007);
    SendFrom(peer, PeerDatagram(62, "OSTRANE", kSearch), kLanOwnA, 35007);
    SendFrom(peer, PeerDatagram(70, "PEER", kNotify), kLanOwnA, 35007);
    disc::DiscoveryTable table;
    ASSERT_TRUE(PublishedWith(client, 1, table));
    EXPECT_EQ(table.ligne(0).productid(), 70u);
    EXPECT_EQ(table.ligne(0).host(), kPeerHost);

    std::vector<std::uint32_t> sources;
    for (int i = 0; i < 2; ++i) {
        disc::DiscoveryMessage answer;
        std::uint32_t source = 0;
        ASSERT_TRUE(ReceiveOn(peer, answer, source));
        EXPECT_EQ(answer.searchresp().label(), "OSTRANE");
        EXPECT_EQ(answer.productid(), 999u);
        sources.push_back(source);
    }
    EXPECT_EQ(sources, (std::vector<std::uint32_t>{kLanOwnA, kLanOwnB}));
    EXPECT_TRUE(NothingWaiting(peer));
    EXPECT_TRUE(client.Kill());
    ::close(peer);
    ::close(own);
}

TEST(DiscoveryLanTest, NotifiesLeaveFromEveryOwnAddressAndAdditionsBecomeManual)
{
    RUN_IN_NAMESPACE();
    const int listener = Bound(0, 35007);  // hears the broadcasts
    CDiscoveryClient client(LoopbackOptions());
    ASSERT_EQ(client.Start(), 1);
    ASSERT_TRUE(client.SendNotify());
    std::vector<std::uint32_t> sources;
    for (int i = 0; i < 2; ++i) {
        disc::DiscoveryMessage notify;
        std::uint32_t source = 0;
        ASSERT_TRUE(ReceiveOn(listener, notify, source));
        EXPECT_EQ(notify.notify().label(), "OSTRANE");
        sources.push_back(source);
    }
    EXPECT_EQ(sources, (std::vector<std::uint32_t>{kLanOwnA, kLanOwnB}));
    // A unicast to port 35007 goes to one socket bound there: the service's.
    ::close(listener);

    const int peer = Bound(kPeerHost, 0);
    const std::uint16_t peerPort = PortOf(peer);
    ASSERT_TRUE(client.AddController("", 0, 0, 0, peerPort, 0x7F000009));
    disc::DiscoveryMessage search;
    std::uint32_t source = 0;
    ASSERT_TRUE(ReceiveOn(peer, search, source));
    EXPECT_EQ(search.productid(), 1u);
    SendFrom(peer, PeerDatagram(80, "ADDED", kSearchResp), kLanOwnA, 35007);
    disc::DiscoveryTable table;
    ASSERT_TRUE(PublishedWith(client, 1, table));
    EXPECT_TRUE(table.ligne(0).ajoutmanuel());
    EXPECT_TRUE(client.Kill());
    ::close(peer);
}

}  // namespace
