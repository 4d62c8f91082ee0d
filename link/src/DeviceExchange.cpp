#include "link/DeviceExchange.h"

#include "link/LinkAnswers.h"
#include "link/TlsChannel.h"
#include "ostrane.pb.h"

namespace {

// Sends the request in `frame` and receives the reply's message; its length,
// or -1 with what came back in `fault`. Bytes behind the reply make the
// exchange OutOfStep, whatever its reply says.
int SendAndReceive(TlsChannel& channel, FrameBuffer& frame, int frameLength, ReplyFault& fault)
{
    if (WriteAll(channel, frame.data(), frameLength) != frameLength) {
        fault = ReplyFault::Nothing;
        return -1;
    }
    std::size_t received = 0;
    const int length = ReadReplyFrame(channel, frame, &received);
    if (length >= 0)
        NoteLinkAnswer();
    if (length < 0) {
        // A frame of the protocol cut short is still a controller's; its
        // rest may come late.
        fault = received == 0                             ? ReplyFault::Nothing
                : CouldBeginReplyFrame(frame, received) ? ReplyFault::OutOfStep
                                                        : ReplyFault::Foreign;
    } else if (received > 2 + static_cast<std::size_t>(length)) {
        // One request has one reply: whatever came with it was sent unasked
        // (a late reply, a repeated one) and says nothing of what follows.
        fault = ReplyFault::OutOfStep;
    }
    return length;
}

// The fault of a reply message that is not the answer asked for; `judged` is
// what ParseReplyMessage made of it. A public reply's error code is the
// controller's answer to this request; a device frame that does not fit the
// request, or a public frame without an error code, answers another one.
ReplyFault FaultOfReply(const FrameBuffer& frame, int messageLength, int judged)
{
    switch (KindOfMessage(frame.data() + 2, messageLength)) {
    case MessageKind::Device:
        return ReplyFault::OutOfStep;
    case MessageKind::Public:
        return judged > 0 ? ReplyFault::None : ReplyFault::OutOfStep;
    default:
        return ReplyFault::Foreign;
    }
}

// Keeps the graver of the fault the reception found and that of the reply.
void NoteReplyFault(ReplyFault& why, ReplyFault ofReply)
{
    if (ofReply != ReplyFault::None)
        why = ofReply;
}

} // namespace

CommResult ExchangeRead(TlsChannel& channel, std::uint32_t product, DeviceArea area,
                        std::uint32_t address, std::uint16_t count, std::uint8_t* destination, ReplyFault* fault)
{
    ReplyFault ignored = ReplyFault::None;
    ReplyFault& why = fault ? *fault : ignored;
    why = ReplyFault::None;
    if (!destination && count != 0)
        return CommResult::RequestNotBuilt;
    FrameBuffer frame;
    const std::uint32_t code = ReadCode(area);
    const int frameLength = BuildRequestMessage(nullptr, product, code, address, count, frame);
    if (frameLength < 0)
        return CommResult::RequestNotBuilt;
    const int messageLength = SendAndReceive(channel, frame, frameLength, why);
    if (messageLength < 0)
        return CommResult::Failure;
    std::uint8_t none = 0; // a read of 0 bytes still judges the reply's count
    const int got = ParseReplyMessage(frame.data() + 2, messageLength, product, code,
                                      destination ? destination : &none, count);
    if (got == count || got == 0)
        return CommResult::Success;
    NoteReplyFault(why, FaultOfReply(frame, messageLength, got));
    return CommResult::Failure;
}

CommResult ExchangeWrite(TlsChannel& channel, std::uint32_t product, DeviceArea area,
                         std::uint32_t address, std::uint16_t count, const std::uint8_t* source, ReplyFault* fault)
{
    ReplyFault ignored = ReplyFault::None;
    ReplyFault& why = fault ? *fault : ignored;
    why = ReplyFault::None;
    if ((!source && count != 0) || count > kMaxWritePayload)
        return CommResult::RequestNotBuilt;
    FrameBuffer frame;
    const std::uint32_t code = WriteCode(area);
    const std::uint8_t empty = 0;
    const int frameLength = BuildRequestMessage(source ? source : &empty, product, code, address, count, frame);
    if (frameLength < 0)
        return CommResult::RequestNotBuilt;
    const int messageLength = SendAndReceive(channel, frame, frameLength, why);
    if (messageLength < 0)
        return CommResult::Failure;
    switch (const int judged = ParseReplyMessage(frame.data() + 2, messageLength, product, code, nullptr, 0)) {
    case OSTRANE::OK: // also the value of a device echo
    case OSTRANE::CONNECTION_ACCEPTED:
    case OSTRANE::DECONNECTION_ACCEPTED:
        return CommResult::Success;
    case OSTRANE::CONNECTION_REJECTED:
        return CommResult::ConnectionFailed;
    default:
        NoteReplyFault(why, FaultOfReply(frame, messageLength, judged));
        return CommResult::Failure;
    }
}
