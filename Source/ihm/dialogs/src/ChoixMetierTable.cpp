/*
 * Reads a byte table that opens with a count byte and holds fixed-size entries from a fixed
 * offset, each starting with a 16-bit type, low byte first.
 */
#include "dialogs/ChoixMetierTable.h"

#include <algorithm>

std::size_t ControllerMetierCount(std::span<const std::uint8_t> table)
{
    if (table.size() <= kControllerMetierFirstEntry)
        return 0;
    const std::size_t room = (table.size() - kControllerMetierFirstEntry) / kControllerMetierEntryBytes;
    // The stored count is capped by the whole entries that fit, so a short table cannot lead past
    // its end.
    return std::min<std::size_t>(table[0], room);
}

// Does no range check: index must be below ControllerMetierCount.
std::uint8_t* ControllerMetierEntry(std::span<std::uint8_t> table, std::size_t index)
{
    return table.data() + kControllerMetierFirstEntry + index * kControllerMetierEntryBytes;
}

const std::uint8_t* ControllerMetierEntry(std::span<const std::uint8_t> table, std::size_t index)
{
    return table.data() + kControllerMetierFirstEntry + index * kControllerMetierEntryBytes;
}

std::uint16_t ControllerMetierType(const std::uint8_t* entry)
{
    // Bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(entry[0] | entry[1] << 8);
}

void ClearControllerMetierType(std::uint8_t* entry)
{
    entry[0] = 0;
    entry[1] = 0;
}
