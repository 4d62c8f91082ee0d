/*
 * Turns calls into protobuf requests for the discovery service thread and brings back its answers
 * and published tables over in-process ZeroMQ sockets. Start makes the context, the service thread
 * and both sockets; a request made while there is no REQ socket returns false. Every request
 * passes through Exchange, which holds m_lock until the answer comes or the wait times out, so
 * requests from several threads take turns. Tear-down leaves the context for last, because
 * destroying a ZeroMQ context waits until its sockets are closed.
 */
#include "discovery/DiscoveryClient.h"

#include <zmq.hpp>

#include "connexion/IPv4.h"
#include "discovery/DiscoveryDatagram.h"

namespace {

constexpr int kMaxSockets = 1023;

disc::Request MakeRequest(disc::requestType type)
{
    disc::Request request;
    request.set_reqtype(type);
    return request;
}

// A search for every controller, of any type.
disc::Request SearchForAll()
{
    disc::Request request = MakeRequest(disc::SEND_SEARCH);
    request.set_label("");
    request.set_prodtype(0);
    return request;
}

std::uint32_t PortOrDefault(std::uint32_t port)
{
    return port == 0 ? kDiscoveryPort : port;
}

}  // namespace

// Gives 0 for rOK, the service's own code for a refusal that carries one, and -1 for bytes that do
// not decode or a refusal without a code, such as the one sent for an undecodable request.
int ParseDiscoveryReply(const void* bytes, std::size_t length)
{
    disc::Reply reply;
    if (!reply.ParseFromArray(bytes, static_cast<int>(length)))
        return -1;
    if (reply.status() == disc::rOK)
        return 0;
    return reply.has_codeerreur() ? static_cast<int>(reply.codeerreur()) : -1;
}

CDiscoveryClient::CDiscoveryClient(DiscoveryServiceOptions options) : m_options(std::move(options)) {}

CDiscoveryClient::~CDiscoveryClient()
{
    StopService();
    Close();
}

void CDiscoveryClient::OpenReq()
{
    m_req = std::make_unique<zmq::socket_t>(*m_context, zmq::socket_type::req);
    // With no linger, closing drops unsent messages, so destroying the context does not wait for
    // them.
    m_req->set(zmq::sockopt::linger, 0);
    // Bounds every recv on this socket; Exchange and TakePendingReply rely on it to notice that no
    // answer is coming.
    m_req->set(zmq::sockopt::rcvtimeo, static_cast<int>(m_replyTimeout.count()));
    m_req->connect(kDiscoveryReqEndpoint);
}

int CDiscoveryClient::Connect()
{
    std::lock_guard guard(m_lock);
    try {
        if (!m_context) {
            // No I/O threads are asked for: ZeroMQ needs them only for network transports, and
            // both endpoints are in-process.
            m_context = std::make_unique<zmq::context_t>(0, kMaxSockets);
        }
        if (!m_req)
            OpenReq();
        if (!m_sub) {
            m_sub = std::make_unique<zmq::socket_t>(*m_context, zmq::socket_type::sub);
            m_sub->set(zmq::sockopt::linger, 0);
            m_sub->connect(kDiscoveryPubEndpoint);
            // A SUB socket delivers nothing before it has subscribed.
            m_sub->set(zmq::sockopt::subscribe, "");
        }
    } catch (const zmq::error_t&) {
        return 0;
    }
    return 1;
}

int CDiscoveryClient::Start()
{
    {
        // The inner block releases m_lock before Connect takes it again. A second Start keeps the
        // existing context and thread and only lets Connect make the sockets that are missing.
        std::lock_guard guard(m_lock);
        if (!m_context)
            m_context = std::make_unique<zmq::context_t>(0, kMaxSockets);
        if (!m_record) {
            m_record = std::make_unique<CDiscoveryThreadRecord>(*m_context, m_options);
            StartDiscoveryService(m_record.get());
        }
    }
    // Connecting before the service has bound is fine for in-process endpoints.
    return Connect();
}

bool CDiscoveryClient::Request(const disc::Request& request, std::string& reply)
{
    return Exchange(request, &reply);
}

// Sends one request under m_lock. With a `reply` it waits for the answer; with a null one it
// returns once the request is sent and marks the answer as pending, since a REQ socket must
// receive before it may send again. The next Exchange collects that answer first.
bool CDiscoveryClient::Exchange(const disc::Request& request, std::string* reply)
{
    std::string encoded;
    if (!request.SerializeToString(&encoded))
        return false;
    std::lock_guard guard(m_lock);
    if (!m_req || !TakePendingReply())
        return false;
    try {
        m_req->send(zmq::buffer(encoded), zmq::send_flags::none);
        if (!reply) {
            m_replyPending = true;
            return true;
        }
        zmq::message_t answer;
        if (!m_req->recv(answer, zmq::recv_flags::none)) {
            ReplaceReq();
            return false;
        }
        reply->assign(static_cast<const char*>(answer.data()), answer.size());
        return true;
    } catch (const zmq::error_t&) {
        return false;
    }
}

void CDiscoveryClient::ReplaceReq()
{
    // No answer in time: a REQ socket cannot send again before it has
    // received, so it is replaced.
    m_replyPending = false;
    m_req.reset();
    OpenReq();
}

// Clears the way for a new send and returns true when the socket can be used. The answer of a
// posted request is received and thrown away, which may wait the full reply timeout; if none
// comes, the socket is replaced and the new request still goes out.
bool CDiscoveryClient::TakePendingReply()
{
    if (!m_replyPending)
        return true;
    try {
        zmq::message_t ignored;
        if (!m_req->recv(ignored, zmq::recv_flags::none)) {
            ReplaceReq();
            return true;
        }
        m_replyPending = false;
        return true;
    } catch (const zmq::error_t&) {
        return false;
    }
}

// True means the request was handed to the socket; the service's verdict is discarded later by
// TakePendingReply.
bool CDiscoveryClient::PostSearch()
{
    return Exchange(SearchForAll(), nullptr);
}

bool CDiscoveryClient::RequestOk(const disc::Request& request)
{
    // The status itself: ERREUR_SENDING_NOTIFY is code 0, like rOK's parse.
    std::string reply;
    disc::Reply decoded;
    return Request(request, reply) && decoded.ParseFromString(reply) && decoded.status() == disc::rOK;
}

void CDiscoveryClient::CloseSockets()
{
    m_replyPending = false;
    m_req.reset();
    m_sub.reset();
}

bool CDiscoveryClient::Kill()
{
    // The request takes m_lock itself, so it comes before the guard. If the service does not
    // confirm, nothing is torn down and the client stays as it was; after a success a later Start
    // builds everything anew.
    if (!RequestOk(MakeRequest(disc::KILL)))
        return false;
    std::lock_guard guard(m_lock);
    CloseSockets();
    // The context goes only once no socket of the service is left.
    if (m_record) {
        StopDiscoveryService(m_record.get());
        m_record.reset();
    }
    m_context.reset();
    return true;
}

int CDiscoveryClient::StopService()
{
    std::lock_guard guard(m_lock);
    if (m_record) {
        StopDiscoveryService(m_record.get());
        m_record.reset();
    }
    return 1;
}

void CDiscoveryClient::Close()
{
    std::lock_guard guard(m_lock);
    CloseSockets();
    if (m_record) {
        StopDiscoveryService(m_record.get());
        m_record.reset();
    }
    m_context.reset();
}

bool CDiscoveryClient::SendSearch()
{
    return RequestOk(SearchForAll());
}

bool CDiscoveryClient::SendSearchLabel(const std::string& label, std::uint32_t, std::uint32_t productId,
                                       std::uint32_t code8, std::uint32_t port)
{
    disc::Request request = MakeRequest(disc::SEND_SEARCH);
    // The service refuses a search whose product type is absent, so the field is set even though
    // its value is 0.
    request.set_label(label);
    request.set_prodtype(0);
    request.set_prodid(productId);
    request.set_code8(code8);
    request.set_portnumber(PortOrDefault(port));
    return RequestOk(request);
}

bool CDiscoveryClient::SendSearchToIp(std::uint32_t address, std::uint32_t port)
{
    disc::Request request = MakeRequest(disc::SEND_SEARCH_TO_IP);
    request.set_label("");
    request.set_prodtype(0);
    request.set_prodid(0);
    request.set_code8(0);
    request.set_ipaddress(address);
    request.set_portnumber(PortOrDefault(port));
    return RequestOk(request);
}

bool CDiscoveryClient::SendNotify()
{
    return RequestOk(MakeRequest(disc::SEND_NOTIFY));
}

// The label and type arguments are not used. The port is sent as given, without the default the
// searches apply: the service refuses 0 and anything above 65535.
bool CDiscoveryClient::AddController(const std::string&, std::uint32_t, std::uint32_t productId, std::uint32_t code8,
                                     std::uint32_t port, std::uint32_t address)
{
    disc::Request request = MakeRequest(disc::ADD_VEXA);
    request.set_prodtype(0);
    request.set_prodid(productId);
    request.set_code8(code8);
    request.set_ipaddress(address);
    request.set_portnumber(port);
    return RequestOk(request);
}

bool CDiscoveryClient::DeleteController(std::uint32_t host)
{
    disc::Request request = MakeRequest(disc::DELETE_VEXA);
    request.set_prodtype(0);
    request.set_ipaddress(host);
    return RequestOk(request);
}

bool CDiscoveryClient::DeleteByProdId(std::uint32_t code8, std::uint32_t productId)
{
    disc::Request request = MakeRequest(disc::DELETE_VEXA_WITH_PRODID);
    request.set_code8(code8);
    request.set_prodid(productId);
    return RequestOk(request);
}

bool CDiscoveryClient::RequestTable(disc::DiscoveryTable& table)
{
    std::string reply;
    if (!Request(MakeRequest(disc::GET_TABLE), reply))
        return false;
    // GET_TABLE is answered with the bare table, not wrapped in a Reply.
    return table.ParseFromString(reply);
}

bool CDiscoveryClient::RequestTableRaw(std::uint8_t* buffer, std::size_t capacity, std::size_t& size)
{
    std::string reply;
    // A table larger than `capacity` is not cut: nothing is copied and `size` keeps its old value.
    if (!Request(MakeRequest(disc::GET_TABLE), reply) || reply.size() > capacity || !buffer)
        return false;
    std::copy(reply.begin(), reply.end(), buffer);
    size = reply.size();
    return true;
}

bool CDiscoveryClient::IsHostKnown(std::uint32_t address)
{
    return !HostHeard(address).empty();
}

CDiscoveryClient::HostHearings CDiscoveryClient::HostHeard(std::uint32_t address)
{
    HostHearings heard;
    for (const disc::Entry& entry : HostHeardAfter(address, {}))
        heard.emplace(entry.productid(), entry.timestamp());
    return heard;
}

// Entries at `address` that are new since `before` or have a later timestamp. If `before` holds
// product 999 at time 100, its entry still at 100 is left out and one at 101 is returned. A failed
// table request also gives an empty list.
std::vector<disc::Entry> CDiscoveryClient::HostHeardAfter(std::uint32_t address, const HostHearings& before)
{
    std::vector<disc::Entry> heard;
    disc::DiscoveryTable table;
    if (!RequestTable(table))
        return heard;
    const std::uint32_t host = ReverseIPv4Bytes(address);
    for (const disc::Entry& entry : table.ligne()) {
        if (entry.host() != host)
            continue;
        const auto earlier = before.find(entry.productid());
        if (earlier == before.end() || entry.timestamp() > earlier->second)
            heard.push_back(entry);
    }
    return heard;
}

bool CDiscoveryClient::IsLabelKnown(const std::string& label)
{
    disc::DiscoveryTable table;
    if (!RequestTable(table))
        return false;
    for (const disc::Entry& entry : table.ligne())
        if (entry.label() == label)
            return true;
    return false;
}

bool CDiscoveryClient::ReceivePublished(disc::DiscoveryTable& table)
{
    std::lock_guard guard(m_lock);
    if (!m_sub)
        return false;
    try {
        zmq::message_t message;
        // Takes one waiting publication at most and does not block; when there is none, `table` is
        // left untouched.
        if (!m_sub->recv(message, zmq::recv_flags::dontwait))
            return false;
        table.Clear();
        return table.ParseFromArray(message.data(), static_cast<int>(message.size()));
    } catch (const zmq::error_t&) {
        return false;
    }
}

namespace {
DiscoveryServiceOptions& ProcessClientOptions()
{
    static DiscoveryServiceOptions options;
    return options;
}
}  // namespace

void SetDiscoveryClientOptions(const DiscoveryServiceOptions& options)
{
    ProcessClientOptions() = options;
}

CDiscoveryClient& GetDiscoveryClient()
{
    // Built on the first call from the options held at that moment, so SetDiscoveryClientOptions
    // must be called earlier to have an effect.
    static CDiscoveryClient client(ProcessClientOptions());
    return client;
}
