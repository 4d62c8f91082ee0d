/*
 * Turns controller frames from bytes into checked structures and back. On the way in, a cursor
 * walks the protobuf fields of a message to extract a device request, whose data field is then
 * split into address, count and payload once its checksum holds. On the way out, replies are built
 * from the innermost message outwards, since each enclosing field needs the length of its body
 * first, and the length prefix goes on last. The functions keep no state between calls, and
 * malformed input gives an empty optional.
 */
#include "EmulatorWire.h"

#include <string>

namespace k52emu {
namespace {

// A cursor over protobuf wire bytes.
struct Reader {
    const std::uint8_t* at;
    const std::uint8_t* end;

    bool Varint(std::uint64_t& value)
    {
        value = 0;
        // Ten bytes at most are taken (shifts 0 to 63); running out of input or of shifts before a
        // byte without the high bit is a failure.
        for (int shift = 0; shift < 64 && at < end; shift += 7) {
            const std::uint8_t byte = *at++;
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }

    // Reads one field; for length-delimited fields `body` spans its bytes.
    bool Field(std::uint32_t& number, std::uint32_t& wireType, std::uint64_t& value, Reader& body)
    {
        // The key holds the field number above three bits of wire type: 0x1A is field 3, type 2.
        // Numbers outside protobuf's range, 1 to 2^29 - 1, are refused.
        std::uint64_t key;
        if (!Varint(key) || (key >> 3) == 0 || (key >> 3) > 0x1FFFFFFF)
            return false;
        number = static_cast<std::uint32_t>(key >> 3);
        wireType = static_cast<std::uint32_t>(key & 7);
        switch (wireType) {
        case 0:
            return Varint(value);
        // Fixed-width fields are skipped without setting `value`, so callers must check the wire
        // type before using it.
        case 1:
            if (end - at < 8)
                return false;
            at += 8;
            return true;
        case 2:
            // Comparing with the bytes left, rather than adding to `at`, keeps a huge length from
            // moving the pointer past the end.
            if (!Varint(value) || value > static_cast<std::uint64_t>(end - at))
                return false;
            body = Reader{at, at + value};
            at += value;
            return true;
        case 5:
            if (end - at < 4)
                return false;
            at += 4;
            return true;
        default:
            return false;
        }
    }
};

void PutVarint(Bytes& out, std::uint64_t value)
{
    while (value >= 0x80) {
        // The cast keeps the low eight bits, the top one set to say more follow: 300 becomes AC
        // 02.
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

void PutVarintField(Bytes& out, std::uint32_t number, std::uint64_t value)
{
    PutVarint(out, number << 3);
    PutVarint(out, value);
}

void PutBytesField(Bytes& out, std::uint32_t number, const Bytes& body)
{
    PutVarint(out, (number << 3) | 2);
    PutVarint(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
}

} // namespace

std::optional<DeviceRequest> DecodeDeviceRequest(const std::uint8_t* message, std::size_t length)
{
    Reader outer{message, message + length};
    std::optional<DeviceRequest> request;
    while (outer.at < outer.end) {
        std::uint32_t number, wireType;
        std::uint64_t value;
        Reader body{nullptr, nullptr};
        if (!outer.Field(number, wireType, value, body))
            return std::nullopt;
        // Other fields are stepped over, but they must still parse.
        if (number != 1 || wireType != 2)
            continue;
        DeviceRequest device;
        bool product = false, code = false, data = false;
        while (body.at < body.end) {
            std::uint32_t n, w;
            std::uint64_t v;
            Reader bytes{nullptr, nullptr};
            if (!body.Field(n, w, v, bytes))
                return std::nullopt;
            if (n == 1 && w == 0) {
                device.product = static_cast<std::uint32_t>(v);
                product = true;
            } else if (n == 2 && w == 0) {
                device.code = static_cast<std::uint32_t>(v);
                code = true;
            } else if (n == 3 && w == 2) {
                device.data.assign(bytes.at, bytes.end);
                data = true;
            }
        }
        if (!(product && code && data))
            return std::nullopt;
        // If several device frames come, the last one wins.
        request = std::move(device);
    }
    return request;
}

std::optional<RequestData> SplitRequestData(const Bytes& data, bool isWrite)
{
    // Four address bytes, two count bytes and the checksum are the least a request has.
    if (data.size() < 7)
        return std::nullopt;
    // Four sums side by side: one chain through every byte of a 2 KB block is slow.
    std::uint32_t a = 0, b = 0, c = 0, d = 0;
    std::size_t at = 0;
    for (; at + 4 <= data.size(); at += 4) {
        a += data[at];
        b += data[at + 1];
        c += data[at + 2];
        d += data[at + 3];
    }
    for (; at < data.size(); ++at)
        a += data[at];
    // The sums may wrap at 2^32 without harm, as only the low byte counts.
    if (static_cast<std::uint8_t>(a + b + c + d) != 0)
        return std::nullopt;
    RequestData split;
    split.address = (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
                    (std::uint32_t{data[2]} << 8) | data[3];
    split.count = static_cast<std::uint16_t>((data[4] << 8) | data[5]);
    const std::size_t payloadBytes = data.size() - 7;
    // A write of 11 22 to 0x00090000 is 00 09 00 00 00 02 11 22 C2: nine bytes less seven match
    // the count of 2. A read carries no payload, whatever its count.
    if (isWrite ? payloadBytes != split.count : payloadBytes != 0)
        return std::nullopt;
    split.payload.assign(data.begin() + 6, data.end() - 1);
    return split;
}

Bytes EncodeDeviceReply(std::uint32_t product, std::uint32_t code, const Bytes& data)
{
    Bytes device;
    device.reserve(data.size() + 24);
    PutVarintField(device, 1, product);
    PutVarintField(device, 2, code);
    PutBytesField(device, 3, data);
    Bytes message;
    message.reserve(device.size() + 8);
    PutBytesField(message, 1, device);
    return message;
}

Bytes EncodePublicReply(std::uint32_t errorCode)
{
    // Error code 5 gives 08 05, wrapped twice as field 2: 12 04 12 02 08 05.
    Bytes reply;
    PutVarintField(reply, 1, errorCode);
    Bytes frame;
    PutBytesField(frame, 2, reply);
    Bytes message;
    PutBytesField(message, 2, frame);
    return message;
}

Bytes Framed(const Bytes& message)
{
    Bytes frame;
    frame.reserve(message.size() + 2);
    frame.push_back(static_cast<std::uint8_t>(message.size()));
    frame.push_back(static_cast<std::uint8_t>(message.size() >> 8));
    frame.insert(frame.end(), message.begin(), message.end());
    return frame;
}

std::string ToHex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}

} // namespace k52emu
