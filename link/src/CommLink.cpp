#include "link/CommLink.h"

#include "CommEntries.h"
#include "CommLinkContext.h"
#include "DllIdentity.h"
#include "link/DeviceExchange.h"
#include "link/LinkSettings.h"
#include "link/RandomSource.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The identity that command 0 reports: module 48, version 1.
constexpr std::uint16_t kModuleNumber = 48;
constexpr std::uint16_t kModuleVersion = 1;
// The peer name as the record gives it; at most the 14 characters of a
// controller's identification text, terminated or not.
std::string PeerNameOf(const CommLinkContext& ctx)
{
    if (!ctx.PeerName)
        return {};
    return std::string(ctx.PeerName, strnlen(ctx.PeerName, kCommPeerNameMax));
}

} // namespace

CommLink::CommLink(RandomSource random) : random_(random ? random : GenerateRandom) {}

std::int32_t CommLink::Command(std::uint32_t product, std::uint32_t command, void* out, const CommLinkContext* ctx,
                               std::uint32_t timeoutMs, std::uint32_t /*mode*/, std::uint32_t count,
                               std::uint32_t address, std::uint8_t* buffer)
{
    if (ctx && ctx->LinkKind != kCommLinkTcp)
        return ToInt(CommResult::WrongLinkKind);

    const auto count16 = static_cast<std::uint16_t>(count);
    CommResult result = CommResult::Failure;
    switch (command) {
    case kCommIdentity:
        FillDllIdentity(static_cast<DllIdentity*>(out), kModuleNumber, kModuleVersion, 0);
        result = CommResult::Success;
        break;
    case kCommOpen:
        result = Open(ctx, timeoutMs);
        break;
    case kCommClose:
        result = Close();
        break;
    case kCommCheck:
        result = CommResult::Success;
        break;
    case kCommReadBase:
        result = Read(product, DeviceArea::Base, timeoutMs, count16, address, buffer);
        break;
    case kCommReadCf:
        result = Read(product, DeviceArea::Cf, timeoutMs, count16, address, buffer);
        break;
    case kCommReadExtension:
        result = Read(product, DeviceArea::Extension, timeoutMs, count16, address, buffer);
        break;
    case kCommWriteBase:
        result = Write(product, DeviceArea::Base, timeoutMs, count16, address, buffer);
        break;
    case kCommWriteCf:
        result = Write(product, DeviceArea::Cf, timeoutMs, count16, address, buffer);
        break;
    case kCommWriteExtension:
        result = Write(product, DeviceArea::Extension, timeoutMs, count16, address, buffer);
        break;
    default:
        break; // 6, 9, 10 and above 12: nothing to do
    }
    return ToInt(result);
}

CommResult CommLink::Open(const CommLinkContext* ctx, std::uint32_t timeoutMs)
{
    if (open_)
        return CommResult::Success; // the first record fixes the peer for the link's life
    if (!ctx)
        return CommResult::ConnectionFailed;
    if (!socket_.Connect(ctx->IpAddress, ctx->TcpPort, timeoutMs))
        return CommResult::ConnectionFailed;

    const bool tlsOn = ctx->TlsFlag != 0;
    const std::string peerName = PeerNameOf(*ctx);
    TlsCredentials credentials;
    std::string problem;
    // Refused before anything is sent: no name means no name check.
    if (tlsOn && (peerName.empty() || !LoadTlsCredentials(ReadTlsCredentialFiles(), credentials, &problem))) {
        if (!problem.empty())
            std::fprintf(stderr, "%s\n", problem.c_str());
        Drop();
        return CommResult::ConnectionFailed;
    }
    channel_.Configure(tlsOn, peerName, std::move(credentials),
                       ChannelCallbacks{&socket_, SocketTransport::Recv, SocketTransport::Send, random_});
    socket_.SetOperationTimeout(handshakeTimeoutMs_);
    int handshake = channel_.Handshake();
    if (handshake != 0 && channel_.HandshakeFailedOnSplit()) {
        // A controller that sends its certificate chain does not fit the
        // 1024-byte fragments asked for: once more on a new connection,
        // without asking for them.
        channel_.AddTrace("TLS: the peer's handshake was split over 1024-byte fragments; connecting again "
                          "without the fragment-length extension");
        channel_.SetFragmentLengthAsked(false);
        if (socket_.Connect(ctx->IpAddress, ctx->TcpPort, timeoutMs)) {
            socket_.SetOperationTimeout(handshakeTimeoutMs_);
            handshake = channel_.Handshake();
        }
    }
    if (handshake != 0) {
        Drop();
        return CommResult::ConnectionFailed;
    }
    open_ = true;
    return CommResult::Success;
}

CommResult CommLink::Close()
{
    if (!open_)
        return CommResult::Success;
    // The descriptor is released even when close reports an error; the link
    // is closed either way, the error is still reported. No TLS close alert.
    const bool closed = socket_.Close();
    Drop();
    return closed ? CommResult::Success : CommResult::Failure;
}

void CommLink::Drop()
{
    socket_.Close();
    channel_.Reset();
    open_ = false;
}

CommResult CommLink::Read(std::uint32_t product, DeviceArea area, std::uint32_t timeoutMs, std::uint16_t count,
                          std::uint32_t address, std::uint8_t* destination)
{
    if (!open_)
        return CommResult::Failure;
    socket_.SetOperationTimeout(timeoutMs);
    return ExchangeRead(channel_, product, area, address, count, destination);
}

CommResult CommLink::Write(std::uint32_t product, DeviceArea area, std::uint32_t timeoutMs, std::uint16_t count,
                           std::uint32_t address, const std::uint8_t* source)
{
    if (!open_)
        return CommResult::Failure;
    socket_.SetOperationTimeout(timeoutMs);
    return ExchangeWrite(channel_, product, area, address, count, source);
}
