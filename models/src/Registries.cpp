/*
 * Keeps four fixed-size registries in static storage and answers add, remove and get by linear
 * search. An add looks for a duplicate, takes a free slot, makes a heap copy and fills the slot
 * last, so a failed allocation has nothing to undo. A remove frees the copy before the slot is
 * released; a get writes into the caller's record. Models differ from the other three: built-in
 * ones keep only pointers into their tables, added ones are stored without their zero blocks.
 * AttachLibrary has to run before built-in models can be found.
 */
#include "Registries.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "BuiltinModelExpansion.h"
#include "BuiltinModelTable.h"
#include "SlotRegistry.h"

namespace modlog {
namespace {

// Types up to this number belong to the library; user and plug-in models
// are registered above it.
constexpr std::uint16_t kLastReservedType = 190;

// Built-in models take slots here too: with the 138 the test sweep counts, 64927 are left for
// added ones.
constexpr std::size_t kModelCapacity = 65065;
// Shared by the controller, extension and execution-time registries, each with its own 256 slots;
// an add that finds them all used is refused.
constexpr std::size_t kDeviceCapacity = 256;

// An added record kept as its 4 KB blocks that hold a non-zero byte: most
// of a model record is the unused end of its tables, and a full copy would
// take (and a get would read) every page of it.
struct SparseModel {
    static constexpr std::size_t kBlock = 4096;
    // Rounded up, so a last partial block is counted: a record of 5000 bytes would give 2 blocks,
    // the second of 904 bytes by BlockSize.
    static constexpr std::size_t kBlocks = (sizeof(BlockModelRecord) + kBlock - 1) / kBlock;
    static_assert(kBlocks <= 32, "one bit per block");

    std::uint32_t blocksWithData = 0;
    unsigned char* data = nullptr; // the blocks with data, in order

    static std::size_t BlockSize(std::size_t index)
    {
        return std::min(kBlock, sizeof(BlockModelRecord) - index * kBlock);
    }
};

struct ModelSlot {
    // A used slot has exactly one of `builtin` and `added` set; GetModel tests `added` and
    // otherwise dereferences `builtin`.
    const BuiltinModel* builtin = nullptr;     // expanded at each get
    const BuiltinModelNames* names = nullptr;  // of `builtin`, or nullptr
    SparseModel* added = nullptr;              // owned, freed with the slot
    std::uint16_t type = 0;                    // the record's own type code
    bool used() const { return builtin != nullptr || added != nullptr; }
};

struct ControllerSlot {
    std::int32_t key = 0;
    DES_K7* record = nullptr;
    bool used() const { return record != nullptr; }
};

struct ExtensionSlot {
    std::uint8_t key = 0;
    char code[8] = {};
    DES_X_K5* record = nullptr;
    bool used() const { return record != nullptr; }
};

struct ExecutionTimeSlot {
    std::uint8_t key = 0;
    ExecutionTimeTable* table = nullptr;
    bool used() const { return table != nullptr; }
};

SlotRegistry<ModelSlot, kModelCapacity> g_models;
SlotRegistry<ControllerSlot, kDeviceCapacity> g_controllers;
SlotRegistry<ExtensionSlot, kDeviceCapacity> g_extensions;
SlotRegistry<ExecutionTimeSlot, kDeviceCapacity> g_executionTimes;

// A heap copy of a record, nullptr when it cannot be allocated.
template <typename Record>
Record* CopyOf(const Record& source)
{
    // Raw bytes from malloc, so a record must be trivially copyable, and its owner releases it
    // with std::free, not delete.
    auto* copy = static_cast<Record*>(std::malloc(sizeof(Record)));
    if (copy)
        std::memcpy(copy, &source, sizeof(Record));
    return copy;
}

// Two passes in the same block order: the first marks the non-zero blocks and sums their sizes,
// the second packs them. Data in blocks 0 and 3 sets bits 0 and 3, mask 9, and the two lie next to
// each other in `data`. Returns nullptr with nothing left allocated when either allocation fails.
SparseModel* SparseCopyOf(const BlockModelRecord& record)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    auto* copy = static_cast<SparseModel*>(std::calloc(1, sizeof(SparseModel)));
    if (!copy)
        return nullptr;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < SparseModel::kBlocks; ++i) {
        const unsigned char* block = bytes + i * SparseModel::kBlock;
        const std::size_t size = SparseModel::BlockSize(i);
        // Comparing the block with itself shifted by one byte tests that each byte equals the
        // next; with the first byte zero, equality means the whole block is zero.
        if (block[0] != 0 || std::memcmp(block, block + 1, size - 1) != 0) {
            copy->blocksWithData |= std::uint32_t{1} << i;
            kept += size;
        }
    }
    // malloc(0) may return nullptr, which would look like a failed allocation for an all-zero
    // record.
    copy->data = static_cast<unsigned char*>(std::malloc(kept ? kept : 1));
    if (!copy->data) {
        std::free(copy);
        return nullptr;
    }
    unsigned char* to = copy->data;
    for (std::size_t i = 0; i < SparseModel::kBlocks; ++i) {
        if (copy->blocksWithData & (std::uint32_t{1} << i)) {
            std::memcpy(to, bytes + i * SparseModel::kBlock, SparseModel::BlockSize(i));
            to += SparseModel::BlockSize(i);
        }
    }
    return copy;
}

// `from` moves on only for marked blocks, since the others take no room in `data`. Clearing those
// others matters because the caller's record may still hold an earlier model.
void CopyOut(const SparseModel& model, BlockModelRecord& out)
{
    auto* to = reinterpret_cast<unsigned char*>(&out);
    const unsigned char* from = model.data;
    for (std::size_t i = 0; i < SparseModel::kBlocks; ++i) {
        const std::size_t size = SparseModel::BlockSize(i);
        if (model.blocksWithData & (std::uint32_t{1} << i)) {
            std::memcpy(to + i * SparseModel::kBlock, from, size);
            from += size;
        } else {
            std::memset(to + i * SparseModel::kBlock, 0, size);
        }
    }
}

void FreeSparse(SparseModel* model)
{
    if (model)
        std::free(model->data);
    std::free(model);
}

// `free` sees the used slots while their pointers are still intact; Clear then drops the freed
// pointers and sets the count to zero, so a later load starts empty.
template <typename Slot, std::size_t Capacity, typename Free>
void FreeAll(SlotRegistry<Slot, Capacity>& registry, Free free)
{
    registry.ForEachUsed(free);
    registry.Clear();
}

ModelSlot* FindModel(std::uint16_t type)
{
    // By the record's own type code (an add checks it is the number given).
    return g_models.Find([type](const ModelSlot& slot) { return slot.type == type; });
}

ControllerSlot* FindController(std::int32_t key)
{
    return g_controllers.Find([key](const ControllerSlot& slot) { return slot.key == key; });
}

// All 8 bytes count, those after a terminator too: "AB" padded with zeros and "AB" padded with
// blanks are different codes. `code` must have 8 readable bytes.
ExtensionSlot* FindExtension(std::uint8_t key, const char* code)
{
    return g_extensions.Find([key, code](const ExtensionSlot& slot) {
        return slot.key == key && std::memcmp(slot.code, code, sizeof slot.code) == 0;
    });
}

ExecutionTimeSlot* FindExecutionTimes(std::uint8_t key)
{
    return g_executionTimes.Find([key](const ExecutionTimeSlot& slot) { return slot.key == key; });
}

std::int32_t ControllerKey(const DES_K7& record)
{
    return static_cast<std::int32_t>(record.Compat);
}

// Only the low byte is the key, so TypeX 0x0105 and 0x0005 both give 5 and are told apart by their
// reference alone.
std::uint8_t ExtensionKey(const DES_X_K5& record)
{
    return static_cast<std::uint8_t>(record.TypeX & 0xFF);
}

} // namespace

void AttachLibrary()
{
    // Built-in records are expanded into the caller's record at each get:
    // kept expanded they would take 31 pages each, mostly zeros.
    const auto names = BuiltinModelNameTable();
    // A merge of two tables in ascending type order: `nextNames` only moves forward. With names
    // for types 2 and 5, model 3 stops at 5 and gets none, then model 5 takes it. An unsorted
    // table would lose names.
    auto nextNames = names.begin();
    for (const BuiltinModel& model : BuiltinModels()) {
        while (nextNames != names.end() && nextNames->type < model.type)
            ++nextNames;
        const bool named = nextNames != names.end() && nextNames->type == model.type;
        g_models.Occupy(g_models.NextFree(), ModelSlot{&model, named ? &*nextNames : nullptr, nullptr, model.type});
    }
    g_controllers.Clear();
    g_extensions.Clear();
    g_executionTimes.Clear();
}

void DetachLibrary()
{
    FreeAll(g_models, [](ModelSlot& slot) { FreeSparse(slot.added); });
    FreeAll(g_controllers, [](ControllerSlot& slot) { std::free(slot.record); });
    FreeAll(g_extensions, [](ExtensionSlot& slot) { std::free(slot.record); });
    FreeAll(g_executionTimes, [](ExecutionTimeSlot& slot) { std::free(slot.table); });
}

// --- block models --------------------------------------------------------

int AddModel(std::uint16_t type, const BlockModelRecord& record)
{
    // A record registered under another number than its own type code could
    // never be found or removed again.
    if (type <= kLastReservedType || record.typeCode != type || FindModel(type))
        return kDc41Refused;
    ModelSlot* slot = g_models.NextFree();
    if (!slot)
        return kDc41Refused;
    SparseModel* copy = SparseCopyOf(record);
    if (!copy)
        return kDc41Refused;
    g_models.Occupy(slot, ModelSlot{nullptr, nullptr, copy, type});
    return kDc41Ok;
}

int RemoveModel(std::uint16_t type)
{
    // The reserved range is refused before the search, so built-in models stay registered and the
    // slot found below holds an owned copy.
    if (type <= kLastReservedType || g_models.empty())
        return kDc41Refused;
    ModelSlot* slot = FindModel(type);
    if (!slot)
        return kDc41ModelAbsent;
    FreeSparse(slot->added);
    g_models.Release(slot);
    return kDc41Ok;
}

int GetModel(std::uint16_t type, BlockModelRecord& out)
{
    if (g_models.empty())
        return kDc41Refused;
    const ModelSlot* slot = FindModel(type);
    if (!slot)
        return kDc41ModelAbsent;
    if (slot->added) {
        CopyOut(*slot->added, out);
    } else {
        // The expansion writes only what differs from zero.
        std::memset(&out, 0, sizeof out);
        ExpandBuiltinModel(*slot->builtin, slot->names, out);
    }
    return kDc41Ok;
}

// --- controllers ---------------------------------------------------------

int AddController(const DES_K7& record)
{
    // A second record under a registered key or reference is a catalogue error.
    const std::int32_t key = ControllerKey(record);
    // Find hands over used slots only, so slot.record is not nullptr here. The whole RefCtlg field
    // is compared, bytes after a terminator included.
    const bool duplicate = g_controllers.Find([&](const ControllerSlot& slot) {
        return slot.key == key
            || std::memcmp(slot.record->RefCtlg, record.RefCtlg, sizeof record.RefCtlg) == 0;
    }) != nullptr;
    if (duplicate)
        return kDc41Refused;
    ControllerSlot* slot = g_controllers.NextFree();
    if (!slot)
        return kDc41Refused;
    DES_K7* copy = CopyOf(record);
    if (!copy)
        return kDc41Refused;
    g_controllers.Occupy(slot, ControllerSlot{key, copy});
    return kDc41Ok;
}

int RemoveController(std::int32_t key)
{
    // empty() looks at the slot count, not at used slots. After adding A then B and removing A
    // then B, the count is still 1, so the next call answers kDc41K5Absent, not kDc41Refused.
    if (g_controllers.empty())
        return kDc41Refused;
    ControllerSlot* slot = FindController(key);
    if (!slot)
        return kDc41K5Absent;
    std::free(slot->record);
    g_controllers.Release(slot);
    return kDc41Ok;
}

int GetController(std::int32_t key, DES_K7& out)
{
    if (g_controllers.empty())
        return kDc41Refused;
    const ControllerSlot* slot = FindController(key);
    if (!slot)
        return kDc41K5Absent;
    std::memcpy(&out, slot->record, sizeof out);
    return kDc41Ok;
}

// --- extensions ----------------------------------------------------------

int AddExtension(const DES_X_K5& record)
{
    const std::uint8_t key = ExtensionKey(record);
    if (FindExtension(key, record.Reference))
        return kDc41Refused;
    ExtensionSlot* slot = g_extensions.NextFree();
    if (!slot)
        return kDc41Refused;
    DES_X_K5* copy = CopyOf(record);
    if (!copy)
        return kDc41Refused;
    ExtensionSlot value{key, {}, copy};
    std::memcpy(value.code, record.Reference, sizeof value.code);
    g_extensions.Occupy(slot, value);
    return kDc41Ok;
}

int RemoveExtension(std::uint8_t key, const char* code)
{
    if (g_extensions.empty())
        return kDc41Refused;
    ExtensionSlot* slot = FindExtension(key, code);
    if (!slot)
        return kDc41XAbsent;
    std::free(slot->record);
    g_extensions.Release(slot);
    return kDc41Ok;
}

int GetExtension(std::uint8_t key, const char* code, DES_X_K5& out)
{
    if (g_extensions.empty())
        return kDc41Refused;
    const ExtensionSlot* slot = FindExtension(key, code);
    if (!slot)
        return kDc41XAbsent;
    std::memcpy(&out, slot->record, sizeof out);
    return kDc41Ok;
}

// --- execution-time tables -----------------------------------------------

int AddExecutionTimes(std::uint8_t key, std::int32_t size, const ExecutionTimeTable& table)
{
    // The caller states the size of its table; anything shorter than a whole
    // table cannot be copied.
    if (size < static_cast<std::int32_t>(sizeof(ExecutionTimeTable)) || FindExecutionTimes(key))
        return kDc41Refused;
    ExecutionTimeSlot* slot = g_executionTimes.NextFree();
    if (!slot)
        return kDc41Refused;
    ExecutionTimeTable* copy = CopyOf(table);
    if (!copy)
        return kDc41Refused;
    g_executionTimes.Occupy(slot, ExecutionTimeSlot{key, copy});
    return kDc41Ok;
}

int RemoveExecutionTimes(std::uint8_t key)
{
    if (g_executionTimes.empty())
        return kDc41Refused;
    ExecutionTimeSlot* slot = FindExecutionTimes(key);
    if (!slot)
        return kDc41PerfNotRegistered;
    std::free(slot->table);
    g_executionTimes.Release(slot);
    return kDc41Ok;
}

// A missing table and a table without this block type both answer kDc41PerfAbsent, while a table
// stating zero entries is refused. `out` is written only on a match.
int GetExecutionTime(std::uint8_t key, std::uint16_t blockType, ExecutionTimeEntry& out)
{
    if (g_executionTimes.empty())
        return kDc41Refused;
    const ExecutionTimeSlot* slot = FindExecutionTimes(key);
    if (!slot)
        return kDc41PerfAbsent;
    const ExecutionTimeTable& table = *slot->table;
    if (table.entryCount == 0)
        return kDc41Refused;
    // The count is the one the added table stated, so the scan is cut at kExecutionTimeMaxEntries.
    // Of two entries with the same block type, the first wins.
    const std::uint32_t count = std::min<std::uint32_t>(table.entryCount, kExecutionTimeMaxEntries);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (table.entries[i].blockType == blockType) {
            std::memcpy(&out, &table.entries[i], sizeof out);
            return kDc41Ok;
        }
    }
    return kDc41PerfAbsent;
}

} // namespace modlog
