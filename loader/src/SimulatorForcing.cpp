#include "SimulatorForcing.h"

#include "SimuInterface.h"

#include <algorithm>
#include <vector>

namespace loader {
namespace {

using Entry = std::vector<std::uint8_t>;

enum ForceMode : std::uint8_t { kForceOnce = 1, kForceHold = 2, kForceRelease = 3, kForceReleaseAll = 4 };

// The simulator's entry for a request: type and target, then the value from
// its most significant byte (two bytes, four for a double word).
Entry ForcingEntry(const std::uint8_t* request)
{
    const std::uint8_t type = request[0] == 4 ? 0x60 : request[0] == 2 ? 0x40 : 0xE0;
    const std::uint16_t target = static_cast<std::uint16_t>(((request[2] << 8) | request[3]) & 0x1FFF);
    Entry entry{static_cast<std::uint8_t>(type | (target >> 8)), static_cast<std::uint8_t>(target & 0xFF), request[4],
                request[5]};
    if (type == 0x60) {
        entry.push_back(request[6]);
        entry.push_back(request[7]);
    }
    return entry;
}

// The held entries of the forcing list, each as its bytes.
std::vector<Entry> ReadForcingList(const std::uint16_t* list)
{
    std::vector<Entry> entries;
    std::uint32_t w = 0;
    while (w + 4 <= simu::kForcingWords) {
        const std::uint8_t type = static_cast<std::uint8_t>(list[w] & 0xE0);
        const std::uint32_t size = type == 0x60 ? 6 : 4;
        if (w + size > simu::kForcingWords)
            break;
        if (type == 0xE0 || type == 0x20 || type == 0x40 || type == 0x60) {
            Entry entry(size);
            for (std::uint32_t i = 0; i < size; ++i)
                entry[i] = static_cast<std::uint8_t>(list[w + i]);
            entries.push_back(std::move(entry));
        }
        w += size;
    }
    return entries;
}

// Writes the entries back packed from word 0; the rest of the list is empty.
// False when they do not fit (the list stays as it was).
bool WriteForcingList(const std::vector<Entry>& entries, std::uint16_t* list)
{
    std::uint32_t words = 0;
    for (const auto& entry : entries)
        words += static_cast<std::uint32_t>(entry.size());
    if (words > simu::kForcingWords)
        return false;
    std::fill(list, list + simu::kForcingWords, std::uint16_t{0});
    std::uint32_t w = 0;
    for (const auto& entry : entries)
        for (std::uint8_t byte : entry)
            list[w++] = byte;
    return true;
}

bool SameTarget(const Entry& a, const Entry& b)
{
    return a[0] == b[0] && a[1] == b[1];
}

} // namespace

ForcingResult ApplyForcing(const std::uint8_t* request, std::uint16_t* list, std::uint8_t* oneShot)
{
    const Entry entry = ForcingEntry(request);
    std::vector<Entry> entries = ReadForcingList(list);
    switch (request[1]) {
    case kForceOnce:
        std::fill(oneShot, oneShot + simu::kOneShotBytes, std::uint8_t{0});
        std::copy(entry.begin(), entry.end(), oneShot);
        return ForcingResult::Applied;
    case kForceHold:
    case kForceRelease:
        std::erase_if(entries, [&](const Entry& held) { return SameTarget(held, entry); });
        if (request[1] == kForceHold)
            entries.push_back(entry);
        return WriteForcingList(entries, list) ? ForcingResult::Applied : ForcingResult::ListFull;
    case kForceReleaseAll:
        WriteForcingList({}, list);
        oneShot[0] = 0;
        return ForcingResult::Applied;
    default:
        return ForcingResult::UnknownMode;
    }
}

} // namespace loader
