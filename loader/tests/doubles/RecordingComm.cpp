/*
 * Copies the arguments of each call and the link fields into one shared instance, then picks the
 * answer. A script comes first, then a forward entry, and with neither set a read gets zeros and
 * the result is 0. Recordings and settings last from call to call until a test clears them.
 */
#include "RecordingComm.h"

#include <cstring>

#define EXPORTED extern "C" __attribute__((visibility("default")))

EXPORTED loadertest::RecordingComm* RecordingCommInstance()
{
    static loadertest::RecordingComm instance;
    return &instance;
}

EXPORTED std::int32_t K52_COMM(std::uint32_t product, std::uint32_t command, void* out, CommLinkContext* ctx,
                               std::uint32_t timeoutMs, std::uint32_t mode, std::uint32_t count, std::uint32_t address,
                               std::uint8_t* buffer)
{
    loadertest::RecordingComm& comm = *RecordingCommInstance();
    loadertest::CommCall call;
    call.command = command;
    call.timeoutMs = timeoutMs;
    call.mode = mode;
    call.count = count;
    call.address = address;
    // The fields are copied now because the caller may change the same record before its next
    // call.
    if (ctx) {
        call.serialMode = ctx->SerialMode;
        call.condition = ctx->ConditionComSouhaitees;
        call.holdMarker = static_cast<std::uint8_t>(ctx->PortCom[kCommHoldMarkerIndex]);
        call.linkKind = ctx->LinkKind;
    }
    if (comm.IsWrite(call) && buffer)
        call.written.assign(buffer, buffer + count);
    // Recorded before the answer is chosen, so failed calls are listed too.
    comm.calls.push_back(call);
    if (comm.script)
        return comm.script(call, buffer);
    if (comm.forward)
        return comm.forward(product, command, out, ctx, timeoutMs, mode, count, address, buffer);
    if (!comm.IsWrite(call) && buffer && count)
        std::memset(buffer, 0, count);
    return 0;
}
