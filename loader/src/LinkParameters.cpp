/*
 * Turns a request's communication parameters into the link record that the loader state keeps
 * between calls. A port name selects the serial link and wins over an IP address; with neither,
 * the record stays exactly as an earlier call left it.
 */
#include "LinkParameters.h"

#include <cstring>

#include "CommLinkTimeout.h"
#include "TimeScale.h"

namespace loader {
namespace {
constexpr std::uint32_t kSerialModeTransfer = 3;
} // namespace

void ApplyLinkParameters(const ComType& parameters, LoaderState& state)
{
    CommLinkContext& link = state.link;
    if (parameters.portcom) {
        link.LinkKind = kCommLinkSerial;
        // At most 8 characters: byte 12 of the field is the hold marker.
        const std::size_t length = strnlen(parameters.portcom, kCommPortNameMax);
        std::memcpy(link.PortCom, parameters.portcom, length);
        if (length < kCommPortNameMax)
            link.PortCom[length] = '\0';
        link.TimeoutMs = LinkTimeoutMs(kCommLinkTimeoutMs);
        link.ConditionComSouhaitees =
            parameters.has_conditioncomsouhaitees ? parameters.conditioncomsouhaitees : 0;
        link.SerialMode = kSerialModeTransfer;
    } else if (parameters.has_ipadress) {
        link.LinkKind = kCommLinkTcp;
        link.IpAddress = parameters.ipadress;
        link.TcpPort = parameters.has_tcpport ? static_cast<std::uint16_t>(parameters.tcpport & 0xFFFF)
                                              : kCommDefaultTcpPort;
        link.TimeoutMs = LinkTimeoutMs(kCommLinkTimeoutMs);
        // The record outlives the call, so TLS is switched off first; otherwise a peer name from
        // an earlier request would still apply.
        link.TlsFlag = 0;
        link.PeerName = nullptr;
        if (parameters.sslpeername) {
            const std::size_t length = strnlen(parameters.sslpeername, kCommPeerNameMax);
            // peerName has one byte more than kCommPeerNameMax, so a longer name is cut and still
            // ends in a null.
            std::memcpy(state.peerName, parameters.sslpeername, length);
            state.peerName[length] = '\0';
            link.PeerName = state.peerName;
            link.TlsFlag = 1;
        }
    }
}

} // namespace loader
