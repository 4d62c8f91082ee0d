// Orders on a real controller: identity and state, passwords, languages,
// clock, monitoring and forcing, front panel, sessions and data-log reads.
#include "ControllerOrders.h"
#include "ControllerMap.h"
#include "TimeScale.h"
#include "ZoneTransfers.h"

#include <algorithm>

namespace loader {
namespace {

using Z = LoaderZone;

constexpr std::uint32_t kLanguageCount = 10;
// Order 29 reads these as 7, 6 and 1 bytes; orders 30, 48 and 49 each write one of them.
constexpr std::uint32_t kClockAddresses[3] = {0x1000, 0x2000, 0x3000};
constexpr std::uint32_t kProductRange = 0xE000;
constexpr std::uint32_t kBootVersion = 0xF000;
constexpr std::uint32_t kBootLoaderVersion = 0xF100;
constexpr std::uint32_t kForcingBits = 0x10000;
constexpr std::uint32_t kForcingWords = 0x20000;
constexpr std::uint32_t kSessionStart = 0x300;
constexpr std::uint32_t kSessionEnd = 0x400;
constexpr std::uint32_t kAfterWrite = 0x4700000A;
constexpr std::uint32_t kDatalogInfo = 0x4700000D;
constexpr std::uint32_t kDatalogEnd = 0x4700000E;
constexpr std::uint32_t kDatalog = 0x48200000;
constexpr std::uint32_t kSessionOpenTimeoutMs = 2000;
constexpr std::uint8_t kGuardLocked = 5;
constexpr std::uint8_t kGuardLockByte = 61;

// Tells whether the controller has a password and, if so, returns its 8 bytes in Mdp. The guard
// byte is looked at first, so a locked controller answers kPasswordLocked without its
// configuration table being read.
std::int32_t ExistePasswd(OrderContext& order, ControllerLink& link)
{
    // The table must reach the end of the password field, 469 + 8 = 477 bytes, or the copy below
    // would run past it.
    const std::uint32_t tableLength = order.Has(Z::ZoneTabConf) ? order.Len(Z::ZoneTabConf) : LoaderZoneSize::kTabConf;
    if (tableLength < map::kPassword + 8)
        return kBadArgument;
    if (const std::int32_t r = ReadZone(order, link, Z::DataCmdCrRet, map::kPasswordGuard, 3); r != kOk)
        return r;
    if (order.Out(Z::DataCmdCrRet).bytes[0] == kGuardLocked)
        return kPasswordLocked;
    Bytes table(tableLength, 0);
    if (const std::int32_t r = link.Read(map::kConfigTable, tableLength, table.data(), 3); r != kOk)
        return r;
    const std::uint16_t code = Field16(&table[map::kAccessCode], order.BigEndian());
    // The raw code is handed back before the range test, so the caller gets it even when the
    // answer is kNoPassword. Codes 1 to 9999 count as a password.
    order.SetPresence(code);
    if (code < 1 || code > 9999)
        return kNoPassword;
    std::copy_n(&table[map::kPassword], 8, order.Out(Z::Mdp).bytes.begin());
    order.MarkPresent(Z::Mdp);
    return kPasswordSet;
}

// Records the outcome of a password check that was made elsewhere: command byte 0 is 1 for a right
// password, and any other value counts as a wrong try. The count of wrong tries lives in the
// controller's guard byte, so it lasts from one order to the next.
std::int32_t VerifPasswd(OrderContext& order, ControllerLink& link)
{
    const int verdict = order.CmdByte(0);
    if (verdict < 0)
        return kBadArgument;
    Bytes& guard = order.Out(Z::DataCmdCrRet).bytes;
    if (const std::int32_t r = ReadZone(order, link, Z::DataCmdCrRet, map::kPasswordGuard, 3); r != kOk)
        return r;
    if (guard[0] == kGuardLocked)
        return kPasswordLocked;
    // A right password sets the count back to 0, and writes only when it is not 0 already. A
    // locked guard has returned above, so a right password does not unlock it.
    if (verdict == 1) {
        std::uint8_t counter = 0;
        if (const std::int32_t r = link.Read(map::kPasswordGuard, 1, &counter, 3); r != kOk)
            return r;
        if (counter != 0) {
            const std::uint8_t zero = 0;
            if (const std::int32_t r = link.Write(map::kPasswordGuard, 1, &zero, 3); r != kOk)
                return r;
        }
        return kOk;
    }
    // With a guard byte of 0 the first wrong try writes 1 and returns 34; the fourth writes 4 and
    // returns 37. The fifth reaches 5, writes the lock pair 5, 61 and returns kPasswordLocked.
    const std::uint8_t counter = static_cast<std::uint8_t>(guard[0] + 1);
    if (counter == kGuardLocked) {
        const std::uint8_t lock[2] = {kGuardLocked, kGuardLockByte};
        if (const std::int32_t r = link.Write(map::kPasswordGuard, 2, lock, 3); r != kOk)
            return r;
        guard[1] = kGuardLockByte;
    }
    if (const std::int32_t r = link.Write(map::kPasswordGuard, 1, &counter, 3); r != kOk)
        return r;
    // Updated only after the controller took the write, so that the reply shows the count it now
    // holds.
    guard[0] = counter;
    return counter >= 1 && counter <= 4 ? 33 + counter : kPasswordLocked;
}

// Opens the link for a session and holds it by storing command byte 0 as the marker, after which
// reads and writes use the open link. A value of 0 leaves the link unheld.
std::int32_t BeginConnection(OrderContext& order, ControllerLink& link)
{
    LoaderState& state = State();
    state.ethWritePrepPending = true;
    const int condition = order.CmdByte(0);
    if (condition < 0)
        return kBadArgument;
    CommLinkContext& ctx = state.link;
    if (!link.Ethernet()) {
        // A link already held is kept as it is: no second open, no start command, and the earlier
        // marker stays.
        if (HoldMarker(ctx) != 0)
            return kOk;
        if (const std::int32_t r = link.Open(2, ctx.TimeoutMs); r != kOk)
            return r;
        // Must come after the open and before the start command, since Write would open the link a
        // second time if the marker were still 0.
        HoldMarker(ctx) = static_cast<std::uint8_t>(condition);
        const std::uint8_t start[4] = {0x14, 0, 0, 0x14};
        // Only a lost connection fails the order; any other failure of the start command is passed
        // over, here and on Ethernet.
        return link.Write(kMailboxAddress, 4, start, 2) == kConnectionFailed ? kConnectionFailed : kOk;
    }
    // Stays in the shared record, so later transfers of the session run under this time-out too.
    ctx.TimeoutMs = LinkTimeoutMs(kSessionOpenTimeoutMs);
    if (const std::int32_t r = link.Open(0, ctx.TimeoutMs); r != kOk)
        return r;
    HoldMarker(ctx) = static_cast<std::uint8_t>(condition);
    const std::uint8_t start[2] = {0, 0x14};
    return link.Write(kSessionStart, 2, start, 2, kExtended) == kConnectionFailed ? kConnectionFailed : kOk;
}

// Sends the end command, closes the link and drops the hold. The result is that of the close
// alone, and the marker is cleared even when the close fails.
std::int32_t EndConnection(OrderContext& order, ControllerLink& link)
{
    LoaderState& state = State();
    state.ethWritePrepPending = true;
    CommLinkContext& ctx = state.link;
    if (!link.Ethernet()) {
        const int condition = order.CmdByte(0);
        // Off Ethernet, a session is ended only by the value that began it: with a marker of 2, a
        // request carrying 1 returns kOk and leaves the link open.
        if (condition < 0 || HoldMarker(ctx) != condition)
            return kOk;
        link.Mailbox({0x15, 0});
    } else {
        link.Write(kSessionEnd, 0, nullptr, 1, kExtended);
    }
    const std::int32_t closed = link.Close();
    HoldMarker(ctx) = 0;
    return closed;
}

// Works on the ten-byte language table, one byte for each index from 0 to 9. Modifying sends the
// whole table with 2 at the index and 0 elsewhere, without reading it first; otherwise the byte
// read there picks the result.
std::int32_t Languages(OrderContext& order, ControllerLink& link, bool modify)
{
    const int index = order.CmdByte(0);
    if (index < 0 || index >= static_cast<int>(kLanguageCount))
        return kBadArgument;
    std::uint8_t table[kLanguageCount] = {};
    if (modify) {
        table[index] = 2;
        return link.Write(map::kLanguages, kLanguageCount, table, 2);
    }
    if (const std::int32_t r = link.Read(map::kLanguages, kLanguageCount, table, 2); r != kOk)
        return r;
    switch (table[index]) {
    case 0: return kLanguageAbsent;
    case 1: return kLanguageInactive;
    case 2: return kOk;
    default: return kBadArgument;
    }
}

// The workshop's forcing request carries its 8 bytes in DataCmdCr and nothing
// in Binaire2Send: the controller then gets the request itself.
std::int32_t Forcing(OrderContext& order, ControllerLink& link)
{
    // Forcing needs monitoring to be on, which order 14 sets up. Command byte 1 then picks the
    // area: 1 for the bits, 2 to 4 for the words.
    if (!State().controllerMonitoring)
        return kBusy;
    const Z sent = order.Has(Z::Binaire2Send) ? Z::Binaire2Send : Z::DataCmdCr;
    switch (order.CmdByte(1)) {
    case 1: return WriteZone(order, link, sent, kForcingBits, 2);
    case 2:
    case 3:
    case 4: return WriteZone(order, link, sent, kForcingWords, 3);
    default: return kStatusF7;
    }
}

// The clock orders carry their bytes (time, summer-time rules or drift) in
// Binaire2Send.
std::int32_t WriteClock(OrderContext& order, ControllerLink& link, std::uint32_t address)
{
    return WriteZone(order, link, Z::Binaire2Send, address, 2);
}

} // namespace

// Turns a status word into a result. A word not listed here gives kOk, so a new fault code stays
// unnoticed until it gets a case.
std::int32_t StatusResult(std::uint32_t status)
{
    switch (status) {
    case kStatusLoaded: return kStatusF5;
    case kStatusLoader: return kStatusF6;
    case kStatusLoadPending: return kStatusF7;
    case 0x400005DC:
    case 0x400005DD: return 94;
    case 0x400009C4:
    case 0x400009C5: return 95;
    case 0x40000DAC: return 93;
    case 0x40000DAD:
    case 0x40000DAE: return 92;
    default: return kOk;
    }
}

// Offers the order to the program orders, then to the firmware orders, and handles it here only
// when both return a negative value. That value means "not mine", so a real result from either
// must be 0 or more.
std::int32_t RunControllerOrder(OrderContext& order)
{
    ControllerLink link(order);
    LoaderState& state = State();
    const std::uint32_t code = order.Order();
    if (const std::int32_t r = RunProgramOrder(order, link); r >= 0)
        return r;
    if (const std::int32_t r = RunFirmwareOrder(order, link); r >= 0)
        return r;
    switch (code) {
    case 1: {
        std::uint32_t status = 0;
        if (const std::int32_t r = link.ReadStatus(status); r != kOk)
            return r;
        // These two states answer at once; with any other status, the state word is read and
        // returned.
        if (status == kStatusLoaded || status == kStatusLoadPending)
            return StatusResult(status);
        return ReadZone(order, link, Z::DataCmdCrRet, kStateWordAddress, 2);
    }
    case 2: return ReadZone(order, link, Z::DataCmdCrRet, map::kIdentity, 2);
    case 3: return ExistePasswd(order, link);
    case 4: return VerifPasswd(order, link);
    case 7: return kOk;
    case 14: {
        // Off until every step has worked, so after a failure orders 19, 20 and 21 answer kBusy.
        state.controllerMonitoring = false;
        if (const std::int32_t r = link.Mailbox({4, 0}); r != kOk)
            return r;
        if (HoldMarker(state.link) == 0) {
            if (const std::int32_t r = link.Open(2, state.link.TimeoutMs); r != kOk)
                return r;
            // Holds the link for the whole of monitoring, which spares each cyclic read its own
            // open and close.
            HoldMarker(state.link) = 1;
        }
        state.controllerMonitoring = true;
        return kOk;
    }
    case 15:
        state.controllerMonitoring = false;
        // Closes only the hold that a marker of 1 stands for. A session held under another value
        // keeps its link, and the mailbox command below goes out over it; with no hold left, that
        // write opens the link itself.
        if (HoldMarker(state.link) == 1) {
            if (const std::int32_t r = link.Close(); r != kOk)
                return r;
            HoldMarker(state.link) = 0;
        }
        return link.Mailbox({0x0A, 0});
    case 19:
    case 20:
        if (!state.controllerMonitoring)
            return kBusy;
        // Order 20 stops after the data; order 19 goes on to read the parameters.
        if (const std::int32_t r = ReadZone(order, link, Z::ZoneData, map::kMonitoringData, 3); r != kOk || code == 20)
            return r;
        return ReadZone(order, link, Z::ZoneParam, map::kParameters, 3);
    case 21: return Forcing(order, link);
    case 22: return WriteZone(order, link, Z::DataCmdCr, map::kFrontPanel, 2);
    case 23: return ReadZone(order, link, Z::DataCmdCrRet, map::kFrontPanel, 3);
    case 25: return link.Mailbox({3, 0});
    case 27: return link.Mailbox({2, 0});
    case 28: return link.Mailbox({1, 0});
    case 29: {
        OutZone& out = order.Out(Z::BinaireRecu);
        // Address and length of each part. They are packed without gaps at offsets 0, 7 and 13, so
        // the zone must hold 14 bytes, and it is marked present only once all three are read.
        const std::uint32_t parts[3][2] = {{kClockAddresses[0], 7}, {kClockAddresses[1], 6}, {kClockAddresses[2], 1}};
        std::uint32_t offset = 0;
        for (const auto& part : parts) {
            if (const std::int32_t r = link.Read(part[0], part[1], out.bytes.data() + offset, 2); r != kOk)
                return r;
            offset += part[1];
        }
        order.MarkPresent(Z::BinaireRecu);
        return kOk;
    }
    case 30: return WriteClock(order, link, kClockAddresses[0]);
    case 48: return WriteClock(order, link, kClockAddresses[1]);
    case 49: return WriteClock(order, link, kClockAddresses[2]);
    case 42: return Languages(order, link, true);
    case 43: return Languages(order, link, false);
    case 46: {
        std::uint32_t status = 0;
        OutZone& out = order.Out(Z::DataCmdCrRet);
        if (const std::int32_t r = ReadZone(order, link, Z::DataCmdCrRet, kStatusWordAddress, 2); r != kOk)
            return r;
        // Decoded from the reply zone itself, so the caller gets the four raw bytes along with the
        // result made from them.
        status = (std::uint32_t{out.bytes[0]} << 24) | (out.bytes[1] << 16) | (out.bytes[2] << 8) | out.bytes[3];
        return StatusResult(status);
    }
    case 47: return ReadZone(order, link, Z::DataCmdCrRet, kBootVersion, 2);
    case 61: return ReadZone(order, link, Z::DataCmdCrRet, kBootLoaderVersion, 2);
    case 57: return BeginConnection(order, link);
    case 58: return EndConnection(order, link);
    case 59: {
        const std::int32_t r = ReadZone(order, link, Z::DataCmdCrRet, kProductRange, 2);
        // Marked whatever the read gave, so a failed read still returns the zone.
        order.MarkPresent(Z::DataCmdCrRet);
        return r;
    }
    case 71: {
        // The value is dropped: the order only tells whether the controller answers a read.
        std::uint8_t status[4];
        return link.Read(kStatusWordAddress, 4, status, 2);
    }
    case 72: return ReadZone(order, link, Z::ZoneParam, map::kParameters, 3);
    case 73: {
        // Without an offset in the request this is the same read as order 72.
        const std::uint32_t offset = order.Request().has_adressedeplacement ? order.Request().adressedeplacement : 0;
        return ReadZone(order, link, Z::ZoneParam, map::kParameters + offset, 3);
    }
    // The address itself is the command: the write carries no bytes, and Call puts a dummy buffer
    // in place of the null pointer. Order 83 works the same way.
    case 74: return link.Write(kAfterWrite, 0, nullptr, 2, kExtended);
    case 75: {
        OutZone& out = order.Out(Z::ZoneData);
        const auto size = static_cast<std::uint32_t>(out.bytes.size());
        // Announces the full size before the first block, so that the block reports from
        // ReadNumbered have a total to count against.
        order.Progress(static_cast<std::int32_t>(size), 0, 1, 1);
        const std::int32_t r = link.ReadNumbered(kDatalog, size, out.bytes.data(), 3, kExtended);
        if (r == kOk)
            order.MarkPresent(Z::ZoneData);
        return r;
    }
    case 76: return ReadZone(order, link, Z::ZoneMessage, map::kMessages, 3, kExtended);
    case 77: return ReadZone(order, link, Z::DataCmdCrRet, kDatalogInfo, 3, kExtended);
    case 78: {
        OutZone& out = order.Out(Z::ZoneLabels);
        // Without an allocated zone there is no room for the labels, so the order fails before it
        // reports progress or touches the link.
        if (!out.allocated)
            return kBadArgument;
        // As the data-log area's: its size first, then each block read.
        order.Progress(static_cast<std::int32_t>(out.bytes.size()), 0, 1, 1);
        return ReadZone(order, link, Z::ZoneLabels, map::kLabels, 3, kExtended);
    }
    case 79: return order.Out(Z::ZoneParamCF).allocated
                        ? ReadZone(order, link, Z::ZoneParamCF, map::kParamCF, 3, kExtended)
                        : kBadArgument;
    case 83: return link.Write(kDatalogEnd, 0, nullptr, 3, kExtended);
    // These codes are known but not carried out on a real controller, so they get an answer of
    // their own, apart from the unknown codes below.
    case 18:
    case 26:
    case 34:
    case 35:
    case 36:
    case 37:
    case 41: return kNotForDestination;
    default: return kUndecodable;
    }
}

} // namespace loader
