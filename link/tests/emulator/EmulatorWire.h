// The emulator's own reading and writing of controller frames. It shares no
// code with the driver's codec, so a fault there is not mirrored here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace k52emu {

using Bytes = std::vector<std::uint8_t>;

// A device request as it came: product, function code and the data field.
struct DeviceRequest {
    std::uint32_t product = 0;
    std::uint32_t code = 0;
    Bytes data;
};

// Decodes one SoftwareMessage holding a device request; nothing when the
// bytes are malformed or hold no device frame with product, code and data.
std::optional<DeviceRequest> DecodeDeviceRequest(const std::uint8_t* message, std::size_t length);

// Checks a request's data: big-endian address and count, the payload of a
// write, and a checksum that brings the byte sum to 0.
struct RequestData {
    std::uint32_t address = 0;
    std::uint16_t count = 0;
    Bytes payload;
};
std::optional<RequestData> SplitRequestData(const Bytes& data, bool isWrite);

// Messages (without length prefix) of the replies the emulator sends.
Bytes EncodeDeviceReply(std::uint32_t product, std::uint32_t code, const Bytes& data);
Bytes EncodePublicReply(std::uint32_t errorCode);
// The 2-byte little-endian length, then the message.
Bytes Framed(const Bytes& message);

std::string ToHex(const Bytes& bytes);

} // namespace k52emu
