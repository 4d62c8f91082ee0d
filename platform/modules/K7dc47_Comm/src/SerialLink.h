// The one serial or USB link of the process: the commands of K52_COMM on a
// terminal named through the port table, speaking the controller frames.
#pragma once

#include "TtyTransport.h"

#include "link/CommResult.h"
#include "link/FrameProtocol.h"
#include "link/LinkCause.h"
#include "link/TlsChannel.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

struct CommLinkContext;

class SerialLink {
public:
    // The line is clear once nothing has come for this long: the rest of a
    // reply on its way, even what a USB adapter holds back a while, comes
    // sooner.
    static constexpr std::chrono::milliseconds kQuietInterval{100};

    explicit SerialLink(LineClock clock = {}) : tty_(std::move(clock)) {}
    std::int32_t Command(std::uint32_t product, std::uint32_t command, void* out, const CommLinkContext* ctx,
                         std::uint32_t timeoutMs, std::uint32_t count, std::uint32_t address, std::uint8_t* buffer);
    // Why the link last failed, as far as it can tell: a cause holds until
    // the next open or an exchange that succeeds.
    const LinkCause& Cause() const { return cause_; }

private:
    CommResult Open(const CommLinkContext* ctx, std::uint32_t timeoutMs);
    CommResult Close();
    CommResult Exchange(bool write, std::uint32_t product, DeviceArea area, std::uint32_t timeoutMs,
                        std::uint16_t count, std::uint32_t address, std::uint8_t* buffer);
    // Before a request: after an exchange out of step, or with bytes waiting
    // that no request asked for, what the line holds and what still comes is
    // discarded until the line has been quiet for kQuietInterval. A failure
    // when it is not quiet within the call's time-out, which the exchange
    // then shares, or is gone.
    CommResult ClearLine();

    bool open_ = false;
    // The last exchange ended out of step with its request (ReplyFault):
    // bytes of it may still come, and none tells them from the next reply.
    bool outOfStep_ = false;
    // When the line was last read: whatever came since is still on it.
    std::chrono::steady_clock::time_point lineReadAt_;
    LinkCause cause_;
    // The port and the device it was opened on, to tell a device gone.
    std::string portName_;
    std::filesystem::path device_;
    TtyTransport tty_;
    TlsChannel channel_; // without TLS: the terminal itself
};
