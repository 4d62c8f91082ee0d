// The one link of the Ethernet driver: the commands of K52_COMM on a TCP
// socket, inside TLS when the link record asks for it.
#pragma once

#include "link/CommResult.h"
#include "link/DeviceExchange.h"
#include "link/FrameProtocol.h"
#include "link/LinkCause.h"
#include "link/LinkSettings.h"
#include "link/SocketTransport.h"
#include "link/TlsChannel.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct CommLinkContext;

// The TLS handshake of an open runs under this time-out unless the link is told otherwise.
inline constexpr std::uint32_t kDefaultHandshakeTimeoutMs = 12000;

class CommLink {
public:
    using RandomSource = int (*)(void* user, unsigned char* buffer, std::size_t length);

    // `random` feeds the TLS client (tests put a failing one in).
    explicit CommLink(RandomSource random = nullptr);

    // One call of K52_COMM, same arguments (the mode is not read).
    std::int32_t Command(std::uint32_t product, std::uint32_t command, void* out, const CommLinkContext* ctx,
                         std::uint32_t timeoutMs, std::uint32_t mode, std::uint32_t count, std::uint32_t address,
                         std::uint8_t* buffer);

    // Bounds every send and receive of the TLS handshake (a peer that accepts
    // and never answers); 0 means the transport's default.
    void SetHandshakeTimeout(std::uint32_t timeoutMs) { handshakeTimeoutMs_ = timeoutMs; }

    bool IsOpen() const { return open_; }
    const TlsChannel& Channel() const { return channel_; }
    // Why the last open or exchange failed (kCommCauseNone after a success).
    const LinkCause& Cause() const { return cause_; }

private:
    // What an open was asked for: kept so that a connection the controller
    // closed (a restart) can be opened again as it was.
    struct Peer {
        std::uint32_t ip = 0;
        std::uint16_t port = 0;
        bool tls = false;
        std::string name;
        std::uint32_t timeoutMs = 0;
    };

    CommResult Open(const CommLinkContext* ctx, std::uint32_t timeoutMs);
    // `linkWasOpen`: a connection of the open link is replaced, so a peer
    // that refuses it is one that went away.
    CommResult Connect(const Peer& peer, bool linkWasOpen = false);
    // Records why the handshake `error` failed.
    void ClassifyHandshakeFailure(int error, const Peer& peer, const TlsCredentialFiles& files);
    // Records why a controller that answered before dropped the connection:
    // it went away when nothing takes a connection at its address any more.
    void NoteDropped(const Peer& peer);
    // Before an exchange on a held link: a connection that is closed (by the
    // controller meanwhile, or by the link after an exchange out of step), or
    // that holds bytes no request asked for, is replaced by a new one, once.
    CommResult ReconnectUnlessClean();
    // After an exchange: a failure records what its reply tells of the peer,
    // and an exchange out of step closes the connection under the link.
    CommResult NoteExchange(CommResult result, ReplyFault fault);
    void NoteCause(CommResult result, ReplyFault fault);
    // Closes the connection and leaves the link open: the next exchange
    // connects again to the same peer.
    void DropConnection();
    CommResult Close();
    CommResult Read(std::uint32_t product, DeviceArea area, std::uint32_t timeoutMs, std::uint16_t count,
                    std::uint32_t address, std::uint8_t* destination);
    CommResult Write(std::uint32_t product, DeviceArea area, std::uint32_t timeoutMs, std::uint16_t count,
                     std::uint32_t address, const std::uint8_t* source);
    void Drop();

    RandomSource random_;
    bool open_ = false;
    // Whether an exchange went through since the link was opened (on this
    // connection or on one it replaced): a connection the peer then drops is
    // no sign that it speaks another protocol.
    bool exchanged_ = false;
    Peer peer_;
    LinkCause cause_;
    std::uint32_t handshakeTimeoutMs_ = kDefaultHandshakeTimeoutMs;
    SocketTransport socket_;
    TlsChannel channel_;
};
