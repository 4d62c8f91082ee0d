/*
 * Runs the discovery service: one thread polls the in-process request socket, a wake descriptor
 * and the LAN sockets, and reacts to whichever is ready. Datagrams update the table, and each
 * stored entry is published at once; requests read or change the same table, or send searches and
 * notifies. The table, manual additions and transport belong to the loop object and are used by
 * this thread alone, so they need no lock. The record carries the options in and the result out,
 * and must outlive the thread.
 */
#include "discovery/DiscoveryService.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <QLoggingCategory>
#include <zmq.hpp>

#include "connexion/IPv4.h"
#include "discovery/DiscoveryDatagram.h"

namespace {

// The service's progress lines, for whoever follows it: silent in a normal
// run, on with QT_LOGGING_RULES="k52.discovery.debug=true".
Q_LOGGING_CATEGORY(lcDiscovery, "k52.discovery", QtInfoMsg)

void Say(const char* text)
{
    if (!lcDiscovery().isDebugEnabled())
        return;
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// The code goes out only with a refusal, so callers can pass it whatever the outcome. Without one,
// ParseDiscoveryReply reports -1.
std::string EncodeReply(bool ok, std::optional<disc::errorType> code)
{
    disc::Reply reply;
    reply.set_status(ok ? disc::rOK : disc::rKO);
    if (!ok && code)
        reply.set_codeerreur(*code);
    return reply.SerializeAsString();
}

// Everything the service thread owns; nothing here is shared.
class DiscoveryServiceLoop {
public:
    // The transport is made here but opened by the first RebuildWhenChanged. Members are built in
    // declaration order, and m_table needs m_manual to exist before it.
    DiscoveryServiceLoop(CDiscoveryThreadRecord& record, zmq::socket_t& rep, zmq::socket_t& pub)
        : m_record(record), m_rep(rep), m_pub(pub), m_manual(record.options.clock),
          m_table(m_manual, record.options.clock), m_own(MakeOwnDiscoveryEntry()),
          m_transport(record.options.makeTransport())
    {
        const std::vector<std::uint32_t> addresses = m_record.options.listAddresses();
        if (!addresses.empty())
            m_own.set_host(addresses.front());
    }
    ~DiscoveryServiceLoop() { m_transport->Close(); }

    // Passes until KILL or the stop request.
    void Run(const std::stop_token& stop)
    {
        while (!stop.stop_requested()) {
            // Comes before Descriptors, so that the poll waits on the sockets just opened.
            RebuildWhenChanged();
            std::vector<zmq::pollitem_t> items;
            items.push_back({static_cast<void*>(m_rep), 0, ZMQ_POLLIN, 0});
            // Stopping writes to this descriptor so that the poll returns early. Its counter is
            // not read here; the stop check after the poll ends the loop.
            items.push_back({nullptr, m_record.wakeDescriptor, ZMQ_POLLIN, 0});
            const std::vector<int> descriptors = m_transport->Descriptors();
            for (const int descriptor : descriptors)
                items.push_back({nullptr, descriptor, ZMQ_POLLIN, 0});
            int ready = 0;
            try {
                ready = zmq::poll(items, m_record.options.pollTimeout);
            } catch (const zmq::error_t& error) {
                std::printf("exception levée. Le Poll s'est mal passé : %s\n ", error.what());
                std::fflush(stdout);
                continue;
            }
            if (stop.stop_requested())
                return;
            // Nothing arrived during the whole timeout, one second by default. Expiry, the purge
            // of manual additions and the periodic publication happen only on such quiet passes.
            if (ready == 0) {
                m_table.ExpireEntries();
                m_manual.Purge();
                Publish();
                continue;
            }
            // KILL leaves at once, without reading the datagrams that are ready in the same pass.
            if ((items[0].revents & ZMQ_POLLIN) && !ServeOneRequest())
                return;
            // Items 0 and 1 are the request socket and the wake descriptor, so descriptors[0]
            // matches items[2]. Serving a request does not reopen sockets, so the list is still
            // valid here.
            for (std::size_t i = 0; i < descriptors.size(); ++i)
                if (items[i + 2].revents & ZMQ_POLLIN)
                    HandleDatagramFrom(descriptors[i]);
        }
    }

private:
    // Reopens the sockets when the number of own addresses or of manual additions differs from the
    // last time. With no address the early return is not taken, so every pass opens again until an
    // interface comes up.
    void RebuildWhenChanged()
    {
        std::vector<std::uint32_t> addresses = m_record.options.listAddresses();
        if (addresses.size() == m_inUse.size() && m_manual.Size() == m_recordedManualCount && !addresses.empty())
            return;
        // The own address follows the first interface, so that searches from
        // the workshop carry the address it is heard from.
        if (!addresses.empty())
            m_own.set_host(addresses.front());
        // Moved only after front() has been read. HandleDatagramFrom uses this list to recognise
        // the workshop's own datagrams.
        m_inUse = std::move(addresses);
        std::vector<std::uint16_t> ports;
        // Keeps each extra port once, without the standard port, and checks the range before
        // narrowing to 16 bits: 35007, 40000 and 40000 give only 40000.
        for (const auto& [host, port] : m_manual.Ports())
            if (port != kDiscoveryPort && port <= 0xFFFF
                && std::find(ports.begin(), ports.end(), port) == ports.end())
                ports.push_back(static_cast<std::uint16_t>(port));
        m_transport->Open(m_inUse, ports);
        m_recordedManualCount = m_manual.Size();
    }

    void Publish()
    {
        const std::string encoded = m_table.ToMessage();
        // A subscriber that does not keep up loses publications, never blocks the service.
        (void)m_pub.send(zmq::buffer(encoded), zmq::send_flags::dontwait);
    }

    // False after KILL, once answered.
    bool ServeOneRequest()
    {
        zmq::message_t message;
        // An empty read is not an end: returning true keeps the loop running.
        if (!m_rep.recv(message, zmq::recv_flags::dontwait)) {
            Say("Pas de message reçu des autres taches\n");
            return true;
        }
        bool kill = false;
        const std::string reply = HandleDiscoveryRequest(message, kill);
        // A REP socket must answer each request before it can receive another, and the answer to
        // KILL has to leave before the loop ends.
        m_rep.send(zmq::buffer(reply), zmq::send_flags::none);
        return !kill;
    }

    // A send is refused only when the transport has no socket to send from:
    // without a LAN address, the controllers of this machine are still reached.
    std::string HandleDiscoveryRequest(const zmq::message_t& message, bool& kill)
    {
        disc::Request request;
        // An unknown type does not decode (the field is a required enum):
        // refused like any other undecodable request.
        if (!request.ParseFromArray(message.data(), static_cast<int>(message.size())))
            return EncodeReply(false, std::nullopt);
        switch (request.reqtype()) {
        case disc::GET_TABLE:
            return m_table.ToMessage();
        case disc::SEND_SEARCH: {
            // Without a product type the broadcast is not attempted and the request is refused.
            const bool ok = request.has_prodtype()
                            && m_transport->Broadcast(Search(request, m_own.productid(), m_own.code8(), true));
            return EncodeReply(ok, disc::ERREUR_SENDING_SEARCH);
        }
        case disc::SEND_NOTIFY: {
            const bool ok = m_transport->Broadcast(BuildDiscoveryDatagram(m_own, kNotify));
            return EncodeReply(ok, disc::ERREUR_SENDING_NOTIFY);
        }
        // Sends a search to one address and, if it went out, remembers the address and port. A new
        // address changes the count of additions, so the next pass also opens its port.
        case disc::ADD_VEXA: {
            // The range is checked before the cast to 16 bits, which would turn 65537 into 1.
            if (!request.has_prodtype() || !request.has_ipaddress() || !request.has_portnumber()
                || request.portnumber() == 0 || request.portnumber() > 0xFFFF)
                return EncodeReply(false, disc::ERREUR_ADDING_VEXA);
            // Requests carry the address in the opposite byte order to the `host` form used by the
            // transport and the table.
            const DiscoveryPeer destination{ReverseIPv4Bytes(request.ipaddress()),
                                            static_cast<std::uint16_t>(request.portnumber())};
            const bool ok = m_transport->SendTo(Search(request, 1, 1, false), destination);
            if (ok)
                m_manual.Register(destination.host, destination.port);
            return EncodeReply(ok, disc::ERREUR_ADDING_VEXA);
        }
        case disc::DELETE_VEXA:
            // This address is already in the `host` form, so it is not reversed as it is for the
            // two requests that send to an address.
            return EncodeReply(request.has_ipaddress() && m_table.DeleteManualByHost(request.ipaddress()),
                               disc::ERREUR_DELETING_VEXA);
        case disc::DELETE_VEXA_WITH_PRODID:
            return EncodeReply(request.has_prodid() && request.has_code8()
                                   && m_table.DeleteByProdId(request.code8(), request.prodid()),
                               disc::ERREUR_DELETING_VEXA);
        // Differs from ADD_VEXA in using the workshop's own ids and the requested label, and in
        // not remembering the address.
        case disc::SEND_SEARCH_TO_IP: {
            if (!request.has_prodtype() || !request.has_ipaddress() || !request.has_portnumber()
                || request.portnumber() == 0 || request.portnumber() > 0xFFFF)
                return EncodeReply(false, disc::ERREUR_SENDING_SEARCH);
            const DiscoveryPeer destination{ReverseIPv4Bytes(request.ipaddress()),
                                            static_cast<std::uint16_t>(request.portnumber())};
            return EncodeReply(m_transport->SendTo(Search(request, m_own.productid(), m_own.code8(), true), destination),
                               disc::ERREUR_SENDING_SEARCH);
        }
        case disc::KILL:
            kill = true;
            return EncodeReply(true, std::nullopt);
        }
        return EncodeReply(false, std::nullopt);
    }

    // A search from the own host with the given identity, of the request's type.
    std::string Search(const disc::Request& request, std::uint32_t productId, std::uint32_t code8, bool withLabel) const
    {
        // Works on a copy, so the requested ids, label and type do not alter the identity used for
        // notifies and answers.
        disc::Entry entry = m_own;
        entry.set_productid(productId);
        entry.set_code8(code8);
        entry.set_label(withLabel && request.has_label() ? request.label() : std::string());
        entry.set_type(request.prodtype());
        return BuildDiscoveryDatagram(entry, kSearch);
    }

    void HandleDatagramFrom(int descriptor)
    {
        std::string datagram;
        DiscoveryPeer source;
        if (!m_transport->Receive(descriptor, kMaxDatagramBytes, datagram, source))
            return;
        // The workshop hears its own broadcasts from every address it has.
        if (std::find(m_inUse.begin(), m_inUse.end(), source.host) != m_inUse.end())
            return;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(datagram.data());
        if (!HasDiscoveryMagic(bytes, datagram.size()))
            return;
        disc::Entry entry;
        int kind = kUndecoded;
        // The result can be ignored: after a failure `kind` is still kUndecoded, which Update does
        // not store and which gets no answer.
        HandleDiscoveryDatagram(bytes + kDiscoveryMagicBytes, datagram.size() - kDiscoveryMagicBytes, kind, entry);
        // The address the datagram came from replaces the one written in the message.
        entry.set_host(source.host);
        // Only a search whose label equals the workshop's own is answered; the answer goes to the
        // sender's address and port alone.
        const bool answer = kind == kSearch && entry.label() == m_own.label();
        if (m_table.Update(entry, kind))
            Publish();
        if (answer)
            m_transport->SendTo(BuildDiscoveryDatagram(m_own, kSearchResp), source);
    }

    CDiscoveryThreadRecord& m_record;
    zmq::socket_t& m_rep;
    zmq::socket_t& m_pub;
    ManualAddList m_manual;
    CTableDiscovery m_table;
    disc::Entry m_own;
    std::unique_ptr<IDiscoveryTransport> m_transport;
    // Empty at first, so the first pass opens the transport whatever addresses there are.
    std::vector<std::uint32_t> m_inUse;
    std::size_t m_recordedManualCount = 0;
};

// Fills the functions left empty, so the loop can call all three without testing them. The poll
// timeout already has its default.
DiscoveryServiceOptions WithDefaults(DiscoveryServiceOptions options)
{
    if (!options.listAddresses)
        options.listAddresses = ListLocalIPv4;
    if (!options.makeTransport)
        options.makeTransport = [] { return MakeUdpDiscoveryTransport(); };
    if (!options.clock)
        options.clock = SystemDiscoveryClock();
    return options;
}

}  // namespace

CDiscoveryThreadRecord::CDiscoveryThreadRecord(zmq::context_t& context_, DiscoveryServiceOptions options_)
    : context(context_), options(WithDefaults(std::move(options_))),
      wakeDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // The lambda keeps the number itself, not a pointer to the record.
    const int descriptor = wakeDescriptor;
    wake = [descriptor] {
        const std::uint64_t one = 1;
        if (descriptor >= 0)
            (void)::write(descriptor, &one, sizeof one);
    };
}

CDiscoveryThreadRecord::~CDiscoveryThreadRecord()
{
    // The thread must have ended before the descriptor is closed, since its poll still waits on
    // it.
    KillThread(this);
    if (wakeDescriptor >= 0)
        ::close(wakeDescriptor);
}

// Returns 1 when the thread has an id and 0 otherwise, also for a null record. It does not wait
// for the endpoints to be bound.
int StartDiscoveryService(CDiscoveryThreadRecord* record)
{
    if (!record)
        return 0;
    StartThread(record, DiscoveryServiceThread, record);
    return record->id != 0 ? 1 : 0;
}

int StopDiscoveryService(CDiscoveryThreadRecord* record)
{
    return record ? KillThread(record) : 0;
}

std::uint32_t DiscoveryServiceThread(std::stop_token stop, void* parameter)
{
    Say("Lancement du thread\n");
    auto* record = static_cast<CDiscoveryThreadRecord*>(parameter);
    if (!record) {
        Say("Pb lors de la création du thread\n");
        return static_cast<std::uint32_t>(-1);
    }
    int result = -1;
    try {
        // The sockets are created, used and closed in this thread, because ZeroMQ sockets must not
        // be shared freely between threads.
        zmq::socket_t rep(record->context, zmq::socket_type::rep);
        zmq::socket_t pub(record->context, zmq::socket_type::pub);
        rep.set(zmq::sockopt::linger, 0);
        pub.set(zmq::sockopt::linger, 0);
        try {
            rep.bind(kDiscoveryReqEndpoint);
            pub.bind(kDiscoveryPubEndpoint);
        } catch (const zmq::error_t&) {
            Say("Pb lors du binding de la socket Discovery\n");
            record->result = -1;
            record->ended = true;
            return static_cast<std::uint32_t>(-1);
        }
        // Declared after the sockets it refers to, so it is destroyed, and the transport closed,
        // before they are.
        DiscoveryServiceLoop loop(*record, rep, pub);
        loop.Run(stop);
        // Reached after KILL and after a stop request alike; a ZeroMQ error skips it and leaves
        // -1.
        result = 0;
    } catch (const zmq::error_t& error) {
        // Sockets close as the stack unwinds; the client's requests then time out.
        std::printf("Erreur ZeroMQ du service de découverte : %s\n", error.what());
        std::fflush(stdout);
    }
    // The result is stored before `ended`, so whoever sees `ended` true reads the final value.
    record->result = result;
    record->ended = true;
    return static_cast<std::uint32_t>(result);
}
