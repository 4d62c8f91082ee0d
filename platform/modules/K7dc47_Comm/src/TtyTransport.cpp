#include "TtyTransport.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

constexpr std::uint32_t kDefaultTimeoutMs = 7000;

bool Await(int fd, short events, int timeoutMs)
{
    pollfd pfd{fd, events, 0};
    int ready;
    do {
        ready = poll(&pfd, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (pfd.revents & events);
}

} // namespace

bool TtyTransport::Open(const std::filesystem::path& device)
{
    Close();
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }
    termios settings{};
    if (!isatty(fd) || tcgetattr(fd, &settings) != 0) {
        lastError_ = errno ? errno : ENOTTY;
        ::close(fd);
        return false;
    }
    cfmakeraw(&settings);
    settings.c_cflag &= ~(CSTOPB | PARENB | CSIZE);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        lastError_ = errno;
        ::close(fd);
        return false;
    }
    lastError_ = 0;
    tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    return true;
}

bool TtyTransport::Close()
{
    if (fd_ < 0)
        return true;
    const int fd = fd_;
    fd_ = -1;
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
    if (self->fd_ < 0 || !Await(self->fd_, POLLIN, self->timeoutMs_))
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
    if (self->fd_ < 0 || !Await(self->fd_, POLLOUT, self->timeoutMs_))
        return 0;
    ssize_t sent;
    do {
        sent = ::write(self->fd_, buffer, length > INT_MAX ? INT_MAX : length);
    } while (sent < 0 && errno == EINTR);
    return sent < 0 ? 0 : static_cast<int>(sent);
}
