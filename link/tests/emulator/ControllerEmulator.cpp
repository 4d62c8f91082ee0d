/*
 * Plays a controller at the far end of a link, over plain TCP, TLS or a pseudo-terminal. A serving
 * thread cuts the incoming bytes into length-prefixed frames, and each one is decoded, matched
 * against the fault rules, applied to the emulated memory, logged and then answered. When a
 * simulator module is loaded, a second thread keeps its program running on the same memory. The
 * mutex guards that memory, the fault rules, the log and the sinks, and is released before a reply
 * is delayed or sent. Start or StartPty prepares the descriptors before launching the threads;
 * Stop joins the threads before closing the descriptors.
 */
#include "ControllerEmulator.h"

#include <arpa/inet.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EmulatorDatalog.h"
#include "link/RandomPool.h"

namespace k52emu {
namespace {

// Upper bound of a single wait for input, so that loops get back to checking for a stop; also the
// pause between two passes of the program runner.
constexpr int kPollMs = 50;
// Looked at between handshake steps, so a silent client is dropped one receive time-out after it
// at the latest.
constexpr std::chrono::milliseconds kHandshakeLimit{15000};
// Public error codes the emulator answers with.
constexpr std::uint32_t kOk = 1, kBusy = 2, kBadFrame = 4, kRejected = 7, kAccepted = 8;

struct CodeInfo {
    RequestKind kind;
    AddressSpace space;
};

// Maps a request code to its direction and memory area; in each area the write code is the read
// code plus 13 (3 and 16, 19 and 32, 35 and 48). Any other code gives nothing, which HandleRequest
// answers with kBadFrame.
std::optional<CodeInfo> Classify(std::uint32_t code)
{
    switch (code) {
    case 3: return CodeInfo{RequestKind::Read, AddressSpace::Base};
    case 16: return CodeInfo{RequestKind::Write, AddressSpace::Base};
    case 19: return CodeInfo{RequestKind::Read, AddressSpace::Extended};
    case 32: return CodeInfo{RequestKind::Write, AddressSpace::Extended};
    case 35: return CodeInfo{RequestKind::Read, AddressSpace::Modules};
    case 48: return CodeInfo{RequestKind::Write, AddressSpace::Modules};
    default: return std::nullopt;
    }
}

// getrandom may deliver fewer bytes than asked or be interrupted, so the loop goes on until the
// buffer is full; any other error fails the whole request.
bool FillRandom(unsigned char* buffer, std::size_t length)
{
    std::size_t filled = 0;
    while (filled < length) {
        const ssize_t got = getrandom(buffer + filled, length - filled, 0);
        if (got < 0 && errno != EINTR)
            return false;
        if (got > 0)
            filled += static_cast<std::size_t>(got);
    }
    return true;
}

// Random bytes drawn from the system in blocks: each record's IV would
// otherwise cost a system call.
int Random(void*, unsigned char* buffer, std::size_t length)
{
    // One pool per thread, so drawing bytes needs no lock. The result follows mbedTLS: 0 for
    // success, negative for failure.
    thread_local RandomPool pool;
    return pool.Take(buffer, length, FillRandom) ? 0 : -1;
}

// Also true when the peer hung up or the descriptor is in error, since poll reports those as
// events; the read that follows then finds out which.
bool WaitReadable(int fd, int ms)
{
    pollfd pfd{fd, POLLIN, 0};
    return poll(&pfd, 1, ms) > 0;
}

// Receives once; the socket's receive time-out (kPollMs) bounds the wait.
// Bytes received, 0 when the peer closed, -1 on an error, -2 when nothing came.
int ReceiveOnce(int fd, unsigned char* buffer, std::size_t length)
{
    const ssize_t got = recv(fd, buffer, length, 0);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -2 : -1;
    return static_cast<int>(got);
}

bool SendAll(int fd, const unsigned char* bytes, std::size_t length)
{
    for (std::size_t sent = 0; sent < length;) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write
        // to a closed peer into an error instead of a SIGPIPE that would end the process.
        const ssize_t n = send(fd, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The socket under a TLS session (outside the anonymous namespace: a
// Connection points to one). It reads ahead what the socket holds, so that
// a record's header and body come in one receive, and while a reply is being
// written it gathers the reply's records for one send.
struct SocketBio {
    int fd = -1;
    // Room for a full TLS record: 16 KiB of content plus its header and protection bytes.
    std::array<unsigned char, 17 * 1024> in{};
    // The bytes not yet handed over are those from inBegin up to inEnd; equal values mean that the
    // buffer is empty.
    std::size_t inBegin = 0, inEnd = 0;
    // Set by Connection::Send and cleared by Flush; outside a reply, as in the handshake, records
    // go straight to the socket.
    bool gathering = false;
    Bytes out;

    static int Send(void* context, const unsigned char* buffer, std::size_t length)
    {
        auto* bio = static_cast<SocketBio*>(context);
        // While gathering, every byte is reported as sent, so the TLS layer never sees a partial
        // write here. A socket failure comes to light only in Flush.
        if (bio->gathering) {
            bio->out.insert(bio->out.end(), buffer, buffer + length);
            return static_cast<int>(length);
        }
        const ssize_t sent = send(bio->fd, buffer, length, MSG_NOSIGNAL);
        return sent < 0 ? MBEDTLS_ERR_NET_SEND_FAILED : static_cast<int>(sent);
    }

    static int Recv(void* context, unsigned char* buffer, std::size_t length)
    {
        auto* bio = static_cast<SocketBio*>(context);
        // The socket is read only once the buffer is used up. For a record with a 5-byte header
        // and 100 bytes of body that arrived whole, the first call asks for 5 and fetches 105; the
        // second is served from memory.
        if (bio->inBegin == bio->inEnd) {
            const int got = ReceiveOnce(bio->fd, bio->in.data(), bio->in.size());
            if (got == -2)
                return MBEDTLS_ERR_SSL_WANT_READ;
            if (got < 0)
                return MBEDTLS_ERR_NET_RECV_FAILED;
            bio->inBegin = 0;
            bio->inEnd = static_cast<std::size_t>(got);
            if (got == 0)
                return 0;
        }
        const std::size_t count = std::min(length, bio->inEnd - bio->inBegin);
        std::memcpy(buffer, bio->in.data() + bio->inBegin, count);
        bio->inBegin += count;
        return static_cast<int>(count);
    }

    // Sends what was gathered; false when the socket refused it.
    bool Flush()
    {
        // Gathering ends and the buffer is emptied even when the send fails, so nothing of a
        // broken reply leaks into the next one.
        gathering = false;
        const bool sent = SendAll(fd, out.data(), out.size());
        out.clear();
        return sent;
    }
};

namespace {

// A listening TCP socket on address:port (network byte order address); the
// port it got, or -1 with `error` set.
int Listen(std::uint32_t host, std::uint16_t port, std::uint16_t& bound, std::string& error)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    // Lets the port be bound again while connections of an earlier run still linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = host;
    socklen_t length = sizeof address;
    // With port 0 the system picks a free port; getsockname then writes the real one into the
    // address, from which `bound` is taken.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        char text[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &host, text, sizeof text);
        error = std::string("cannot listen on ") + text + ": " + std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return -1;
    }
    bound = ntohs(address.sin_port);
    return fd;
}

const char* KindName(RequestKind kind)
{
    switch (kind) {
    case RequestKind::Read: return "read";
    case RequestKind::Write: return "write";
    default: return "other";
    }
}

// Tells whether a write reaches the memory under a given fault; without a fault it does. PublicOk
// and PublicAccepted store the data, while PublicBusy, PublicRejected and the faults not listed
// leave the memory as it was, even if a normal-looking reply goes out.
bool StoresWrite(std::optional<Fault> fault)
{
    return !fault || *fault == Fault::Delay || *fault == Fault::PrefixAlone || *fault == Fault::PublicOk ||
           *fault == Fault::PublicAccepted || *fault == Fault::HoldReply || *fault == Fault::ReplyTwice;
}

// What a web server sends: a page longer than the 2048 bytes a plain link
// reads at once, and than the 1024 of a TLS record.
Bytes ForeignPage()
{
    // The body is 12 + 3000 + 15 = 3027 bytes, which is the Content-Length announced.
    const std::string body = "<html><body>" + std::string(3000, 'x') + "</body></html>\n";
    const std::string page = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
    return Bytes(page.begin(), page.end());
}

// Faults that change what the reply says, not how it is sent.
bool SendsWholeReply(Fault fault)
{
    // HandleRequest deals with these one by one after its main sending branch.
    switch (fault) {
    case Fault::NoReply:
    case Fault::CloseBeforeReply:
    case Fault::CloseInsideReply:
    case Fault::PrefixAlone:
    case Fault::OversizeLength:
        return false;
    default:
        return true;
    }
}

} // namespace

// The byte fields are written as hexadecimal and the kind is a fixed word, so nothing needs JSON
// escaping. The caller adds the line end.
std::string ToJsonLine(const LogEntry& entry)
{
    return "{\"connection\":" + std::to_string(entry.connection) + ",\"kind\":\"" + KindName(entry.kind) +
           "\",\"code\":" + std::to_string(entry.code) + ",\"address\":" + std::to_string(entry.address) +
           ",\"count\":" + std::to_string(entry.count) + ",\"payload\":\"" + ToHex(entry.payload) +
           "\",\"request\":\"" + ToHex(entry.request) + "\",\"reply\":\"" + ToHex(entry.reply) + "\"}";
}

// Server credentials and configuration, shared by every TLS connection.
struct ControllerEmulator::TlsServer {
    // The configuration keeps pointers to these certificates and the key, and to this object for
    // the name callback; it must stay in place for as long as sessions use it.
    mbedtls_x509_crt cert;
    mbedtls_x509_crt ca;
    mbedtls_pk_context key;
    mbedtls_ssl_config config;
    std::string serverName; // last SNI seen

    TlsServer()
    {
        mbedtls_x509_crt_init(&cert);
        mbedtls_x509_crt_init(&ca);
        mbedtls_pk_init(&key);
        mbedtls_ssl_config_init(&config);
    }
    ~TlsServer()
    {
        // Freed first, since it refers to the key and the certificates.
        mbedtls_ssl_config_free(&config);
        mbedtls_pk_free(&key);
        mbedtls_x509_crt_free(&ca);
        mbedtls_x509_crt_free(&cert);
    }

    // Called by mbedTLS during the handshake when the client names a server. The name is not
    // null-terminated, hence the length; returning 0 accepts any name and keeps the one
    // certificate configured.
    static int RecordName(void* self, mbedtls_ssl_context*, const unsigned char* name, std::size_t length)
    {
        static_cast<TlsServer*>(self)->serverName.assign(reinterpret_cast<const char*>(name), length);
        return 0;
    }

    // Returns an empty string on success, otherwise the error text that Start hands on.
    std::string Load(const EmulatorOptions& options)
    {
        // A positive result means that some certificates of the file did not parse; such a file is
        // refused as well.
        if (mbedtls_x509_crt_parse_file(&cert, options.certFile.c_str()) != 0)
            return "cannot load the server certificate " + options.certFile;
        if (mbedtls_pk_parse_keyfile(&key, options.keyFile.c_str(), nullptr) != 0)
            return "cannot load the server key " + options.keyFile;
        if (mbedtls_x509_crt_parse_file(&ca, options.caFile.c_str()) != 0)
            return "cannot load the client authority " + options.caFile;
        if (mbedtls_ssl_config_defaults(&config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM,
                                        MBEDTLS_SSL_PRESET_DEFAULT) != 0)
            return "cannot configure TLS";
        // The handshake fails for a client that shows no certificate, or one that does not chain
        // to the authority loaded above.
        mbedtls_ssl_conf_authmode(&config, MBEDTLS_SSL_VERIFY_REQUIRED);
        // As the controllers: nothing older than TLS 1.2.
        mbedtls_ssl_conf_min_version(&config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
        mbedtls_ssl_conf_rng(&config, Random, nullptr);
        mbedtls_ssl_conf_ca_chain(&config, &ca, nullptr);
        mbedtls_ssl_conf_sni(&config, RecordName, this);
        if (mbedtls_ssl_conf_own_cert(&config, &cert, &key) != 0)
            return "server certificate and key do not match";
        return {};
    }
};

// One accepted connection: the socket, inside TLS when the emulator runs it.
struct ControllerEmulator::Connection {
    int fd = -1;
    int id = 0;
    mbedtls_ssl_context* ssl = nullptr;
    bool terminal = false;    // the master side of a pseudo-terminal: read and write
    SocketBio* bio = nullptr; // the session's transport, with ssl

    // Bytes received, 0 when the peer closed, -1 on an error, -2 when nothing came yet.
    int Recv(std::uint8_t* buffer, std::size_t length)
    {
        if (ssl) {
            const int got = mbedtls_ssl_read(ssl, buffer, length);
            // Not an error: the session just has no complete record yet, and the caller gets the
            // chance to check for a stop.
            if (got == MBEDTLS_ERR_SSL_WANT_READ || got == MBEDTLS_ERR_SSL_WANT_WRITE)
                return -2;
            // The TLS way of closing in good order, reported like a closed plain socket.
            if (got == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY)
                return 0;
            return got < 0 ? -1 : got;
        }
        if (!terminal)
            return ReceiveOnce(fd, buffer, length);
        // A terminal has no receive time-out like the one set on sockets, so the wait is bounded
        // with poll before reading.
        if (!WaitReadable(fd, kPollMs))
            return -2;
        const ssize_t got = read(fd, buffer, length);
        return got < 0 ? -1 : static_cast<int>(got);
    }

    bool Send(const std::uint8_t* bytes, std::size_t length)
    {
        if (!ssl && !terminal)
            return SendAll(fd, bytes, length);
        if (ssl)
            bio->gathering = true; // the records of these bytes leave in one send
        std::size_t sent = 0;
        while (sent < length) {
            int result;
            if (ssl) {
                // One call writes at most one record. With a fragment limit of 1024, a reply of
                // 3000 bytes takes three calls: 1024, 1024 and 952. After a want result `sent` is
                // unchanged, so the call is repeated with the same arguments, as mbedTLS requires.
                result = mbedtls_ssl_write(ssl, bytes + sent, length - sent);
                if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
                    continue;
            } else {
                result = static_cast<int>(write(fd, bytes + sent, length - sent));
            }
            if (result <= 0)
                break;
            sent += static_cast<std::size_t>(result);
        }
        // Flush stands on the left so that it runs even after a failed write; otherwise the
        // session would stay in gathering mode.
        return ssl ? bio->Flush() && sent == length : sent == length;
    }
};

ControllerEmulator::ControllerEmulator(EmulatorOptions options) : options_(std::move(options)) {}

ControllerEmulator::~ControllerEmulator()
{
    Stop();
}

// The written program runs when a simulator build is given.
bool ControllerEmulator::LoadRunner()
{
    // A runner already loaded is kept, so starting again after a stop does not load the module a
    // second time.
    if (options_.simulatorModule.empty() || runner_)
        return true;
    auto runner = std::make_unique<ProgramRunner>(options_.clock);
    if (!runner->Load(options_.simulatorModule, error_))
        return false;
    // Loading is done without the lock; only attaching to the memory needs it. runner_ is set
    // last, so a failed load leaves it null.
    std::lock_guard lock(mutex_);
    runner->Attach(state_);
    runner_ = std::move(runner);
    return true;
}

void ControllerEmulator::StartRunning()
{
    if (!runner_)
        return;
    // Catching up often keeps each pass short: a request never waits on the
    // cycles of a long time nobody read.
    runnerThread_ = std::thread([this] {
        while (!Stopping()) {
            {
                std::lock_guard lock(mutex_);
                runner_->CatchUp(state_);
            }
            PauseMs(kPollMs);
        }
    });
}

std::uint64_t ControllerEmulator::CyclesRun()
{
    // Gives 0 when no simulator module was loaded.
    std::lock_guard lock(mutex_);
    return runner_ ? runner_->CyclesRun() : 0;
}

bool ControllerEmulator::Start()
{
    if (!LoadRunner())
        return false;
    if (options_.tls) {
        tls_ = std::make_unique<TlsServer>();
        error_ = tls_->Load(options_);
        if (!error_.empty())
            return false;
    }
    listenFd_ = Listen(htonl(INADDR_LOOPBACK), options_.port, port_, error_); // loopback unless told otherwise
    if (listenFd_ < 0)
        return false;
    if (options_.alsoListenOn != 0) {
        std::uint16_t samePort = 0;
        // port_ now holds the port really obtained, so both addresses share one number even when
        // port 0 was asked for; samePort merely receives it again.
        otherListenFd_ = Listen(options_.alsoListenOn, port_, samePort, error_);
        if (otherListenFd_ < 0) {
            close(listenFd_);
            listenFd_ = -1;
            return false;
        }
    }
    // The deadline and the stop flag must be set before the threads start, since their loops test
    // both at once.
    deadline_ = std::chrono::steady_clock::now() + options_.lifetime;
    stop_ = false;
    thread_ = std::thread([this] { Serve(); });
    StartRunning();
    return true;
}

bool ControllerEmulator::StartPty()
{
    if (!LoadRunner())
        return false;
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of this process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || !ptsname(master)) {
        error_ = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0)
            close(master);
        return false;
    }
    ptyPath_ = ptsname(master);
    // Our own end of the terminal stays open, raw, so that the peer may come and go.
    ptyHold_ = open(ptyPath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (ptyHold_ < 0 || tcgetattr(ptyHold_, &settings) != 0) {
        error_ = "cannot open " + ptyPath_;
        close(master);
        return false;
    }
    // In its default mode a terminal echoes input and translates characters such as carriage
    // returns, which would corrupt binary frames.
    cfmakeraw(&settings);
    tcsetattr(ptyHold_, TCSANOW, &settings);
    ptyMaster_ = master;
    {
        std::lock_guard lock(mutex_);
        // Over the serial link the erase mailboxes erase the program; the
        // preparation write only the extended area.
        state_.SetPrepareErasesApplication(false);
    }
    deadline_ = std::chrono::steady_clock::now() + options_.lifetime;
    stop_ = false;
    // The terminal counts as a single connection for the whole run. When ServeFrames returns,
    // because of foreign bytes or a fault that closes, only the bytes pending there are lost;
    // after a short pause serving resumes on the same descriptor.
    thread_ = std::thread([this] {
        Connection connection{ptyMaster_, ++connections_, nullptr, true};
        while (!Stopping()) {
            ServeFrames(connection);
            PauseMs(10);
        }
    });
    StartRunning();
    return true;
}

// Puts the bytes on the terminal just as given, with no length prefix and no log entry. The
// temporary Connection borrows the descriptor and does not close it. False when no terminal is
// open.
bool ControllerEmulator::SendUnasked(const Bytes& bytes)
{
    if (ptyMaster_ < 0)
        return false;
    Connection terminal{ptyMaster_, 0, nullptr, true};
    return terminal.Send(bytes.data(), bytes.size());
}

// Asks our held end of the terminal, which shares its input queue with the peer's: the count is
// what the emulator wrote and the peer has not read yet.
std::size_t ControllerEmulator::BytesOnTerminal() const
{
    int waiting = 0;
    if (ptyHold_ < 0 || ioctl(ptyHold_, FIONREAD, &waiting) != 0 || waiting < 0)
        return 0;
    return static_cast<std::size_t>(waiting);
}

void ControllerEmulator::Stop()
{
    // The order matters: raise the flag, join the threads, then close. Closing sooner would pull
    // descriptors from under a running thread, and their numbers could be given to other files.
    // Each one is then set to -1, so a second call, as from the destructor, finds nothing left to
    // close.
    stop_ = true;
    for (std::thread* thread : {&thread_, &runnerThread_})
        if (thread->joinable())
            thread->join();
    for (int* fd : {&listenFd_, &otherListenFd_, &ptyMaster_, &ptyHold_}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

// A lifetime of zero means no time limit; only Stop ends the run then.
bool ControllerEmulator::Stopping() const
{
    return stop_ || (options_.lifetime.count() > 0 && std::chrono::steady_clock::now() >= deadline_);
}

// Holds a reply back until released_ is set. False when the emulator stops or the peer hangs up
// first, and the reply is then not sent. A negative descriptor means there is no peer to watch, so
// it just sleeps in steps of 10 ms.
bool ControllerEmulator::AwaitRelease(int peerFd) const
{
    while (!released_) {
        if (Stopping())
            return false;
        if (peerFd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        pollfd peer{peerFd, POLLRDHUP, 0};
        if (poll(&peer, 1, 10) > 0 && (peer.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
            return false;
    }
    return true;
}

// Waits in steps of at most 10 ms so that a stop cuts it short: 500 ms takes about 50 steps. True
// when the full time went by; 0 ms returns true at once. Only a hang-up is polled for, so further
// request bytes do not wake it.
bool ControllerEmulator::PauseMs(int ms, int peerFd) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (Stopping())
            return false;
        if (peerFd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
            continue;
        }
        // A peer that hung up gets no answer: the next connection is served.
        pollfd peer{peerFd, POLLRDHUP, 0};
        if (poll(&peer, 1, std::min(ms, 10)) > 0 && (peer.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
            return false;
    }
    return true;
}

// Serves one connection at a time: until ServeConnection returns, further clients wait in the
// listen backlog.
void ControllerEmulator::Serve()
{
    while (!Stopping()) {
        pollfd listening[2] = {{listenFd_, POLLIN, 0}, {otherListenFd_, POLLIN, 0}};
        // The second entry is left out when there is no other listener. If both are ready, the
        // first is accepted now and the other on the next pass.
        if (poll(listening, otherListenFd_ >= 0 ? 2 : 1, kPollMs) <= 0)
            continue;
        const int fd = accept4((listening[0].revents & POLLIN) ? listenFd_ : otherListenFd_, nullptr, nullptr,
                               SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // The peer sees its connection succeed and then close at once; such a connection does not
        // get a number.
        if (refuseConnections_) {
            close(fd);
            continue;
        }
        // Replies inside TLS go out in several records: no waiting between them.
        const int noDelay = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        // Receives wait at most kPollMs, so that a stop is seen; no poll before each.
        const timeval wait{0, kPollMs * 1000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ++connections_;
        ServeConnection(fd);
        close(fd);
    }
}

void ControllerEmulator::ServeConnection(int fd)
{
    Connection connection{fd, connections_, nullptr};
    auto bio = std::make_unique<SocketBio>();
    bio->fd = fd;
    mbedtls_ssl_context ssl;
    mbedtls_ssl_init(&ssl);
    // Frees the session on every way out. It is declared after bio and ssl, so it runs before
    // either is destroyed, while the transport the session points to still exists.
    struct Cleanup {
        mbedtls_ssl_context* ssl;
        ~Cleanup() { mbedtls_ssl_free(ssl); }
    } cleanup{&ssl};

    if (tls_) {
        if (mbedtls_ssl_setup(&ssl, &tls_->config) != 0)
            return;
        mbedtls_ssl_set_bio(&ssl, bio.get(), SocketBio::Send, SocketBio::Recv, nullptr);
        const auto limit = std::chrono::steady_clock::now() + kHandshakeLimit;
        int result;
        // Each want-read has waited kPollMs in the receive.
        while ((result = mbedtls_ssl_handshake(&ssl)) == MBEDTLS_ERR_SSL_WANT_READ ||
               result == MBEDTLS_ERR_SSL_WANT_WRITE) {
            if (Stopping() || std::chrono::steady_clock::now() > limit)
                return;
        }
        if (result != 0)
            return;
        // Held to the end of this block only: ServeFrames below must start without it, because
        // HandleRequest takes the same mutex.
        std::lock_guard lock(mutex_);
        tlsInfo_.maxFragmentLength = mbedtls_ssl_get_output_max_frag_len(&ssl);
        const char* suite = mbedtls_ssl_get_ciphersuite(&ssl);
        tlsInfo_.cipherSuite = suite ? suite : "";
        tlsInfo_.serverName = tls_->serverName;
        connection.ssl = &ssl;
        connection.bio = bio.get();
    }

    ServeFrames(connection);
}

// Returns when the peer closes, on an error, on bytes that cannot be a frame, when HandleRequest
// asks to close, or on a stop.
void ControllerEmulator::ServeFrames(Connection& connection)
{
    // Requests may arrive in pieces or back to back: serve each whole frame.
    Bytes pending;
    std::uint8_t chunk[4096];
    while (!Stopping()) {
        const int got = connection.Recv(chunk, sizeof chunk);
        if (got == -2)
            continue;
        if (got <= 0)
            return;
        pending.insert(pending.end(), chunk, chunk + got);
        // A message begins with a field tag, whose field number is never 0:
        // bytes that do not (a TLS client's hello on a plain controller) are
        // no frame, and the connection is dropped as a controller does.
        if (pending.size() >= 3 && (pending[2] >> 3) == 0)
            return;
        while (pending.size() >= 2) {
            // The prefix is little-endian and does not count itself: 05 01 announces 261 bytes, so
            // the frame takes 263. An incomplete frame stays in `pending` until more arrives.
            const std::size_t total = 2u + (pending[0] | (pending[1] << 8));
            if (pending.size() < total)
                break;
            if (!HandleRequest(connection, Bytes(pending.begin(), pending.begin() + total)))
                return;
            if (pending.size() == total)
                pending.clear(); // the usual case: one request at a time
            else
                pending.erase(pending.begin(), pending.begin() + total);
        }
    }
}

// Finds the fault for a request; the caller holds the mutex. The first rule that fits wins, and
// later rules do not count that request as seen. With nth = 3 a rule lets two matching requests
// pass and strikes on the third alone. A positive `times` counts down to 0, where the rule is
// spent; a negative one does not wear out.
std::optional<FaultRule> ControllerEmulator::TakeFault(RequestKind kind, std::uint32_t address)
{
    std::optional<FaultRule> taken;
    for (ActiveFault& active : faults_) {
        FaultRule& rule = active.rule;
        if (taken || (active.after && !active.armed) || (rule.kind && *rule.kind != kind) ||
            (rule.address && *rule.address != address) || rule.times == 0)
            continue;
        ++active.seen;
        if (rule.nth != 0 && active.seen != rule.nth)
            continue;
        if (rule.times > 0)
            --rule.times;
        taken = rule;
    }
    // Armed after the match: the request the rule waits for is not one it counts.
    for (ActiveFault& active : faults_)
        if (active.after && *active.after == address)
            active.armed = true;
    return taken;
}

// Answers one whole frame, prefix included. The result tells ServeFrames whether to go on with
// this connection: false after a failed send, a fault that closes, or a wait cut short.
bool ControllerEmulator::HandleRequest(Connection& connection, Bytes frame)
{
    LogEntry entry;
    entry.connection = connection.id;
    std::optional<FaultRule> fault;
    Bytes message;
    {
        // Memory, fault rules and program runner are used under one lock, so a request sees no
        // half-finished cycle. It ends with this block, so a delayed reply does not hold up the
        // runner thread.
        std::lock_guard lock(mutex_);
        const auto request = DecodeDeviceRequest(frame.data() + 2, frame.size() - 2);
        entry.request = std::move(frame);
        const auto info = request ? Classify(request->code) : std::nullopt;
        auto data = info ? SplitRequestData(request->data, info->kind == RequestKind::Write) : std::nullopt;
        // A frame that does not decode, an unknown code and malformed data all end here. Such
        // requests are logged but neither use up nor arm a fault rule.
        if (!data) {
            message = EncodePublicReply(kBadFrame);
        } else {
            entry.kind = info->kind;
            entry.code = request->code;
            entry.address = data->address;
            entry.count = data->count;
            fault = TakeFault(info->kind, data->address);
            const std::optional<Fault> kind = fault ? std::optional(fault->fault) : std::nullopt;
            std::uint32_t product = request->product;
            std::uint32_t code = request->code;
            // Flipping the lowest bit always gives a different product number.
            if (kind == Fault::OtherProduct)
                product ^= 1;
            // Always another code than the one asked: 19 is answered as 3, anything else as 19.
            if (kind == Fault::OtherCode)
                code = code == 19 ? 3 : 19;

            if (info->kind == RequestKind::Read) {
                // The altered count drives both the announced number and the bytes read, so the
                // reply agrees with itself but not with the request: asked for 4, CountLarger
                // announces and reads 5.
                std::size_t count = data->count;
                if (kind == Fault::CountLarger)
                    count += 1;
                else if (kind == Fault::CountSmaller && count > 0)
                    count -= 1;
                else if (kind == Fault::CountZero)
                    count = 0;
                // The count goes out high byte first, unlike the frame prefix: 300 becomes 01 2C.
                Bytes reply{static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
                if (runner_)
                    runner_->BeforeRead(state_, info->space, data->address, count);
                const Bytes bytes = state_.Read(info->space, DatalogByteAddress(info->space, data->address), count);
                reply.insert(reply.end(), bytes.begin(), bytes.end());
                message = EncodeDeviceReply(product, code, reply);
            } else {
                if (StoresWrite(kind))
                    state_.ApplyWrite(info->space, data->address, data->payload);
                // The modules area answers publicly: its codes do not parse in a device reply.
                message = info->space == AddressSpace::Modules ? EncodePublicReply(kOk)
                                                                : EncodeDeviceReply(product, code, request->data);
            }
            // These replace the reply after the memory was dealt with, so the answer and the
            // stored data may disagree on purpose.
            if (kind == Fault::PublicBusy)
                message = EncodePublicReply(kBusy);
            else if (kind == Fault::PublicRejected)
                message = EncodePublicReply(kRejected);
            else if (kind == Fault::PublicAccepted)
                message = EncodePublicReply(kAccepted);
            else if (kind == Fault::PublicOk)
                message = EncodePublicReply(kOk);
            entry.payload = std::move(data->payload);
        }
    }

    Bytes reply = Framed(message);
    // Without a fault this reads Delay, which alters no bytes; that is why the tests for sending
    // below also look at `fault` itself.
    const Fault kind = fault ? fault->fault : Fault::Delay;
    // What goes out is settled, and logged, before anything is sent: a peer
    // that has its answer finds the request in the log.
    if (kind == Fault::NoReply || kind == Fault::CloseBeforeReply) {
        reply.clear();
    } else if (kind == Fault::CloseInsideReply) {
        // The prefix still announces the full length, so the peer is left waiting for the missing
        // half when the connection closes.
        reply.resize(reply.size() / 2);
    } else if (kind == Fault::OversizeLength) {
        // Read as little-endian this announces 65534 bytes, while the body keeps its real size.
        reply[0] = 0xFE;
        reply[1] = 0xFF;
    } else if (kind == Fault::ForeignReply) {
        // Sent without a prefix: a peer that takes the first two letters, 48 54, for a length
        // reads 21576.
        reply = ForeignPage();
    }
    entry.reply = reply;
    std::optional<LogEntry> answered;
    {
        std::lock_guard lock(mutex_);
        // Copied before the entry moves into the log, and only if someone listens for replies.
        // Both sinks run on the serving thread with the mutex held, so a slow one also holds up
        // the program runner.
        if (replySink_)
            answered = entry;
        log_.push_back(std::move(entry));
        if (sink_)
            sink_(log_.back());
    }

    bool keepOpen = true;
    bool sent = true;
    if (fault && kind == Fault::Delay)
        keepOpen = PauseMs(fault->delayMs, connection.terminal ? -1 : connection.fd);
    else if (fault && kind == Fault::HoldReply)
        keepOpen = AwaitRelease(connection.terminal ? -1 : connection.fd);
    if (!fault || SendsWholeReply(kind)) {
        sent = keepOpen && connection.Send(reply.data(), reply.size());
        // The repeat goes apart, as a late answer would; the sink hears of
        // the reply once both went out.
        if (sent && fault && kind == Fault::ReplyTwice)
            sent = PauseMs(50) && connection.Send(reply.data(), reply.size());
        if (sent && answered) {
            // Tested again under the lock, as the sink may have been replaced or removed while the
            // reply was being sent.
            std::lock_guard lock(mutex_);
            if (replySink_)
                replySink_(*answered);
        }
    } else if (kind == Fault::CloseBeforeReply) {
        keepOpen = false;
    } else if (kind == Fault::CloseInsideReply) {
        connection.Send(reply.data(), reply.size());
        keepOpen = false;
    } else if (kind == Fault::PrefixAlone) {
        // The two prefix bytes travel alone and the rest follows 50 ms later, so the peer has to
        // join two receives into one frame.
        sent = connection.Send(reply.data(), 2) && PauseMs(50) &&
               connection.Send(reply.data() + 2, reply.size() - 2);
    } else if (kind == Fault::OversizeLength) {
        sent = connection.Send(reply.data(), reply.size());
    }
    return keepOpen && sent;
}

// Rules are tried in the order they were added. One given an `after` address sleeps until a
// request for that address has been handled, and applies from the next request on.
void ControllerEmulator::AddFault(const FaultRule& rule, std::optional<std::uint32_t> after)
{
    std::lock_guard lock(mutex_);
    faults_.push_back({rule, after});
}

void ControllerEmulator::ClearFaults()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// Reads the memory directly, without the address conversion and the call to the runner that a read
// request goes through.
Bytes ControllerEmulator::Read(AddressSpace space, std::uint32_t address, std::size_t count)
{
    std::lock_guard lock(mutex_);
    return state_.Read(space, address, count);
}

// Returns a copy, which the caller can walk through while the serving thread goes on adding
// entries.
std::vector<LogEntry> ControllerEmulator::Log() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

void ControllerEmulator::ClearLog()
{
    std::lock_guard lock(mutex_);
    log_.clear();
}

// Describes the last handshake that succeeded; a failed one leaves these values untouched.
TlsSessionInfo ControllerEmulator::LastTlsSession() const
{
    std::lock_guard lock(mutex_);
    return tlsInfo_;
}

// Called for each request before its reply is sent. An empty function turns it off.
void ControllerEmulator::SetLogSink(std::function<void(const LogEntry&)> sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

// Called only after a whole reply went out, so requests under faults such as NoReply,
// CloseInsideReply or PrefixAlone do not reach it, though the log sink hears of them.
void ControllerEmulator::SetReplySink(std::function<void(const LogEntry&)> sink)
{
    std::lock_guard lock(mutex_);
    replySink_ = std::move(sink);
}

} // namespace k52emu
