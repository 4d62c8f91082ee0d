// Helpers of the link tests: link records for loopback peers, a private
// config folder with the test credentials, and child processes (openssl
// s_server, k52emu) that the tests start and stop themselves.
#pragma once

#include "CommLinkContext.h"
#include "ControllerEmulator.h"

#include <sys/socket.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace linktest {

inline constexpr std::uint32_t kProduct = 247;
inline constexpr const char* kPeerName = "12345678123456";

std::string PkiFile(const std::string& name);

// A TCP link record for 127.0.0.1:port.
CommLinkContext LoopbackContext(std::uint16_t port, bool tls = false, const char* peerName = kPeerName);

// Emulator options for TLS with the server certificate `serverStem`.pem/.key.
k52emu::EmulatorOptions TlsOptions(const std::string& serverStem = "server");

// A fresh folder of this process alone under the temporary folder, removed
// with what it holds when destroyed: test programs run side by side (other
// checkouts, other seeds of the same program) never share a file there.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// XDG_CONFIG_HOME pointed at a fresh folder holding K52Comm.ini, which names
// the test authority and client credentials unless the caller overrides them.
class TempConfig {
public:
    TempConfig();
    const std::filesystem::path& Folder() const { return folder_.Path(); }
    void WriteIni(const std::string& text);
    void UseCredentials(const std::string& ca, const std::string& cert, const std::string& key);

private:
    TempFolder folder_;
};

// A child process with its standard output on a pipe; terminated when destroyed.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    bool Running() const { return pid_ > 0; }
    // Reads output until a line contains `text`; false after `timeout`.
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout);
    // Stops the child and returns everything it wrote.
    std::string StopAndCollect();
    // Sends the child a signal; false when it is not running.
    bool Signal(int signal) const;
    const std::string& Output() const { return output_; }

private:
    bool ReadSome(int ms);
    pid_t pid_ = -1;
    int outFd_ = -1;
    int inFd_ = -1;
    std::string output_;
};

// A loopback listener that is no controller, as a person may name by mistake
// (a web server, another service, a port that drops every caller).
class ForeignPeer {
public:
    enum class Manner {
        Silent,           // leaves each connection in its backlog: never a word
        ClosesAtOnce,     // accepts and closes, before any request
        AnswersAndCloses, // answers the first bytes it gets with `bytes`, then closes
        Greets,           // sends `bytes` as soon as it accepts, then keeps silent
    };
    // On `port`, or on a free one when it is 0.
    explicit ForeignPeer(Manner manner, std::string bytes = {}, std::uint16_t port = 0);
    ~ForeignPeer();
    ForeignPeer(const ForeignPeer&) = delete;
    ForeignPeer& operator=(const ForeignPeer&) = delete;
    // 0 when the listener could not be set up.
    std::uint16_t Port() const { return port_; }
    // Whether a connection waits in the backlog, within `timeoutMs` (a
    // guard: the caller waits for one it knows is coming).
    bool ConnectionWaiting(int timeoutMs) const;

private:
    void Serve();

    Manner manner_;
    std::string bytes_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// A loopback port of that socket type (SOCK_STREAM, SOCK_DGRAM) that nothing
// held a moment ago: bound, read, then let go; 0 when none could be had.
std::uint16_t FreeLoopbackPort(int type = SOCK_STREAM);

// Runs `call` (an exchange with a controller told to keep silent) on a thread
// of its own; once the emulator has its request, `abort` aborts the link.
// Gives the call's result when it ended after that, none when it still
// waited 30 s later: its own time-out must be far longer, so that only the
// abort can have ended it (the bound catches a freeze, it times nothing).
std::optional<std::int32_t> ResultOfCallEndedByAbort(const k52emu::ControllerEmulator& emulator,
                                                     const std::function<std::int32_t()>& call,
                                                     const std::function<void()>& abort);

} // namespace linktest
