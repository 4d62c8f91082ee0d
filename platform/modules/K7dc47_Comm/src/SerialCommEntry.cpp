// K52_COMM of the serial and USB links: link kind 0 of the link record.
#include "SerialLink.h"

#include "CommEntries.h"

namespace {

SerialLink& TheLink()
{
    static SerialLink link; // one link per process
    return link;
}

} // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t
K52_COMM(std::uint32_t product, std::uint32_t command, void* out, CommLinkContext* ctx, std::uint32_t timeoutMs,
         std::uint32_t /*mode*/, std::uint32_t count, std::uint32_t address, std::uint8_t* buffer)
{
    return TheLink().Command(product, command, out, ctx, timeoutMs, count, address, buffer);
}

extern "C" __attribute__((visibility("default"))) std::int32_t K52_COMM_CAUSE(char* detail, std::uint32_t capacity)
{
    return TheLink().Cause().CopyOut(detail, capacity);
}
