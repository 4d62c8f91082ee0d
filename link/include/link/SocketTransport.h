// The TCP socket under the link: a bounded connect, and the receive and send
// callbacks of the channel, each bounded by the operation time-out.
#pragma once

#include <cstddef>
#include <cstdint>

// Used when a caller gives a time-out of 0: the connect, and every send and
// receive, stay bounded even then.
inline constexpr std::uint32_t kDefaultOperationTimeoutMs = 12000;

class SocketTransport {
public:
    SocketTransport() = default;
    SocketTransport(const SocketTransport&) = delete;
    SocketTransport& operator=(const SocketTransport&) = delete;
    ~SocketTransport() { Close(); }

    // Connects to an IPv4 address (network byte order, used as given) and a
    // port (host order) within `timeoutMs` (0: the default). False on failure,
    // the transport then stays closed.
    bool Connect(std::uint32_t ipNetworkOrder, std::uint16_t port, std::uint32_t timeoutMs);
    // Adopts a connected descriptor (tests: one end of a socket pair).
    void Adopt(int fd)
    {
        Close();
        fd_ = fd;
    }
    // Releases the descriptor; false when close(2) reported an error (the
    // descriptor is released anyway).
    bool Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The errno of the last failed connect, receive or send (ETIMEDOUT when a
    // connect or a receive ran out of time); 0 after a success.
    int LastError() const { return lastError_; }
    // Whether the peer has closed or reset the connection while nothing was
    // asked of it (a controller that restarted); does not wait.
    bool PeerClosed() const;
    // Whether bytes wait to be read while nothing was asked of the peer (a
    // late answer, the rest of a foreign one); does not wait.
    bool BytesWaiting() const;
    int Descriptor() const { return fd_; }

    // Time-out of every following send and receive; 0 means the default.
    void SetOperationTimeout(std::uint32_t timeoutMs);

    // Channel callbacks; `user` is the SocketTransport.
    // Receive: bytes received, 0 when the peer closed, -1 on an error or a time-out.
    static int Recv(void* user, unsigned char* buffer, std::size_t length);
    // Send: bytes sent, 0 on an error or a time-out.
    static int Send(void* user, const unsigned char* buffer, std::size_t length);

private:
    // Sets the option on the descriptor unless it already holds `timeoutMs_`.
    static bool ApplyTimeout(int fd, int option, std::uint32_t timeoutMs, std::uint32_t& applied);

    // No time-out is known to be on a descriptor that was just connected or adopted.
    static constexpr std::uint32_t kNotApplied = 0;

    int fd_ = -1;
    int lastError_ = 0;
    std::uint32_t timeoutMs_ = kDefaultOperationTimeoutMs;
    // The time-outs the descriptor holds: set again only when they change, not
    // before every send and receive.
    std::uint32_t receiveTimeoutMs_ = kNotApplied;
    std::uint32_t sendTimeoutMs_ = kNotApplied;
};
