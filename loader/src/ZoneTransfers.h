// Transfers between response or request zones and the controller, shared by
// the controller orders.
#pragma once

#include "ControllerLink.h"

namespace loader {

// Reads the response zone's length at `address` and marks it present on success.
std::int32_t ReadZone(OrderContext& order, ControllerLink& link, LoaderZone zone, std::uint32_t address,
                      int attempts, int kind = kBase);
// Writes the request zone's declared length (15 when its data is shorter).
std::int32_t WriteZone(OrderContext& order, ControllerLink& link, LoaderZone zone, std::uint32_t address,
                       int attempts, int kind = kBase);
std::int32_t WriteZeros(ControllerLink& link, std::uint32_t address, std::uint32_t length, int attempts,
                        int kind = kBase);
// Resets the failed-attempt counter of the password guard when it is not 0.
std::int32_t ClearPasswordCounter(ControllerLink& link);

} // namespace loader
