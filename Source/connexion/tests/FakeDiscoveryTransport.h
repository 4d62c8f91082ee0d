// A send layer that records what the service sends and delivers datagrams the
// test queues, through an eventfd the service's poll waits on.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "discovery/DiscoveryService.h"

struct FakeDiscoveryNetwork {
    struct Sent {
        std::string datagram;
        bool broadcast = false;
        DiscoveryPeer destination;
    };

    FakeDiscoveryNetwork();
    ~FakeDiscoveryNetwork();

    void Deliver(const std::string& datagram, DiscoveryPeer source);
    std::vector<Sent> SentDatagrams();
    int OpenCount();
    void SetAddresses(std::vector<std::uint32_t> list);
    // Options of a service on this network, with the test's clock.
    DiscoveryServiceOptions Options(DiscoveryClock clock = {});

    std::mutex lock;
    std::vector<std::uint32_t> addresses;
    std::vector<std::uint32_t> openedWith;
    std::vector<std::uint16_t> extraPorts;
    std::deque<std::pair<std::string, DiscoveryPeer>> inbox;
    std::vector<Sent> sent;
    int opens = 0;
    int readable = -1;
};
