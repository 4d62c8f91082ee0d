// Test block-model library: a real registry of block models by type (add,
// remove, get), and the controller, extension and execution-time entries
// logging their arguments. "<name>.refuse_add" = n refuses the n-th
// registration with 4.
#pragma GCC visibility push(default)
#include "K52Entries.h"
#pragma GCC visibility pop

#include <map>
#include <memory>
#include <mutex>

#include "TestModule.h"

TEST_MODULE_LIFETIME

namespace {

// Guards g_models and g_additions.
std::mutex g_lock;
std::map<std::uint16_t, std::unique_ptr<BlockModelRecord>> g_models;
// Counts attempts to add, refused ones included, not the records held.
long g_additions = 0;

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

int K5DC41_MODELE_LOGIQUE(std::uint32_t command, DllIdentity* identity, const std::uint16_t* type,
                          BlockModelRecord* record)
{
    if (command == kDc41Identity)
        return testmodule::AnswerIdentity(identity, 41);
    // Every command but the identity needs a type, and the log line below already reads it.
    if (!type)
        return kDc41Refused;
    std::lock_guard lock(g_lock);
    // Logged under the lock, so the log shows the commands in the order they ran. The log takes
    // its own lock inside and never calls back here.
    testmodule::Log("models command=" + std::to_string(command) + " type=" + std::to_string(*type));
    switch (command) {
    case kDc41AddModel:
        // The increment comes first, so a duplicate type or a null record uses up a number too.
        // With refuse_add at 2, the first add passes, the second is refused and a retry, being the
        // third, passes. Unset, the setting is 0, which the counter does not match.
        if (++g_additions == testmodule::Setting("refuse_add") || g_models.count(*type) || !record)
            return kDc41Refused;
        // The registry keeps its own copy; later changes to the caller's record do not reach it.
        g_models[*type] = std::make_unique<BlockModelRecord>(*record);
        return kDc41Ok;
    case kDc41RemoveModel:
        return g_models.erase(*type) ? kDc41Ok : kDc41ModelAbsent;
    case kDc41GetModel: {
        // A lookup with find, since indexing the map would insert an empty entry for an absent
        // type.
        const auto found = g_models.find(*type);
        if (found == g_models.end())
            return kDc41ModelAbsent;
        *record = *found->second;
        return kDc41Ok;
    }
    default:
        return kDc41Refused;
    }
}

int K5DC41_MODELE_K5(std::uint32_t command, DllIdentity*, const std::int32_t* key, DES_K7* record)
{
    testmodule::Log("controllers command=" + std::to_string(command) + " key=" + std::to_string(key ? *key : -1) +
                    " record=" + (record ? "set" : "null"));
    return static_cast<int>(testmodule::Setting("k5_result"));
}

int K5DC41_MODELE_X(std::uint32_t command, DllIdentity*, const std::uint8_t* key, const char* code,
                    DES_X_K5* record)
{
    // Compares addresses, not texts: it tells whether the caller passed the record's own
    // Reference. The same text held elsewhere logs as "other".
    const bool codeInRecord = record && code == record->Reference;
    testmodule::Log("extensions command=" + std::to_string(command) + " key=" + std::to_string(key ? *key : -1) +
                    " code=" + (codeInRecord ? "reference" : "other"));
    return 0;
}

int K5DC41_MODELE_PERF(std::uint32_t command, DllIdentity*, const std::uint16_t* blockType,
                       const std::uint8_t* key, const std::int32_t* size, const ExecutionTimeTable* table,
                       ExecutionTimeEntry* entry)
{
    // A null pointer logs as -1, which an unsigned type or key cannot hold.
    testmodule::Log("perf command=" + std::to_string(command) + " type=" + std::to_string(blockType ? *blockType : -1) +
                    " key=" + std::to_string(key ? *key : -1) + " size=" + std::to_string(size ? *size : -1) +
                    " table=" + (table ? "set" : "null") + " entry=" + (entry ? "set" : "null"));
    return command == kDc41AddPerf ? 0 : kDc41Refused;
}

}  // extern "C"
#pragma GCC visibility pop
