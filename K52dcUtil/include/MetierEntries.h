// The two entries of a function-block plug-in library and the records they
// exchange with the workshop's plug-in bridge.
//
// These records live in memory only, between the bridge and the library, so
// they keep natural alignment and native pointers; only the performance
// descriptor is a packed record (it is merged into the execution-time tables).
#pragma once

#include <cstdint>

#include "BlockInstance.h"
#include "BlockModelRecord.h"
#include "DllIdentity.h"
#include "ExecutionTimeTable.h"
#include "K52Layout.h"

namespace k52::platform {
class IDrawSurface;
class PictureHandle;
struct SurfaceRect;
}  // namespace k52::platform

// Component number of every plug-in library's identity, and its version.
inline constexpr std::uint16_t kMetierComponent = 0x1A;
inline constexpr std::uint16_t kMetierIdentityVersion = 1;

// Commands of K52DC1A_METIER.
enum MetierCommand : std::uint32_t {
    kMetierIdentity = 0,
    kMetierInitialise = 1,
    kMetierModel = 2,
    kMetierDescriptor = 3,
    kMetierInfos = 4,
    kMetierPage = 5,
    kMetierGetParams = 6,
    kMetierSetParams = 7,
    kMetierPictures = 8,
    kMetierClose = 9,
    kMetierSimulation = 10,
    kMetierMeasurePrint = 11,
    kMetierDrawPrint = 12,
    kMetierPrintText = 13,
    kMetierWriteVariables = 14,
    kMetierReadVariables = 15,
    kMetierVariableTable = 16,
    kMetierExchangeVariables = 17,
};

// Results of K52DC1A_METIER.
enum MetierResult : int {
    kMetierOk = 0,
    kMetierNoPage = 1,       // command 1: a page exists or cannot be made; command 5: none
    kMetierNullPointer = 3,
    kMetierPicturesFailed = 4,
    kMetierUnknownCommand = 5,
    kMetierInterfaceFailed = 6,  // reserved
    kMetierNoDescriptor = 7,
    kMetierTextsFailed = 9,
};

// Pictures of command 8: 16 of the first set, 16 of the second, the extra one.
inline constexpr int kMetierPictureCount = 33;
inline constexpr int kMetierPictureExtra = 32;
// Bytes of the print text buffer of command 13 (the library writes at most
// 1023 bytes of 8-bit text and a zero).
inline constexpr std::size_t kMetierPrintBufferSize = 2048;
inline constexpr std::size_t kMetierPrintTextMax = 1023;
inline constexpr int kMetierDescriptorCount = 2;

// A block's performance descriptor: an entry of the execution-time tables.
using MetierPerfDescriptor = ExecutionTimeEntry;

// The five information words (command 1 in, command 10 out).
struct MetierInfoWords {
    std::uint32_t language;        // [0] language index
    std::uint32_t ownPage;         // [1] 1: the library has its own page and print-out
    std::uint32_t ownSummary;      // [2] 1: print the reference text, not the library's print-out
    std::uint32_t reserved;        // [3]
    std::uint32_t variableCount;   // [4] number of block variables
};
K52_RECORD_SIZE(MetierInfoWords, 20);

// Command 10: the registered simulation routine's index (never an address),
// its size value and its index.
struct MetierSimuRecord {
    std::uint32_t routine;  // K52dc37_Routine index, non-zero
    std::uint16_t size;
    std::uint8_t index;
    std::uint8_t reserved;
};
K52_RECORD_SIZE(MetierSimuRecord, 8);

// Command 5: the page widget, and 1 in `ready` when one is handed out.
struct MetierPageRecord {
    void* page;
    std::uint32_t reserved[4];
    std::uint32_t ready;
};

// Commands 11 to 13: the surface and rectangle of a measure or a draw, or
// the caller's text buffer of kMetierPrintBufferSize bytes.
struct MetierPrintRecord {
    k52::platform::IDrawSurface* surface;
    k52::platform::SurfaceRect* rect;
    char* text;
};

// Command 16: the two arrays the caller gave, of `variableCount` entries.
struct MetierVariableTable {
    std::uint32_t* ids;
    std::uint32_t* counts;
};

// The argument of K52DC1A_METIER: sixteen fields in this order; a field a
// command does not use is null or 0.
struct MetierArgs {
    std::uint32_t command;                    // [0]
    DllIdentity* identity;                    // [1] command 0
    void* reserved2;                          // [2]
    MetierPageRecord* page;                   // [3] command 5
    MetierPrintRecord* print;                 // [4] commands 11 to 13
    ParamBlock* params;                       // [5] commands 6 and 7
    k52::platform::PictureHandle* pictures;   // [6] command 8, kMetierPictureCount handles
    std::uint32_t descriptorIndex;            // [7] command 3 (low byte)
    MetierPerfDescriptor* descriptor;         // [8] command 3
    BlockModelRecord* model;                  // [9] command 2
    std::uint8_t* infos;                      // [10] command 4, the 17368-byte parameter description
    MetierInfoWords* infoWords;               // [11] commands 1 and 10
    MetierSimuRecord* simuRecord;             // [12] command 10
    MetierVariableTable* variables;           // [13] command 16
    std::uint32_t* exchange;                  // [14] commands 14, 15, 17
    void* module;                             // [15] not used
};

// The command entry and the simulation routine of a plug-in library.
typedef int (*MetierEntry)(MetierArgs args);
typedef void (*MetierSimuEntry)(void);

#define K52DC1A_METIER_NAME "K52DC1A_METIER"
#define K5DC1A_SIMU_NAME "K5DC1A_SIMU"
