// The four exported entries of K7dc41_ModLog, and its load and unload.
//
// The entries check the pointers a command uses, then hand whole records to
// the registries. No locks: the main program adds and removes only while no
// compilation or transfer reads the registries.
#include "K52Entries.h"
#include "Registries.h"

namespace {

// Load and unload of the library stand for the process attach and detach of
// the original: every load starts from fresh static state.
__attribute__((constructor)) void OnLoad()
{
    modlog::AttachLibrary();
}

__attribute__((destructor)) void OnUnload()
{
    modlog::DetachLibrary();
}

int Identity(DllIdentity* identity)
{
    FillDllIdentity(identity, kDc41Component, kDc41Version, kDc41Index);
    return kDc41Ok;
}

} // namespace

K52_ENTRY int K5DC41_MODELE_LOGIQUE(std::uint32_t command, DllIdentity* identity,
                                    const std::uint16_t* type, BlockModelRecord* record)
{
    switch (command) {
    case kDc41Identity:
        return Identity(identity);
    case kDc41Nothing:
        return kDc41Ok;
    case kDc41AddModel:
        return type && record ? modlog::AddModel(*type, *record) : kDc41Refused;
    case kDc41RemoveModel:
        return type ? modlog::RemoveModel(*type) : kDc41Refused;
    case kDc41GetModel:
        return type && record ? modlog::GetModel(*type, *record) : kDc41Refused;
    default:
        return kDc41Refused;
    }
}

K52_ENTRY int K5DC41_MODELE_K5(std::uint32_t command, DllIdentity* identity,
                               const std::int32_t* key, DES_K7* record)
{
    switch (command) {
    case kDc41Identity:
        return Identity(identity);
    case kDc41AddK5: // keyed by the record's own catalogue number
        return record ? modlog::AddController(*record) : kDc41Refused;
    case kDc41RemoveK5:
        return key ? modlog::RemoveController(*key) : kDc41Refused;
    case kDc41GetK5:
        return key && record ? modlog::GetController(*key, *record) : kDc41Refused;
    default:
        return kDc41Refused;
    }
}

K52_ENTRY int K5DC41_MODELE_X(std::uint32_t command, DllIdentity* identity,
                              const std::uint8_t* key, const char* code, DES_X_K5* record)
{
    switch (command) {
    case kDc41Identity:
        return Identity(identity);
    case kDc41AddX: // keyed by the record's own family and reference
        return record ? modlog::AddExtension(*record) : kDc41Refused;
    case kDc41RemoveX:
        return key && code ? modlog::RemoveExtension(*key, code) : kDc41Refused;
    case kDc41GetX:
        return key && code && record ? modlog::GetExtension(*key, code, *record) : kDc41Refused;
    default:
        return kDc41Refused;
    }
}

K52_ENTRY int K5DC41_MODELE_PERF(std::uint32_t command, DllIdentity* identity,
                                 const std::uint16_t* blockType, const std::uint8_t* key,
                                 const std::int32_t* size, const ExecutionTimeTable* table,
                                 ExecutionTimeEntry* entry)
{
    switch (command) {
    case kDc41Identity:
        return Identity(identity);
    case kDc41AddPerf:
        return key && size && table ? modlog::AddExecutionTimes(*key, *size, *table) : kDc41Refused;
    case kDc41RemovePerf:
        return key ? modlog::RemoveExecutionTimes(*key) : kDc41Refused;
    case kDc41GetPerfEntry:
        return blockType && key && entry ? modlog::GetExecutionTime(*key, *blockType, *entry)
                                         : kDc41Refused;
    default: // 11 and 14 included
        return kDc41Refused;
    }
}
