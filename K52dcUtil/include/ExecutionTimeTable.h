// Execution-time table of one performance category: the time one block of
// each type takes in the controller's cycle. Built by the controller catalogue,
// registered with the block-model library under the category number, read by
// the compiler for the cycle time. Little-endian, packed.
#pragma once

#include <cstdint>

#include "K52Layout.h"

inline constexpr int kExecutionTimeMaxEntries = 256;

#pragma pack(push, 1)

struct ExecutionTimeEntry {
    std::uint16_t blockType;
    std::uint8_t versionMajor;
    std::uint8_t versionMinor;
    char blockName[32];          // 8-bit text, NUL-terminated
    std::uint8_t triple1;        // first number of the catalogue's a.b.c triple
    std::uint8_t triple3;        // third number
    std::uint8_t triple2;        // second number
    std::uint8_t pluginSlots;    // plug-in library slots used by the type; 0 in the catalogue's tables
    std::uint32_t executionTime; // of one block of the type
};

struct ExecutionTimeTable {
    std::uint8_t category;       // not read by the block-model library (keyed by its argument)
    std::uint8_t reserved[3];
    std::uint32_t entryCount;    // 0..256
    ExecutionTimeEntry entries[kExecutionTimeMaxEntries]; // unused entries zero
};

#pragma pack(pop)

K52_RECORD_SIZE(ExecutionTimeEntry, 44);
K52_RECORD_OFFSET(ExecutionTimeEntry, blockName, 4);
K52_RECORD_OFFSET(ExecutionTimeEntry, triple1, 36);
K52_RECORD_OFFSET(ExecutionTimeEntry, pluginSlots, 39);
K52_RECORD_OFFSET(ExecutionTimeEntry, executionTime, 40);

K52_RECORD_SIZE(ExecutionTimeTable, 11272);
K52_RECORD_OFFSET(ExecutionTimeTable, entryCount, 4);
K52_RECORD_OFFSET(ExecutionTimeTable, entries, 8);
