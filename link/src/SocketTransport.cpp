#include "link/SocketTransport.h"

#include "link/LinkAbort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

std::uint32_t EffectiveTimeout(std::uint32_t timeoutMs)
{
    return timeoutMs == 0 ? kDefaultOperationTimeoutMs : timeoutMs;
}

bool SetTimeoutOption(int fd, int option, std::uint32_t timeoutMs)
{
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeoutMs / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeoutMs % 1000) * 1000);
    return setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

// Waits for a non-blocking connect to finish; 0 when it connected, else the
// errno of the failure (ETIMEDOUT when the time ran out).
int AwaitConnect(int fd, std::uint32_t timeoutMs)
{
    pollfd pfd{fd, POLLOUT, 0};
    int ready;
    do {
        ready = poll(&pfd, 1, static_cast<int>(timeoutMs));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return errno;
    if (ready == 0)
        return ETIMEDOUT;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

int ClampToInt(std::size_t length) { return length > INT_MAX ? INT_MAX : static_cast<int>(length); }

} // namespace

bool SocketTransport::Connect(std::uint32_t ipNetworkOrder, std::uint16_t port, std::uint32_t timeoutMs)
{
    Close();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }
    // Refused while the links are aborted: the connection was given up.
    if (!WatchLinkDescriptor(fd)) {
        lastError_ = ECANCELED;
        ::close(fd);
        return false;
    }

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = ipNetworkOrder;
    bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
    lastError_ = connected ? 0 : errno;
    if (!connected && lastError_ == EINPROGRESS) {
        lastError_ = AwaitConnect(fd, EffectiveTimeout(timeoutMs));
        connected = lastError_ == 0;
    }
    // Transfers are blocking, bounded by the socket time-out options. Every
    // exchange is a small request awaiting its answer (TLS adds records of its
    // own): without TCP_NODELAY each one would wait for the delayed ACK.
    const int noDelay = 1;
    if (!connected || LinkAborted() || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay) != 0) {
        if (connected)
            lastError_ = LinkAborted() ? ECANCELED : errno;
        UnwatchLinkDescriptor(fd);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool SocketTransport::Close()
{
    receiveTimeoutMs_ = sendTimeoutMs_ = kNotApplied;
    if (fd_ < 0)
        return true;
    const int fd = fd_;
    fd_ = -1;
    UnwatchLinkDescriptor(fd);
    // On Linux the descriptor is released even when close reports an error.
    return ::close(fd) == 0;
}

void SocketTransport::SetOperationTimeout(std::uint32_t timeoutMs)
{
    timeoutMs_ = EffectiveTimeout(timeoutMs);
}

bool SocketTransport::ApplyTimeout(int fd, int option, std::uint32_t timeoutMs, std::uint32_t& applied)
{
    if (applied == timeoutMs)
        return true;
    if (!SetTimeoutOption(fd, option, timeoutMs))
        return false;
    applied = timeoutMs;
    return true;
}

int SocketTransport::Recv(void* user, unsigned char* buffer, std::size_t length)
{
    auto* self = static_cast<SocketTransport*>(user);
    if (self->fd_ < 0 || LinkAborted() || !ApplyTimeout(self->fd_, SO_RCVTIMEO, self->timeoutMs_, self->receiveTimeoutMs_))
        return -1;
    ssize_t got;
    do {
        got = recv(self->fd_, buffer, static_cast<std::size_t>(ClampToInt(length)), 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        self->lastError_ = (errno == EAGAIN || errno == EWOULDBLOCK) ? ETIMEDOUT : errno;
    else
        self->lastError_ = got == 0 ? ECONNRESET : 0; // the end of the stream counts as a reset
    return got < 0 ? -1 : static_cast<int>(got);
}

int SocketTransport::Send(void* user, const unsigned char* buffer, std::size_t length)
{
    auto* self = static_cast<SocketTransport*>(user);
    if (self->fd_ < 0 || LinkAborted() || !ApplyTimeout(self->fd_, SO_SNDTIMEO, self->timeoutMs_, self->sendTimeoutMs_))
        return 0;
    ssize_t sent;
    do {
        sent = send(self->fd_, buffer, static_cast<std::size_t>(ClampToInt(length)), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        self->lastError_ = (errno == EAGAIN || errno == EWOULDBLOCK) ? ETIMEDOUT : errno;
    return sent < 0 ? 0 : static_cast<int>(sent);
}

bool SocketTransport::PeerClosed() const
{
    if (fd_ < 0)
        return true;
    pollfd pfd{fd_, POLLIN | POLLRDHUP, 0};
    if (poll(&pfd, 1, 0) <= 0)
        return false;
    if (pfd.revents & (POLLRDHUP | POLLHUP | POLLERR))
        return true;
    // Readable with nothing asked: either bytes the peer sent unasked
    // (BytesWaiting), or the end of the stream.
    unsigned char probe;
    const ssize_t got = recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

bool SocketTransport::BytesWaiting() const
{
    if (fd_ < 0)
        return false;
    unsigned char probe;
    ssize_t got;
    do {
        got = recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    return got > 0;
}
