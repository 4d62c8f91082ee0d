// The one export of K7DC48_Comm.
#include "CommEntries.h"
#include "link/CommLink.h"
#include "link/LinkAbort.h"
#include "link/LinkAnswers.h"

namespace {

CommLink& TheLink()
{
    static CommLink link; // one link per process
    return link;
}

} // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t
K52_COMM(std::uint32_t product, std::uint32_t command, void* out, CommLinkContext* ctx, std::uint32_t timeoutMs,
         std::uint32_t mode, std::uint32_t count, std::uint32_t address, std::uint8_t* buffer)
{
    return TheLink().Command(product, command, out, ctx, timeoutMs, mode, count, address, buffer);
}

// The optional entry beside K52_COMM, callable from any thread: with `abort`
// not 0 the command waiting on the network ends at once and every command
// fails until it is called again with 0.
extern "C" __attribute__((visibility("default"))) void K52_COMM_ABORT(std::int32_t abort)
{
    ApplyLinkAbortEntry(abort);
}

extern "C" __attribute__((visibility("default"))) std::int32_t K52_COMM_CAUSE(char* detail, std::uint32_t capacity)
{
    return TheLink().Cause().CopyOut(detail, capacity);
}

extern "C" __attribute__((visibility("default"))) std::uint32_t K52_COMM_ANSWERS()
{
    return LinkAnswers();
}
