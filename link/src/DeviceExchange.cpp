#include "link/DeviceExchange.h"

#include "link/TlsChannel.h"
#include "ostrane.pb.h"

namespace {

// Sends the request in `frame` and receives the reply's message; its length or -1.
int SendAndReceive(TlsChannel& channel, FrameBuffer& frame, int frameLength)
{
    if (WriteAll(channel, frame.data(), frameLength) != frameLength)
        return -1;
    return ReadReplyFrame(channel, frame);
}

} // namespace

CommResult ExchangeRead(TlsChannel& channel, std::uint32_t product, DeviceArea area,
                        std::uint32_t address, std::uint16_t count, std::uint8_t* destination)
{
    if (!destination && count != 0)
        return CommResult::RequestNotBuilt;
    FrameBuffer frame;
    const std::uint32_t code = ReadCode(area);
    const int frameLength = BuildRequestMessage(nullptr, product, code, address, count, frame);
    if (frameLength < 0)
        return CommResult::RequestNotBuilt;
    const int messageLength = SendAndReceive(channel, frame, frameLength);
    if (messageLength < 0)
        return CommResult::Failure;
    std::uint8_t none = 0; // a read of 0 bytes still judges the reply's count
    const int got = ParseReplyMessage(frame.data() + 2, messageLength, product, code,
                                      destination ? destination : &none, count);
    return got == count || got == 0 ? CommResult::Success : CommResult::Failure;
}

CommResult ExchangeWrite(TlsChannel& channel, std::uint32_t product, DeviceArea area,
                         std::uint32_t address, std::uint16_t count, const std::uint8_t* source)
{
    if ((!source && count != 0) || count > kMaxWritePayload)
        return CommResult::RequestNotBuilt;
    FrameBuffer frame;
    const std::uint32_t code = WriteCode(area);
    const std::uint8_t empty = 0;
    const int frameLength = BuildRequestMessage(source ? source : &empty, product, code, address, count, frame);
    if (frameLength < 0)
        return CommResult::RequestNotBuilt;
    const int messageLength = SendAndReceive(channel, frame, frameLength);
    if (messageLength < 0)
        return CommResult::Failure;
    switch (ParseReplyMessage(frame.data() + 2, messageLength, product, code, nullptr, 0)) {
    case OSTRANE::OK: // also the value of a device echo
    case OSTRANE::CONNECTION_ACCEPTED:
    case OSTRANE::DECONNECTION_ACCEPTED:
        return CommResult::Success;
    case OSTRANE::CONNECTION_REJECTED:
        return CommResult::ConnectionFailed;
    default:
        return CommResult::Failure;
    }
}
