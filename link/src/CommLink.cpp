#include "link/CommLink.h"

#include "CommEntries.h"
#include "CommLinkContext.h"
#include "DllIdentity.h"
#include "link/DeviceExchange.h"
#include "link/LinkAbort.h"
#include "link/LinkSettings.h"
#include "link/RandomSource.h"
#include "link/TlsFailureText.h"

#include <mbedtls/error.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/x509.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A refusal comes at once; a controller that takes the connection late is
// still there.
constexpr std::uint32_t kDropProbeTimeoutMs = 1000;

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
    cause_.Clear();
    exchanged_ = false;
    if (!ctx)
        return CommResult::ConnectionFailed;
    // TLS when the record asks for it and the user has set the secure link
    // up; a controller reached without those settings speaks plain TCP.
    Peer peer{ctx->IpAddress, ctx->TcpPort, ctx->TlsFlag != 0 && TlsSettingsPresent(), PeerNameOf(*ctx), timeoutMs};
    const CommResult result = Connect(peer);
    if (result == CommResult::Success)
        peer_ = std::move(peer);
    return result;
}

CommResult CommLink::Connect(const Peer& peer, bool linkWasOpen)
{
    const std::string endpoint = EndpointText(peer.ip, peer.port);
    const std::string settingsFile = LinkSettingsFile().string();
    TlsCredentials credentials;
    const TlsCredentialFiles files = peer.tls ? ReadTlsCredentialFiles() : TlsCredentialFiles{};
    if (peer.tls) {
        // Refused before anything is sent: no name means no name check.
        if (peer.name.empty()) {
            cause_.Set(kCommCauseNameDiffers, {endpoint, ""});
            return CommResult::ConnectionFailed;
        }
        std::string problem;
        CredentialFailure failure;
        if (!LoadTlsCredentials(files, credentials, &problem, &failure)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            cause_.Set(failure.keyExposed ? kCommCauseKeyExposed : kCommCauseCredentials,
                       {failure.file.string(), settingsFile});
            return CommResult::ConnectionFailed;
        }
    }
    if (!socket_.Connect(peer.ip, peer.port, peer.timeoutMs)) {
        // A connection given up by the person says nothing of the address.
        // Refused where the open link's controller answered: it went away
        // while the link was in use, which is not an address nobody serves.
        if (const int error = socket_.LastError(); error == ETIMEDOUT)
            cause_.Set(kCommCauseNoAnswer, {endpoint});
        else if (error != ECANCELED)
            cause_.Set(linkWasOpen ? kCommCauseLinkLost : kCommCauseNothingListens, {endpoint});
        return CommResult::ConnectionFailed;
    }
    channel_.Configure(peer.tls, peer.name, std::move(credentials),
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
        if (socket_.Connect(peer.ip, peer.port, peer.timeoutMs)) {
            socket_.SetOperationTimeout(handshakeTimeoutMs_);
            handshake = channel_.Handshake();
        }
    }
    if (handshake != 0) {
        // A handshake cut by an abort (the person's give-up, or the workshop's
        // on an exchange past its time-out) says nothing of the peer.
        if (!LinkAborted())
            ClassifyHandshakeFailure(handshake, peer, files);
        Drop();
        return CommResult::ConnectionFailed;
    }
    open_ = true;
    return CommResult::Success;
}

namespace {

// The connection failed under the handshake, as against a message of the
// peer that the workshop could not take.
bool IsTransportError(int error)
{
    return error == MBEDTLS_ERR_NET_RECV_FAILED || error == MBEDTLS_ERR_NET_SEND_FAILED ||
           error == MBEDTLS_ERR_NET_CONN_RESET || error == MBEDTLS_ERR_SSL_CONN_EOF;
}

} // namespace

// Each cause names the file a person acts on: the authority or the
// certificate that was used, or what turned TLS on. The first error of the
// handshake tells what happened: the retry only meets a closed connection.
void CommLink::ClassifyHandshakeFailure(int error, const Peer& peer, const TlsCredentialFiles& files)
{
    const std::string endpoint = EndpointText(peer.ip, peer.port);
    const std::uint32_t flags = channel_.VerifyFlags();
    if (error == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED || flags != 0) {
        // A name that differs is the more precise cause when several are
        // found; an authority that did not sign the certificate comes before
        // its dates or its key, which another authority's would not mend.
        const std::string ca = files.caFile.string();
        if (flags & MBEDTLS_X509_BADCERT_CN_MISMATCH)
            cause_.Set(kCommCauseNameDiffers, {endpoint, peer.name});
        else if (flags & MBEDTLS_X509_BADCERT_NOT_TRUSTED)
            cause_.Set(kCommCauseCertificateUntrusted, {endpoint, ca});
        else if (flags & MBEDTLS_X509_BADCERT_EXPIRED)
            cause_.Set(kCommCauseCertificateExpired, {endpoint, channel_.PeerValidTo(), ca});
        else if (flags & MBEDTLS_X509_BADCERT_FUTURE)
            cause_.Set(kCommCauseCertificateNotYetValid, {endpoint, channel_.PeerValidFrom()});
        else if (flags & (MBEDTLS_X509_BADCERT_BAD_KEY | MBEDTLS_X509_BADCERT_BAD_PK | MBEDTLS_X509_BADCERT_BAD_MD))
            cause_.Set(kCommCauseCertificateKeyRefused, {endpoint, ca});
        else
            cause_.Set(kCommCauseCertificateUntrusted, {endpoint, ca});
        return;
    }
    const int firstError = channel_.HandshakeFirstError();
    if (firstError == MBEDTLS_ERR_SSL_FATAL_ALERT_MESSAGE) {
        // Before its hello the controller has not seen the workshop's
        // certificate: an alert then says the two sides share no suite, no
        // version or no kind of key.
        const int alert = channel_.PeerAlert();
        if (channel_.HandshakeHeardPeerHello() && AlertJudgesOwnCertificate(alert))
            cause_.Set(kCommCausePeerRefused, {endpoint, files.certFile.string()});
        else
            cause_.Set(kCommCauseTlsNotAgreed, {endpoint, TlsAlertText(alert)});
        return;
    }
    const int transportError = socket_.LastError();
    if (transportError == ETIMEDOUT) {
        cause_.Set(kCommCauseNoAnswer, {endpoint});
        return;
    }
    if (channel_.HandshakeHeardPeerHello()) {
        // Dropped once its hello was heard: a controller that does not accept
        // the workshop's certificate closes the connection while the workshop
        // is still sending it, before its alert can be read.
        if (IsTransportError(firstError))
            cause_.Set(kCommCausePeerRefused, {endpoint, files.certFile.string()});
        else
            cause_.Set(kCommCauseTlsNotAgreed, {endpoint, TlsErrorText(firstError)});
        return;
    }
    // It answered in TLS records, whatever the workshop could not take in them.
    if (channel_.HandshakeHeardTlsRecord()) {
        cause_.Set(kCommCauseTlsNotAgreed, {endpoint, TlsErrorText(firstError)});
        return;
    }
    // A controller that answered over TLS before and now drops the new
    // connection at the hello is going away or coming back, as when it
    // restarts: its listener still takes connections it will not serve.
    if (exchanged_) {
        NoteDropped(peer);
        return;
    }
    // Bytes that are no TLS record, or a peer that drops the connection at
    // the client's hello: the controller speaks plain TCP.
    cause_.Set(kCommCausePeerNotTls, {endpoint, TlsSettingsSource().string()});
}

// A controller that stops drops its connections, and those its listener
// took in its last moment, then refuses: a drop followed by a refusal is a
// link lost to a controller gone, where one that still takes a connection is
// coming back.
void CommLink::NoteDropped(const Peer& peer)
{
    const std::string endpoint = EndpointText(peer.ip, peer.port);
    SocketTransport probe;
    const std::uint32_t waitMs =
        peer.timeoutMs == 0 ? kDropProbeTimeoutMs : std::min(peer.timeoutMs, kDropProbeTimeoutMs);
    const bool refused = !probe.Connect(peer.ip, peer.port, waitMs) && probe.LastError() == ECONNREFUSED;
    cause_.Set(refused ? kCommCauseLinkLost : kCommCausePeerGone, {endpoint});
}

CommResult CommLink::ReconnectUnlessClean()
{
    const char* why = nullptr;
    if (!socket_.IsOpen())
        why = "connecting again";
    else if (socket_.PeerClosed())
        why = "the controller closed the connection; connecting again";
    else if (socket_.BytesWaiting() || channel_.HoldsUnreadBytes())
        why = "bytes came that no request asked for; connecting again";
    if (!why)
        return CommResult::Success;
    channel_.AddTrace(why);
    const Peer peer = peer_;
    Drop();
    // A controller that stays away fails the exchange as a dead connection
    // does; the cause tells the rest. A peer that comes back keeps the cause
    // of the failure that went before until an exchange succeeds: what the
    // reply of the first connection told (foreign bytes) stays true of it
    // when the next one is only dropped.
    if (Connect(peer, true) != CommResult::Success)
        return CommResult::Failure;
    peer_ = peer;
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

void CommLink::DropConnection()
{
    channel_.AddTrace("the exchange left the connection out of step; closed, the next exchange connects again");
    socket_.Close();
    channel_.Reset();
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
    if (const CommResult reopened = ReconnectUnlessClean(); reopened != CommResult::Success)
        return reopened;
    socket_.SetOperationTimeout(timeoutMs);
    ReplyFault fault = ReplyFault::None;
    const CommResult result = ExchangeRead(channel_, product, area, address, count, destination, &fault);
    return NoteExchange(result, fault);
}

CommResult CommLink::Write(std::uint32_t product, DeviceArea area, std::uint32_t timeoutMs, std::uint16_t count,
                           std::uint32_t address, const std::uint8_t* source)
{
    if (!open_)
        return CommResult::Failure;
    if (const CommResult reopened = ReconnectUnlessClean(); reopened != CommResult::Success)
        return reopened;
    socket_.SetOperationTimeout(timeoutMs);
    ReplyFault fault = ReplyFault::None;
    const CommResult result = ExchangeWrite(channel_, product, area, address, count, source, &fault);
    return NoteExchange(result, fault);
}

CommResult CommLink::NoteExchange(CommResult result, ReplyFault fault)
{
    NoteCause(result, fault);
    // Without a reply that answers this request alone, bytes of this exchange
    // may still come (a late answer, the rest of a foreign one) or came
    // unasked, and nothing tells them from the next exchange's reply: that
    // one goes out on a new connection. The link itself stays open.
    if (fault != ReplyFault::None)
        DropConnection();
    return result;
}

void CommLink::NoteCause(CommResult result, ReplyFault fault)
{
    if (result == CommResult::Success) {
        exchanged_ = true;
        cause_.Clear();
        return;
    }
    // An exchange the person gave up tells nothing of the peer.
    if (LinkAborted())
        return;
    const std::string endpoint = EndpointText(peer_.ip, peer_.port);
    // Bytes that are no frame: whatever listens there answered, in another
    // protocol (a web server, another service). What it does next, close or
    // keep silent, tells nothing more of it.
    if (fault == ReplyFault::Foreign) {
        cause_.Set(kCommCausePeerNotController, {endpoint});
        return;
    }
    if (fault != ReplyFault::Nothing || cause_.Code() == kCommCausePeerNotController)
        return;
    if (socket_.LastError() == ETIMEDOUT) {
        cause_.Set(kCommCauseNoAnswer, {endpoint});
    } else if (socket_.PeerClosed()) {
        // A controller that answered before and now drops the connection is
        // going away or coming back; one that never answered and drops plain
        // bytes at once speaks only TLS.
        if (exchanged_)
            NoteDropped(peer_);
        else if (!peer_.tls)
            cause_.Set(kCommCausePeerWantsTls, {endpoint, LinkSettingsFile().string()});
    }
}
