// A controller on 127.0.0.1 that speaks the controller frames over TCP, or
// over TLS as a server that requires a client certificate. It serves one
// connection at a time on its own thread, logs every request, can be told to
// misbehave, and stops when its owner stops it, or by itself when a lifetime
// it was given ends. The program written
// to it runs, with a simulator build given, on a thread of its own in the
// time of its clock, whether anything reads the controller or not.
#pragma once

#include "ControllerState.h"
#include "EmulatorWire.h"
#include "ProgramRunner.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace k52emu {

struct EmulatorOptions {
    std::uint16_t port = 0;          // 0: any free port
    bool tls = false;
    std::string certFile;            // server certificate (PEM)
    std::string keyFile;             // its key
    std::string caFile;              // authority that client certificates must chain to
    // 0: until Stop. A test's emulator lives as long as its test, however
    // long a busy machine makes that.
    std::chrono::milliseconds lifetime{0};
    // Another address (network byte order) to listen on besides loopback; 0: none.
    std::uint32_t alsoListenOn = 0;
    // The simulator build that runs the written program (a full path); none:
    // the controller holds its program but runs nothing.
    std::string simulatorModule;
    // The time the controller runs in; none: the steady clock.
    EmulatorClock clock;
};

enum class RequestKind { Read, Write, Other };

// What the emulator does instead of (or before) a normal reply.
enum class Fault {
    Delay,               // wait delayMs, then reply
    NoReply,             // say nothing, keep the connection
    CloseBeforeReply,
    CloseInsideReply,    // half the reply, then close
    PrefixAlone,         // the length prefix, a pause, then the rest
    OversizeLength,      // announce 65534 bytes
    OtherProduct,
    OtherCode,
    CountLarger,         // M = count + 1, with M bytes
    CountSmaller,        // M = count - 1
    CountZero,           // M = 0
    PublicBusy,
    PublicRejected,
    PublicAccepted,
    PublicOk,
    ForeignReply,        // a web server's page, longer than a read chunk, in place of the reply
    HoldReply,           // say nothing until ReleaseHeldReplies, then reply; a peer that hangs up gets nothing
    ReplyTwice,          // the reply, then the same again unasked
};

struct FaultRule {
    std::optional<RequestKind> kind;       // any kind when absent
    std::optional<std::uint32_t> address;  // any address when absent
    int nth = 0;                           // only the n-th matching request (1-based); 0: every one
    int times = -1;                        // fires this many times, then serves; -1: always
    Fault fault = Fault::NoReply;
    int delayMs = 0;
};

struct LogEntry {
    int connection = 0;
    RequestKind kind = RequestKind::Other;
    std::uint32_t code = 0;
    std::uint32_t address = 0;
    std::uint16_t count = 0;
    Bytes payload;
    Bytes request; // the whole request frame as received
    Bytes reply;   // the whole reply frame as sent (empty when none)
};

struct TlsSessionInfo {
    std::size_t maxFragmentLength = 0;
    std::string cipherSuite;
    std::string serverName; // SNI sent by the client
};

std::string ToJsonLine(const LogEntry& entry);

class ControllerEmulator {
public:
    explicit ControllerEmulator(EmulatorOptions options = {});
    ~ControllerEmulator();
    ControllerEmulator(const ControllerEmulator&) = delete;
    ControllerEmulator& operator=(const ControllerEmulator&) = delete;

    // Listens on 127.0.0.1 (and the other address given) and serves on a
    // thread; false when it cannot listen
    // or the TLS credentials do not load (Error() says why).
    bool Start();
    // Serves on a pseudo-terminal instead (the peer of the serial library):
    // raw bytes, the same frames, one peer at a time. PtyPath() names the
    // terminal the peer opens.
    bool StartPty();
    const std::string& PtyPath() const { return ptyPath_; }
    // On the pseudo-terminal, between requests: sends bytes that no request
    // asked for (an answer again, noise on the line); false when not sent.
    bool SendUnasked(const Bytes& bytes);
    // The bytes sent on the pseudo-terminal that wait in its input, not yet
    // read by the peer.
    std::size_t BytesOnTerminal() const;
    void Stop();
    std::uint16_t Port() const { return port_; }
    const std::string& Error() const { return error_; }
    // Cycles the written program has run since it last started (0: none, or no simulator).
    std::uint64_t CyclesRun();

    // `after`: the rule counts only the requests that come after one at that
    // address (not that one); from the first request when absent.
    void AddFault(const FaultRule& rule, std::optional<std::uint32_t> after = std::nullopt);
    void ClearFaults();
    void SetRefuseConnections(bool refuse) { refuseConnections_ = refuse; }
    // Held replies go out: those held now and those of later HoldReply faults.
    void ReleaseHeldReplies() { released_ = true; }

    // Runs `action` on the controller's state under the emulator's lock.
    template <class Action>
    auto WithState(Action action)
    {
        std::lock_guard lock(mutex_);
        return action(state_);
    }
    Bytes Read(AddressSpace space, std::uint32_t address, std::size_t count);

    std::vector<LogEntry> Log() const;
    void ClearLog();
    int Connections() const { return connections_; }
    TlsSessionInfo LastTlsSession() const;
    // Called with every entry as it is logged (k52emu --log); under the lock.
    void SetLogSink(std::function<void(const LogEntry&)> sink);
    // Called with an entry once its whole answer went out (k52emu
    // --replies); under the lock.
    void SetReplySink(std::function<void(const LogEntry&)> sink);

private:
    struct Connection;
    void Serve();
    void ServeConnection(int fd);
    void ServeFrames(Connection& connection);
    bool HandleRequest(Connection& connection, Bytes frame);
    std::optional<FaultRule> TakeFault(RequestKind kind, std::uint32_t address);
    bool Stopping() const;
    bool LoadRunner();
    // Starts the thread that keeps the program's run up to its clock.
    void StartRunning();
    // False when stopping, or when the peer of `peerFd` (none: -1) hung up.
    bool PauseMs(int ms, int peerFd = -1) const;
    // Waits for ReleaseHeldReplies; false when the peer hung up or the emulator stops.
    bool AwaitRelease(int peerFd) const;

    EmulatorOptions options_;
    std::string error_;
    int listenFd_ = -1;
    int otherListenFd_ = -1; // on options_.alsoListenOn
    int ptyMaster_ = -1;
    int ptyHold_ = -1;
    std::string ptyPath_;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::thread runnerThread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> refuseConnections_{false};
    std::atomic<bool> released_{false};
    std::atomic<int> connections_{0};
    std::chrono::steady_clock::time_point deadline_;

    mutable std::mutex mutex_;
    ControllerState state_;
    std::vector<LogEntry> log_;
    struct ActiveFault {
        FaultRule rule;
        std::optional<std::uint32_t> after;
        int seen = 0;        // matching requests seen
        bool armed = false;  // a request at `after` has come
    };
    std::vector<ActiveFault> faults_;
    TlsSessionInfo tlsInfo_;
    std::function<void(const LogEntry&)> sink_;
    std::function<void(const LogEntry&)> replySink_;
    struct TlsServer;
    std::unique_ptr<TlsServer> tls_;
    std::unique_ptr<ProgramRunner> runner_;
};

} // namespace k52emu
