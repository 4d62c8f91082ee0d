// What the loader keeps from one call to the next: the link record it hands to
// the communication library, the peer name that record points at, and the
// flags of the controller and simulator sessions.
#pragma once

#include "CommLinkContext.h"

#include <cstdint>

namespace loader {

struct LoaderState {
    CommLinkContext link{};
    char peerName[kCommPeerNameMax + 1]{}; // our own copy: the request is freed after the call
    bool firstCallDone = false;
    bool ethWritePrepPending = true;       // next Ethernet program write prepares the controller
    bool controllerMonitoring = false;
    bool simulatorMonitoring = false;
};

// The one state of the process.
LoaderState& State();

inline std::uint8_t& HoldMarker(CommLinkContext& link)
{
    return reinterpret_cast<std::uint8_t&>(link.PortCom[kCommHoldMarkerIndex]);
}

} // namespace loader
