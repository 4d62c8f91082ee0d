// One socket bound to 0.0.0.0:35007 hears unicasts and broadcasts to every
// address (a socket bound to a unicast address would hear no broadcast) and
// sends: once per own address, naming that address as the source through
// IP_PKTINFO. Manual additions on other ports get one such socket each.
//
// Controllers on this machine (the controller emulator) answer on loopback,
// where they hold 127.0.0.1:35007 themselves: the workshop reaches them from
// a socket of its own on 127.0.0.1 and a free port, which hears their answers,
// and broadcasts to them on 127.255.255.255.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "connexion/IPv4.h"
#include "discovery/DiscoveryTransport.h"

namespace {

std::uint32_t HostFormFromInAddr(in_addr address)
{
    return ReverseIPv4Bytes(ntohl(address.s_addr));
}

in_addr InAddrFromHostForm(std::uint32_t host)
{
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(host), static_cast<std::uint8_t>(host >> 8),
                                   static_cast<std::uint8_t>(host >> 16), static_cast<std::uint8_t>(host >> 24)};
    in_addr address{};
    std::memcpy(&address.s_addr, bytes, 4);
    return address;
}

// The interface that carries the address, so that a broadcast leaves through
// it; 0 (the routing's choice) when no interface has it.
unsigned InterfaceOf(std::uint32_t host)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return 0;
    unsigned index = 0;
    for (const ifaddrs* item = list; item && index == 0; item = item->ifa_next)
        if (item->ifa_addr && item->ifa_addr->sa_family == AF_INET
            && HostFormFromInAddr(reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr) == host)
            index = ::if_nametoindex(item->ifa_name);
    ::freeifaddrs(list);
    return index;
}

bool IsLoopback(std::uint32_t host)
{
    return (host & 0xFFu) == 127;
}

int OpenSocket(std::uint32_t bindHost, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
        std::printf("Pb lors du set du timeout%d\n", errno);
        std::fflush(stdout);
        ::close(fd);
        return -1;
    }
    // Another workshop or a controller emulator on this machine holds the
    // port too: whichever of the two sharing options it set, the port is
    // shared (broadcasts reach every holder).
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr = InAddrFromHostForm(bindHost);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class UdpDiscoveryTransport : public IDiscoveryTransport {
public:
    explicit UdpDiscoveryTransport(const UdpTransportSettings& settings) : m_settings(settings) {}
    ~UdpDiscoveryTransport() override { Close(); }

    // The sockets are bound to the wildcard address, so a new address list
    // keeps them: closing and reopening would lose datagrams in flight.
    void Open(const std::vector<std::uint32_t>& ownAddresses, const std::vector<std::uint16_t>& extraPorts) override
    {
        OpenLoopback();
        if (ownAddresses.empty()) {
            CloseLan();
            return;
        }
        m_own.clear();
        for (const std::uint32_t host : ownAddresses)
            m_own.push_back({host, InterfaceOf(host)});
        if (m_main < 0)
            m_main = OpenSocket(m_settings.bindHost, m_settings.port);
        std::map<std::uint16_t, int> kept;
        for (const std::uint16_t port : extraPorts) {
            if (const auto found = m_extra.find(port); found != m_extra.end()) {
                kept.insert(*found);
                m_extra.erase(found);
            } else if (const int fd = OpenSocket(m_settings.bindHost, port); fd >= 0) {
                kept.emplace(port, fd);
            }
        }
        for (const auto& [port, fd] : m_extra)
            ::close(fd);
        m_extra = std::move(kept);
    }

    void Close() override
    {
        CloseLan();
        if (m_loopback >= 0)
            ::close(m_loopback);
        m_loopback = -1;
    }

    std::vector<int> Descriptors() const override
    {
        std::vector<int> descriptors;
        if (m_main >= 0)
            descriptors.push_back(m_main);
        for (const auto& [port, fd] : m_extra)
            descriptors.push_back(fd);
        if (m_loopback >= 0)
            descriptors.push_back(m_loopback);
        return descriptors;
    }

    bool Receive(int descriptor, std::size_t capacity, std::string& datagram, DiscoveryPeer& source) override
    {
        datagram.resize(capacity);
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t length = ::recvfrom(descriptor, datagram.data(), capacity, MSG_TRUNC,
                                          reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (length < 0 || static_cast<std::size_t>(length) > capacity || from.sin_family != AF_INET)
            return false;
        datagram.resize(static_cast<std::size_t>(length));
        source.host = HostFormFromInAddr(from.sin_addr);
        source.port = ntohs(from.sin_port);
        // What the loopback socket sent comes back to the main socket.
        return !(m_loopback >= 0 && source == m_loopbackPeer);
    }

    // Errors of single sends are not failures: only having no socket is.
    bool Broadcast(const std::string& datagram) override
    {
        const bool lan = SendFromEveryAddress(datagram, {m_settings.broadcastHost, m_settings.port});
        // Where the network's broadcast is loopback's own, one search is enough.
        if (m_settings.broadcastHost == m_settings.loopbackBroadcastHost)
            return lan;
        const bool local = SendFromLoopback(datagram, {m_settings.loopbackBroadcastHost, m_settings.port});
        return lan || local;
    }

    bool SendTo(const std::string& datagram, const DiscoveryPeer& destination) override
    {
        if (m_loopback >= 0 && IsLoopback(destination.host))
            return SendFromLoopback(datagram, destination);
        return SendFromEveryAddress(datagram, destination);
    }

private:
    void OpenLoopback()
    {
        if (m_loopback >= 0 || m_settings.loopbackHost == 0)
            return;
        m_loopback = OpenSocket(m_settings.loopbackHost, 0);
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        if (m_loopback >= 0 && ::getsockname(m_loopback, reinterpret_cast<sockaddr*>(&bound), &length) == 0)
            m_loopbackPeer = {HostFormFromInAddr(bound.sin_addr), ntohs(bound.sin_port)};
    }

    void CloseLan()
    {
        if (m_main >= 0)
            ::close(m_main);
        m_main = -1;
        for (const auto& [port, fd] : m_extra)
            ::close(fd);
        m_extra.clear();
        m_own.clear();
    }

    bool SendFromLoopback(const std::string& datagram, const DiscoveryPeer& destination)
    {
        if (m_loopback < 0)
            return false;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(destination.port);
        to.sin_addr = InAddrFromHostForm(destination.host);
        (void)::sendto(m_loopback, datagram.data(), datagram.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to),
                       sizeof to);
        return true;
    }

    bool SendFromEveryAddress(const std::string& datagram, const DiscoveryPeer& destination)
    {
        if (m_main < 0 || m_own.empty())
            return false;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(destination.port);
        to.sin_addr = InAddrFromHostForm(destination.host);
        for (const OwnAddress& own : m_own) {
            iovec data{const_cast<char*>(datagram.data()), datagram.size()};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
            msghdr message{};
            message.msg_name = &to;
            message.msg_namelen = sizeof to;
            message.msg_iov = &data;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = IPPROTO_IP;
            header->cmsg_type = IP_PKTINFO;
            header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
            in_pktinfo info{};
            info.ipi_spec_dst = InAddrFromHostForm(own.host);
            info.ipi_ifindex = static_cast<int>(own.interfaceIndex);
            std::memcpy(CMSG_DATA(header), &info, sizeof info);
            (void)::sendmsg(m_main, &message, MSG_NOSIGNAL);
        }
        return true;
    }

    struct OwnAddress {
        std::uint32_t host;
        unsigned interfaceIndex;
    };

    UdpTransportSettings m_settings;
    std::vector<OwnAddress> m_own;
    int m_main = -1;
    int m_loopback = -1;
    DiscoveryPeer m_loopbackPeer;  // its address and free port
    std::map<std::uint16_t, int> m_extra;  // by manual port
};

}  // namespace

std::vector<std::uint32_t> ListLocalIPv4()
{
    std::vector<std::uint32_t> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* item = list; item; item = item->ifa_next) {
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET)
            continue;
        const unsigned flags = item->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK))
            continue;
        addresses.push_back(HostFormFromInAddr(reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr));
    }
    ::freeifaddrs(list);
    return addresses;
}

std::unique_ptr<IDiscoveryTransport> MakeUdpDiscoveryTransport(const UdpTransportSettings& settings)
{
    return std::make_unique<UdpDiscoveryTransport>(settings);
}
