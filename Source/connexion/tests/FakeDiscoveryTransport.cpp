/*
 * Replaces the discovery sockets with queues in memory. Deliver puts a datagram in the inbox and
 * signals an eventfd, which the transport offers as its one descriptor, so a service that polls it
 * wakes as for a real socket; Receive then takes one datagram per call. Outgoing datagrams are
 * only recorded. The network object owns the queues, the descriptor and the lock, so it must
 * outlive its transports and the options it hands out.
 */
#include "FakeDiscoveryTransport.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

class FakeTransport : public IDiscoveryTransport {
public:
    explicit FakeTransport(FakeDiscoveryNetwork& network) : m_network(network) {}

    void Open(const std::vector<std::uint32_t>& own, const std::vector<std::uint16_t>& ports) override
    {
        std::lock_guard guard(m_network.lock);
        ++m_network.opens;
        m_network.openedWith = own;
        m_network.extraPorts = ports;
        // With no address of its own the transport stays closed: it offers no descriptor and
        // refuses to send.
        m_open = !own.empty();
    }
    void Close() override { m_open = false; }
    std::vector<int> Descriptors() const override
    {
        return m_open ? std::vector<int>{m_network.readable} : std::vector<int>{};
    }
    bool Receive(int, std::size_t capacity, std::string& datagram, DiscoveryPeer& source) override
    {
        std::lock_guard guard(m_network.lock);
        // Reading resets the eventfd counter to zero however many deliveries it had summed. Two
        // deliveries thus leave one signal, which is why it is raised again below while the inbox
        // is not empty.
        std::uint64_t count = 0;
        (void)::read(m_network.readable, &count, sizeof count);
        if (m_network.inbox.empty())
            return false;
        auto [bytes, from] = m_network.inbox.front();
        m_network.inbox.pop_front();
        if (!m_network.inbox.empty()) {  // still readable for the next pass
            const std::uint64_t one = 1;
            (void)::write(m_network.readable, &one, sizeof one);
        }
        // A datagram over the capacity is already off the queue here, so it is lost, not cut short
        // or offered again.
        if (bytes.size() > capacity)
            return false;
        datagram = bytes;
        source = from;
        return true;
    }
    bool Broadcast(const std::string& datagram) override { return Record(datagram, true, {}); }
    bool SendTo(const std::string& datagram, const DiscoveryPeer& destination) override
    {
        return Record(datagram, false, destination);
    }

private:
    bool Record(const std::string& datagram, bool broadcast, DiscoveryPeer destination)
    {
        if (!m_open)
            return false;
        std::lock_guard guard(m_network.lock);
        // One record per address given to Open, as if each had its own socket: with two addresses,
        // a single send adds two records.
        for (std::size_t i = 0; i < m_network.openedWith.size(); ++i)
            m_network.sent.push_back({datagram, broadcast, destination});
        return true;
    }

    FakeDiscoveryNetwork& m_network;
    bool m_open = false;
};

}  // namespace

// Non-blocking, so a Receive without a pending signal returns instead of hanging while it holds
// the lock.
FakeDiscoveryNetwork::FakeDiscoveryNetwork() : readable(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

FakeDiscoveryNetwork::~FakeDiscoveryNetwork()
{
    ::close(readable);
}

void FakeDiscoveryNetwork::Deliver(const std::string& datagram, DiscoveryPeer source)
{
    // The datagram is queued and signalled under one lock, so a reader that wakes finds it in the
    // inbox.
    std::lock_guard guard(lock);
    inbox.emplace_back(datagram, source);
    const std::uint64_t one = 1;
    (void)::write(readable, &one, sizeof one);
}

std::vector<FakeDiscoveryNetwork::Sent> FakeDiscoveryNetwork::SentDatagrams()
{
    std::lock_guard guard(lock);
    return sent;
}

int FakeDiscoveryNetwork::OpenCount()
{
    std::lock_guard guard(lock);
    return opens;
}

// Seen at the next call of `listAddresses`; a transport already open keeps the addresses it was
// given.
void FakeDiscoveryNetwork::SetAddresses(std::vector<std::uint32_t> list)
{
    std::lock_guard guard(lock);
    addresses = std::move(list);
}

DiscoveryServiceOptions FakeDiscoveryNetwork::Options(DiscoveryClock clock)
{
    DiscoveryServiceOptions options;
    options.listAddresses = [this] {
        std::lock_guard guard(lock);
        return addresses;
    };
    // Each transport made here shares the same inbox and sent list, so the record continues when
    // the service reopens.
    options.makeTransport = [this] { return std::make_unique<FakeTransport>(*this); };
    options.clock = std::move(clock);
    return options;
}
