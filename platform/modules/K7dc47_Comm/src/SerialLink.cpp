#include "SerialLink.h"

#include "SerialPorts.h"

#include "CommEntries.h"
#include "CommLinkContext.h"
#include "DllIdentity.h"
#include "link/DeviceExchange.h"
#include "link/LinkAbort.h"
#include "link/LinkSettings.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The identity that command 0 reports: module 47, version 1.
constexpr std::uint16_t kModuleNumber = 47;
constexpr std::uint16_t kModuleVersion = 1;

int NoRandom(void*, unsigned char*, std::size_t) { return -1; } // never asked for: no TLS here

} // namespace

std::int32_t SerialLink::Command(std::uint32_t product, std::uint32_t command, void* out, const CommLinkContext* ctx,
                                 std::uint32_t timeoutMs, std::uint32_t count, std::uint32_t address,
                                 std::uint8_t* buffer)
{
    if (ctx && ctx->LinkKind != kCommLinkSerial)
        return ToInt(CommResult::WrongLinkKind);
    const auto count16 = static_cast<std::uint16_t>(count);
    CommResult result = CommResult::Failure;
    switch (command) {
    case kCommIdentity:
        FillDllIdentity(static_cast<DllIdentity*>(out), kModuleNumber, kModuleVersion, 0);
        result = CommResult::Success;
        break;
    case kCommOpen: result = Open(ctx, timeoutMs); break;
    case kCommClose: result = Close(); break;
    case kCommCheck: result = CommResult::Success; break;
    case kCommReadBase: result = Exchange(false, product, DeviceArea::Base, timeoutMs, count16, address, buffer); break;
    case kCommReadCf: result = Exchange(false, product, DeviceArea::Cf, timeoutMs, count16, address, buffer); break;
    case kCommReadExtension:
        result = Exchange(false, product, DeviceArea::Extension, timeoutMs, count16, address, buffer);
        break;
    case kCommWriteBase: result = Exchange(true, product, DeviceArea::Base, timeoutMs, count16, address, buffer); break;
    case kCommWriteCf: result = Exchange(true, product, DeviceArea::Cf, timeoutMs, count16, address, buffer); break;
    case kCommWriteExtension:
        result = Exchange(true, product, DeviceArea::Extension, timeoutMs, count16, address, buffer);
        break;
    default: break;
    }
    return ToInt(result);
}

CommResult SerialLink::Open(const CommLinkContext* ctx, std::uint32_t timeoutMs)
{
    if (open_)
        return CommResult::Success;
    cause_.Clear();
    if (!ctx)
        return CommResult::ConnectionFailed;
    // The port name: at most 8 characters (byte 12 of the field is the loader's).
    const std::string name(ctx->PortCom, strnlen(ctx->PortCom, kCommPortNameMax));
    const std::string settingsFile = LinkSettingsFile().string();
    // A text that is no port name ("/dev/ttyUSB0" typed where "COM3" is
    // meant) reaches here as no name: a device is opened only through the
    // table, never by a path typed.
    if (name.empty()) {
        cause_.Set(kCommCauseNoPortName, {settingsFile});
        return CommResult::ConnectionFailed;
    }
    const auto device = ResolveSerialPort(name);
    // Told at once: a port that names no device, or a device that is gone,
    // is never waited for.
    std::error_code missing;
    if (!device || !std::filesystem::exists(*device, missing)) {
        // "-": the port is not in the table at all.
        cause_.Set(kCommCauseDeviceMissing, {name, device ? device->string() : std::string("-"), settingsFile});
        return CommResult::ConnectionFailed;
    }
    if (!tty_.Open(*device)) {
        cause_.Set(kCommCauseDeviceNotOpened, {name, device->string(), std::strerror(tty_.LastError())});
        return CommResult::ConnectionFailed;
    }
    tty_.BeginOperation(timeoutMs);
    channel_.Configure(false, {}, TlsCredentials{}, ChannelCallbacks{&tty_, TtyTransport::Recv, TtyTransport::Send, NoRandom});
    if (channel_.Handshake() != 0) {
        tty_.Close();
        return CommResult::ConnectionFailed;
    }
    open_ = true;
    outOfStep_ = false;
    lineReadAt_ = tty_.Now();
    portName_ = name;
    device_ = *device;
    return CommResult::Success;
}

CommResult SerialLink::Close()
{
    if (!open_)
        return CommResult::Success;
    open_ = false;
    channel_.Reset();
    return tty_.Close() ? CommResult::Success : CommResult::Failure;
}

CommResult SerialLink::Exchange(bool write, std::uint32_t product, DeviceArea area, std::uint32_t timeoutMs,
                                std::uint16_t count, std::uint32_t address, std::uint8_t* buffer)
{
    if (!open_)
        return CommResult::Failure;
    // One time-out for the whole call: what clearing the line takes of it is
    // no longer the exchange's.
    tty_.BeginOperation(timeoutMs);
    CommResult result = ClearLine();
    if (result == CommResult::Success) {
        // Judged as on any link: a fault leaves the line out of step.
        ReplyFault fault = ReplyFault::None;
        result = write ? ExchangeWrite(channel_, product, area, address, count, buffer, &fault)
                       : ExchangeRead(channel_, product, area, address, count, buffer, &fault);
        outOfStep_ = fault != ReplyFault::None;
        lineReadAt_ = tty_.Now();
        // Nothing came back within the time-out (a port that leads nowhere,
        // a controller switched off): told with the port, as a network
        // link tells its address. An exchange given up says nothing.
        if (result != CommResult::Success && fault == ReplyFault::Nothing && !LinkAborted())
            cause_.Set(kCommCauseNoAnswer, {portName_ + " (" + device_.string() + ")"});
    }
    // A cause holds until an exchange succeeds: a request that goes out in
    // a pause of a line that kept talking, and is not answered, still meets
    // whatever talks there.
    if (result == CommResult::Success)
        cause_.Clear();
    // A device unplugged (or an emulator gone) is told at once, not as a
    // controller that does not answer.
    std::error_code missing;
    if (result != CommResult::Success && !std::filesystem::exists(device_, missing))
        cause_.Set(kCommCauseDeviceMissing, {portName_, device_.string(), LinkSettingsFile().string()});
    return result;
}

CommResult SerialLink::ClearLine()
{
    // A line has no connection to open again: the bytes out of step are
    // read off it instead, a late reply too while it still comes.
    if (!outOfStep_ && !tty_.BytesWaiting())
        return CommResult::Success;
    switch (tty_.DiscardUntilQuiet(lineReadAt_, kQuietInterval)) {
    case LineClearing::Quiet:
        outOfStep_ = false;
        lineReadAt_ = tty_.Now();
        return CommResult::Success;
    case LineClearing::Busy:
        // Not a controller that does not answer: no request went out, for
        // bytes that kept coming.
        cause_.Set(kCommCauseLineNotQuiet, {portName_, device_.string()});
        outOfStep_ = true;
        return CommResult::Failure;
    default:
        // Gone or aborted: no request goes out, and the next one clears the
        // line again.
        outOfStep_ = true;
        return CommResult::Failure;
    }
}
