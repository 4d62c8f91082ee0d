// Where each loader zone lives: its place in the exchange area, its field in
// the request and in the response.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "DC46_Msg.pb.h"
#include "LoaderExchangeArea.h"
#include "LoaderOrderZones.h"

namespace dc49 {

// The zone's bytes in the area; empty for zones the area does not hold.
std::span<std::uint8_t> AreaZone(LoaderExchangeArea& area, LoaderZone zone);

// The request's field of the zone (created), or null for response-only zones.
ZoneBytes* MutableRequestZone(RequestChargeur& request, LoaderZone zone);

// The response's bytes of the zone, or null when absent.
const std::string* ResponseZone(const RespChargeur& response, LoaderZone zone);

} // namespace dc49
