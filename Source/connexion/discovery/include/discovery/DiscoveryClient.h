// The program's side of the discovery service: the ZeroMQ context, a REQ
// socket for commands and a SUB socket for the published table, and the
// service thread. One mutex serialises the sockets: firmware workers and the
// user-interface thread may both ask.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "discovery/DiscoveryProto.h"
#include "discovery/DiscoveryService.h"

namespace zmq {
class context_t;
class socket_t;
}  // namespace zmq

// -1 when the bytes are no Reply; 0 for rOK; else its codeErreur (-1 absent).
// A refused notify also gives 0 (its code is 0): callers test the status.
int ParseDiscoveryReply(const void* bytes, std::size_t length);

class CDiscoveryClient {
public:
    static constexpr std::chrono::milliseconds kDefaultReplyTimeout{5000};

    explicit CDiscoveryClient(DiscoveryServiceOptions options = {});
    ~CDiscoveryClient();
    CDiscoveryClient(const CDiscoveryClient&) = delete;
    CDiscoveryClient& operator=(const CDiscoveryClient&) = delete;

    // Starts the service and connects; 0 when a connect fails.
    int Start();
    // Connects without starting the service (for a peer of one's own).
    int Connect();
    // KILL; on rOK the sockets close, the thread ends and the context goes.
    bool Kill();
    int StopService();
    void Close();

    bool SendSearch();
    // The same search without waiting for the service's answer, which the
    // next request takes first (or closing drops): the caller goes on while
    // the service thread broadcasts. False when it could not be sent.
    bool PostSearch();
    bool SendSearchLabel(const std::string& label, std::uint32_t productType, std::uint32_t productId,
                         std::uint32_t code8, std::uint32_t port);
    // `address` first octet most significant; port 0 means 35007.
    bool SendSearchToIp(std::uint32_t address, std::uint32_t port);
    bool SendNotify();
    bool AddController(const std::string& label, std::uint32_t productType, std::uint32_t productId,
                       std::uint32_t code8, std::uint32_t port, std::uint32_t address);
    // `host` in the form of Entry's host.
    bool DeleteController(std::uint32_t host);
    bool DeleteByProdId(std::uint32_t code8, std::uint32_t productId);
    bool RequestTable(disc::DiscoveryTable& table);
    // False, nothing copied, when the reply does not fit `capacity`.
    bool RequestTableRaw(std::uint8_t* buffer, std::size_t capacity, std::size_t& size);
    bool IsHostKnown(std::uint32_t address);
    // When each controller heard at an address was last heard, by product
    // id (the table's key): several may answer at one address.
    using HostHearings = std::map<std::uint32_t, std::uint32_t>;
    // `address` first octet most significant; empty when none was heard.
    HostHearings HostHeard(std::uint32_t address);
    // The entries of the address heard after `before` (HostHeard when a
    // search went out): new there, or heard again since. An entry left from
    // earlier is no answer to that search.
    std::vector<disc::Entry> HostHeardAfter(std::uint32_t address, const HostHearings& before);
    bool IsLabelKnown(const std::string& label);
    // The oldest waiting publication, never blocking; false when none.
    bool ReceivePublished(disc::DiscoveryTable& table);

    void SetReplyTimeout(std::chrono::milliseconds timeout) { m_replyTimeout = timeout; }
    zmq::context_t* Context() { return m_context.get(); }
    bool HasSockets() const { return m_req != nullptr; }
    CDiscoveryThreadRecord* ServiceRecord() { return m_record.get(); }

private:
    bool Request(const disc::Request& request, std::string& reply);
    // Sends the request and, with `reply`, waits for its answer; without,
    // leaves the answer owed.
    bool Exchange(const disc::Request& request, std::string* reply);
    bool RequestOk(const disc::Request& request);
    void OpenReq();
    // A new REQ socket in place of one left waiting for an answer.
    void ReplaceReq();
    // Receives the answer to a posted request, if one is owed; false when
    // the socket is gone.
    bool TakePendingReply();
    void CloseSockets();

    DiscoveryServiceOptions m_options;
    std::chrono::milliseconds m_replyTimeout = kDefaultReplyTimeout;
    std::mutex m_lock;
    std::unique_ptr<zmq::context_t> m_context;
    std::unique_ptr<zmq::socket_t> m_req;
    // A posted request's answer is still owed to m_req.
    bool m_replyPending = false;
    std::unique_ptr<zmq::socket_t> m_sub;
    std::unique_ptr<CDiscoveryThreadRecord> m_record;
};

// The process's client, created empty on first use, with the surroundings
// set before (the real ones by default).
CDiscoveryClient& GetDiscoveryClient();
void SetDiscoveryClientOptions(const DiscoveryServiceOptions& options);
