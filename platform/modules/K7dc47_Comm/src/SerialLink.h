// The one serial or USB link of the process: the commands of K52_COMM on a
// terminal named through the port table, speaking the controller frames.
#pragma once

#include "TtyTransport.h"

#include "link/CommResult.h"
#include "link/FrameProtocol.h"
#include "link/LinkCause.h"
#include "link/TlsChannel.h"

#include <cstdint>
#include <filesystem>
#include <string>

struct CommLinkContext;

class SerialLink {
public:
    std::int32_t Command(std::uint32_t product, std::uint32_t command, void* out, const CommLinkContext* ctx,
                         std::uint32_t timeoutMs, std::uint32_t count, std::uint32_t address, std::uint8_t* buffer);
    // Why the last open failed (kCommCauseNone after a success).
    const LinkCause& Cause() const { return cause_; }

private:
    CommResult Open(const CommLinkContext* ctx, std::uint32_t timeoutMs);
    CommResult Close();
    CommResult Exchange(bool write, std::uint32_t product, DeviceArea area, std::uint32_t timeoutMs,
                        std::uint16_t count, std::uint32_t address, std::uint8_t* buffer);

    bool open_ = false;
    LinkCause cause_;
    // The port and the device it was opened on, to tell a device gone.
    std::string portName_;
    std::filesystem::path device_;
    TtyTransport tty_;
    TlsChannel channel_; // without TLS: the terminal itself
};
