// The code image the compiler writes into the caller's 361300-byte work area,
// and the 100-byte compile result record.
//
// The image is what the format converter packs into the simulator's and the
// controller's zones, so its layout is fixed to the byte. Little-endian,
// packed:
//
//   offset  size    content
//   0       848     header: bytes 0..846 of the program table's header
//                   (ProgramTable.h), copied except bytes 251, 345, 347..374 and
//                   468..476, which keep what the caller left (zero); byte 847
//                   likewise. Bytes 234..247 receive the seven sizes below when
//                   the program fits its controller.
//   848     81920   initialisation segment: 20480 words of 32 bits
//   82768   81920   cyclic segment: 20480 words of 32 bits
//   164688  2       u16 number of parameter-table entries
//   164690  2       zero
//   164692  196608  parameter table: 16384 entries of 12 bytes
//
// Header sizes, seven u16 at 234..247: encoded cyclic size, encoded
// initialisation size, parameter bytes, data bits, data bytes, internal bits,
// internal bytes. Both "encoded" sizes are the bytes the controller stores for
// the segment (see the walk below).
//
// Words. Every item of an instruction is one 32-bit word: operation codes,
// type codes, block numbers and addresses are u16 values widened with zeros;
// an initial value is its 1, 2 or 4 bytes (by its kind) assembled
// little-endian and widened with zeros (a 16-bit -5 is 65531). A zero word
// where an instruction would start ends the segment; every word after the
// last instruction is zero, and the compiler never fills the last word.
//
// Storage areas. Every value lives in one of five areas, and every address
// counts from 0 in its own area: bits in bits, bytes in bytes.
//   data bits       outputs and input constants of kinds 1..3, one address each
//   data bytes      outputs and input constants of kinds 4..11
//   internal bits   internal variables of kinds 1..3
//   internal bytes  internal variables of kinds 4..11
//   parameters      PS and parameters of every kind
// Byte sizes by kind: 1 for kinds 1..4, 7, 13; 2 for 5, 8, 10, 14; 4 for 6, 9, 11.
//
// Initialisation instruction, one per value to set at start:
//   op-code, block number, [source address], value address,
//   [retention parameter address], [immediate value]
// The op-code is the type number of an initialisation model ("INIT_CONST_A",
// "INIT_S_VAR_M_S16" ...) whose pins describe the operands: its inputs the
// source (the address of the block's input whose value is copied), its output
// or internal variable the value's address, its parameter the retention flag
// (a flag parameter that keeps the value over a power cut) and its
// immediate-value flag the constant.
//
// Cyclic instruction, one per block in execution order:
//   type code, block number (bit 15 set when the block's `TypeDirective` is 1),
//   one address per input, per output, per PS, per internal variable, then
//   the address of the first parameter when the type's model has parameters.
//
// Which area an operand address counts in: walk the instruction with the
// block-model record of its first word (the type number), in the order of the
// model's descriptors:
//   inputs              kinds 1..3: data bits; any other kind: parameter area
//                       when the word has bit 15 set (the address is the word
//                       without bit 15: the input reads a PS), else data bytes
//   outputs             data bits for kinds 1..3, else data bytes
//   PS                  parameter area
//   internal variables  internal bits for kinds 1..3, else internal bytes
//   first parameter     parameter area, one word when the model has parameters
//   immediate value     one word when the model's immediate-value flag is 1;
//                       its size is that of the kind of the model's single
//                       output or, without outputs, of its single internal
//                       variable
// The encoded size of a segment adds, for each instruction, 4 bytes plus the
// controller's address size (`VolAdrZone*` of its description) for each
// operand by its area, plus the immediate value's size; the segment's encoded
// size is that sum plus 1.
//
// Parameter table: for each block in execution order, one entry per PS, then
// one per parameter: kind, address in the parameter area, and the initial
// value assembled as above (0 when it has none).
#pragma once

#include <cstdint>

#include "K52Layout.h"

inline constexpr int kCodeImageHeaderSize = 848;
inline constexpr int kCodeSegmentWords = 20480;
inline constexpr int kCodeParameterEntries = 16384;
inline constexpr std::uint16_t kCodeParameterAddressFlag = 0x8000; // input word: a PS address

// Header bytes the copy of the program table's header leaves alone: [first, last].
struct CodeImageHeaderGap {
    int first;
    int last;
};
inline constexpr CodeImageHeaderGap kCodeImageHeaderGaps[] = {{251, 251}, {345, 345}, {347, 374}, {468, 476}};
inline constexpr int kCodeImageHeaderCopied = 847; // bytes 0..846

#pragma pack(push, 1)

struct CodeParameterEntry {
    std::int32_t kind;
    std::uint16_t address;
    std::uint8_t reserved[2];
    std::int32_t value;
};

// The seven sizes of a compiled program, in the program table's header and the image's.
struct CodeSizes {
    std::uint16_t TailleProg;    // encoded cyclic segment
    std::uint16_t TailleInit;    // encoded initialisation segment
    std::uint16_t TailleParam;   // parameter bytes
    std::uint16_t TailleBitProg; // data bits
    std::uint16_t TailleMotProg; // data bytes
    std::uint16_t TailleBitInt;  // internal bits
    std::uint16_t TailleMotInt;  // internal bytes
};
inline constexpr int kCodeSizesOffset = 234;

struct CodeImage {
    std::uint8_t header[kCodeImageHeaderSize];
    std::uint32_t initialisation[kCodeSegmentWords];
    std::uint32_t cyclic[kCodeSegmentWords];
    std::uint16_t parameterCount;
    std::uint8_t reserved[2];
    CodeParameterEntry parameters[kCodeParameterEntries];
};

// One group of the result record: a class and the figures it compares.
// Class values: 0 not computed, 1 used below about 90 % of the capacity, 2
// between about 90 % and 100 %, 3 over by up to about 10 %, 4 over by more.
struct PerfSingle {
    std::uint32_t IndPerf;
    std::uint32_t PerfAppli; // used
    std::uint32_t PerfK5;    // available
};

struct PerfDouble {
    std::uint32_t IndPerf;
    std::uint32_t PerfESAppli; // data area used
    std::uint32_t PerfESK5;    // data area capacity
    std::uint32_t PerfVIAppli; // internal area used
    std::uint32_t PerfVIK5;    // internal area capacity
};

struct PerfProg {
    std::uint32_t IndPerf;
    std::uint32_t PerfProgAppli; // encoded cyclic size
    std::uint32_t PerfProgK5;    // `TailleZoneProg`
    std::uint32_t PerfInitAppli; // encoded initialisation size
    std::uint32_t PerfInitK5;    // `TailleZoneInit`
};

// The compile result record; group names are those of the command trace.
struct CompileResultRecord {
    PerfSingle PERF_PARAM;     // parameter bytes against `TailleZoneParam`
    PerfDouble PERF_DATA_BIT;  // data bits and internal bits
    PerfDouble PERF_DATA_BYTE; // data bytes and internal bytes
    PerfProg PERF_PROG;        // the two encoded segments
    PerfSingle PERF_SLOTS;     // plug-in slots against `NbSlots`
    PerfSingle PERF_TPS;       // execution time against the available time, microseconds
    std::uint32_t IncrementCycleBaseK7; // base cycle of the controller, when not 0
};

#pragma pack(pop)

K52_RECORD_SIZE(CodeParameterEntry, 12);
K52_RECORD_OFFSET(CodeParameterEntry, address, 4);
K52_RECORD_OFFSET(CodeParameterEntry, value, 8);

K52_RECORD_SIZE(CodeSizes, 14);

K52_RECORD_SIZE(CodeImage, 361300);
K52_RECORD_OFFSET(CodeImage, initialisation, 848);
K52_RECORD_OFFSET(CodeImage, cyclic, 82768);
K52_RECORD_OFFSET(CodeImage, parameterCount, 164688);
K52_RECORD_OFFSET(CodeImage, parameters, 164692);

K52_RECORD_SIZE(PerfSingle, 12);
K52_RECORD_SIZE(PerfDouble, 20);
K52_RECORD_SIZE(PerfProg, 20);
K52_RECORD_SIZE(CompileResultRecord, 100);
K52_RECORD_OFFSET(CompileResultRecord, PERF_DATA_BIT, 12);
K52_RECORD_OFFSET(CompileResultRecord, PERF_DATA_BYTE, 32);
K52_RECORD_OFFSET(CompileResultRecord, PERF_PROG, 52);
K52_RECORD_OFFSET(CompileResultRecord, PERF_SLOTS, 72);
K52_RECORD_OFFSET(CompileResultRecord, PERF_TPS, 84);
K52_RECORD_OFFSET(CompileResultRecord, IncrementCycleBaseK7, 96);
