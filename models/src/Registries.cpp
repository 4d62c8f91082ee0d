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

constexpr std::size_t kModelCapacity = 65065;
constexpr std::uint8_t kOriginBuiltIn = 1;
constexpr std::uint8_t kOriginAdded = 2;
constexpr std::size_t kDeviceCapacity = 256;

struct ModelSlot {
    const BlockModelRecord* record = nullptr; // built-in or `owned`
    BlockModelRecord* owned = nullptr;        // the added copy, freed with the slot
    std::uint16_t type = 0;
    std::uint8_t origin = 0;                  // kOriginBuiltIn or kOriginAdded
    // Byte range of `record` known to be zero, written as zeros without
    // reading it (empty for added records).
    std::uint32_t zeroFrom = 0;
    std::uint32_t zeroTo = 0;
    bool used() const { return record != nullptr; }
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

// Zero-initialised: the pages of descriptors that no model uses are never
// touched. Page-aligned so that each record (31 pages) starts on its own page.
alignas(4096) BlockModelRecord g_builtinRecords[kBuiltinModelCount];

SlotRegistry<ModelSlot, kModelCapacity> g_models;
SlotRegistry<ControllerSlot, kDeviceCapacity> g_controllers;
SlotRegistry<ExtensionSlot, kDeviceCapacity> g_extensions;
SlotRegistry<ExecutionTimeSlot, kDeviceCapacity> g_executionTimes;

// A heap copy of a record, nullptr when it cannot be allocated.
template <typename Record>
Record* CopyOf(const Record& source)
{
    auto* copy = static_cast<Record*>(std::malloc(sizeof(Record)));
    if (copy)
        std::memcpy(copy, &source, sizeof(Record));
    return copy;
}

template <typename Slot, std::size_t Capacity, typename Free>
void FreeAll(SlotRegistry<Slot, Capacity>& registry, Free free)
{
    registry.ForEachUsed(free);
    registry.Clear();
}

ModelSlot* FindModel(std::uint16_t type)
{
    // By the type code inside the record, not the slot's number.
    return g_models.Find([type](const ModelSlot& slot) { return slot.record->typeCode == type; });
}

ControllerSlot* FindController(std::int32_t key)
{
    return g_controllers.Find([key](const ControllerSlot& slot) { return slot.key == key; });
}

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

std::uint8_t ExtensionKey(const DES_X_K5& record)
{
    return static_cast<std::uint8_t>(record.TypeX & 0xFF);
}

} // namespace

void AttachLibrary()
{
    const auto names = BuiltinModelNameTable();
    auto nextNames = names.begin();
    std::size_t index = 0;
    for (const BuiltinModel& model : BuiltinModels()) {
        while (nextNames != names.end() && nextNames->type < model.type)
            ++nextNames;
        const bool named = nextNames != names.end() && nextNames->type == model.type;
        BlockModelRecord& record = g_builtinRecords[index++];
        ExpandBuiltinModel(model, named ? &*nextNames : nullptr, record);
        // The expansion writes parameter descriptors only below the count:
        // the rest of the table stays as the zeroed storage left it.
        const auto unusedParameters = static_cast<std::uint32_t>(
            offsetof(BlockModelRecord, parameters) + record.parameterCount * sizeof(BlockPinDescriptor));
        g_models.Occupy(g_models.NextFree(),
                        ModelSlot{&record, nullptr, model.type, kOriginBuiltIn, unusedParameters,
                                  static_cast<std::uint32_t>(offsetof(BlockModelRecord, internalVariables))});
    }
    g_controllers.Clear();
    g_extensions.Clear();
    g_executionTimes.Clear();
}

void DetachLibrary()
{
    FreeAll(g_models, [](ModelSlot& slot) { std::free(slot.owned); });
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
    BlockModelRecord* copy = CopyOf(record);
    if (!copy)
        return kDc41Refused;
    g_models.Occupy(slot, ModelSlot{copy, copy, type, kOriginAdded});
    return kDc41Ok;
}

int RemoveModel(std::uint16_t type)
{
    if (type <= kLastReservedType || g_models.empty())
        return kDc41Refused;
    ModelSlot* slot = FindModel(type);
    if (!slot)
        return kDc41ModelAbsent;
    std::free(slot->owned);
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
    // A built-in record is mostly the unused end of its parameter table, never
    // written: reading it would only bring zero pages in, one fault each.
    const auto* from = reinterpret_cast<const unsigned char*>(slot->record);
    auto* to = reinterpret_cast<unsigned char*>(&out);
    std::memcpy(to, from, slot->zeroFrom);
    std::memset(to + slot->zeroFrom, 0, slot->zeroTo - slot->zeroFrom);
    std::memcpy(to + slot->zeroTo, from + slot->zeroTo, sizeof out - slot->zeroTo);
    return kDc41Ok;
}

// --- controllers ---------------------------------------------------------

int AddController(const DES_K7& record)
{
    // A second record under a registered key or reference is a catalogue error.
    const std::int32_t key = ControllerKey(record);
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
