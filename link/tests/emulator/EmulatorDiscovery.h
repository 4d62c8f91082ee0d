// The emulated controller's side of LAN discovery: it hears searches on its
// discovery port, answers those meant for it with a search response sent to
// the searcher, and announces itself now and then, so that the workshop's
// list finds it and keeps it fresh. It serves the loopback interface, and an
// interface named by the caller besides.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace k52emu {

struct DiscoveryIdentity {
    std::uint32_t productId = 0;
    std::uint32_t code8 = 0;
    std::string label; // the controller's Ethernet name
};

struct DiscoveryOptions {
    std::uint16_t port = 35007;
    std::string interfaceName;                 // served besides loopback when not empty
    std::chrono::milliseconds announceEvery{5000};
    DiscoveryIdentity identity;
    // The controller's name as it stands now (the workshop may rename it);
    // identity.label when not given.
    std::function<std::string()> currentLabel;
    // Whether the controller is in its factory state (just restarted on new
    // software): it then hears searches on the default discovery port of the
    // loopback too, where the workshop looks for it.
    std::function<bool()> factoryState;
};

inline constexpr std::uint16_t kDefaultDiscoveryPort = 35007;

// The IPv4 address and broadcast address of an interface, in network byte
// order; false when it has no IPv4 address.
bool InterfaceAddresses(const std::string& name, std::uint32_t& address, std::uint32_t& broadcast);

// The datagram (magic, then the message) of a search response or a notify
// for `identity`, sent from `host` (network byte order).
std::string DiscoveryAnswer(const DiscoveryIdentity& identity, std::uint32_t host, bool notify);

class EmulatorDiscovery {
public:
    explicit EmulatorDiscovery(DiscoveryOptions options);
    ~EmulatorDiscovery();
    EmulatorDiscovery(const EmulatorDiscovery&) = delete;
    EmulatorDiscovery& operator=(const EmulatorDiscovery&) = delete;

    // Binds the sockets and serves on a thread; false (Error() says why)
    // when a socket cannot be bound.
    bool Start();
    void Stop();
    const std::string& Error() const { return error_; }
    // Searches answered so far.
    int Answered() const { return answered_; }

private:
    // One network served: the address the controller answers from, and the
    // sockets that hear its unicasts and broadcasts.
    struct Network {
        std::uint32_t address = 0;   // network byte order
        std::uint32_t broadcast = 0; // where announcements go; 0: none
        int unicast = -1;            // bound to address:port; sends from here
        std::vector<int> hearing;    // broadcast sockets
        unsigned interfaceIndex = 0; // checked on the limited-broadcast socket
    };
    bool OpenNetwork(std::uint32_t address, std::uint32_t broadcast, unsigned interfaceIndex, bool limited);
    void Serve();
    void HandleDatagram(const Network& network, int fd);
    void Announce(const Network& network);
    void CloseAll();
    // Hears the default port once the controller is in its factory state.
    void HearFactoryPort();
    DiscoveryIdentity Identity() const;

    DiscoveryOptions options_;
    std::string error_;
    std::vector<Network> networks_;
    bool hearingFactoryPort_ = false;
    int factorySocket_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
};

} // namespace k52emu
