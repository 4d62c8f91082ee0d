#include "link/FrameProtocol.h"

#include "link/TlsChannel.h"
#include "ostrane.pb.h"

#include <google/protobuf/io/coded_stream.h>

#include <algorithm>
#include <cstring>

namespace {

using google::protobuf::io::CodedOutputStream;

constexpr std::uint32_t kWireVarint = 0;
constexpr std::uint32_t kWireLengthDelimited = 2;

constexpr std::uint32_t Tag(int field, std::uint32_t wireType)
{
    return (static_cast<std::uint32_t>(field) << 3) | wireType;
}

std::size_t VarintSize(std::uint32_t value) { return CodedOutputStream::VarintSize32(value); }

void PutBigEndian(std::uint8_t* out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[i] = static_cast<std::uint8_t>(value);
}

void AppendVarint(std::uint8_t*& out, std::uint32_t value)
{
    out = CodedOutputStream::WriteVarint32ToArray(value, out);
}

// The 8-bit sum of the bytes, eight at a time (a block of a transfer is 2 KB,
// summed for every request): the bytes at even and at odd positions of a word
// are added in four 16-bit lanes, which hold 128 words before they are folded.
std::uint8_t ByteSum(const std::uint8_t* bytes, std::size_t count)
{
    constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    constexpr std::size_t kWordsPerFold = 128;
    std::uint64_t total = 0;
    std::size_t at = 0;
    while (count - at >= 8) {
        const std::size_t words = std::min((count - at) / 8, kWordsPerFold);
        std::uint64_t lanes = 0;
        for (std::size_t w = 0; w < words; ++w, at += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            lanes += (word & kLowBytes) + ((word >> 8) & kLowBytes);
        }
        total += (lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48);
    }
    for (; at < count; ++at)
        total += bytes[at];
    return static_cast<std::uint8_t>(total);
}

} // namespace

int BuildRequestMessage(const std::uint8_t* payload, std::uint32_t product, std::uint32_t functionCode,
                        std::uint32_t address, std::uint16_t count, FrameBuffer& frame)
{
    using OSTRANE::SoftwareMessage;
    using OSTRANE::VexaSoftFrame;

    const std::uint32_t productByte = product & 0xFF;
    const std::size_t payloadBytes = payload ? count : 0;
    const std::size_t dataBytes = 6 + payloadBytes + 1; // address, count, payload, checksum

    // Encoded by hand: the generated setter refuses the codes that the
    // FunctionCode enumeration does not name (35 and 48), which must go out too.
    const std::size_t innerBytes = 1 + VarintSize(productByte) + 1 + VarintSize(functionCode) + 1 +
                                   VarintSize(static_cast<std::uint32_t>(dataBytes)) + dataBytes;
    const std::size_t messageBytes = 1 + VarintSize(static_cast<std::uint32_t>(innerBytes)) + innerBytes;
    if (2 + messageBytes > kFrameBufferSize)
        return -1;

    std::uint8_t* out = frame.data();
    *out++ = static_cast<std::uint8_t>(messageBytes);
    *out++ = static_cast<std::uint8_t>(messageBytes >> 8);
    AppendVarint(out, Tag(SoftwareMessage::kVexaSoftFrameFieldNumber, kWireLengthDelimited));
    AppendVarint(out, static_cast<std::uint32_t>(innerBytes));
    AppendVarint(out, Tag(VexaSoftFrame::kProductFieldNumber, kWireVarint));
    AppendVarint(out, productByte);
    AppendVarint(out, Tag(VexaSoftFrame::kCodeFieldNumber, kWireVarint));
    AppendVarint(out, functionCode);
    AppendVarint(out, Tag(VexaSoftFrame::kDataFieldNumber, kWireLengthDelimited));
    AppendVarint(out, static_cast<std::uint32_t>(dataBytes));

    std::uint8_t* data = out;
    PutBigEndian(data, address, 4);
    PutBigEndian(data + 4, count, 2);
    if (payloadBytes)
        std::memcpy(data + 6, payload, payloadBytes);
    data[dataBytes - 1] = static_cast<std::uint8_t>(-ByteSum(data, dataBytes - 1));
    return static_cast<int>(data + dataBytes - frame.data());
}

int WriteAll(TlsChannel& channel, const std::uint8_t* frame, int length)
{
    int written = 0;
    while (written < length) {
        const int result = channel.Write(frame + written, static_cast<std::size_t>(length - written));
        if (result <= 0)
            return -1;
        written += result;
    }
    return written;
}

int ReadReplyFrame(TlsChannel& channel, FrameBuffer& frame, std::size_t* receivedOut)
{
    std::size_t received = 0;
    std::size_t expected = 0; // 2 + L once the prefix is in
    std::size_t ignored = 0;
    std::size_t& taken = receivedOut ? *receivedOut : ignored;
    taken = 0;
    do {
        const int got = channel.Read(frame.data() + received, frame.size() - received);
        if (got <= 0 || static_cast<std::size_t>(got) > frame.size() - received)
            return -1;
        taken = received + static_cast<std::size_t>(got);
        const bool prefixWasIn = received >= 2;
        received += static_cast<std::size_t>(got);
        if (!prefixWasIn) {
            // A stream may be cut anywhere, a serial line's after any byte:
            // the length prefix is read whole before it is judged.
            if (received < 2)
                continue;
            const std::size_t announced = frame[0] | (static_cast<std::size_t>(frame[1]) << 8);
            if (announced > kMaxReplyMessageBytes)
                return -1;
            expected = 2 + announced;
        }
    } while (received < 2 || received < expected);
    // Bytes past the announced length are not part of this reply.
    return static_cast<int>(expected - 2);
}

bool CouldBeginReplyFrame(const FrameBuffer& frame, std::size_t received)
{
    using OSTRANE::SoftwareMessage;
    if (received < 2)
        return false;
    const std::size_t announced = frame[0] | (static_cast<std::size_t>(frame[1]) << 8);
    if (announced > kMaxReplyMessageBytes)
        return false;
    if (received == 2 || announced == 0)
        return true;
    const std::uint8_t tag = frame[2];
    return tag == Tag(SoftwareMessage::kVexaSoftFrameFieldNumber, kWireLengthDelimited) ||
           tag == Tag(SoftwareMessage::kPublicFrameFieldNumber, kWireLengthDelimited);
}

MessageKind KindOfMessage(const std::uint8_t* message, int length)
{
    // Not checked for required fields: a device frame with a code the
    // schema does not name (the echo of commands 11 and 12) is refused as an
    // answer, but is still a controller's.
    OSTRANE::SoftwareMessage reply;
    if (length < 0 || !reply.ParsePartialFromArray(message, length))
        return MessageKind::Foreign;
    if (reply.has_vexasoftframe())
        return MessageKind::Device;
    return reply.has_publicframe() ? MessageKind::Public : MessageKind::Foreign;
}

int ParseReplyMessage(const std::uint8_t* message, int length, std::uint32_t product,
                      std::uint32_t functionCode, std::uint8_t* destination, std::uint16_t capacity)
{
    // A missing required field (also a code that FunctionCode does not name)
    // fails the reply; checked here so that the protobuf library logs nothing.
    OSTRANE::SoftwareMessage reply;
    if (length < 0 || !reply.ParsePartialFromArray(message, length) || !reply.IsInitialized())
        return -1;

    if (reply.has_vexasoftframe()) {
        const OSTRANE::VexaSoftFrame& device = reply.vexasoftframe();
        if (device.product() != (product & 0xFF) ||
            (static_cast<std::uint32_t>(device.code()) & 0xFF) != functionCode || !device.has_data())
            return -1;
        const std::string& data = device.data();
        if (data.size() < 2)
            return -1;
        if (!destination)
            return 1;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
        const std::size_t count = (static_cast<std::size_t>(bytes[0]) << 8) | bytes[1];
        // Never copy more than the reply carries.
        if (count > data.size() - 2)
            return -1;
        if (count != 0 && count <= capacity)
            std::memcpy(destination, bytes + 2, count);
        else
            std::memset(destination, 0, capacity);
        return static_cast<int>(count);
    }
    if (reply.has_publicframe() && reply.publicframe().has_reply() && reply.publicframe().reply().has_err())
        return static_cast<int>(reply.publicframe().reply().err());
    return -1;
}
