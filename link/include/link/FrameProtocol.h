// Controller frames: a 16-bit little-endian length, then one SoftwareMessage.
// A device request carries, big-endian, the address (4 bytes), the count
// (2 bytes), the payload of a write and a checksum byte that brings the 8-bit
// sum of the data to 0. A device reply carries the count M (2 bytes) and M bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class TlsChannel;

// One buffer per exchange holds the request, then the reply.
inline constexpr std::size_t kFrameBufferSize = 4352;
using FrameBuffer = std::array<std::uint8_t, kFrameBufferSize>;
// The longest reply message that fits behind its length prefix.
inline constexpr std::size_t kMaxReplyMessageBytes = kFrameBufferSize - 2;
// The largest write payload whose frame fits the buffer (product 247).
inline constexpr std::size_t kMaxWritePayload = 4332;

// Device function codes: read 3 + 16k, write 16(k + 1) for the areas k = 0, 1, 2.
enum class DeviceArea : std::uint8_t { Base = 0, Cf = 1, Extension = 2 };
inline constexpr std::uint32_t ReadCode(DeviceArea area) { return 3 + 16 * static_cast<std::uint32_t>(area); }
inline constexpr std::uint32_t WriteCode(DeviceArea area) { return 16 * (static_cast<std::uint32_t>(area) + 1); }

// Builds a request frame into `frame`: a read without payload, or a write of
// `count` payload bytes. The product's low 8 bits and the function code go
// out as given (also the third area's codes, which the schema does not name).
// Returns the frame length, or -1 when the frame does not fit the buffer.
int BuildRequestMessage(const std::uint8_t* payload, std::uint32_t product, std::uint32_t functionCode,
                        std::uint32_t address, std::uint16_t count, FrameBuffer& frame);

// Writes the frame through the channel until every byte is out; the bytes
// written, or -1 as soon as one write takes nothing.
int WriteAll(TlsChannel& channel, const std::uint8_t* frame, int length);

// Receives one reply frame into `frame`; returns its message length L (the
// message starts at frame[2]), or -1: no or short data, a time-out, or L
// larger than the buffer allows. Never asks for more than the space left.
// `received`, when given, gets the number of bytes taken from the channel:
// more than 2 + L when bytes came behind the frame (they are not kept).
int ReadReplyFrame(TlsChannel& channel, FrameBuffer& frame, std::size_t* received = nullptr);

// Whether the `received` first bytes of a reply can begin a frame of the
// controller protocol: a length that fits the buffer, then a SoftwareMessage
// field. False also for a single byte, which no controller sends alone.
bool CouldBeginReplyFrame(const FrameBuffer& frame, std::size_t received);

// What a reply message is, whatever it answers and even with a field
// missing: a SoftwareMessage holding one of its frames is a message of the
// controller protocol.
enum class MessageKind : std::uint8_t {
    Foreign, // no message of the controller protocol
    Device,  // a device frame
    Public,  // a public frame
};
MessageKind KindOfMessage(const std::uint8_t* message, int length);

// Judges a reply message of `length` bytes against the request's product and
// function code. Device reply: the count M, after copying M bytes into
// `destination` when 0 < M <= capacity (else zeroing `capacity` bytes), or 1
// without destination. Public reply: its error code (1..9). Otherwise -1.
int ParseReplyMessage(const std::uint8_t* message, int length, std::uint32_t product,
                      std::uint32_t functionCode, std::uint8_t* destination, std::uint16_t capacity);
