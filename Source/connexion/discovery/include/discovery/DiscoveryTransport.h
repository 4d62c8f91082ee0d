// The service's view of the LAN: sockets for the workshop's own addresses,
// read when the poll says so, and the two ways of sending. The real one is
// UDP; tests inject a recording one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// An address in the `host` form (first octet in the lowest byte) and a port.
struct DiscoveryPeer {
    std::uint32_t host = 0;
    std::uint16_t port = 0;
    bool operator==(const DiscoveryPeer&) const = default;
};

class IDiscoveryTransport {
public:
    virtual ~IDiscoveryTransport() = default;
    // Sockets that hear port 35007 and the extra ports and send from each own
    // address; an empty list closes them, but for those that reach the
    // controllers of this machine.
    virtual void Open(const std::vector<std::uint32_t>& ownAddresses, const std::vector<std::uint16_t>& extraPorts) = 0;
    virtual void Close() = 0;
    // What the poll waits on.
    virtual std::vector<int> Descriptors() const = 0;
    // One datagram of that descriptor, at most `capacity` bytes; false when
    // none could be read (or it was longer).
    virtual bool Receive(int descriptor, std::size_t capacity, std::string& datagram, DiscoveryPeer& source) = 0;
    // Once from every own address, and to the controllers of this machine;
    // false when no socket is open.
    virtual bool Broadcast(const std::string& datagram) = 0;
    virtual bool SendTo(const std::string& datagram, const DiscoveryPeer& destination) = 0;
};

// The own IPv4 addresses in use, in the `host` form and in interface order.
using DiscoveryAddressSource = std::function<std::vector<std::uint32_t>()>;

// Interfaces that are up and running, not loopback, IPv4.
std::vector<std::uint32_t> ListLocalIPv4();

struct UdpTransportSettings {
    std::uint32_t bindHost = 0;                 // 0.0.0.0
    std::uint32_t broadcastHost = 0xFFFFFFFFu;  // 255.255.255.255
    std::uint16_t port = 35007;
    // Controllers on this machine: reached from this address on a free port
    // (0: not reached), broadcast to on the loopback broadcast address.
    std::uint32_t loopbackHost = 0x0100007Fu;           // 127.0.0.1
    std::uint32_t loopbackBroadcastHost = 0xFFFFFF7Fu;  // 127.255.255.255
};
std::unique_ptr<IDiscoveryTransport> MakeUdpDiscoveryTransport(const UdpTransportSettings& settings = {});
