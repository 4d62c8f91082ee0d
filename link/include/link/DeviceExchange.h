// One read or write of controller memory over a channel: build the request,
// send it, receive the reply and judge it. Shared by every link that speaks
// the controller frames.
#pragma once

#include "link/CommResult.h"
#include "link/FrameProtocol.h"

#include <cstdint>

class TlsChannel;

// Why an exchange got no reply it could use, as far as the bytes tell: a peer
// that said nothing apart from one that speaks something else, and whether
// the connection is still in step, each reply answering its own request.
// Every fault but None leaves bytes that may still come, or that came
// unasked: the connection must not carry another exchange.
enum class ReplyFault : std::uint8_t {
    None,      // the controller's answer to this request (a refusal too), or no request sent
    Nothing,   // not one byte came back: a time-out, the end of the stream, an error
    Foreign,   // bytes that are no frame of the controller protocol
    OutOfStep, // frames of the controller protocol that do not answer this request alone:
               // one cut short, one for another product, function code or count, a
               // public frame without an error code, or more bytes behind the reply
};

// Reads `count` bytes at `address` into `destination`. Success on a reply of
// `count` bytes, or of 0 bytes (the destination is then zeroed).
// `fault`, when given, tells a failure's reply apart; after a success it is
// None, or OutOfStep when more bytes came behind the reply.
CommResult ExchangeRead(TlsChannel& channel, std::uint32_t product, DeviceArea area,
                        std::uint32_t address, std::uint16_t count, std::uint8_t* destination,
                        ReplyFault* fault = nullptr);

// Writes `count` bytes from `source` at `address`. Success on the device's
// echo, OK, CONNECTION_ACCEPTED or DECONNECTION_ACCEPTED; ConnectionFailed on
// CONNECTION_REJECTED.
CommResult ExchangeWrite(TlsChannel& channel, std::uint32_t product, DeviceArea area,
                         std::uint32_t address, std::uint16_t count, const std::uint8_t* source,
                         ReplyFault* fault = nullptr);
