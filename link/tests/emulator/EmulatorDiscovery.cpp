/*
 * Makes the emulated controller discoverable over UDP: it announces itself at intervals and
 * answers searches that match it. Starting opens the sockets for loopback, and for a named
 * interface if one is given, then hands them to a thread that announces, polls and handles
 * datagrams until it is stopped. The list of networks has no lock: it is filled before the thread
 * starts, changed by the thread while it runs, and emptied after the join. The callbacks in the
 * options run on that thread, so they must tolerate being called from it.
 */
#include "EmulatorDiscovery.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "proto_discovery/discovery.pb.h"

namespace k52emu {
namespace {

namespace disc = k52::discovery;

constexpr char kMagic[] = "Dkq7";
// Leaves out the array's terminating zero, which is not sent.
constexpr std::size_t kMagicBytes = 4;
constexpr std::size_t kMaxDatagram = 4000;
// Also bounds how long an idle Serve takes to notice a stop, and how late an announcement can be
// through waiting.
constexpr int kDiscoveryPollMs = 100;

// The `host` field: the first octet in the lowest byte.
std::uint32_t HostField(std::uint32_t networkOrder)
{
    const std::uint32_t a = ntohl(networkOrder);
    return (a >> 24) | ((a >> 8) & 0xFF00u) | ((a << 8) & 0xFF0000u) | (a << 24);
}

// Makes padded names comparable: "PUMP  " equals "PUMP", and a name of spaces alone becomes empty.
std::string TrimmedRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// Takes the address in network order and the port in host order. The caller owns the returned
// descriptor; -1 means failure, with error set and nothing left open.
int BoundSocket(std::uint32_t address, std::uint16_t port, std::string& error)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int one = 1;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = address;
    // The options go before bind, since SO_REUSEADDR has to be set by then to let several sockets
    // share the port. IP_PKTINFO makes each datagram carry the interface it arrived on, which
    // HandleDatagram reads.
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0 ||
        setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        char text[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &where.sin_addr, text, sizeof text);
        // errno is read before close, which could overwrite it.
        error = "cannot listen for discovery on " + std::string(text) + ":" + std::to_string(port) + ": " +
                std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Gives the interface's first IPv4 address, in network order, with a broadcast of 0 when it has
// none. The outputs are left untouched on failure.
bool InterfaceAddresses(const std::string& name, std::uint32_t& address, std::uint32_t& broadcast)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (const ifaddrs* item = list; item && !found; item = item->ifa_next) {
        // getifaddrs lists interfaces without an address too, with a null ifa_addr.
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET || name != item->ifa_name)
            continue;
        address = reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr.s_addr;
        broadcast = (item->ifa_flags & IFF_BROADCAST) && item->ifa_broadaddr
                        ? reinterpret_cast<const sockaddr_in*>(item->ifa_broadaddr)->sin_addr.s_addr
                        : 0;
        found = true;
    }
    freeifaddrs(list);
    return found;
}

// An announcement and a search response carry the same content and differ in which body is filled.
// The host address is expected in network order.
std::string DiscoveryAnswer(const DiscoveryIdentity& identity, std::uint32_t host, bool notify)
{
    disc::DiscoveryMessage message;
    message.set_host(HostField(host));
    message.set_productid(identity.productId);
    message.set_code8(identity.code8);
    disc::Notify* body = notify ? message.mutable_notify() : message.mutable_searchresp();
    body->set_label(identity.label);
    body->set_type(disc::VEXA);
    body->set_securitylevel(disc::ADMIN);
    return std::string(kMagic, kMagicBytes) + message.SerializeAsString();
}

EmulatorDiscovery::EmulatorDiscovery(DiscoveryOptions options) : options_(std::move(options)) {}

EmulatorDiscovery::~EmulatorDiscovery()
{
    Stop();
}

// On failure the sockets opened so far stay in networks_; Start then releases them with CloseAll.
bool EmulatorDiscovery::OpenNetwork(std::uint32_t address, std::uint32_t broadcast, unsigned interfaceIndex,
                                    bool limited)
{
    Network network;
    network.address = address;
    network.broadcast = broadcast;
    network.interfaceIndex = interfaceIndex;
    network.unicast = BoundSocket(address, options_.port, error_);
    if (network.unicast < 0)
        return false;
    // Added before the broadcast sockets are opened, so that CloseAll finds this one if any of
    // those fails.
    networks_.push_back(network);
    // A socket bound to a unicast address hears no broadcast: one more for
    // the network's broadcast address, and for 255.255.255.255 on a LAN.
    std::vector<std::uint32_t> broadcasts;
    if (broadcast != 0)
        broadcasts.push_back(broadcast);
    if (limited)
        broadcasts.push_back(INADDR_BROADCAST);
    for (const std::uint32_t to : broadcasts) {
        const int fd = BoundSocket(to, options_.port, error_);
        if (fd < 0)
            return false;
        networks_.back().hearing.push_back(fd);
    }
    return true;
}

// Must not be called while the thread runs: assigning to a joinable std::thread ends the process.
bool EmulatorDiscovery::Start()
{
    // Loopback: 127.0.0.1, whose broadcast is 127.255.255.255.
    if (!OpenNetwork(htonl(INADDR_LOOPBACK), htonl(0x7FFFFFFFu), 0, false)) {
        CloseAll();
        return false;
    }
    if (!options_.interfaceName.empty()) {
        std::uint32_t address = 0, broadcast = 0;
        const unsigned index = if_nametoindex(options_.interfaceName.c_str());
        if (index == 0 || !InterfaceAddresses(options_.interfaceName, address, broadcast)) {
            error_ = "no IPv4 interface named " + options_.interfaceName;
            CloseAll();
            return false;
        }
        if (!OpenNetwork(address, broadcast, index, true)) {
            CloseAll();
            return false;
        }
    }
    // Cleared before the thread exists; after an earlier Stop, Serve would otherwise return at
    // once.
    stop_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

// The thread is joined before the sockets are closed, because Serve may still be polling them.
// Calling it twice, or without a Start, does no harm: there is then no thread to join and no
// network to close.
void EmulatorDiscovery::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    CloseAll();
}

void EmulatorDiscovery::CloseAll()
{
    for (Network& network : networks_) {
        if (network.unicast >= 0)
            close(network.unicast);
        for (const int fd : network.hearing)
            close(fd);
    }
    networks_.clear();
    hearingFactoryPort_ = false;
    // This descriptor was closed above with the others in hearing. The number may be given to a
    // new socket later, so it must not be kept.
    factorySocket_ = -1;
}

// Serve calls this each round, so the port is opened once factoryState first returns true. It then
// stays open until CloseAll, even if the state changes back.
void EmulatorDiscovery::HearFactoryPort()
{
    if (hearingFactoryPort_ || networks_.empty() || options_.port == kDefaultDiscoveryPort || !options_.factoryState ||
        !options_.factoryState())
        return;
    // Shared with the workshop's own sockets on that port; a port that
    // cannot be shared is left alone.
    std::string error;
    // The local error keeps a failure here out of error_. A failed attempt is not repeated, as the
    // flag below is set either way.
    const int fd = BoundSocket(htonl(0x7FFFFFFFu), kDefaultDiscoveryPort, error);
    if (fd >= 0)
        networks_.front().hearing.push_back(fd);
    factorySocket_ = fd;
    hearingFactoryPort_ = true;
}

void EmulatorDiscovery::Serve()
{
    auto nextAnnounce = std::chrono::steady_clock::now();
    while (!stop_) {
        HearFactoryPort();
        if (std::chrono::steady_clock::now() >= nextAnnounce) {
            for (const Network& network : networks_)
                Announce(network);
            nextAnnounce = std::chrono::steady_clock::now() + options_.announceEvery;
        }
        // Rebuilt each round because HearFactoryPort may have added a socket. owners[i] is the
        // network of fds[i]; the pointers hold as networks_ does not change before the datagrams
        // are handled.
        std::vector<pollfd> fds;
        std::vector<const Network*> owners;
        for (const Network& network : networks_) {
            fds.push_back({network.unicast, POLLIN, 0});
            owners.push_back(&network);
            for (const int fd : network.hearing) {
                fds.push_back({fd, POLLIN, 0});
                owners.push_back(&network);
            }
        }
        if (poll(fds.data(), fds.size(), kDiscoveryPollMs) <= 0)
            continue;
        for (std::size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents & POLLIN)
                HandleDatagram(*owners[i], fds[i].fd);
    }
}

// Asks for the label anew each time, so a renamed controller is announced and found under its new
// name without a restart.
DiscoveryIdentity EmulatorDiscovery::Identity() const
{
    DiscoveryIdentity identity = options_.identity;
    if (options_.currentLabel)
        identity.label = options_.currentLabel();
    return identity;
}

// Sent from the unicast socket, so the source is the controller's own address and port, by which
// HandleDatagram recognises it. A failed send is ignored, as another announcement follows.
void EmulatorDiscovery::Announce(const Network& network)
{
    if (network.broadcast == 0)
        return;
    const std::string datagram = DiscoveryAnswer(Identity(), network.address, true);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(options_.port);
    to.sin_addr.s_addr = network.broadcast;
    (void)sendto(network.unicast, datagram.data(), datagram.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
}

void EmulatorDiscovery::HandleDatagram(const Network& network, int fd)
{
    // One byte more than the limit: a longer datagram is cut to 4001 bytes and so is refused by
    // its length.
    char buffer[kMaxDatagram + 1];
    sockaddr_in from{};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    iovec data{buffer, sizeof buffer};
    msghdr header{};
    header.msg_name = &from;
    header.msg_namelen = sizeof from;
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    const ssize_t length = recvmsg(fd, &header, 0);
    // The comparison is signed, so the -1 of a failed recvmsg is dropped here too, before the
    // buffer is looked at.
    if (length < static_cast<ssize_t>(kMagicBytes) || static_cast<std::size_t>(length) > kMaxDatagram ||
        std::memcmp(buffer, kMagic, kMagicBytes) != 0)
        return;
    // Our own announcements come back on the broadcast sockets.
    if (from.sin_addr.s_addr == network.address && ntohs(from.sin_port) == options_.port)
        return;
    if (network.interfaceIndex != 0) {
        for (cmsghdr* item = CMSG_FIRSTHDR(&header); item; item = CMSG_NXTHDR(&header, item)) {
            if (item->cmsg_level != IPPROTO_IP || item->cmsg_type != IP_PKTINFO)
                continue;
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(item), sizeof info);
            if (static_cast<unsigned>(info.ipi_ifindex) != network.interfaceIndex)
                return; // a limited broadcast heard from another interface
        }
    }
    disc::DiscoveryMessage message;
    if (!message.ParseFromArray(buffer + kMagicBytes, static_cast<int>(length - kMagicBytes)) ||
        !message.has_search())
        return;
    // A search for controllers, by no name or by this controller's name.
    const disc::Search& search = message.search();
    const std::string wanted = TrimmedRight(search.label());
    const DiscoveryIdentity identity = Identity();
    // A search without a name is not answered on the factory port's socket; one with this
    // controller's name is.
    if (search.type() != disc::VEXA || (!wanted.empty() && wanted != TrimmedRight(identity.label)) ||
        (wanted.empty() && fd == factorySocket_))
        return;
    // Answers through the unicast socket, not fd, which may be bound to a broadcast address; the
    // searcher then sees the controller's address as the sender.
    const std::string answer = DiscoveryAnswer(identity, network.address, false);
    if (sendto(network.unicast, answer.data(), answer.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&from),
               sizeof from) == static_cast<ssize_t>(answer.size()))
        ++answered_;
}

} // namespace k52emu
