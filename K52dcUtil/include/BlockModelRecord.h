// The block model record: the fixed-size description of one block type.
//
// The block-model library holds one per built-in type and copies of the
// records of user and plug-in types; every plug-in library carries one; the
// main program copies the record of each type it uses into its blocks; the
// compiler and the loader ask the library for records by type number. The
// record crosses module boundaries by copying, so its bytes are fixed:
// little-endian integers, 8-bit texts NUL-terminated inside their fields with
// the rest of the field zero. Readers go by the counts: descriptors beyond a
// count are unused (all zero or named "NULL") and a count read from a record
// must be bounded by the capacities below before indexing.
#pragma once

#include <cstdint>

#include "K52Layout.h"

// Value kinds of a pin, parameter or internal variable (the i32 at +48 of a
// pin descriptor, +12 of an internal-variable descriptor), with the storage
// each gets in the controller. Any other value is unknown to the compiler.
enum BlockValueKind : std::int32_t {
    kKindFlagBit = 1,       // bit: flag parameters ("RECUP_COUPURE_SECT", "LOCKIHM")
    kKindBit = 2,           // bit: digital inputs, outputs, internal variables
    kKindToken = 3,         // bit: SFC token pins of steps and transitions
    kKindByte = 4,          // byte
    kKindWord = 5,          // word: 16-bit integer pins, PS, parameters
    kKindDword = 6,         // double word: 32-bit integer pins, PS, parameters
    kKindByteVar = 7,       // byte: byte parameters and internal variables
    kKindWordVar = 8,       // word: 16-bit parameters and internal variables
    kKindDwordVar = 9,      // double word: 32-bit internal variables
    kKindWordAlt = 10,      // word
    kKindDwordAlt = 11,     // double word
    kKindReserved = 12,     // reserved for future use: refused by the compiler
    kKindByteParam = 13,    // byte: parameters only
    kKindWordParam = 14,    // word: parameters and PS only
};

inline constexpr int kBlockModelMaxInputs = 20;
inline constexpr int kBlockModelMaxOutputs = 20;
inline constexpr int kBlockModelMaxPs = 20;
inline constexpr int kBlockModelMaxParameters = 2048;
inline constexpr int kBlockModelMaxInternalVariables = 10;

// Default or initial value meaning "none".
inline constexpr std::int32_t kBlockModelNoValue = -1;

// Origin byte of a record.
inline constexpr std::uint8_t kBlockModelOriginBuiltIn = 1;
inline constexpr std::uint8_t kBlockModelOriginPlugin = 2;

#pragma pack(push, 1)

// Input, PS and parameter descriptor.
struct BlockPinDescriptor {
    char name[48];             // "I1L_ENTREE 1", "O2R_VALEUR DE PRESELECTION", "P1_ADRESSE"
    std::int32_t kind;         // BlockValueKind
    std::uint8_t precision;    // read for PS and parameters; 0 in the library's records
    std::uint8_t reserved[3];
    std::int32_t defaultValue; // input: value when unconnected; PS/parameter: initial value; -1 none
};

// Output descriptor.
struct BlockOutputDescriptor {
    char name[48];             // "O1R_SORTIE", "O1D_SORTIE TRANSITION D'ETAPE"
    std::int32_t kind;
    std::int32_t reserved;
    std::int32_t initialValue;       // -1 none
    std::uint16_t retentionParameter; // 1-based flag parameter keeping the value over a power cut; 0 none
    std::uint8_t sourceInput;         // 1-based input whose value initialises the output at start; 0 none
    std::uint8_t reserved2;
};

// Internal-variable descriptor.
struct BlockInternalVariableDescriptor {
    char name[12];             // "VI1", "VAL_PREC", "VI_TEMPO"
    std::int32_t kind;
    std::int32_t reserved;
    std::int32_t initialValue;
    std::uint16_t retentionParameter;
    std::uint8_t sourceInput;
    std::uint8_t reserved2;
};

struct BlockModelRecord {
    char name[48];                 // "AND4", "TIMER AC 2"
    std::uint16_t typeCode;        // the block type number the record describes
    std::uint8_t immediateFlag;    // 1: initialisation instruction carrying a constant value
    std::uint8_t inputCount;       // 0..20
    std::uint8_t outputCount;      // 0..20
    std::uint8_t psCount;          // 0..20
    std::uint16_t parameterCount;  // 0..2048
    std::uint8_t internalVariableCount; // 0..10
    std::uint8_t reserved[3];
    BlockPinDescriptor inputs[kBlockModelMaxInputs];
    BlockOutputDescriptor outputs[kBlockModelMaxOutputs];
    BlockPinDescriptor ps[kBlockModelMaxPs];
    BlockPinDescriptor parameters[kBlockModelMaxParameters];
    BlockInternalVariableDescriptor internalVariables[kBlockModelMaxInternalVariables];
    std::uint8_t origin;           // 1 built-in, 2 plug-in
    std::uint8_t versionMajor;
    std::uint8_t versionMinor;
    char targetCode[32];           // "Qu2DC51", "Qu2DC55", "K7DC51", "TOUS", "K5DC51"
    std::uint8_t option1;          // meaning fixed by the main program and the plug-ins
    std::uint8_t option2;
    std::uint8_t option3;
    char physicalConnection[32];   // "NON_CONNECTEE", "TOR", "S16", "PWM", "BUSINTS16", "ANALOG_12_BITS"
    std::uint8_t marker;           // 1 for outputs, displays, texts, exchange blocks ...
    std::uint8_t reserved2;
    std::uint32_t instanceFlag;    // 1 in every record; copied into each block instance
};

#pragma pack(pop)

K52_RECORD_SIZE(BlockPinDescriptor, 60);
K52_RECORD_OFFSET(BlockPinDescriptor, kind, 48);
K52_RECORD_OFFSET(BlockPinDescriptor, precision, 52);
K52_RECORD_OFFSET(BlockPinDescriptor, defaultValue, 56);

K52_RECORD_SIZE(BlockOutputDescriptor, 64);
K52_RECORD_OFFSET(BlockOutputDescriptor, kind, 48);
K52_RECORD_OFFSET(BlockOutputDescriptor, initialValue, 56);
K52_RECORD_OFFSET(BlockOutputDescriptor, retentionParameter, 60);
K52_RECORD_OFFSET(BlockOutputDescriptor, sourceInput, 62);

K52_RECORD_SIZE(BlockInternalVariableDescriptor, 28);
K52_RECORD_OFFSET(BlockInternalVariableDescriptor, kind, 12);
K52_RECORD_OFFSET(BlockInternalVariableDescriptor, initialValue, 20);
K52_RECORD_OFFSET(BlockInternalVariableDescriptor, retentionParameter, 24);
K52_RECORD_OFFSET(BlockInternalVariableDescriptor, sourceInput, 26);

K52_RECORD_SIZE(BlockModelRecord, 126976);
K52_RECORD_OFFSET(BlockModelRecord, typeCode, 48);
K52_RECORD_OFFSET(BlockModelRecord, immediateFlag, 50);
K52_RECORD_OFFSET(BlockModelRecord, inputCount, 51);
K52_RECORD_OFFSET(BlockModelRecord, outputCount, 52);
K52_RECORD_OFFSET(BlockModelRecord, psCount, 53);
K52_RECORD_OFFSET(BlockModelRecord, parameterCount, 54);
K52_RECORD_OFFSET(BlockModelRecord, internalVariableCount, 56);
K52_RECORD_OFFSET(BlockModelRecord, inputs, 60);
K52_RECORD_OFFSET(BlockModelRecord, outputs, 1260);
K52_RECORD_OFFSET(BlockModelRecord, ps, 2540);
K52_RECORD_OFFSET(BlockModelRecord, parameters, 3740);
K52_RECORD_OFFSET(BlockModelRecord, internalVariables, 126620);
K52_RECORD_OFFSET(BlockModelRecord, origin, 126900);
K52_RECORD_OFFSET(BlockModelRecord, versionMajor, 126901);
K52_RECORD_OFFSET(BlockModelRecord, versionMinor, 126902);
K52_RECORD_OFFSET(BlockModelRecord, targetCode, 126903);
K52_RECORD_OFFSET(BlockModelRecord, option1, 126935);
K52_RECORD_OFFSET(BlockModelRecord, option2, 126936);
K52_RECORD_OFFSET(BlockModelRecord, option3, 126937);
K52_RECORD_OFFSET(BlockModelRecord, physicalConnection, 126938);
K52_RECORD_OFFSET(BlockModelRecord, marker, 126970);
K52_RECORD_OFFSET(BlockModelRecord, instanceFlag, 126972);
