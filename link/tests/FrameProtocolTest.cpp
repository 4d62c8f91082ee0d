// Request frames byte for byte, and the judging of replies, including
// hostile lengths and a bounded random-mutation run.
#include "link/FrameProtocol.h"
#include "link/TlsChannel.h"

#include "EmulatorWire.h"
#include "ostrane.pb.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using k52emu::Bytes;

// The length must be a real one: a result of -1 from BuildRequestMessage would make the range end
// before it begins, so callers assert on the length first.
Bytes FrameBytes(const FrameBuffer& frame, int length) { return Bytes(frame.begin(), frame.begin() + length); }

TEST(RequestFrame, ReadsAndWritesAreEncodedByteForByte)
{
    struct Case {
        const char* name;
        std::uint32_t code;
        std::uint32_t address;
        Bytes payload; // empty: a read
        std::uint16_t count;
        Bytes expected;
    };
    // The first two bytes hold, low byte first, the number of bytes after them: 0x10 is 16 of the
    // 18. Address and count stand high byte first inside the data field, so 361 is 01 69. The last
    // byte brings the data's sum to a multiple of 256: 0x80 + 0x01 + 0x69 is 0xEA, and 0x16
    // completes it to 0x100.
    const Case cases[] = {
        {"read base", 3, 0x8000, {}, 361,
         {0x10, 0x00, 0x0a, 0x0e, 0x08, 0xf7, 0x01, 0x10, 0x03, 0x1a, 0x07, 0x00, 0x00, 0x80, 0x00, 0x01, 0x69, 0x16}},
        {"read third area", 35, 0x8000, {}, 361,
         {0x10, 0x00, 0x0a, 0x0e, 0x08, 0xf7, 0x01, 0x10, 0x23, 0x1a, 0x07, 0x00, 0x00, 0x80, 0x00, 0x01, 0x69, 0x16}},
        {"write base", 16, 0x5000, {1, 2, 3, 4}, 4,
         {0x14, 0x00, 0x0a, 0x12, 0x08, 0xf7, 0x01, 0x10, 0x10, 0x1a, 0x0b,
          0x00, 0x00, 0x50, 0x00, 0x00, 0x04, 0x01, 0x02, 0x03, 0x04, 0xa2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBuffer frame;
        // A null payload is what makes the request a read. The product goes in as 0x1F7 and is
        // expected as 0xF7 (the varint f7 01), which pins that only its low byte is sent.
        const int length = BuildRequestMessage(c.payload.empty() ? nullptr : c.payload.data(), 0x1F7, c.code,
                                               c.address, c.count, frame);
        ASSERT_GT(length, 0);
        EXPECT_EQ(FrameBytes(frame, length), c.expected);
    }
}

TEST(RequestFrame, NamedCodesReadBackThroughTheGeneratedSchema)
{
    const Bytes payload(2000, 0x5A);
    // Code 35 is left to the byte comparison above, since the schema does not parse a message that
    // carries it.
    for (std::uint32_t code : {3u, 16u, 19u, 32u}) {
        FrameBuffer frame;
        // Among these four codes the multiples of 16 are the writes: 16 and 32 take the payload, 3
        // and 19 pass null.
        const bool write = code % 16 == 0;
        const int length = BuildRequestMessage(write ? payload.data() : nullptr, 247, code, 0x48118000, 2000, frame);
        ASSERT_GT(length, 2);
        ASSERT_EQ(frame[0] | (frame[1] << 8), length - 2);
        OSTRANE::SoftwareMessage message;
        ASSERT_TRUE(message.ParseFromArray(frame.data() + 2, length - 2)) << code;
        ASSERT_TRUE(message.has_vexasoftframe());
        EXPECT_EQ(message.vexasoftframe().product(), 247u);
        EXPECT_EQ(static_cast<std::uint32_t>(message.vexasoftframe().code()), code);
        const std::string& data = message.vexasoftframe().data();
        // Four address bytes, two count bytes and the checksum make 7; a write puts its 2000
        // payload bytes between count and checksum.
        EXPECT_EQ(data.size(), write ? 2007u : 7u);
        std::uint8_t sum = 0;
        for (char byte : data)
            sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(byte));
        EXPECT_EQ(sum, 0) << "checksum";
    }
}

// The checksum is added by words: payloads around the word and fold sizes,
// of bytes that fill the sums most (0xFF) and of a pattern, all check.
TEST(RequestFrame, ChecksumOfEveryPayloadShape)
{
    for (std::size_t size : {0u, 1u, 2u, 7u, 8u, 9u, 1017u, 1018u, 1019u, 1026u, 2000u, 2048u, 4332u}) {
        for (bool full : {true, false}) {
            SCOPED_TRACE(std::to_string(size) + (full ? " bytes of 0xFF" : " bytes of a pattern"));
            Bytes payload(size, 0xFF);
            // The shifted term keeps the pattern from repeating every 256 bytes: i * 31 alone
            // gives 0 at both 0 and 256, with the shift the second becomes 2.
            if (!full)
                for (std::size_t i = 0; i < size; ++i)
                    payload[i] = static_cast<std::uint8_t>(i * 31 + (i >> 7));
            FrameBuffer frame;
            // An address of all ones fills the four address bytes too, so the header adds as much
            // to the sum as it can.
            const int length = BuildRequestMessage(payload.data(), 247, 16, 0xFFFFFFFF, static_cast<std::uint16_t>(size), frame);
            ASSERT_GT(length, 0);
            OSTRANE::SoftwareMessage message;
            ASSERT_TRUE(message.ParseFromArray(frame.data() + 2, length - 2));
            const std::string& data = message.vexasoftframe().data();
            ASSERT_EQ(data.size(), size + 7);
            std::uint8_t sum = 0;
            for (char byte : data)
                sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(byte));
            EXPECT_EQ(sum, 0);
        }
    }
}

TEST(RequestFrame, PayloadLimitOfTheFrameBuffer)
{
    // One byte more than the limit, so that the refused call below still points at memory of the
    // size it states.
    const Bytes payload(kMaxWritePayload + 1, 0);
    FrameBuffer frame;
    EXPECT_EQ(BuildRequestMessage(payload.data(), 247, 16, 0x60000, kMaxWritePayload, frame),
              static_cast<int>(kFrameBufferSize));
    EXPECT_EQ(BuildRequestMessage(payload.data(), 247, 16, 0x60000, kMaxWritePayload + 1, frame), -1);
}

// Count and number of data bytes are separate, so that a reply can claim more than it holds. The
// data counts up from 1, which tells copied bytes from zeroed ones in the short replies.
Bytes DeviceReply(std::uint32_t product, std::uint32_t code, std::uint16_t count, std::size_t dataBytes)
{
    Bytes data{static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
    for (std::size_t i = 0; i < dataBytes; ++i)
        data.push_back(static_cast<std::uint8_t>(i + 1));
    return k52emu::EncodeDeviceReply(product, code, data);
}

TEST(ReplyJudging, DeviceAndPublicReplies)
{
    // Filling with 0xEE shows whether a call wrote at all: a refused reply must leave it, while a
    // count that is 0 or above the capacity must leave zeros.
    const Bytes untouched(4, 0xEE);
    const Bytes zeroed(4, 0);
    struct Case {
        const char* name;
        Bytes message;
        bool withDestination;
        int expected;
        Bytes destination; // after the call
    };
    // With a destination of 4 bytes the result is the reply's own count, even when nothing is
    // copied: 5 returns 5 over zeros, and 2 copies two bytes and leaves the other two. Without a
    // destination a device reply gives 1 whatever its count, and a public reply gives its own
    // code.
    const Case cases[] = {
        {"exact count", DeviceReply(247, 3, 4, 4), true, 4, {1, 2, 3, 4}},
        {"count 0 zeroes", DeviceReply(247, 3, 0, 0), true, 0, zeroed},
        {"count larger zeroes", DeviceReply(247, 3, 5, 5), true, 5, zeroed},
        {"count smaller copies", DeviceReply(247, 3, 2, 2), true, 2, {1, 2, 0xEE, 0xEE}},
        {"count beyond the data", DeviceReply(247, 3, 4, 3), true, -1, untouched},
        {"0x8000 is unsigned", DeviceReply(247, 3, 0x8000, 0x8000), true, 0x8000, zeroed},
        {"other product", DeviceReply(246, 3, 4, 4), true, -1, untouched},
        {"other code", DeviceReply(247, 19, 4, 4), true, -1, untouched},
        {"code 35 does not parse", DeviceReply(247, 35, 4, 4), true, -1, untouched},
        {"no data", k52emu::EncodeDeviceReply(247, 3, {}), true, -1, untouched},
        {"write echo", DeviceReply(247, 3, 0x4700, 0), false, 1, untouched},
        {"public OK", k52emu::EncodePublicReply(1), false, 1, untouched},
        {"public BUSY", k52emu::EncodePublicReply(2), false, 2, untouched},
        {"public rejected", k52emu::EncodePublicReply(7), false, 7, untouched},
        {"empty message", {}, true, -1, untouched},
        {"garbage", {0xFF, 0xFF, 0xFF}, true, -1, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes destination = untouched;
        EXPECT_EQ(ParseReplyMessage(c.message.data(), static_cast<int>(c.message.size()), 247, 3,
                                    c.withDestination ? destination.data() : nullptr, 4),
                  c.expected);
        EXPECT_EQ(destination, c.destination);
    }
}

// A channel whose transport hands out scripted bytes in random pieces.
struct ScriptedBytes {
    Bytes bytes;
    std::size_t at = 0;
    // Borrowed from the test and shared with it; it must be set before Recv has bytes to hand out.
    std::mt19937* random = nullptr;

    static int Recv(void* user, unsigned char* buffer, std::size_t length)
    {
        auto* self = static_cast<ScriptedBytes*>(user);
        // Checked before a piece is drawn, because the minimum below would otherwise come to 0
        // bytes.
        if (self->at == self->bytes.size())
            return -1; // a time-out
        // The upper bound exceeds the longest seed, so a piece may be a single byte or the whole
        // script, and frames arrive both split and joined.
        std::size_t piece = std::uniform_int_distribution<std::size_t>(1, 3000)(*self->random);
        piece = std::min({piece, length, self->bytes.size() - self->at});
        std::copy_n(self->bytes.begin() + static_cast<long>(self->at), piece, buffer);
        self->at += piece;
        return static_cast<int>(piece);
    }
    static int Send(void*, const unsigned char*, std::size_t length) { return static_cast<int>(length); }
};

TEST(ReplyJudging, RandomMutationsStayInBounds)
{
    std::mt19937 random(20261212);
    const Bytes seeds[] = {
        k52emu::Framed(DeviceReply(247, 3, 361, 361)),
        k52emu::Framed(DeviceReply(247, 19, 2048, 2048)),
        k52emu::Framed(k52emu::EncodePublicReply(8)),
    };
    for (int round = 0; round < 3000; ++round) {
        ScriptedBytes script{seeds[round % 3], 0, &random};
        const int mutations = std::uniform_int_distribution<int>(1, 8)(random);
        for (int m = 0; m < mutations; ++m) {
            // The script never becomes empty, since the cut below keeps at least one byte; size()
            // - 1 therefore cannot wrap.
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, script.bytes.size() - 1)(random);
            switch (random() % 3) {
            case 0: script.bytes[at] = static_cast<std::uint8_t>(random()); break;
            case 1: script.bytes.resize(at + 1); break;
            default: script.bytes.insert(script.bytes.begin() + static_cast<long>(at), static_cast<std::uint8_t>(random()));
            }
        }
        // Declared after the script, so it is destroyed first and its user pointer stays valid for
        // its whole life.
        TlsChannel channel;
        channel.Configure(false, {}, {}, ChannelCallbacks{&script, ScriptedBytes::Recv, ScriptedBytes::Send, nullptr});
        FrameBuffer frame;
        const int length = ReadReplyFrame(channel, frame);
        // This length leaves out the two length bytes, which is why the message is parsed from
        // offset 2.
        ASSERT_LE(length, static_cast<int>(kMaxReplyMessageBytes));
        if (length < 0)
            continue;
        // The vector is exactly as large as the capacity passed on. Size and code are drawn
        // independently, so replies meet both matching and mismatched requests.
        std::vector<std::uint8_t> destination(random() % 2 ? 361 : 2048);
        const int got = ParseReplyMessage(frame.data() + 2, length, 247, random() % 2 ? 3 : 19, destination.data(),
                                          static_cast<std::uint16_t>(destination.size()));
        // A mutated reply may still be a valid one, so the exact result cannot be foretold; -1 is
        // the lowest allowed.
        EXPECT_GE(got, -1);
    }
}

} // namespace
