// What the discovery service has heard on the network: the table of
// controllers by product id, and the short memory of controllers the user
// added by address. Only the service thread touches them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "discovery/DiscoveryProto.h"

// Seconds since 1970-01-01 UTC; tests inject their own.
using DiscoveryClock = std::function<std::int64_t()>;
DiscoveryClock SystemDiscoveryClock();

// Additions by address (the `host` form) waiting for their controller's answer.
class ManualAddList {
public:
    static constexpr std::int64_t kRememberSeconds = 250;

    explicit ManualAddList(DiscoveryClock clock = SystemDiscoveryClock());

    // A known address keeps its port; only its time is refreshed.
    void Register(std::uint32_t host, std::uint32_t port);
    // Forgets the address in every case; true when it was added at most
    // 250 s ago (or in the future).
    bool WasAddedRecently(std::uint32_t host);
    void Purge();

    std::size_t Size() const { return m_additions.size(); }
    // The remembered ports, in address order.
    std::map<std::uint32_t, std::uint32_t> Ports() const;

private:
    struct Addition {
        std::int64_t time;
        std::uint32_t port;
    };
    std::int64_t Elapsed(const Addition& addition) const;

    DiscoveryClock m_clock;
    std::map<std::uint32_t, Addition> m_additions;
};

class CTableDiscovery {
public:
    static constexpr double kExpirySeconds = 30.0;
    // Beyond this, new product ids are ignored: a flood of spoofed ids
    // cannot grow the table or its messages without end.
    static constexpr std::size_t kMaxEntries = 512;

    CTableDiscovery(ManualAddList& manual, DiscoveryClock clock = SystemDiscoveryClock());

    // Kinds 0 (notify) and 2 (searchResp) store the entry under its product
    // id and return true; other kinds change nothing.
    bool Update(disc::Entry entry, int kind);
    // Removes non-manual entries heard more than 30 s ago; always true.
    bool ExpireEntries();
    bool DeleteManualByHost(std::uint32_t host);
    bool DeleteByProdId(std::uint32_t code8, std::uint32_t productId);
    // The published form, in ascending signed product id.
    disc::DiscoveryTable ToTable() const;
    std::string ToMessage() const;
    std::size_t Size() const { return m_entries.size(); }

private:
    ManualAddList& m_manual;
    DiscoveryClock m_clock;
    std::map<std::int32_t, disc::Entry> m_entries;
};
