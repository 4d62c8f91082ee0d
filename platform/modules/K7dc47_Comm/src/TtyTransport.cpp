#include "TtyTransport.h"

#include "link/LinkAbort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

namespace {

constexpr std::uint32_t kDefaultTimeoutMs = 7000;
// The longest single wait while the line is cleared: the clock, not the
// wait, tells when the line has been quiet long enough.
constexpr std::chrono::milliseconds kClearingSlice{10};

// Whether the terminal is ready for `events` within the time-out; false at
// once when the link is aborted (its event descriptor turns readable).
bool Await(int fd, int wake, short events, int timeoutMs)
{
    pollfd pfd[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
    int ready;
    do {
        ready = poll(pfd, 2, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && !pfd[1].revents && !LinkAborted() && (pfd[0].revents & events);
}

} // namespace

TtyTransport::TtyTransport(LineClock clock) : clock_(std::move(clock))
{
    if (!clock_)
        clock_ = [] { return std::chrono::steady_clock::now(); };
}

bool TtyTransport::Open(const std::filesystem::path& device)
{
    Close();
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        lastError_ = errno;
        return false;
    }
    if (!WatchLinkWaker(wake)) {
        ::close(wake);
        lastError_ = ECANCELED;
        return false;
    }
    const auto fail = [&](int fd, int error) {
        if (fd >= 0)
            ::close(fd);
        UnwatchLinkWaker(wake);
        ::close(wake);
        lastError_ = error;
        return false;
    };
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(-1, errno);
    termios settings{};
    if (!isatty(fd) || tcgetattr(fd, &settings) != 0)
        return fail(fd, errno ? errno : ENOTTY);
    cfmakeraw(&settings);
    settings.c_cflag &= ~(CSTOPB | PARENB | CSIZE);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        return fail(fd, errno);
    lastError_ = 0;
    tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    wake_ = wake;
    return true;
}

bool TtyTransport::Close()
{
    if (fd_ < 0)
        return true;
    const int fd = fd_;
    fd_ = -1;
    // Unwatched before it closes: an abort never writes to a number the
    // system has handed out again.
    UnwatchLinkWaker(wake_);
    ::close(wake_);
    wake_ = -1;
    return ::close(fd) == 0;
}

void TtyTransport::BeginOperation(std::uint32_t timeoutMs)
{
    const std::uint32_t ms = timeoutMs ? timeoutMs : kDefaultTimeoutMs;
    deadline_ = Now() + std::chrono::milliseconds(ms);
}

int TtyTransport::MsLeft() const
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

std::chrono::steady_clock::time_point TtyTransport::Now() const
{
    return clock_();
}

bool TtyTransport::BytesWaiting() const
{
    if (fd_ < 0)
        return false;
    pollfd pfd{fd_, POLLIN, 0};
    int ready;
    do {
        ready = poll(&pfd, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (pfd.revents & POLLIN);
}

LineClearing TtyTransport::DiscardUntilQuiet(std::chrono::steady_clock::time_point quietSince,
                                             std::chrono::milliseconds quiet)
{
    using std::chrono::milliseconds;
    if (fd_ < 0)
        return LineClearing::Gone;
    unsigned char scratch[256];
    for (;;) {
        if (LinkAborted())
            return LineClearing::Aborted;
        // The terminal does not block: what it holds, a piece at a time.
        ssize_t got;
        do {
            got = ::read(fd_, scratch, sizeof scratch);
        } while (got < 0 && errno == EINTR);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            return LineClearing::Gone; // hung up (a device unplugged) or failed
        const auto now = Now();
        if (got > 0)
            quietSince = now;
        // The clearing's time is the request's: once it has passed, a line
        // quiet only now leaves the request none to be answered in.
        if (now >= deadline_)
            return LineClearing::Busy;
        if (now - quietSince >= quiet)
            return LineClearing::Quiet;
        if (got > 0)
            continue;
        // Until the next byte, at most what the interval still asks.
        const auto left = std::min({std::chrono::duration_cast<milliseconds>(quiet - (now - quietSince)),
                                    std::chrono::ceil<milliseconds>(deadline_ - now), kClearingSlice});
        Await(fd_, wake_, POLLIN, static_cast<int>(std::max(left, milliseconds{1}).count()));
    }
}

int TtyTransport::Recv(void* user, unsigned char* buffer, std::size_t length)
{
    auto* self = static_cast<TtyTransport*>(user);
    if (self->fd_ < 0 || !Await(self->fd_, self->wake_, POLLIN, self->MsLeft()))
        return -1;
    ssize_t got;
    do {
        got = ::read(self->fd_, buffer, length > INT_MAX ? INT_MAX : length);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<int>(got);
}

int TtyTransport::Send(void* user, const unsigned char* buffer, std::size_t length)
{
    auto* self = static_cast<TtyTransport*>(user);
    if (self->fd_ < 0 || !Await(self->fd_, self->wake_, POLLOUT, self->MsLeft()))
        return 0;
    ssize_t sent;
    do {
        sent = ::write(self->fd_, buffer, length > INT_MAX ? INT_MAX : length);
    } while (sent < 0 && errno == EINTR);
    return sent < 0 ? 0 : static_cast<int>(sent);
}
