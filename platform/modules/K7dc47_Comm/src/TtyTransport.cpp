#include "TtyTransport.h"

#include "link/LinkAbort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

constexpr std::uint32_t kDefaultTimeoutMs = 7000;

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

void TtyTransport::SetOperationTimeout(std::uint32_t timeoutMs)
{
    const std::uint32_t ms = timeoutMs ? timeoutMs : kDefaultTimeoutMs;
    timeoutMs_ = ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

int TtyTransport::Recv(void* user, unsigned char* buffer, std::size_t length)
{
    auto* self = static_cast<TtyTransport*>(user);
    if (self->fd_ < 0 || !Await(self->fd_, self->wake_, POLLIN, self->timeoutMs_))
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
    if (self->fd_ < 0 || !Await(self->fd_, self->wake_, POLLOUT, self->timeoutMs_))
        return 0;
    ssize_t sent;
    do {
        sent = ::write(self->fd_, buffer, length > INT_MAX ? INT_MAX : length);
    } while (sent < 0 && errno == EINTR);
    return sent < 0 ? 0 : static_cast<int>(sent);
}
