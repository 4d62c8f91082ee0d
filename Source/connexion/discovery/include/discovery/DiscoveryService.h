// The LAN discovery service: a thread that keeps the table of controllers
// heard on UDP port 35007, answers searches addressed to the workshop and
// serves the program on "inproc://discovery_req" (REP) and
// "inproc://discovery_pub" (PUB).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "discovery/DiscoveryTransport.h"
#include "discovery/TableDiscovery.h"
#include "dll/DllThread.h"

namespace zmq {
class context_t;
}

inline constexpr const char* kDiscoveryReqEndpoint = "inproc://discovery_req";
inline constexpr const char* kDiscoveryPubEndpoint = "inproc://discovery_pub";

// What the service takes from its surroundings; the defaults are the real ones.
struct DiscoveryServiceOptions {
    DiscoveryAddressSource listAddresses;
    std::function<std::unique_ptr<IDiscoveryTransport>()> makeTransport;
    DiscoveryClock clock;
    std::chrono::milliseconds pollTimeout{1000};
};

// The thread's record: the context whose in-process endpoints it binds, its
// surroundings, the wake descriptor and the result (0 after KILL, -1 when it
// could not start or a ZeroMQ error ended it).
struct CDiscoveryThreadRecord : ThreadRecord {
    CDiscoveryThreadRecord(zmq::context_t& context, DiscoveryServiceOptions options);
    ~CDiscoveryThreadRecord();
    CDiscoveryThreadRecord(const CDiscoveryThreadRecord&) = delete;
    CDiscoveryThreadRecord& operator=(const CDiscoveryThreadRecord&) = delete;

    zmq::context_t& context;
    DiscoveryServiceOptions options;
    int wakeDescriptor = -1;
    std::atomic<int> result{-1};
    std::atomic<bool> ended{false};
};

int StartDiscoveryService(CDiscoveryThreadRecord* record);
// Asks the thread to stop, wakes its poll and waits until it has ended.
int StopDiscoveryService(CDiscoveryThreadRecord* record);
std::uint32_t DiscoveryServiceThread(std::stop_token stop, void* parameter);
