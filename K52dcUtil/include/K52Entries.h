// Prototypes of the exported entries of the back-end libraries.
//
// Each library exports plain `extern "C"` entries; callers bind them by name
// with dlsym on the module handle and call them through the pointer types
// below, so both sides of every boundary share one declaration. Every entry
// takes its command first and answers 0 for success, otherwise a small code.
// One section per library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "BlockModelRecord.h"
#include "DeviceRecords.h"
#include "DllIdentity.h"
#include "ExecutionTimeTable.h"
#include "ProgramTable.h"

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

// ---------------------------------------------------------------------------
// K7dc42_Compilateur: checks, orders and compiles a program table for one
// controller. One compilation per process at a time (static working state).

inline constexpr char kDc42ModuleFile[] = "K7dc42_Compilateur.so";

enum Dc42Command : std::uint32_t {
    kDc42Identity = 0,            // {42, 1, 0} when the identity pointer is not null
    kDc42Nothing = 1,
    kDc42Compile = 2,             // standard order
    kDc42CompileRemoving = 3,     // standard order, pass-through blocks removed
    kDc42Check = 4,               // check only, standard order
    kDc42CompileAccelerated = 5,  // accelerated order, pass-through blocks removed
    kDc42CheckAccelerated = 6,    // check only, accelerated order
    kDc42CompileOrdered = 7,      // generation with the order numbers already in the records
};

enum Dc42Result : int {
    kDc42Ok = 0,
    kDc42UnknownCommand = 1,
    kDc42BadArgument = 2,         // a program table, work area or result record the command needs is null
    kDc42NoModelEntry = 10,       // no module handle or no K5DC41_MODELE_LOGIQUE; a model or an execution time unreadable
    kDc42NoK5Entry = 20,
    kDc42NoXEntry = 21,
    kDc42NoPerfEntry = 30,
    kDc42LinkNotFound = 50,       // a source block not in the table, a pass-through block without its link
    kDc42TimeSwitchLink = 52,     // a type 350..359 whose first input is not fed by a generated "TIME_SW"
    kDc42Stopped = 53,
    kDc42SfcUnreachable = 60,     // fatal
    kDc42SfcTwoResettable = 61,   // fatal
    kDc42SfcWarnings = 70,        // 71 and 72 together
    kDc42SfcFanOut = 71,          // warning
    kDc42SfcUnconnected = 72,     // warning
    kDc42UnknownKind = 80,        // a value kind outside 1..14
    kDc42RefusedKind = 81,        // 12 anywhere; 13 and 14 outside PS and parameters
    kDc42NothingOrdered = 82,     // no block has an order number
    kDc42BadInitialisation = 83,  // an initialisation the op-codes cannot express
    kDc42ImageOverflow = 84,      // an area, a segment or the parameter table is full; over 99 plug-in types
    kDc42UnexpectedType = 87,
    kDc42TemplateInGeneration = 88,
    kDc42Capacity = 90,           // a capacity or the cycle time exceeded, or a figure unknown: the image is complete
};

inline constexpr std::uint16_t kDc42Component = 42;
inline constexpr std::uint16_t kDc42Version = 1;
inline constexpr std::uint16_t kDc42Index = 0;

inline constexpr std::size_t kDc42WorkAreaSize = 361300;  // the code image (CodeImage.h)
inline constexpr std::size_t kDc42ResultSize = 100;       // the compile result record (CodeImage.h)

// `controller` and the three extensions (null when absent) are read only;
// `workArea` receives the code image and `result` the compile result record;
// the callback (or null) runs once when the loop counter of the standard order
// first passes `walkLimit`; `stopFlag` (or null) is raised by another thread to
// stop with 53; `modelLibrary` is the dlopen handle of K7dc41_ModLog.
K52_ENTRY int K5DC42_COMPILATEUR(std::uint32_t command, DllIdentity* identity, ProgramTable* table,
                                 const DES_K7* controller, const DES_X_K5* extension1,
                                 const DES_X_K5* extension2, const DES_X_K5* extension3,
                                 void* workArea, void* result, std::int32_t walkLimit,
                                 void (*callback)(void), int* stopFlag, void* modelLibrary);

using K5DC42_COMPILATEUR_FN = decltype(&K5DC42_COMPILATEUR);
