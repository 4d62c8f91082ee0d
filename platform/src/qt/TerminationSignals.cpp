#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <QSocketNotifier>

namespace k52::platform {
namespace {

// A signal handler may do next to nothing: it writes one byte into a socket
// pair that the event loop watches, and the loop does the real work.
int signalPipe[2] = {-1, -1};

void WriteSignalByte(int signalNumber)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool OpenSignalPipe()
{
    if (signalPipe[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
    return true;
}

}  // namespace

void OnTerminationSignal(QObject* context, std::function<void()> handler)
{
    if (!OpenSignalPipe())
        return;  // the signals keep their default action: the process still ends
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [handler = std::move(handler)] {
                         char bytes[16];
                         bool received = false;
                         while (::read(signalPipe[0], bytes, sizeof bytes) > 0)
                             received = true;
                         if (received)
                             handler();
                     });
}

}  // namespace k52::platform
