// One read or write against a scripted raw-socket peer: how replies that
// arrive in pieces, lie about their length or belong elsewhere are judged.
#include "link/DeviceExchange.h"
#include "link/LinkAnswers.h"
#include "link/SocketTransport.h"
#include "link/TlsChannel.h"

#include "EmulatorWire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using k52emu::Bytes;

// The peer: reads the request, then sends its segments with short pauses.
struct ScriptedPeer {
    std::vector<Bytes> segments;
    bool closeAfter = false;
    // How long the exchange waits for bytes: short where the peer falls
    // silent and the wait runs out; a peer that sends whole replies gets a
    // long one, a guard only, so that a busy machine does not fail it.
    int waitMs = 300;
};
constexpr int kWholeReplyGuardMs = 10000;

// Runs `exchange` on a channel over one end of a socket pair while the peer
// script plays on the other end. `askedLengths` records every receive size.
template <class Exchange>
CommResult RunAgainst(const ScriptedPeer& peer, Exchange exchange, std::vector<std::size_t>* askedLengths = nullptr,
                      Bytes* requestSeen = nullptr)
{
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    std::thread player([&] {
        pollfd pfd{fds[1], POLLIN, 0};
        if (poll(&pfd, 1, 2000) > 0) {
            std::uint8_t request[8192];
            const ssize_t got = read(fds[1], request, sizeof request);
            if (requestSeen && got > 0)
                requestSeen->assign(request, request + got);
        }
        for (const Bytes& segment : peer.segments) {
            if (!segment.empty() && write(fds[1], segment.data(), segment.size()) < 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (peer.closeAfter)
            shutdown(fds[1], SHUT_RDWR);
    });

    struct Recording {
        SocketTransport* socket;
        std::vector<std::size_t>* asked;
        static int Recv(void* user, unsigned char* buffer, std::size_t length)
        {
            auto* self = static_cast<Recording*>(user);
            if (self->asked)
                self->asked->push_back(length);
            return SocketTransport::Recv(self->socket, buffer, length);
        }
        static int Send(void* user, const unsigned char* buffer, std::size_t length)
        {
            return SocketTransport::Send(static_cast<Recording*>(user)->socket, buffer, length);
        }
    };
    SocketTransport socket;
    socket.Adopt(fds[0]);
    socket.SetOperationTimeout(peer.waitMs);
    Recording recording{&socket, askedLengths};
    TlsChannel channel;
    channel.Configure(false, {}, {}, ChannelCallbacks{&recording, Recording::Recv, Recording::Send, nullptr});
    const CommResult result = exchange(channel);
    player.join();
    close(fds[1]);
    return result;
}

Bytes Reply(std::uint16_t count, std::size_t dataBytes, std::uint32_t product = 247, std::uint32_t code = 3)
{
    Bytes data{static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
    for (std::size_t i = 0; i < dataBytes; ++i)
        data.push_back(static_cast<std::uint8_t>(0x10 + i));
    return k52emu::Framed(k52emu::EncodeDeviceReply(product, code, data));
}

Bytes Prefix(std::uint16_t length) { return {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)}; }

TEST(ReceiveAndJudge, ReadRepliesOfEveryShape)
{
    const Bytes exact = Reply(4, 4);
    struct Case {
        const char* name;
        std::vector<Bytes> segments;
        CommResult expected;
        Bytes destination; // expected bytes after the read
        bool peerFallsSilent = false; // the read ends only when its wait runs out
    };
    const std::vector<Case> cases = {
        {"whole reply", {exact}, CommResult::Success, {0x10, 0x11, 0x12, 0x13}},
        {"prefix alone, body in pieces",
         {Bytes(exact.begin(), exact.begin() + 2), Bytes(exact.begin() + 2, exact.begin() + 7),
          Bytes(exact.begin() + 7, exact.end())},
         CommResult::Success, {0x10, 0x11, 0x12, 0x13}},
        {"first chunk of one byte", {Bytes(exact.begin(), exact.begin() + 1), Bytes(exact.begin() + 1, exact.end())},
         CommResult::Success, {0x10, 0x11, 0x12, 0x13}},
        {"every byte alone", [&] {
             std::vector<Bytes> bytes;
             for (std::uint8_t b : exact)
                 bytes.push_back({b});
             return bytes;
         }(),
         CommResult::Success, {0x10, 0x11, 0x12, 0x13}},
        {"one byte, then nothing", {Bytes(exact.begin(), exact.begin() + 1)}, CommResult::Failure,
         {0xEE, 0xEE, 0xEE, 0xEE}, true},
        {"empty message", {Prefix(0)}, CommResult::Failure, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"other product", {Reply(4, 4, 246)}, CommResult::Failure, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"other code", {Reply(4, 4, 247, 19)}, CommResult::Failure, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"count larger", {Reply(5, 5)}, CommResult::Failure, {0, 0, 0, 0}},
        {"count smaller", {Reply(2, 2)}, CommResult::Failure, {0x10, 0x11, 0xEE, 0xEE}},
        {"count zero", {Reply(0, 0)}, CommResult::Success, {0, 0, 0, 0}},
        {"count 0x8000", {Reply(0x8000, 1)}, CommResult::Failure, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"count beyond the bytes sent", {Reply(4, 2)}, CommResult::Failure, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"announced 4351", {Prefix(4351), Bytes(4351, 0)}, CommResult::Failure, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"announced 65534", {Prefix(65534), Bytes(8000, 0)}, CommResult::Failure, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"more bytes than the buffer", {Prefix(4350), Bytes(6000, 0x0A)}, CommResult::Failure,
         {0xEE, 0xEE, 0xEE, 0xEE}},
        {"no reply", {}, CommResult::Failure, {0xEE, 0xEE, 0xEE, 0xEE}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes destination(4, 0xEE);
        // A peer that sends its whole reply, even in pieces, must not lose the
        // race against the wait when the machine is busy: the read returns as
        // soon as the reply is in, so the long guard costs nothing.
        const ScriptedPeer peer{c.segments, false, c.peerFallsSilent ? ScriptedPeer{}.waitMs : kWholeReplyGuardMs};
        const CommResult result = RunAgainst(peer, [&](TlsChannel& channel) {
            return ExchangeRead(channel, 247, DeviceArea::Base, 0x4000, 4, destination.data());
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(destination, c.destination);
    }
}

TEST(ReceiveAndJudge, WriteOutcomesByReply)
{
    struct Case {
        const char* name;
        Bytes reply;
        CommResult expected;
    };
    const Case cases[] = {
        {"rejected", k52emu::Framed(k52emu::EncodePublicReply(7)), CommResult::ConnectionFailed},
        {"busy", k52emu::Framed(k52emu::EncodePublicReply(2)), CommResult::Failure},
        {"accepted", k52emu::Framed(k52emu::EncodePublicReply(8)), CommResult::Success},
        {"disconnection accepted", k52emu::Framed(k52emu::EncodePublicReply(9)), CommResult::Success},
        {"ok", k52emu::Framed(k52emu::EncodePublicReply(1)), CommResult::Success},
        {"bad frame", k52emu::Framed(k52emu::EncodePublicReply(4)), CommResult::Failure},
        {"device echo", Reply(0, 0, 247, 16), CommResult::Success},
        {"echo of another code", Reply(0, 0, 247, 32), CommResult::Failure},
    };
    const Bytes payload{1, 2, 3, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunAgainst(ScriptedPeer{{c.reply}, false, kWholeReplyGuardMs},
                             [&](TlsChannel& channel) {
                                 return ExchangeWrite(channel, 247, DeviceArea::Base, 0x5000, 4, payload.data());
                             }),
                  c.expected);
    }
}

TEST(ReceiveAndJudge, PlainReadsAskAtMost2048BytesAndNeverPastTheBuffer)
{
    const Bytes reply = Reply(3000, 3000);
    std::vector<std::size_t> asked;
    Bytes destination(3000);
    EXPECT_EQ(RunAgainst(ScriptedPeer{{reply}, false, kWholeReplyGuardMs},
                         [&](TlsChannel& channel) {
                             return ExchangeRead(channel, 247, DeviceArea::Base, 0x60000, 3000, destination.data());
                         },
                         &asked),
              CommResult::Success);
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(*std::max_element(asked.begin(), asked.end()), 2048u);
    EXPECT_LE(asked.back(), kFrameBufferSize);
    EXPECT_EQ(destination[2999], static_cast<std::uint8_t>(0x10 + 2999));
}

TEST(ReceiveAndJudge, OversizedWriteIsRefusedBeforeSending)
{
    const Bytes payload(kMaxWritePayload + 1, 0x33);
    Bytes seen;
    EXPECT_EQ(RunAgainst(ScriptedPeer{{}},
                         [&](TlsChannel& channel) {
                             return ExchangeWrite(channel, 247, DeviceArea::Base, 0x60000,
                                                  static_cast<std::uint16_t>(payload.size()), payload.data());
                         },
                         nullptr, &seen),
              CommResult::RequestNotBuilt);
    EXPECT_TRUE(seen.empty());
}

TEST(ReceiveAndJudge, PeerClosingInsideTheReplyFails)
{
    const Bytes reply = Reply(4, 4);
    Bytes destination(4);
    EXPECT_EQ(RunAgainst(ScriptedPeer{{Bytes(reply.begin(), reply.begin() + 6)}, true},
                         [&](TlsChannel& channel) {
                             return ExchangeRead(channel, 247, DeviceArea::Base, 0x4000, 4, destination.data());
                         }),
              CommResult::Failure);
}

// The count of answers moves with each reply received whole, whatever it
// says (a refusal is an answer too), and stays when nothing or only part of
// a reply came: the workshop tells a slow controller from a silent one by it.
TEST(ReceiveAndJudge, EachReplyReceivedWholeCountsAsOneAnswer)
{
    const Bytes reply = Reply(4, 4);
    struct Case {
        const char* name;
        ScriptedPeer peer;
        std::uint32_t answers;
    };
    const Case cases[] = {
        {"whole reply", {{reply}, false, kWholeReplyGuardMs}, 1},
        {"reply of another code", {{Reply(4, 4, 247, 7)}, false, kWholeReplyGuardMs}, 1},
        {"silent", {{}}, 0},
        {"cut short", {{Bytes(reply.begin(), reply.begin() + 6)}, true}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t before = LinkAnswers();
        Bytes destination(4);
        RunAgainst(c.peer, [&](TlsChannel& channel) {
            return ExchangeRead(channel, 247, DeviceArea::Base, 0x4000, 4, destination.data());
        });
        EXPECT_EQ(LinkAnswers() - before, c.answers);
    }
}

// Each exchange is a small request and its answer: a socket left to Nagle's
// algorithm waits for the peer's delayed acknowledgement on every one.
TEST(SocketTransportTest, ConnectedSocketSendsWithoutDelay)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    SocketTransport transport;
    ASSERT_TRUE(transport.Connect(address.sin_addr.s_addr, ntohs(address.sin_port), 2000));
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(getsockopt(transport.Descriptor(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    EXPECT_NE(noDelay, 0);
    close(listener);
}

// The time-outs reach the descriptor before its first transfer and again when
// they change; a descriptor adopted later gets them as well.
TEST(SocketTransportTimeouts, SetOnTheDescriptorWhenTheyChange)
{
    const auto timeoutOf = [](int fd, int option) {
        timeval tv{};
        socklen_t length = sizeof tv;
        getsockopt(fd, SOL_SOCKET, option, &tv, &length);
        return tv.tv_sec * 1000 + tv.tv_usec / 1000;
    };
    SocketTransport socket;
    for (int pair = 0; pair < 2; ++pair) {
        SCOPED_TRACE(pair);
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        socket.Adopt(fds[0]);
        unsigned char byte = 7;
        const auto exchangeOneByte = [&] {
            ASSERT_EQ(SocketTransport::Send(&socket, &byte, 1), 1);
            ASSERT_EQ(read(fds[1], &byte, 1), 1);
            ASSERT_EQ(write(fds[1], &byte, 1), 1);
            ASSERT_EQ(SocketTransport::Recv(&socket, &byte, 1), 1);
        };
        for (const std::uint32_t timeoutMs : {1500u, 300u, 300u, 0u, 1500u}) {
            socket.SetOperationTimeout(timeoutMs);
            exchangeOneByte();
            const long expected = timeoutMs == 0 ? kDefaultOperationTimeoutMs : timeoutMs;
            EXPECT_EQ(timeoutOf(fds[0], SO_SNDTIMEO), expected) << timeoutMs;
            EXPECT_EQ(timeoutOf(fds[0], SO_RCVTIMEO), expected) << timeoutMs;
        }
        close(fds[1]);
    }
}

} // namespace
