// The Modbus tables of the daughter-board configuration as the controller
// keeps them: fixed tables of fixed-size entries in the controller's byte
// order, the used entries first in key order, every free entry all 0xFF (what
// erased controller memory reads).
//   server entry (32 bytes): id (u32), label (24 bytes), IPv4 address (u32)
//   client entry (20 bytes): block id, server id, start address, quantity,
//                            function code (u32 each)
#include <algorithm>
#include <cstring>

#include "Converter.h"

namespace dc49 {
namespace {

constexpr std::uint8_t kFree = 0xFF;

// Shifts out one byte at a time, so neither the host's byte order nor the alignment of the address
// matters. 0x01020304 becomes 04 03 02 01 when little is true and 01 02 03 04 otherwise.
void Store32(std::uint8_t* at, std::uint32_t value, bool little)
{
    for (int i = 0; i < 4; ++i)
        at[little ? i : 3 - i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Reverse of Store32. Each byte is widened to 32 unsigned bits before the shift, because shifting
// a promoted int by 24 could run into its sign bit.
std::uint32_t Load32(const std::uint8_t* at, bool little)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(at[little ? i : 3 - i]) << (8 * i);
    return value;
}

// An entry is free only when every byte is 0xFF; a used entry may hold some 0xFF bytes, for
// instance in its address.
bool IsFree(const std::uint8_t* entry, std::size_t bytes)
{
    return std::all_of(entry, entry + bytes, [](std::uint8_t b) { return b == kFree; });
}

// The id written is the map key, not record.Id. The label has to fill bytes 4 to 27 exactly, since
// the address starts at 28.
void PutServer(std::uint8_t* at, std::uint32_t id, const ModbusServerRecord& record, bool little)
{
    Store32(at, id, little);
    std::memcpy(at + 4, record.Label, sizeof record.Label);
    Store32(at + 28, record.Address, little);
}

void PutClient(std::uint8_t* at, const ModbusClientRecord& record, bool little)
{
    // The order of this list is the layout of the entry: field f lands at byte 4 * f, so the
    // function code ends up at byte 16.
    const std::uint32_t fields[] = {record.BlockId, record.ServerId, record.Address, record.Quantity,
                                    record.FunctionCode};
    for (std::size_t f = 0; f < std::size(fields); ++f)
        Store32(at + 4 * f, fields[f], little);
}

// The entries of a map in key order, then free entries up to the table's end.
template <class Record, class Put>
std::int32_t BuildTable(const CarteFilleMap<Record>& map, std::uint32_t entryBytes, std::uint32_t entries,
                        std::vector<std::uint8_t>& table, Put&& put)
{
    // Checked before the table is touched, so a refused map leaves the caller's vector as it was.
    // Null records count towards the limit too.
    if (map.size() > entries)
        return kDc49BadArgument;
    // The result has the full size however few entries are used: 32 * 16 = 512 bytes for servers,
    // 20 * 64 = 1280 for clients. An empty map gives a table of free entries.
    table.assign(std::size_t(entryBytes) * entries, kFree);
    std::uint8_t* at = table.data();
    for (const auto& [key, record] : map) {
        // A null record is passed over without moving the write position, so it leaves no gap
        // between used entries.
        if (!record)
            continue;
        put(at, key, *record);
        at += entryBytes;
    }
    return kDc49Ok;
}

// The used entries of a table read back; false when the table is longer
// than ours, not made of whole entries, or names a key twice.
template <class Record, class Take>
bool ReadTable(std::span<const std::uint8_t> table, std::uint32_t entryBytes, std::uint32_t entries,
               CarteFilleMap<Record>& into, Take&& take)
{
    // A shorter table is accepted if it holds whole entries, and an empty one reads as no entries.
    // For servers, 64 bytes pass, 40 are not a multiple of 32 and 544 exceed 512.
    if (table.size() > std::size_t(entryBytes) * entries || table.size() % entryBytes != 0)
        return false;
    for (std::size_t at = 0; at < table.size(); at += entryBytes) {
        const std::uint8_t* entry = table.data() + at;
        // Skips rather than stops, so used entries after a free one are still read.
        if (IsFree(entry, entryBytes))
            continue;
        auto record = std::make_unique<Record>();
        const std::uint32_t key = take(entry, *record);
        // emplace keeps the record already there, so the first entry with a key stays in the map.
        // Keys present before the call would clash as well, which is why the map must start empty.
        if (!into.emplace(key, std::move(record)).second)
            return false;
    }
    return true;
}

}  // namespace

std::int32_t BuildServerTable(const CarteFilleServerMap& servers, bool little, std::vector<std::uint8_t>& table)
{
    return BuildTable(servers, layout::kModbusServerEntry, layout::kModbusServerEntries, table,
                      [&](std::uint8_t* at, std::uint32_t id, const ModbusServerRecord& record) {
                          PutServer(at, id, record, little);
                      });
}

std::int32_t BuildClientTable(const CarteFilleClientMap& clients, bool little, std::vector<std::uint8_t>& table)
{
    // The key is not written: the entry carries record.BlockId, and ReadClientTable uses that as
    // the key. Key and BlockId must therefore agree for a map to come back the same.
    return BuildTable(clients, layout::kModbusClientEntry, layout::kModbusClientEntries, table,
                      [&](std::uint8_t* at, std::uint32_t, const ModbusClientRecord& record) {
                          PutClient(at, record, little);
                      });
}

bool ReadServerTable(std::span<const std::uint8_t> table, bool little, CarteFilleServerMap& servers)
{
    return ReadTable(table, layout::kModbusServerEntry, layout::kModbusServerEntries, servers,
                     [&](const std::uint8_t* entry, ModbusServerRecord& record) {
                         const std::uint32_t id = Load32(entry, little);
                         // The record takes only the low byte while the key keeps all 32 bits: an
                         // id of 300 is stored under key 300 with Id 44.
                         record.Id = static_cast<std::uint8_t>(id);
                         std::memcpy(record.Label, entry + 4, sizeof record.Label);
                         record.Address = Load32(entry + 28, little);
                         return id;
                     });
}

bool ReadClientTable(std::span<const std::uint8_t> table, bool little, CarteFilleClientMap& clients)
{
    return ReadTable(table, layout::kModbusClientEntry, layout::kModbusClientEntries, clients,
                     [&](const std::uint8_t* entry, ModbusClientRecord& record) {
                         record.BlockId = Load32(entry, little);
                         record.ServerId = Load32(entry + 4, little);
                         record.Address = Load32(entry + 8, little);
                         record.Quantity = Load32(entry + 12, little);
                         record.FunctionCode = Load32(entry + 16, little);
                         return record.BlockId;
                     });
}

bool SameServers(const CarteFilleServerMap& a, const CarteFilleServerMap& b)
{
    // Both ends are given, so maps of different sizes compare unequal instead of running past the
    // shorter one. A null record on either side also makes them unequal, even when both are null.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        // Id is left out because the key already stands for it. The whole label array is compared,
        // including bytes after the end of a shorter text.
        return x.first == y.first && x.second && y.second && x.second->Address == y.second->Address &&
               std::memcmp(x.second->Label, y.second->Label, sizeof x.second->Label) == 0;
    });
}

bool SameClients(const CarteFilleClientMap& a, const CarteFilleClientMap& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        // Compares the stored bytes of the whole record, so a field added to ModbusClientRecord
        // takes part without a change here.
        return x.first == y.first && x.second && y.second && std::memcmp(x.second.get(), y.second.get(),
                                                                         sizeof(ModbusClientRecord)) == 0;
    });
}

}  // namespace dc49
