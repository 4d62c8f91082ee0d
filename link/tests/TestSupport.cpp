/*
 * Gives the link tests their surroundings: link records and TLS options for loopback, a temporary
 * config folder, child processes on pipes, and a listener that behaves like something other than a
 * controller. Each resource belongs to an object whose destructor releases it, so a test that
 * stops early still cleans up. Set-up failures are not thrown but left in the object's state (an
 * empty folder, a pid of -1, a port of 0), which the caller can check. A child's output gathers in
 * one buffer that waiting, stopping and reading share. The foreign peer works on its own thread,
 * which a byte on a pipe ends before its descriptors are closed.
 */
#include "TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

namespace linktest {

std::string PkiFile(const std::string& name)
{
    return std::string(K52_TEST_PKI_DIR) + "/" + name;
}

CommLinkContext LoopbackContext(std::uint16_t port, bool tls, const char* peerName)
{
    // Value-initialised, so each field not set below is zero.
    CommLinkContext ctx{};
    ctx.LinkKind = kCommLinkTcp;
    ctx.TcpPort = port;
    ctx.IpAddress = htonl(INADDR_LOOPBACK);
    ctx.TlsFlag = tls ? 1 : 0;
    ctx.PeerName = peerName;
    ctx.TimeoutMs = 7000;
    return ctx;
}

k52emu::EmulatorOptions TlsOptions(const std::string& serverStem)
{
    k52emu::EmulatorOptions options;
    options.tls = true;
    options.certFile = PkiFile(serverStem + ".pem");
    options.keyFile = PkiFile(serverStem + ".key");
    options.caFile = PkiFile("ca.pem");
    return options;
}

TempFolder::TempFolder()
{
    // mkdtemp replaces the six X's in place, hence the writable string. When it fails folder_
    // stays empty, and the destructor then removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "k52link-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        folder_ = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!folder_.empty())
        std::filesystem::remove_all(folder_, ignored);
}

TempConfig::TempConfig()
{
    // The variable belongs to the whole process, so the TempConfig built last decides which folder
    // it names.
    setenv("XDG_CONFIG_HOME", folder_.Path().c_str(), 1);
    UseCredentials(PkiFile("ca.pem"), PkiFile("client.pem"), PkiFile("client.key"));
}

void TempConfig::WriteIni(const std::string& text)
{
    // The temporary stream truncates the old file and closes at the end of this statement, so the
    // whole text is written before the caller goes on.
    std::ofstream(folder_.Path() / "K52Comm.ini") << text;
}

void TempConfig::UseCredentials(const std::string& ca, const std::string& cert, const std::string& key)
{
    WriteIni("[Link]\nTlsCaFile=" + ca + "\nTlsCertFile=" + cert + "\nTlsKeyFile=" + key + "\n");
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv)
{
    int out[2], in[2];
    // Close-on-exec drops the child's copies of the pipe ends at execvp, while the dup2 copies on
    // 0, 1 and 2 stay open. Otherwise the child would hold the write end of its own input and
    // never see it close.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stream buffers that
        // the fork copied from the test program.
        _exit(127);
    }
    // With the parent's write end closed, reading reports the end of output once the child's side
    // is gone.
    close(out[1]);
    close(in[0]);
    outFd_ = out[0];
    inFd_ = in[1]; // kept open: s_server ends when its input closes
}

ChildProcess::~ChildProcess()
{
    StopAndCollect();
}

// Appends at most one chunk to output_. False covers a time-out, the end of the output and an
// error alike.
bool ChildProcess::ReadSome(int ms)
{
    pollfd pfd{outFd_, POLLIN, 0};
    if (outFd_ < 0 || poll(&pfd, 1, ms) <= 0)
        return false;
    char buffer[4096];
    const ssize_t got = read(outFd_, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
}

bool ChildProcess::WaitFor(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The search covers all output so far, so a text split over two reads is found and one that
    // came earlier returns at once.
    while (output_.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        ReadSome(50);
    }
    return true;
}

bool ChildProcess::Signal(int signal) const
{
    // The check on pid_ matters: kill with -1 would signal every process the user may signal.
    return pid_ > 0 && kill(pid_, signal) == 0;
}

std::string ChildProcess::StopAndCollect()
{
    if (pid_ > 0) {
        // Output is drained until 100 ms pass in silence, so that a child still writing can finish
        // before it is terminated. The second drain, after waitpid, takes what was left in the
        // pipe. A repeated call, such as the destructor's, only returns the same text.
        while (ReadSome(100)) {
        }
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        while (ReadSome(0)) {
        }
        pid_ = -1;
    }
    if (outFd_ >= 0)
        close(outFd_);
    if (inFd_ >= 0)
        close(inFd_);
    outFd_ = inFd_ = -1;
    return output_;
}

std::uint16_t FreeLoopbackPort(int type)
{
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is still 0, so bind lets the system choose one and getsockname reads it
    // back.
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

ForeignPeer::ForeignPeer(Manner manner, std::string bytes, std::uint16_t port)
    : manner_(manner), bytes_(std::move(bytes))
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    // Lets a port named by the caller be bound again while old connections on it still linger in
    // TIME_WAIT.
    if (listener_ >= 0)
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(wake_, O_CLOEXEC) != 0)
        return;
    port_ = ntohs(address.sin_port);
    // A silent peer needs no thread: the system completes connections into the backlog without an
    // accept.
    if (manner_ != Manner::Silent)
        thread_ = std::thread([this] { Serve(); });
}

ForeignPeer::~ForeignPeer()
{
    if (thread_.joinable()) {
        // Serve polls without a time-out, so this byte is what wakes it. The join comes before the
        // closes because the thread still uses these descriptors.
        const char stop = 0;
        (void)!write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0)
            close(fd);
}

bool ForeignPeer::ConnectionWaiting(int timeoutMs) const
{
    pollfd listening{listener_, POLLIN, 0};
    return poll(&listening, 1, timeoutMs) > 0 && (listening.revents & POLLIN) != 0;
}

void ForeignPeer::Serve()
{
    std::vector<int> kept; // connections greeted and left open
    int answering = -1;    // a connection whose first bytes are awaited
    for (;;) {
        // The third entry counts only while a connection awaits its answer; otherwise poll is told
        // of two.
        pollfd fds[3] = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}, {answering, POLLIN, 0}};
        if (poll(fds, answering >= 0 ? 3 : 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        if (answering >= 0 && fds[2].revents) {
            char request[4096];
            if (recv(answering, request, sizeof request, 0) > 0)
                (void)!send(answering, bytes_.data(), bytes_.size(), MSG_NOSIGNAL);
            close(answering);
            answering = -1;
        }
        if (fds[1].revents & POLLIN) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            switch (manner_) {
            case Manner::AnswersAndCloses:
                // One caller is awaited at a time, so a newer connection displaces an older one
                // that has sent nothing yet.
                if (answering >= 0)
                    close(answering);
                answering = fd;
                break;
            case Manner::Greets:
                (void)!send(fd, bytes_.data(), bytes_.size(), MSG_NOSIGNAL);
                kept.push_back(fd);
                break;
            default:
                close(fd);
                break;
            }
        }
    }
    if (answering >= 0)
        close(answering);
    for (int fd : kept)
        close(fd);
}

// The emulator's log must be empty at the start: an earlier entry would end the wait below at
// once, and the abort could come before the request.
std::optional<std::int32_t> ResultOfCallEndedByAbort(const k52emu::ControllerEmulator& emulator,
                                                     const std::function<std::int32_t()>& call,
                                                     const std::function<void()>& abort)
{
    std::promise<std::int32_t> done;
    std::future<std::int32_t> result = done.get_future();
    std::thread waiting([&] { done.set_value(call()); });
    // The request is with the controller, which keeps silent.
    while (emulator.Log().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    abort();
    const bool ended = result.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // The thread refers to locals of this function, so it is joined even when the 30 s ran out;
    // the call then has to end by its own time-out.
    waiting.join();
    return ended ? std::optional<std::int32_t>(result.get()) : std::nullopt;
}

} // namespace linktest
