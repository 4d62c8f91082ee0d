// Program, configuration and function-block transfers on a real controller.
#include "ControllerMap.h"
#include "ControllerOrders.h"
#include "ZoneTransfers.h"
#include "TimeScale.h"

#include <algorithm>

namespace loader {
namespace {

using Z = LoaderZone;

constexpr std::uint32_t kEndOfWrite = 0x47000003;
constexpr std::uint32_t kPrepareTimeoutMs = 60000;
constexpr std::uint32_t kSerialExtensionTimeoutMs = 20000;
constexpr std::uint32_t kEraseWaitMs = 6000;
constexpr std::uint32_t kEndOfWriteWaitMs = 1000;
constexpr std::uint32_t kMaxDirectoryEntries = LoaderZoneSize::kMetierEntries;
constexpr std::uint32_t kModbusFillOffset = 567;
constexpr std::uint32_t kModbusFillBytes = 200;
constexpr std::uint8_t kPrepareByte = 4;

struct ZoneAddress {
    Z zone;
    std::uint32_t address;
};
// The extension zones and the Modbus tables, in the order they are written.
constexpr ZoneAddress kExtensionZones[] = {
    {Z::ZoneContact, map::kContacts}, {Z::ZoneMessage, map::kMessages},
    {Z::ZoneParamCF, map::kParamCF},  {Z::ZoneLabels, map::kLabels},
    {Z::ZoneClientModbusTable, map::kClientModbus}, {Z::ZoneServerModbusTable, map::kServerModbus},
};

// The three zones count only together: contacts and messages without ZoneParamCF make no trio.
// AllocateResponse applies the same test to the reply zones.
bool HasDaughterTrio(const OrderContext& order)
{
    return order.Has(Z::ZoneContact) && order.Has(Z::ZoneMessage) && order.Has(Z::ZoneParamCF);
}
bool HasExtensionGroup(const OrderContext& order) { return order.Has(Z::ZoneLabels) || HasDaughterTrio(order); }
bool IsExtensionZone(Z zone)
{
    return zone == Z::ZoneContact || zone == Z::ZoneMessage || zone == Z::ZoneParamCF || zone == Z::ZoneLabels;
}

// The data of a zone to write, checked against its declared length.
const std::uint8_t* DataOf(const OrderContext& order, Z zone) { return order.Data(zone, order.Len(zone)); }

// Ethernet links: the controller is made ready for a program write.
std::int32_t Prepare(ControllerLink& link)
{
    // Leaves ethWritePrepPending alone; callers that want later orders to skip this step clear the
    // flag themselves.
    return link.WriteRaised(kPrepareTimeoutMs, map::kPrepareWrite, 1, &kPrepareByte, 2, kExtended);
}

// The configuration table comes first because its mark tells whether there is a program to read at
// all. The directory, the program image and the allocated extension zones follow, and a failed
// read of anything but the directory ends the order with that code.
std::int32_t ReadProgram(OrderContext& order, ControllerLink& link)
{
    // The mark is one byte at this offset, so a table of exactly kProgramMarkOffset bytes is still
    // one byte short.
    if (order.Len(Z::ZoneTabConf) <= map::kProgramMarkOffset)
        return kBadArgument;
    if (const std::int32_t r = ReadZone(order, link, Z::ZoneTabConf, map::kConfigTable, 3); r != kOk)
        return r;
    if (order.Out(Z::ZoneTabConf).bytes[map::kProgramMarkOffset] != map::kProgramMark)
        return kNoProgram;
    // A directory that does not read stays erased (0xFF) in the answer.
    OutZone& directory = order.Out(Z::ZoneMetier);
    Bytes read(directory.bytes.size(), 0xFF);
    if (link.Read(map::kDirectory, static_cast<std::uint32_t>(read.size()), read.data(), 3) == kOk)
        directory.bytes = read;
    else
        std::fill(directory.bytes.begin(), directory.bytes.end(), 0xFF);
    // Marked on both paths: an unreadable directory does not end the order, unlike the other
    // zones.
    order.MarkPresent(Z::ZoneMetier);

    // Announces the image size before its first zone is read, with done at 0 and attempt at 1;
    // lengths of 4000, 500 and 200 give a total of 4700.
    order.Progress(static_cast<std::int32_t>(order.Len(Z::ZoneProg) + order.Len(Z::ZoneInit) + order.Len(Z::ZoneParam)),
                   0, 1, 1);
    const ZoneAddress image[] = {{Z::ZoneProg, map::kProgram}, {Z::ZoneInit, map::kInitValues}, {Z::ZoneParam, map::kParameters}};
    for (const ZoneAddress& zone : image)
        if (const std::int32_t r = ReadZone(order, link, zone.zone, zone.address, 3); r != kOk)
            return r;
    // Daughter-board trio, then Modbus tables and labels, each when asked for.
    const ZoneAddress extended[] = {{Z::ZoneContact, map::kContacts},
                                    {Z::ZoneMessage, map::kMessages},
                                    {Z::ZoneParamCF, map::kParamCF},
                                    {Z::ZoneClientModbusTable, map::kClientModbus},
                                    {Z::ZoneServerModbusTable, map::kServerModbus},
                                    {Z::ZoneLabels, map::kLabels}};
    for (const ZoneAddress& zone : extended) {
        // Allocation decides, not the request alone: AllocateResponse has already applied the
        // conditions of the order's rules, such as a complete daughter trio.
        if (!order.Out(zone.zone).allocated)
            continue;
        if (const std::int32_t r = ReadZone(order, link, zone.zone, zone.address, 3, kExtended); r != kOk)
            return r;
    }
    return kOk;
}

// Runs in a fixed order: checks, preparation, image, extension zones, configuration table, closing
// command. Serial and Ethernet links share the zone writes but differ in how the transfer is
// prepared and closed.
std::int32_t WriteProgram(OrderContext& order, ControllerLink& link)
{
    const bool ethernet = link.Ethernet();
    const int kind = ethernet ? kExtended : kBase;
    // Every zone to write is checked before the controller is touched.
    for (Z zone : {Z::ZoneInit, Z::ZoneProg, Z::ZoneParam, Z::ZoneTabConf})
        if (!DataOf(order, zone))
            return kBadArgument;
    const bool extensionGroup = HasExtensionGroup(order);
    for (const ZoneAddress& zone : kExtensionZones)
        if (order.Has(zone.zone) && !DataOf(order, zone.zone))
            return kBadArgument;

    if (const std::int32_t r = link.CheckNotRunning(); r != kOk)
        return r;
    if (!ethernet) {
        // The steps go out as 3, 2, 1, 4, each after its own SetMode. EraseProgram sends the same
        // sequence but rewrites the table and clears the directory between 3 and 2.
        for (std::uint8_t step : {3, 2, 1, 4}) {
            link.SetMode(kModeCommand);
            if (const std::int32_t r = link.Mailbox({5, step}, 2, kind); r != kOk)
                return r;
        }
    } else if (State().ethWritePrepPending) {
        // Reached only while a preparation is due. EraseProgram and LoadFunctionBlocks clear the
        // flag once they have prepared the controller, so a write that follows them goes straight
        // to the data.
        if (const std::int32_t r = Prepare(link); r != kOk)
            return r;
    }

    std::uint32_t total = order.Len(Z::ZoneProg) + order.Len(Z::ZoneInit) + order.Len(Z::ZoneParam);
    for (const ZoneAddress& zone : kExtensionZones)
        if (order.Has(zone.zone) && (extensionGroup || !IsExtensionZone(zone.zone)))
            total += order.Len(zone.zone);
    order.Progress(static_cast<std::int32_t>(total), 0, 1, 1);

    const ZoneAddress image[] = {{Z::ZoneInit, map::kInitValues}, {Z::ZoneProg, map::kProgram}, {Z::ZoneParam, map::kParameters}};
    for (const ZoneAddress& zone : image)
        if (const std::int32_t r = WriteZone(order, link, zone.zone, zone.address, 3, kind); r != kOk)
            return r;

    if (extensionGroup) {
        // Serial links prepare here, for the extension zones alone; an Ethernet link was made
        // ready before the image.
        if (!ethernet) {
            link.Write(map::kExtensionBegin, 0, nullptr, 2, kExtended);
            if (const std::int32_t r =
                    link.WriteRaised(kSerialExtensionTimeoutMs, map::kPrepareWrite, 1, &kPrepareByte, 2, kExtended);
                r != kOk)
                return r;
        }
        for (const ZoneAddress& zone : kExtensionZones) {
            if (!order.Has(zone.zone))
                continue;
            if (const std::int32_t r = WriteZone(order, link, zone.zone, zone.address, 2, kExtended); r != kOk)
                return r;
        }
        if (!ethernet)
            if (const std::int32_t r = link.Write(map::kExtensionEnd, 0, nullptr, 2, kExtended); r != kOk)
                return r;
    }

    // The table goes last because it holds the mark that ReadProgram looks for. A zone that fails
    // earlier returns before this point, so a partial image does not get the new table.
    if (const std::int32_t r = WriteZone(order, link, Z::ZoneTabConf, map::kConfigTable, 3, kind); r != kOk)
        return r;
    if (!ethernet) {
        if (const std::int32_t r = link.Mailbox({0x11, 0}, 2, kind); r != kOk)
            return r;
    } else {
        // A write without data, where the address alone carries the command. It runs under the
        // raised timeout, and the wait after it delays the return to the caller.
        if (const std::int32_t r = link.WriteRaised(kPrepareTimeoutMs, kEndOfWrite, 0, nullptr, 1, kExtended); r != kOk)
            return r;
        WaitMs(kEndOfWriteWaitMs);
    }
    // Rearms the preparation, so the next Ethernet program write does not rely on the one used up
    // by this transfer.
    State().ethWritePrepPending = true;
    return kOk;
}

std::int32_t EraseProgram(OrderContext& order, ControllerLink& link)
{
    // 567 + 200 = 767 bytes, the smallest table in which the Modbus fill below stays inside the
    // buffer.
    constexpr std::uint32_t kTableNeeded = kModbusFillOffset + kModbusFillBytes;
    OutZone& table = order.Out(Z::ZoneTabConf);
    if (table.bytes.size() < kTableNeeded)
        return kBadArgument;
    const bool big = order.BigEndian();
    if (const std::int32_t r = link.CheckNotRunning(); r != kOk)
        return r;
    link.SetMode(kModeCommand);
    if (const std::int32_t r = link.Mailbox({5, 3}); r != kOk)
        return r;
    const auto tableLength = static_cast<std::uint32_t>(table.bytes.size());
    // The whole table is read, patched and written back, so bytes not touched below keep the
    // controller's values.
    if (const std::int32_t r = link.Read(map::kConfigTable, tableLength, table.bytes.data(), 3); r != kOk)
        return r;
    std::uint8_t* t = table.bytes.data();
    t[map::kEraseTwo] = 2;
    t[map::kEraseCleared1] = t[map::kEraseCleared2] = t[map::kAccessCode] = t[map::kAccessCode + 1] = 0;
    // 16-bit fields follow the byte order named in the request: 0xF00F is stored as F0 0F when
    // big-endian and as 0F F0 otherwise.
    SetField16(t + map::kEraseOne, 1, big);
    SetField16(t + map::kEraseFlags, 0xF00F, big);
    // A request that carries either Modbus table keeps bytes 567 to 766 as they were read.
    if (!order.Has(Z::ZoneClientModbusTable) && !order.Has(Z::ZoneServerModbusTable))
        std::fill_n(t + kModbusFillOffset, kModbusFillBytes, 0xFF);
    if (const std::int32_t r = link.Write(map::kConfigTable, tableLength, t, 3); r != kOk)
        return r;
    if (const std::int32_t r = WriteZeros(link, map::kDirectory, order.Len(Z::ZoneMetier), 3, kBase); r != kOk)
        return r;
    // Completes the sequence opened by step 3 above, now that the table and directory have been
    // rewritten.
    for (std::uint8_t step : {2, 1, 4}) {
        link.SetMode(kModeCommand);
        if (const std::int32_t r = link.Mailbox({5, step}); r != kOk)
            return r;
    }
    if (const std::int32_t r = ClearPasswordCounter(link); r != kOk)
        return r;
    link.SetMode(kModeCommand);
    if (const std::int32_t r = link.Mailbox({0x12, 0}); r != kOk)
        return r;
    if (HasExtensionGroup(order)) {
        if (!link.Ethernet()) {
            link.Write(map::kExtensionBegin, 0, nullptr, 2, kExtended);
            if (const std::int32_t r = link.Write(map::kPrepareWrite, 1, &kPrepareByte, 2, kExtended); r != kOk)
                return r;
            link.Write(map::kExtensionEnd, 0, nullptr, 2, kExtended);
        } else {
            if (const std::int32_t r = Prepare(link); r != kOk)
                return r;
            // The controller is now prepared, so a following WriteProgram or LoadFunctionBlocks
            // skips its own preparation.
            State().ethWritePrepPending = false;
        }
    }
    WaitMs(kEraseWaitMs);
    return kOk;
}

// Function-block area: slot table and directory.
std::int32_t LoadFunctionBlocks(OrderContext& order, ControllerLink& link)
{
    // Both zones are checked before the first command, so a bad directory cannot stop the load
    // after the slot table is written.
    if (!DataOf(order, Z::ZoneMetierSlot) || !DataOf(order, Z::ZoneMetier))
        return kBadArgument;
    const bool ethernet = link.Ethernet();
    if (ethernet && State().ethWritePrepPending) {
        if (const std::int32_t r = Prepare(link); r != kOk)
            return r;
        State().ethWritePrepPending = false;
    }
    const int kind = ethernet ? kExtended : kBase;
    // Serial links clear the old blocks as part of the load. On Ethernet this does not happen
    // here; order 38 does the same clearing as a separate order.
    if (!ethernet) {
        link.SetMode(kModeCommand);
        if (const std::int32_t r = link.Mailbox({0x10, 0, 0}); r != kOk)
            return r;
        if (const std::int32_t r = WriteZeros(link, map::kDirectory, order.Len(Z::ZoneMetier), 3, kind); r != kOk)
            return r;
    }
    // Slots go before the directory, so a failed slot write returns before any new directory
    // entries refer to them. On serial links the directory is still all zeros at that point.
    if (const std::int32_t r = WriteZone(order, link, Z::ZoneMetierSlot, map::kSlotTable, 3, kind); r != kOk)
        return r;
    return WriteZone(order, link, Z::ZoneMetier, map::kDirectory, 3, kind);
}

// Erases one run of slots: checks the run against the controller's directory, sends the erase
// command, then writes the directory back with the run cleared. Serial links report success
// without doing anything.
std::int32_t EraseSlots(OrderContext& order, ControllerLink& link)
{
    if (!link.Ethernet())
        return kOk;
    const std::uint8_t* command = order.Data(LoaderZone::DataCmdCr, 4);
    const std::uint32_t entries = order.Len(Z::ZoneMetier);
    // Data checks the bytes received and Len the declared length; both must cover the two 16-bit
    // fields. ZoneMetier's length counts directory entries here, at two bytes each.
    if (!command || order.Len(Z::DataCmdCr) < 4 || entries > kMaxDirectoryEntries)
        return kBadArgument;
    // The command is read as big-endian whatever the request's byte order: 00 05 00 03 gives first
    // 5 and count 3. Both values fit 16 bits, so their 32-bit sum cannot overflow.
    const std::uint32_t first = Field16(command, true);
    const std::uint32_t count = Field16(command + 2, true);
    const bool big = order.BigEndian();
    Bytes directory(2 * entries, 0);
    if (const std::int32_t r = link.Read(map::kDirectory, 2 * entries, directory.data(), 3); r != kOk)
        return r;
    if (first >= entries || first + count > entries)
        return kBadArgument;
    // The run must begin at a used entry, and the entries after it must all be 0xFFFF. For first 5
    // and count 3, entry 5 may be neither 0 nor 0xFFFF, while entries 6 and 7 must be 0xFFFF.
    const std::uint16_t head = Field16(&directory[2 * first], big);
    if (head == 0 || head == 0xFFFF)
        return kBadArgument;
    for (std::uint32_t i = first + 1; i < first + count; ++i)
        if (Field16(&directory[2 * i], big) != 0xFFFF)
            return kBadArgument;
    // Byte 0 is the command, bytes 1 and 2 the first slot, bytes 3 and 4 the count. Unlike the
    // incoming command, these fields use the request's byte order.
    std::uint8_t mailbox[5] = {0x10};
    SetField16(mailbox + 1, static_cast<std::uint16_t>(first), big);
    SetField16(mailbox + 3, static_cast<std::uint16_t>(count), big);
    link.SetMode(kModeCommand);
    if (const std::int32_t r = link.Write(kMailboxAddress, 5, mailbox, 2); r != kOk)
        return r;
    // Done only after the erase command was accepted, so a refused erase leaves the directory
    // intact. First 5 and count 3 clear bytes 10 to 15.
    std::fill_n(directory.begin() + 2 * first, 2 * count, 0);
    return link.Write(map::kDirectory, 2 * entries, directory.data(), 3);
}

} // namespace

// Selects the transfer by order number and returns a Result code, or -1 for an order that has no
// case here.
std::int32_t RunProgramOrder(OrderContext& order, ControllerLink& link)
{
    switch (order.Order()) {
    case 5:
    case 6: return ReadProgram(order, link);
    case 8: return EraseProgram(order, link);
    case 9: return WriteProgram(order, link);
    case 33: {
        if (order.Len(Z::ZoneTabConf) <= map::kProgramMarkOffset)
            return kBadArgument;
        OutZone& table = order.Out(Z::ZoneTabConf);
        if (const std::int32_t r = link.Read(map::kConfigTable, static_cast<std::uint32_t>(table.bytes.size()),
                                             table.bytes.data(), 3);
            r != kOk)
            return r;
        if (table.bytes[map::kProgramMarkOffset] != map::kProgramMark)
            return kNoProgram;
        // Marked only once the program mark is found, so this order adds no table to the reply
        // when it ends in kNoProgram.
        order.MarkPresent(Z::ZoneTabConf);
        return kOk;
    }
    case 69: return ReadZone(order, link, Z::ZoneTabConf, map::kConfigTable, 1);
    // Uses kBase on either link, whereas WriteProgram writes the same table with kExtended over
    // Ethernet.
    case 70: return WriteZone(order, link, Z::ZoneTabConf, map::kConfigTable, 3, kBase);
    case 16: {
        const ZoneAddress zones[] = {{Z::ZoneMetier, map::kDirectory}, {Z::ZoneProg, map::kProgram}, {Z::ZoneParam, map::kParameters}};
        for (const ZoneAddress& zone : zones)
            if (const std::int32_t r = ReadZone(order, link, zone.zone, zone.address, 3); r != kOk)
                return r;
        return kOk;
    }
    case 17: {
        // Parameters can be changed this way only during a monitoring session; otherwise nothing
        // is sent.
        if (!State().controllerMonitoring)
            return kBusy;
        const std::uint32_t length = order.Len(Z::ZoneParam);
        const std::uint8_t* data = DataOf(order, Z::ZoneParam);
        if (!data)
            return kBadArgument;
        // An empty zone that has its data field is accepted: nothing is written, and the order
        // still succeeds.
        if (length != 0) {
            // The offset allows a partial update: offset 16 with 4 bytes changes only bytes 16 to
            // 19 of the parameter area. Without one, the write starts at the beginning.
            const std::uint32_t offset = order.Request().has_adressedeplacement ? order.Request().adressedeplacement : 0;
            if (const std::int32_t r = link.Write(map::kParameters + offset, length, data, 3); r != kOk)
                return r;
        }
        // The reply echoes the bytes sent; they are not read back from the controller.
        std::copy_n(data, length, order.Out(Z::ZoneParam).bytes.begin());
        order.MarkPresent(Z::ZoneParam);
        return kOk;
    }
    case 10: {
        OutZone& out = order.Out(Z::ZoneMetier);
        // Replaces the zero fill from AllocateResponse with 0xFF, the value ReadProgram also uses
        // for a directory it could not read.
        std::fill(out.bytes.begin(), out.bytes.end(), 0xFF);
        return ReadZone(order, link, Z::ZoneMetier, map::kDirectory, 3);
    }
    // Starts one zone length past the base of the slot table: a declared length of 512 reads from
    // kSlotTable + 512.
    case 11: return ReadZone(order, link, Z::ZoneMetier, map::kSlotTable + order.Len(Z::ZoneMetier), 3);
    case 53: {
        if (order.Len(Z::ZoneMetier) > kMaxDirectoryEntries)
            return kBadArgument;
        return ReadZone(order, link, Z::ZoneMetier, map::kDirectory, 3);
    }
    case 13: return LoadFunctionBlocks(order, link);
    case 38:
        // Serial links have nothing to do here because LoadFunctionBlocks clears the blocks itself
        // on that link.
        if (!link.Ethernet())
            return kOk;
        link.SetMode(kModeCommand);
        if (const std::int32_t r = link.Mailbox({0x10, 0, 0}); r != kOk)
            return r;
        return WriteZeros(link, map::kDirectory, order.Len(Z::ZoneMetier), 3, kBase);
    case 40: return EraseSlots(order, link);
    // Not one of the Result codes, so an unhandled order can be told apart from a failed one.
    default: return -1;
    }
}

} // namespace loader
