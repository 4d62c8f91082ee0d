// The plug-in table turned into the two zones a plug-in load writes: the slot
// table, each plug-in's binary over consecutive 256-byte slots, and the
// directory, one 16-bit entry per slot: the plug-in's number on its first
// slot, 0xFFFF on the slots its binary goes on over, 0 on a free slot.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Converter.h"
#include "LoaderOrderZones.h"
#include "PluginTable.h"
#include "SimuInterface.h"

namespace dc49 {
namespace {

std::uint16_t ReadLe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void WriteEntry(std::uint8_t* directory, std::uint32_t slot, std::uint16_t value, bool little)
{
    std::uint8_t* p = directory + 2 * slot;
    p[little ? 0 : 1] = static_cast<std::uint8_t>(value);
    p[little ? 1 : 0] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::int32_t FillPluginZones(LoaderExchangeArea& area, const std::uint8_t* table)
{
    if (!table)
        return kDc49BadArgument;
    const bool little = ControllerIsLittleEndian(area);
    // Built apart, so that a refused table leaves the area as it was.
    std::vector<std::uint8_t> directory(sizeof area.zoneMetier, 0);
    std::vector<std::uint8_t> slots(sizeof area.zoneMetierSlot, 0);
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < table[0]; ++i) {
        const std::uint8_t* entry = table + kPluginTableHeader + i * kPluginEntryBytes;
        const std::uint16_t number = ReadLe16(entry + kPluginEntryType);
        const std::uint32_t length = ReadLe16(entry + kPluginEntryLength);
        if (number == 0 || number == 0xFFFF || length > kPluginBinaryMax)
            return kDc49BadArgument;
        const std::uint32_t count =
            std::max<std::uint32_t>(1, (length + layout::kMetierSlotRecord - 1) / layout::kMetierSlotRecord);
        if (next + count > LoaderZoneSize::kMetierEntries)
            return kDc49BadArgument;
        WriteEntry(directory.data(), next, number, little);
        for (std::uint32_t s = 1; s < count; ++s)
            WriteEntry(directory.data(), next + s, 0xFFFF, little);
        std::uint8_t* slot = slots.data() + next * layout::kMetierSlotRecord;
        if (length == 0) {
            // A simulation entry: the simulated controller's record takes the
            // library's routine index and, from byte 4, its three descriptor
            // bytes (the operand length first).
            std::memcpy(slot + simu::kPluginRoutineIndex, entry + kPluginEntryHandle, 4);
            std::memcpy(slot + simu::kPluginOperandLength, entry + kPluginEntrySimuDescriptor, 3);
        } else {
            std::memcpy(slot, entry + kPluginEntryBinary, length);
        }
        next += count;
    }
    std::memcpy(area.zoneMetier, directory.data(), directory.size());
    std::memcpy(area.zoneMetierSlot, slots.data(), slots.size());
    return kDc49Ok;
}

}  // namespace dc49
