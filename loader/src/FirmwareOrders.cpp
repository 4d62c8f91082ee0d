// Firmware and boot-loader loads of the base, the daughter board and the
// extensions, and an extension's boot identity.
#include "ControllerMap.h"
#include "ControllerOrders.h"
#include "ZoneTransfers.h"
#include "TimeScale.h"

namespace loader {
namespace {

using Z = LoaderZone;

constexpr std::uint32_t kBaseFirmware = 0x08000000;
constexpr std::uint32_t kBaseFirmwareEth = 0x58000000;
constexpr std::uint32_t kBaseBootLoader = 0x08110000;
constexpr std::uint32_t kBoardFirmware = 0x48018000;
constexpr std::uint32_t kBoardBootLoader = 0x48000000;
// Same value as kBaseFirmware; the kind passed with the write (kModules or kBase) tells the two
// targets apart.
constexpr std::uint32_t kExtensionFirmware = 0x08000000;
constexpr std::uint32_t kOldExtensionFirmware = 0x07000000;
// kSelect, kRelease and the 0x470000xx addresses below are written with length 0 and no data, so
// the address alone carries the command.
constexpr std::uint32_t kSelect = 0x100;
constexpr std::uint32_t kRelease = 0x200;
constexpr std::uint32_t kBoardStart = 0x47000004;
constexpr std::uint32_t kBoardRestart = 0x47000008;
constexpr std::uint32_t kEnterLoadEth = 0x47000009;
constexpr std::uint32_t kBoardBootCommit = 0x4700000B;
constexpr std::uint32_t kBoardBootRestart = 0x4700000C;
constexpr std::uint32_t kEnterLoadTimeoutMs = 70000;
constexpr std::uint32_t kBoardBootTimeoutMs = 120000;
constexpr std::uint32_t kRestartWaitMs = 15000;
constexpr std::uint32_t kSettleWaitMs = 3000;
constexpr std::uint32_t kBootLoaderWaitMs = 6000;
constexpr std::uint32_t kSelectWaitMs = 100;
constexpr std::uint32_t kBoardReady = 0x4000;
constexpr std::uint32_t kExtensionReady = 0x10000;
constexpr int kReadinessReadings = 3;

// What a status word read after a load reports.
std::int32_t LoadStatusResult(std::uint32_t status)
{
    switch (status) {
    case kStatusLoaded: return kStatusF5;
    case kStatusLoader: return kStatusF6;
    case kStatusLoadPending: return kStatusF7;
    default: return kOk;
    }
}

// Serves one order: Run picks the method by order code. The serial loads share a pattern: read the
// status word, send mailbox command 6, write the image, and, except for the board boot loader,
// send command 7. The Ethernet loads use plain writes without status readings. Daughter board and
// extension loads over serial are also framed by kSelect and kRelease.
class FirmwareLoad {
public:
    FirmwareLoad(OrderContext& order, ControllerLink& link) : order_(order), link_(link) {}

    std::int32_t Run();

private:
    const std::uint8_t* Image() const { return order_.Data(Z::Binaire2Send, order_.Len(Z::Binaire2Send)); }
    std::uint32_t ImageLength() const { return order_.Len(Z::Binaire2Send); }
    std::int32_t WriteImage(std::uint32_t address, int kind)
    {
        return link_.Write(address, ImageLength(), Image(), 3, kind);
    }
    // The link stays in the given mode afterwards, so callers set the mode again when the next
    // transfer needs another one. Many callers ignore the result and rely on a later status
    // reading or image write to show a failure.
    std::int32_t Mailbox(std::uint32_t mode, std::uint8_t command, std::uint8_t argument, int kind, int attempts = 2)
    {
        link_.SetMode(mode);
        return link_.Mailbox({command, argument}, attempts, kind);
    }
    std::int32_t Release(int kind) { return link_.Write(kRelease, 0, nullptr, 2, kind); }
    // Reads the status word and leaves a pending load; 12 when the check
    // says a program runs.
    std::int32_t ReadStatusBeforeLoad(std::uint32_t& status, bool checkState, int kind);
    std::int32_t WaitReady(std::uint32_t bit);
    // The extension's mailbox argument.
    std::uint8_t ExtensionArgument() const { return order_.CmdByte(0) == 1 ? 2 : 4; }

    std::int32_t BaseSerial();
    std::int32_t BaseEthernet(std::uint32_t address);
    std::int32_t BaseBootLoader();
    std::int32_t BoardFirmware();
    std::int32_t BoardBootLoader();
    std::int32_t BoardBootLoaderEth();
    std::int32_t ExtensionFirmware(std::uint32_t address);
    std::int32_t ExtensionIdentity();
    std::int32_t ResetApplication();

    OrderContext& order_;
    ControllerLink& link_;
};

// A zero status is accepted as it is unless checkState asks for the running check, whose result is
// then returned. For a pending load, command 7 is sent but status keeps the value read before it,
// which BaseSerial relies on when deciding whether to reset the application.
std::int32_t FirmwareLoad::ReadStatusBeforeLoad(std::uint32_t& status, bool checkState, int kind)
{
    if (const std::int32_t r = link_.ReadStatus(status); r != kOk)
        return r;
    if (status == 0 && checkState)
        return link_.CheckNotRunning();
    if (status == kStatusLoadPending)
        Mailbox(State().link.SerialMode, 7, 0, kind);
    return kOk;
}

// Takes up to three readings with no pause of its own between them. Bit 0 is tested first and ends
// the wait at once: with kBoardReady, 0x4001 is busy although the ready bit is set. Running out of
// readings also gives kBusy.
std::int32_t FirmwareLoad::WaitReady(std::uint32_t bit)
{
    for (int reading = 0; reading < kReadinessReadings; ++reading) {
        std::uint32_t state = 0;
        if (const std::int32_t r = link_.ReadStateWord(state); r != kOk)
            return r;
        if (state & 1)
            return kBusy;
        if (state & bit)
            return kOk;
    }
    return kBusy;
}

// Clears the application ahead of a base firmware load: patches marks in the controller's
// configuration table, sends the mailbox steps, clears the password counter and zeroes the
// directory. The first failure ends it, and steps already done are not undone.
std::int32_t FirmwareLoad::ResetApplication()
{
    const bool big = order_.BigEndian();
    constexpr std::uint32_t kTableNeeded = map::kEraseTwo + 1;
    // The request's table length is used when it has one, otherwise the default. It must reach
    // index kEraseTwo, or the patches below would write past the buffer.
    const std::uint32_t tableLength = order_.Has(Z::ZoneTabConf) ? order_.Len(Z::ZoneTabConf) : LoaderZoneSize::kTabConf;
    if (tableLength < kTableNeeded)
        return kBadArgument;
    if (const std::int32_t r = Mailbox(kModeCommand, 5, 3, kBase); r != kOk)
        return r;
    // The table is read, patched and written back whole, so bytes not patched here keep the
    // controller's values.
    Bytes table(tableLength, 0);
    if (const std::int32_t r = link_.Read(map::kConfigTable, tableLength, table.data(), 3); r != kOk)
        return r;
    table[map::kEraseCleared1] = table[map::kAccessCode] = table[map::kAccessCode + 1] = 0;
    table[map::kEraseCleared2] = table[map::kProgramMarkOffset] = 0;
    table[map::kEraseTwo] = 2;
    // Stored in the request's byte order: 00 01 when big-endian, 01 00 otherwise.
    SetField16(&table[map::kEraseOne], 1, big);
    if (const std::int32_t r = link_.Write(map::kConfigTable, tableLength, table.data(), 3); r != kOk)
        return r;
    for (std::uint8_t step : {2, 1, 4})
        if (const std::int32_t r = Mailbox(kModeCommand, 5, step, kBase); r != kOk)
            return r;
    if (const std::int32_t r = ClearPasswordCounter(link_); r != kOk)
        return r;
    link_.SetMode(kModeCommand);
    if (const std::int32_t r = link_.Mailbox({0x10, 0, 0}); r != kOk)
        return r;
    return WriteZeros(link_, map::kDirectory, order_.Len(Z::ZoneMetier), 3);
}

// Base firmware over the serial link. Later mailbox results are ignored; after the image is
// written, the status word decides the result.
std::int32_t FirmwareLoad::BaseSerial()
{
    std::uint32_t status = 0;
    if (const std::int32_t r = ReadStatusBeforeLoad(status, true, kBase); r != kOk)
        return r;
    const bool keepApplication = order_.CmdByte(0) != 0;
    // The application is reset only when the first command byte is 0 and the status is none of the
    // three loader words. With status kStatusLoader, for instance, the image is sent without a
    // reset.
    if (!keepApplication && status != kStatusLoaded && status != kStatusLoader && status != kStatusLoadPending)
        if (const std::int32_t r = ResetApplication(); r != kOk)
            return r;
    Mailbox(State().link.SerialMode, 6, 0, kBase);
    link_.SetMode(kModeCommand);
    if (const std::int32_t r = WriteImage(kBaseFirmware, kBase); r != kOk)
        return r;
    Mailbox(kModeLoad, 7, 0, kBase);
    link_.SetMode(kModeTransfer);
    if (const std::int32_t r = link_.ReadStatus(status); r != kOk)
        return r;
    return LoadStatusResult(status);
}

// Shared by three orders that differ only in the address. Only the write that enters load mode is
// given the 70000 ms timeout; the image goes out with the link's usual one.
std::int32_t FirmwareLoad::BaseEthernet(std::uint32_t address)
{
    if (const std::int32_t r = link_.WriteRaised(kEnterLoadTimeoutMs, kEnterLoadEth, 0, nullptr, 3, kExtended); r != kOk)
        return r;
    return WriteImage(address, kExtended);
}

std::int32_t FirmwareLoad::BaseBootLoader()
{
    // Command 0x12 may be refused without ending the load; the six-second wait applies only when
    // it is accepted.
    if (Mailbox(kModeCommand, 0x12, 0, kBase) == kOk)
        WaitMs(kBootLoaderWaitMs);
    std::uint32_t status = 0;
    if (const std::int32_t r = ReadStatusBeforeLoad(status, true, kBase); r != kOk)
        return r;
    Mailbox(kModeLoad, 6, 2, kBase, 1);
    if (const std::int32_t r = link_.ReadStatus(status); r != kOk)
        return r;
    // Command 6 with argument 2 is tried first, and argument 1 is sent only if the status word
    // does not then show kStatusLoader.
    if (status != kStatusLoader)
        Mailbox(kModeLoad, 6, 1, kBase, 1);
    WaitMs(kSettleWaitMs);
    link_.SetMode(kModeCommand);
    if (const std::int32_t r = WriteImage(kBaseBootLoader, kBase); r != kOk)
        return r;
    Mailbox(State().link.SerialMode, 7, 0, kBase, 1);
    WaitMs(kSettleWaitMs);
    if (const std::int32_t r = link_.ReadStatus(status); r != kOk)
        return r;
    // Only kStatusLoader is reported here; unlike LoadStatusResult, the other two loader words
    // give kOk.
    return status == kStatusLoader ? kStatusF6 : kOk;
}

// Over Ethernet the image and the start command must succeed, while the restart result is ignored.
// Over serial, a nonzero first command byte skips both the selection and mailbox command 6, for a
// board already selected, but the readiness test still applies.
std::int32_t FirmwareLoad::BoardFirmware()
{
    if (link_.Ethernet()) {
        if (const std::int32_t r = WriteImage(kBoardFirmware, kExtended); r != kOk)
            return r;
        if (const std::int32_t r = link_.Write(kBoardStart, 0, nullptr, 1, kExtended); r != kOk)
            return r;
        link_.Write(kBoardRestart, 0, nullptr, 1, kExtended);
        return kOk;
    }
    const bool select = order_.CmdByte(0) == 0;
    if (select) {
        link_.SetMode(kModeCommand);
        if (const std::int32_t r = link_.Write(kSelect, 0, nullptr, 2, kExtended); r != kOk)
            return r;
    }
    if (const std::int32_t r = WaitReady(kBoardReady); r != kOk)
        return r;
    std::uint32_t status = 0;
    if (const std::int32_t r = ReadStatusBeforeLoad(status, false, kExtended); r != kOk) {
        Release(kExtended);
        return r;
    }
    if (select)
        Mailbox(kModeCommand, 6, 6, kExtended);
    link_.SetMode(kModeCommand);
    if (const std::int32_t r = WriteImage(kBoardFirmware, kExtended); r != kOk) {
        Release(kExtended);
        return r;
    }
    Mailbox(State().link.SerialMode, 7, 0, kExtended);
    if (const std::int32_t r = link_.ReadStatus(status); r != kOk) {
        Release(kExtended);
        return r;
    }
    link_.SetMode(kModeCommand);
    // The board is released before the status is judged, so it is let go whatever the status says,
    // and a failed release is returned in place of the status result.
    if (const std::int32_t r = Release(kExtended); r != kOk)
        return r;
    if (const std::int32_t r = LoadStatusResult(status); r != kOk)
        return r;
    WaitMs(kSettleWaitMs);
    return kOk;
}

// Serial load of the board's boot loader. Once the selection has succeeded, each failure path
// releases the board before returning its error.
std::int32_t FirmwareLoad::BoardBootLoader()
{
    link_.SetMode(kModeCommand);
    if (const std::int32_t r = link_.Write(kSelect, 0, nullptr, 2, kExtended); r != kOk)
        return r;
    if (const std::int32_t r = WaitReady(kBoardReady); r != kOk) {
        Release(kExtended);
        return r;
    }
    std::uint32_t status = 0;
    if (const std::int32_t r = ReadStatusBeforeLoad(status, false, kExtended); r != kOk) {
        Release(kExtended);
        return r;
    }
    Mailbox(kModeCommand, 6, 7, kExtended);
    link_.SetMode(kModeCommand);
    if (const std::int32_t r = WriteImage(kBoardBootLoader, kExtended); r != kOk) {
        link_.SetMode(kModeLoad);
        Release(kExtended);
        return r;
    }
    return kOk;
}

std::int32_t FirmwareLoad::BoardBootLoaderEth()
{
    if (const std::int32_t r = WriteImage(kBoardBootLoader, kExtended); r != kOk)
        return r;
    CommLinkContext& ctx = State().link;
    const std::uint32_t saved = ctx.TimeoutMs;
    ctx.TimeoutMs = kBoardBootTimeoutMs;
    if (const std::int32_t r = link_.Write(kBoardBootCommit, 0, nullptr, 1, kExtended); r != kOk)
        return r;
    // The board restarts and may drop the link before it answers.
    if (link_.Write(kBoardBootRestart, 0, nullptr, 1, kExtended) != kOk)
        WaitMs(kRestartWaitMs);
    ctx.TimeoutMs = saved;
    return kOk;
}

// Orders 65 and 67 differ only in the address. The selection result is ignored because WaitReady
// then shows whether the extension answers. No status is read after the image, so the final result
// is that of the release.
std::int32_t FirmwareLoad::ExtensionFirmware(std::uint32_t address)
{
    const std::uint8_t x = ExtensionArgument();
    link_.SetMode(kModeCommand);
    link_.Write(kSelect, 0, nullptr, 2, kModules);
    if (const std::int32_t r = WaitReady(kExtensionReady); r != kOk) {
        Release(kModules);
        return r;
    }
    std::uint32_t status = 0;
    if (const std::int32_t r = ReadStatusBeforeLoad(status, false, kModules); r != kOk) {
        Release(kModules);
        return r;
    }
    Mailbox(kModeCommand, 6, x, kModules);
    link_.SetMode(kModeExtensionLoad);
    if (const std::int32_t r = WriteImage(address, kModules); r != kOk) {
        link_.SetMode(kModeLoad);
        Release(kModules);
        return r;
    }
    Mailbox(kModeCommand, 7, x, kModules);
    link_.SetMode(kModeLoad);
    return Release(kModules);
}

// Waits a fixed 100 ms after the selection instead of polling for readiness, and needs no image.
std::int32_t FirmwareLoad::ExtensionIdentity()
{
    const std::uint8_t x = ExtensionArgument();
    link_.SetMode(kModeLoad);
    link_.Write(kSelect, 0, nullptr, 2, kModules);
    WaitMs(kSelectWaitMs);
    Mailbox(kModeCommand, 6, x, kModules);
    Bytes identity(map::kIdentityBytes, 0);
    // The outcome is kept aside while command 7 and the release go out, so a failed read does not
    // leave the extension selected.
    const bool read = link_.Read(map::kIdentity, map::kIdentityBytes, identity.data(), 2) == kOk;
    Mailbox(kModeCommand, 7, x, kModules);
    link_.SetMode(kModeLoad);
    if (const std::int32_t r = Release(kModules); r != kOk)
        return r;
    WaitMs(kSelectWaitMs);
    OutZone& out = order_.Out(Z::DataCmdCrRet);
    // After a failed read the zone's bytes are left as they were, yet the zone is marked present
    // and the order returns kOk.
    if (read)
        std::copy(identity.begin(), identity.end(), out.bytes.begin());
    order_.MarkPresent(Z::DataCmdCrRet);
    return kOk;
}

std::int32_t FirmwareLoad::Run()
{
    const std::uint32_t code = order_.Order();
    // Order 66 only reads, so it alone runs without an image.
    if (code != 66 && !Image())
        return kBadArgument;
    switch (code) {
    // Order 24 picks its path by the transport in use; 82 and 81 take the Ethernet path without
    // asking the link.
    case 24: return link_.Ethernet() ? BaseEthernet(kBaseFirmware) : BaseSerial();
    case 82: return BaseEthernet(kBaseFirmwareEth);
    case 60: return BaseBootLoader();
    case 81: return BaseEthernet(kBaseBootLoader);
    case 63: return BoardFirmware();
    case 64: return BoardBootLoader();
    case 80: return BoardBootLoaderEth();
    case 65: return ExtensionFirmware(kExtensionFirmware);
    case 67: return ExtensionFirmware(kOldExtensionFirmware);
    case 66: return ExtensionIdentity();
    default: return -1;
    }
}

} // namespace

// This list must match the cases in Run: a code added only there would get -1 here and never reach
// it.
std::int32_t RunFirmwareOrder(OrderContext& order, ControllerLink& link)
{
    switch (order.Order()) {
    case 24: case 60: case 63: case 64: case 65: case 66: case 67: case 80: case 81: case 82:
        return FirmwareLoad(order, link).Run();
    default: return -1;
    }
}

} // namespace loader
