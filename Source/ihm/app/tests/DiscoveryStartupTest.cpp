// The application's connections object starts LAN discovery with a first
// search and takes it down at exit, inside a network namespace of its own
// (only loopback: the workshop's address is injected as 127.0.0.2 and
// broadcasts go to 127.255.255.255).
#include <arpa/inet.h>

#include "NetworkNamespaceCase.h"
#include "app/ConnexionStartup.h"
#include "discovery/DiscoveryClient.h"
#include "discovery/DiscoveryDatagram.h"

namespace {

int BindDiscoveryPort(bool reuse)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int one = 1;
    if (reuse)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kDiscoveryPort);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(DiscoveryStartupTest, TheServiceStartsEarlyThenOneSearchAfterStartUpAndNoSocketLeftAfterExit)
{
    RUN_IN_NAMESPACE();
    const int listener = BindDiscoveryPort(true);
    ASSERT_GE(listener, 0);
    DiscoveryServiceOptions options;
    options.listAddresses = [] { return std::vector<std::uint32_t>{0x0200007F}; };
    options.makeTransport = [] {
        UdpTransportSettings settings;
        settings.broadcastHost = 0xFFFFFF7F;
        return MakeUdpDiscoveryTransport(settings);
    };
    SetDiscoveryClientOptions(options);

    CShellConnections connections;
    IConnections& shell = connections;
    // The service starts while the window is made; the search waits for the window.
    shell.StartDiscovery();
    EXPECT_NE(GetDiscoveryClient().ServiceRecord(), nullptr);
    shell.BroadcastFirstSearch();
    char buffer[512];
    const ssize_t got = ::recv(listener, buffer, sizeof buffer, 0);
    ASSERT_GT(got, 4);
    EXPECT_EQ(std::memcmp(buffer, "Dkq7", 4), 0);
    disc::DiscoveryMessage search;
    ASSERT_TRUE(search.ParseFromArray(buffer + 4, static_cast<int>(got - 4)));
    EXPECT_TRUE(search.has_search());
    EXPECT_EQ(search.productid(), 999u);
    char more;
    EXPECT_LT(::recv(listener, &more, 1, MSG_DONTWAIT), 0) << "one search only";
    ::close(listener);

    // The order of the application's exit.
    shell.DeleteSessionManager();
    shell.ShutdownEthernetList();
    shell.CloseDiscoveryClient();
    EXPECT_EQ(GetDiscoveryClient().ServiceRecord(), nullptr);
    const int free = BindDiscoveryPort(false);
    EXPECT_GE(free, 0) << "a socket is still bound to the discovery port";
    if (free >= 0)
        ::close(free);
}

}  // namespace
