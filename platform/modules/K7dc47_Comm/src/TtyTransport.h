// A serial or USB terminal under the controller frames: raw 8N1 at 115200
// baud, and the receive and send callbacks of the channel, each bounded by
// what is left of the operation's time-out with poll(2) and ended at once by
// an abort of the link (an event descriptor of its own, polled beside the
// terminal).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

// The clock that tells how long the line has been quiet; none: the steady
// clock. A test gives one of its own.
using LineClock = std::function<std::chrono::steady_clock::time_point()>;

// What clearing the line came to.
enum class LineClearing : std::uint8_t {
    Quiet,   // nothing came for the quiet interval; what came was discarded
    Busy,    // the line was not quiet before the operation's time-out had passed
    Gone,    // the device hung up or failed
    Aborted, // the link was aborted
};

class TtyTransport {
public:
    explicit TtyTransport(LineClock clock = {});
    TtyTransport(const TtyTransport&) = delete;
    TtyTransport& operator=(const TtyTransport&) = delete;
    ~TtyTransport() { Close(); }

    // Opens the device (never as the controlling terminal) and sets it raw;
    // false when it does not open, is no terminal or the link is aborted
    // (ECANCELED).
    bool Open(const std::filesystem::path& device);
    bool Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The errno of the last failed Open; 0 after a success.
    int LastError() const { return lastError_; }
    // Begins an operation that ends within `timeoutMs` (0: the default) on
    // the line's clock: every wait of it, clearing the line, sending and
    // receiving, takes from that one time, and none outlasts it.
    void BeginOperation(std::uint32_t timeoutMs);

    // Now on the line's clock.
    std::chrono::steady_clock::time_point Now() const;
    // Whether bytes wait to be read while nothing was asked of the line;
    // does not wait or read.
    bool BytesWaiting() const;
    // Reads and discards what the line holds and what still comes, until
    // nothing has come for `quiet` on the line's clock, counted from
    // `quietSince` (the moment the line was last read) or from the last
    // byte discarded; gives up when the operation's time-out has passed, the
    // line quiet or not: nothing would be left of it for the request.
    LineClearing DiscardUntilQuiet(std::chrono::steady_clock::time_point quietSince,
                                   std::chrono::milliseconds quiet);

    static int Recv(void* user, unsigned char* buffer, std::size_t length);
    static int Send(void* user, const unsigned char* buffer, std::size_t length);

private:
    LineClock clock_;
    int fd_ = -1;
    int wake_ = -1;  // readable once the link is aborted
    int lastError_ = 0;
    // When the operation begun last must end, on the line's clock.
    std::chrono::steady_clock::time_point deadline_;

    // What is left of the operation's time, in whole milliseconds rounded
    // up; 0 once it has passed.
    int MsLeft() const;
};
