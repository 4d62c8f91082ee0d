// Prototypes of the exported entries of the back-end libraries.
//
// Each library exports plain `extern "C"` entries; callers bind them by name
// with dlsym on the module handle and call them through the pointer types
// below, so both sides of every boundary share one declaration. Every entry
// takes its command first and answers 0 for success, otherwise a small code.
// One section per library.
#pragma once

#include <cstdint>

#include "BlockModelRecord.h"
#include "DeviceRecords.h"
#include "DllIdentity.h"
#include "ExecutionTimeTable.h"

#define K52_ENTRY extern "C" __attribute__((visibility("default")))

// ---------------------------------------------------------------------------
// K7dc41_ModLog: block models, controller and extension records, execution-time
// tables. Every entry copies whole records in and out; it keeps no pointer of
// the caller.

inline constexpr char kDc41ModuleFile[] = "K7dc41_ModLog.so";

enum Dc41Command : std::uint32_t {
    kDc41Identity = 0,       // every entry: fill the identity record {41, 1, 0}
    kDc41Nothing = 1,        // K5DC41_MODELE_LOGIQUE
    kDc41AddModel = 2,       // K5DC41_MODELE_LOGIQUE
    kDc41RemoveModel = 3,
    kDc41GetModel = 4,
    kDc41AddK5 = 5,          // K5DC41_MODELE_K5
    kDc41RemoveK5 = 6,
    kDc41GetK5 = 7,
    kDc41AddX = 8,           // K5DC41_MODELE_X
    kDc41RemoveX = 9,
    kDc41GetX = 10,
    kDc41AddPerf = 12,       // K5DC41_MODELE_PERF
    kDc41RemovePerf = 13,
    kDc41GetPerfEntry = 15,
};

enum Dc41Result : int {
    kDc41Ok = 0,
    kDc41ModelAbsent = 1,     // no block model carries the type
    kDc41PerfAbsent = 3,      // no table under the key, or the type is not in it
    kDc41Refused = 4,         // unknown command, bad argument, full, duplicate, empty
    kDc41K5Absent = 6,        // no controller record under the key
    kDc41XAbsent = 7,         // no extension record under the key and code
    kDc41PerfNotRegistered = 8, // remove: no table under the key
};

inline constexpr std::uint16_t kDc41Component = 41;
inline constexpr std::uint16_t kDc41Version = 1;
inline constexpr std::uint16_t kDc41Index = 0;

// Block models by type number: add (types above 190), remove, get.
K52_ENTRY int K5DC41_MODELE_LOGIQUE(std::uint32_t command, DllIdentity* identity,
                                    const std::uint16_t* type, BlockModelRecord* record);
// Controller records keyed by their `Compat` (the key argument serves remove and get).
K52_ENTRY int K5DC41_MODELE_K5(std::uint32_t command, DllIdentity* identity,
                               const std::int32_t* key, DES_K7* record);
// Extension records keyed by the low byte of `TypeX` and the 8-character reference.
K52_ENTRY int K5DC41_MODELE_X(std::uint32_t command, DllIdentity* identity,
                              const std::uint8_t* key, const char* code, DES_X_K5* record);
// Execution-time tables keyed by category; command 15 copies one 44-byte entry.
K52_ENTRY int K5DC41_MODELE_PERF(std::uint32_t command, DllIdentity* identity,
                                 const std::uint16_t* blockType, const std::uint8_t* key,
                                 const std::int32_t* size, const ExecutionTimeTable* table,
                                 ExecutionTimeEntry* entry);

using K5DC41_MODELE_LOGIQUE_FN = decltype(&K5DC41_MODELE_LOGIQUE);
using K5DC41_MODELE_K5_FN = decltype(&K5DC41_MODELE_K5);
using K5DC41_MODELE_X_FN = decltype(&K5DC41_MODELE_X);
using K5DC41_MODELE_PERF_FN = decltype(&K5DC41_MODELE_PERF);
