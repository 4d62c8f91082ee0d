/*
 * Maintains the table of discovered controllers, one entry per product id, and turns it into the
 * message to publish. Each accepted update stamps its entry with the clock, and expiry later drops
 * the entries that have been silent too long, except those marked as added by hand. That mark
 * comes from the list of manual additions, which the table holds by reference and which must
 * therefore outlive it: a host registered there is consumed by the first matching answer, and the
 * table carries the mark from then on.
 */
#include "discovery/TableDiscovery.h"

#include <chrono>

// Wall-clock time in whole seconds since the epoch.
DiscoveryClock SystemDiscoveryClock()
{
    return [] {
        return static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
}

ManualAddList::ManualAddList(DiscoveryClock clock) : m_clock(std::move(clock)) {}

// Registering a known host again renews only its time; the port given first stays until the
// addition is consumed or purged.
void ManualAddList::Register(std::uint32_t host, std::uint32_t port)
{
    const std::int64_t now = m_clock();
    const auto [found, inserted] = m_additions.try_emplace(host, Addition{now, port});
    if (!inserted)
        found->second.time = now;
}

std::int64_t ManualAddList::Elapsed(const Addition& addition) const
{
    return m_clock() - addition.time;
}

// Answers true at most once per registration, because the lookup removes the addition whether or
// not it is still recent.
bool ManualAddList::WasAddedRecently(std::uint32_t host)
{
    const auto found = m_additions.find(host);
    if (found == m_additions.end())
        return false;
    const bool recent = Elapsed(found->second) <= kRememberSeconds;
    m_additions.erase(found);
    return recent;
}

void ManualAddList::Purge()
{
    std::erase_if(m_additions, [this](const auto& item) { return Elapsed(item.second) > kRememberSeconds; });
}

std::map<std::uint32_t, std::uint32_t> ManualAddList::Ports() const
{
    std::map<std::uint32_t, std::uint32_t> ports;
    for (const auto& [host, addition] : m_additions)
        ports.emplace(host, addition.port);
    return ports;
}

CTableDiscovery::CTableDiscovery(ManualAddList& manual, DiscoveryClock clock)
    : m_manual(manual), m_clock(std::move(clock))
{
}

bool CTableDiscovery::Update(disc::Entry entry, int kind)
{
    if (kind != 0 && kind != 2)
        return false;
    const auto key = static_cast<std::int32_t>(entry.productid());
    const auto existing = m_entries.find(key);
    // A full table refuses new product ids but still refreshes known ones. Leaving here also keeps
    // a pending manual addition unconsumed.
    if (existing == m_entries.end() && m_entries.size() >= kMaxEntries)
        return false;
    entry.set_timestamp(static_cast<std::uint32_t>(m_clock()));
    if (kind == 2) {
        if (m_manual.WasAddedRecently(entry.host()))
            entry.set_ajoutmanuel(true);
        // The addition was consumed by an earlier answer, so the mark must be carried over from
        // the stored entry; without this the next answer would clear it and the entry could
        // expire.
        if (existing != m_entries.end() && existing->second.ajoutmanuel())
            entry.set_ajoutmanuel(true);
    }
    m_entries[key] = std::move(entry);
    return true;
}

bool CTableDiscovery::ExpireEntries()
{
    const std::int64_t now = m_clock();
    std::erase_if(m_entries, [now](const auto& item) {
        const disc::Entry& entry = item.second;
        // Doubles allow a negative age when the clock has moved back, and such an entry is kept.
        const double age = static_cast<double>(now) - static_cast<double>(entry.timestamp());
        return !entry.ajoutmanuel() && age > kExpirySeconds;
    });
    return true;
}

// Entries found by discovery alone are left in place even when their host matches. At most one
// entry is removed per call.
bool CTableDiscovery::DeleteManualByHost(std::uint32_t host)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second.host() == host && it->second.ajoutmanuel()) {
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

// Both numbers must match: a known product id with another code8 deletes nothing.
bool CTableDiscovery::DeleteByProdId(std::uint32_t code8, std::uint32_t productId)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second.code8() == code8 && it->second.productid() == productId) {
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

disc::DiscoveryTable CTableDiscovery::ToTable() const
{
    disc::DiscoveryTable table;
    for (const auto& [key, stored] : m_entries) {
        disc::Entry& line = *table.add_ligne();
        line.set_host(stored.host());
        line.set_productid(stored.productid());
        line.set_code8(stored.code8());
        line.set_label(stored.label());
        line.set_type(stored.type());
        line.set_securitylevel(stored.securitylevel());
        line.set_timestamp(stored.timestamp());
        // The optional flags are copied only when present, so that an unset flag stays
        // distinguishable from one set to false.
        if (stored.has_ajoutmanuel())
            line.set_ajoutmanuel(stored.ajoutmanuel());
        if (stored.has_isclockref())
            line.set_isclockref(stored.isclockref());
    }
    return table;
}

std::string CTableDiscovery::ToMessage() const
{
    return ToTable().SerializeAsString();
}
