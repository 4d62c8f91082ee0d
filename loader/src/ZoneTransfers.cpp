/*
 * Moves zones between an order and the controller link, and hands a link failure back to the
 * caller as its own result code. A response zone must be sized before it is read, because its byte
 * count is the length asked for, whereas a write takes its length from the request.
 */
#include "ZoneTransfers.h"

#include "ControllerMap.h"

namespace loader {

std::int32_t ReadZone(OrderContext& order, ControllerLink& link, LoaderZone zone, std::uint32_t address,
                      int attempts, int kind)
{
    OutZone& out = order.Out(zone);
    // An empty zone is read without a transfer: the controller is not asked
    // for nothing.
    const std::int32_t result =
        out.bytes.empty()
            ? kOk
            : link.Read(address, static_cast<std::uint32_t>(out.bytes.size()), out.bytes.data(), attempts, kind);
    if (result == kOk)
        order.MarkPresent(zone);
    return result;
}

std::int32_t WriteZone(OrderContext& order, ControllerLink& link, LoaderZone zone, std::uint32_t address,
                       int attempts, int kind)
{
    const std::uint32_t length = order.Len(zone);
    const std::uint8_t* data = order.Data(zone, length);
    return data ? link.Write(address, length, data, attempts, kind) : kBadArgument;
}

std::int32_t WriteZeros(ControllerLink& link, std::uint32_t address, std::uint32_t length, int attempts, int kind)
{
    const Bytes zeros(length, 0);
    return link.Write(address, length, zeros.data(), attempts, kind);
}

std::int32_t ClearPasswordCounter(ControllerLink& link)
{
    std::uint8_t counter = 0;
    // This leaves with the error when the read fails and with kOk when the counter is already 0,
    // so the write goes out only for a non-zero counter.
    if (const std::int32_t result = link.Read(map::kPasswordGuard, 1, &counter, 3); result != kOk || counter == 0)
        return result;
    counter = 0;
    return link.Write(map::kPasswordGuard, 1, &counter, 3);
}

} // namespace loader
