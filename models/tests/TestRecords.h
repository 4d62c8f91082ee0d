// Small builders of the records the registries keep.
#pragma once

#include <cstring>
#include <memory>

#include "K52Entries.h"

namespace modlog_test {

// A reference field: up to N characters, NUL-padded, not NUL-terminated when full.
template <std::size_t N>
void SetReference(char (&field)[N], const char* text)
{
    // Clearing first matters because the copy below writes only the characters found. With N of 4,
    // "AB" gives A, B and two NULs, while "ABCDE" is cut to ABCD with no NUL.
    std::memset(field, 0, N);
    std::memcpy(field, text, strnlen(text, N));
}

inline std::unique_ptr<BlockModelRecord> MakeModel(std::uint16_t type, const char* name = "USER_BLOCK")
{
    auto record = std::make_unique<BlockModelRecord>();
    // One byte is held back, so a name that is too long is cut and never written over the field's
    // last byte.
    std::strncpy(record->name, name, sizeof record->name - 1);
    record->typeCode = type;
    // The count covers the single input filled below, so the two must change together.
    record->inputCount = 1;
    std::strcpy(record->inputs[0].name, "I1L");
    record->inputs[0].kind = kKindBit;
    record->origin = kBlockModelOriginPlugin;
    record->instanceFlag = 1;
    return record;
}

inline std::unique_ptr<DES_K7> MakeController(std::uint32_t compat, const char* reference)
{
    auto record = std::make_unique<DES_K7>();
    record->Compat = compat;
    SetReference(record->RefCtlg, reference);
    record->Memoire.NbSlots = 3;
    return record;
}

inline std::unique_ptr<DES_X_K5> MakeExtension(std::uint32_t family, const char* reference)
{
    auto record = std::make_unique<DES_X_K5>();
    record->TypeX = family;
    SetReference(record->Reference, reference);
    record->TpsNonDispoApp = 120;
    return record;
}

struct EntrySpec {
    std::uint16_t type;
    std::uint32_t time;
};

inline std::unique_ptr<ExecutionTimeTable> MakeTable(std::uint8_t category, std::initializer_list<EntrySpec> entries)
{
    auto table = std::make_unique<ExecutionTimeTable>();
    table->category = category;
    for (const EntrySpec& entry : entries) {
        // The index is the count before its increment, so the order of the specs is kept. In a
        // table whose count starts at 0, three specs fill entries 0 to 2 and leave the count at 3.
        ExecutionTimeEntry& slot = table->entries[table->entryCount++];
        slot.blockType = entry.type;
        slot.executionTime = entry.time;
    }
    return table;
}

} // namespace modlog_test
