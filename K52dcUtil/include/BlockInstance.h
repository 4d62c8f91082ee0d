// The instance record of a block and its connection cells.
//
// A block's instance record holds its number, type, pins, connections,
// values and parameters. The block owns it; the program table hands it to the
// compiler, which reads and writes it in place. Records and cells live only in
// memory between our own modules (files store blocks field by field, the
// command trace writes them by field name), so every reference is a native
// pointer and the records keep natural alignment; field order and the width of
// every non-pointer field are those of the original 32-bit record (36856
// bytes there; the sizes asserted below are this platform's).
//
// Pins are addressed by group: 0 outputs (S), 1 inputs (E), 2 parameter
// outputs (PS). A null cell means the pin is absent. Counts read from a record
// must be bounded by the capacities below before indexing.
//
// One allocation rule on every side: the record, its cells, the object-id
// cell and the owned pin names are allocated with calloc and freed with free,
// so that a record built by one of our modules can be adopted and freed by
// the block that takes it. Parameter names point into the block's model
// record and are never freed with the record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "K52Layout.h"

inline constexpr int kInstanceMaxInputs = 20;
inline constexpr int kInstanceMaxOutputs = 20;
inline constexpr int kInstanceMaxPs = 20;
inline constexpr int kInstanceMaxParameters = 2048;
inline constexpr int kInstanceMaxDestinations = 64;
inline constexpr int kInstanceMaxUpstream = 256;
inline constexpr int kInstanceMaxInternalVariables = 10;

// State of a value (`Etat`): 4 at creation.
inline constexpr std::int32_t kCellStateCreated = 4;

struct S_CNX;
struct PS_CNX;
struct BlockInstance;

// Input cell: at most one source, an output or a parameter output of another block.
struct E_CNX {
    S_CNX* SourceS;       // source output record, or null
    PS_CNX* SourcePs;     // source parameter-output record, or null
    std::uint8_t Gene;    // compiler working byte
    std::uint8_t Verif;   // link check byte: 0 marks a rejected link
    std::uint16_t Dplct;  // address of the value the input reads
};

// Output record.
struct S_CNX {
    std::uint8_t Nb_e;                       // destination count, 0..64
    E_CNX* Dest[kInstanceMaxDestinations];   // cells of the connected inputs, contiguous
    std::uint8_t GenOk;                      // compiler working byte
    std::uint8_t SfcOk;                      // link check byte: 0 marks a rejected output
    std::uint16_t Dplct;                     // offset of the value in the controller's data image
    std::int32_t Val;
    std::int32_t Etat;
};

// Parameter-output record.
struct PS_CNX {
    std::uint8_t Nb_e;                       // destination count, 0..64
    E_CNX* Dest[kInstanceMaxDestinations];
    std::uint8_t GenOk;
    std::uint8_t SfcOk;                      // link check byte
    std::uint16_t DplctVol;
    std::uint16_t DplctRem;
    std::int32_t ValInit;                    // programmed value
    std::int32_t ValCur;                     // current value while simulating or monitoring
    std::int32_t Etat;
};

// Parameter cell.
struct P_CNX {
    std::int32_t ValInit;
    std::int32_t ValCur;
    std::int32_t Etat;
    std::uint16_t Dplct;
};

// Pin and parameter entries (fields `E_FCT`, `S_FCT`, `PS_FCT`, `P_FCT`):
// name, kind, precision, cell. A pin's name is an owned copy of its stored
// name or null; a parameter's name is its model name.
template <typename Cell>
struct FctEntry {
    char* Nom;
    std::int32_t Type;    // value kind of the pin or parameter
    std::int32_t Precis;  // precision byte of the model descriptor
    Cell* Cnx;
};
using InputEntry = FctEntry<E_CNX>;
using OutputEntry = FctEntry<S_CNX>;
using PsEntry = FctEntry<PS_CNX>;
using ParamEntry = FctEntry<P_CNX>;

// One upstream block of the compiler's accelerated order.
struct TYPE_LIEN {
    BlockInstance* Bloc;        // the upstream block's record
    std::int32_t TypeLien;      // 1 when an input from that block is a token input
    std::int32_t TypeCoupure;   // 1 when the link closes a loop and is not followed
};

// The upstream list (field `BLOCS_AMONTS`).
struct UpstreamList {
    std::uint16_t NbBlocs;      // 0..256
    TYPE_LIEN Liens[kInstanceMaxUpstream];
};

struct BlockInstance {
    std::uint16_t Id_IHM;       // block number: low byte number, high byte macro number
    std::uint16_t NumGene;      // block type number
    std::uint8_t Nb_e;          // input count
    std::uint8_t Nb_s;          // output count
    std::uint8_t Nb_ps;         // parameter-output count
    std::uint8_t reserved1;
    std::uint16_t Nb_p;         // parameter count
    std::uint8_t reserved2[2];
    InputEntry E_FCT[kInstanceMaxInputs];
    OutputEntry S_FCT[kInstanceMaxOutputs];
    PsEntry PS_FCT[kInstanceMaxPs];
    ParamEntry P_FCT[kInstanceMaxParameters];
    std::uint16_t ViDep[kInstanceMaxInternalVariables]; // addresses of the internal variables
    UpstreamList BLOCS_AMONTS;
    std::uint8_t Vers;          // model version, major
    std::uint8_t Rel;           // model version, minor
    std::uint8_t reserved3[2];
    std::int32_t Rang_gene;     // execution order number: a higher number runs earlier
    std::uint8_t Terminal;      // compiler working flag: the order walks start here too
    std::uint8_t Verif_sfc;     // 0 marks a block the SFC checks reject
    std::uint8_t Comp_traite;   // compiler working flag
    std::uint8_t Valid_gene;    // compiler working flag
    std::uint32_t TypeDirective; // from the model's instance flag, edited with the parameters
    std::int32_t* ObjectId;     // separately allocated cell holding the owning block's object id
};

// The exchange block of a block's parameter set, handed to the parameter
// pages, to the plug-in libraries and to the command trace; zeroed by whoever
// makes it. Entry i is parameter i, entry 2048 + i parameter output i. Names
// point at model names (not owned) and are null beyond the counts; whoever
// takes a block back compares them as bounded text and takes no index from it.
inline constexpr int kParamBlockPsBase = kInstanceMaxParameters;
inline constexpr int kParamBlockEntries = kInstanceMaxParameters + kInstanceMaxPs;

struct ParamBlockEntry {
    const char* Nom;            // model name, or null
    std::int32_t Val;
};

struct ParamBlock {
    ParamBlockEntry Entries[kParamBlockEntries];
    std::uint8_t InputConnected[kInstanceMaxInputs]; // 1 when input i has a source
    std::uint8_t Directive;     // 1 when the block's `TypeDirective` is 1
    std::uint8_t reserved[3];
};

// The output value block of the value pages: entry i is output i (its model
// name and value), then one connected byte per input.
struct OutputValueBlock {
    ParamBlockEntry Entries[kInstanceMaxOutputs];
    std::uint8_t InputConnected[kInstanceMaxInputs];
};

// Native sizes and offsets on this 64-bit platform.
static_assert(sizeof(void*) == 8, "the sizes below are those of a 64-bit platform");
K52_RECORD_SIZE(E_CNX, 24);
K52_RECORD_OFFSET(E_CNX, Verif, 17);
K52_RECORD_SIZE(S_CNX, 536);
K52_RECORD_OFFSET(S_CNX, Dest, 8);
K52_RECORD_OFFSET(S_CNX, SfcOk, 521);
K52_RECORD_OFFSET(S_CNX, Val, 524);
K52_RECORD_SIZE(PS_CNX, 544);
K52_RECORD_OFFSET(PS_CNX, SfcOk, 521);
K52_RECORD_OFFSET(PS_CNX, ValInit, 528);
K52_RECORD_OFFSET(PS_CNX, Etat, 536);
K52_RECORD_SIZE(P_CNX, 16);
K52_RECORD_SIZE(InputEntry, 24);
K52_RECORD_SIZE(TYPE_LIEN, 16);
K52_RECORD_SIZE(UpstreamList, 4104);
K52_RECORD_SIZE(BlockInstance, 54760);
K52_RECORD_OFFSET(BlockInstance, Nb_p, 8);
K52_RECORD_OFFSET(BlockInstance, E_FCT, 16);
K52_RECORD_OFFSET(BlockInstance, S_FCT, 496);
K52_RECORD_OFFSET(BlockInstance, PS_FCT, 976);
K52_RECORD_OFFSET(BlockInstance, P_FCT, 1456);
K52_RECORD_OFFSET(BlockInstance, ViDep, 50608);
K52_RECORD_OFFSET(BlockInstance, BLOCS_AMONTS, 50632);
K52_RECORD_OFFSET(BlockInstance, Vers, 54736);
K52_RECORD_OFFSET(BlockInstance, Rang_gene, 54740);
K52_RECORD_OFFSET(BlockInstance, Terminal, 54744);
K52_RECORD_OFFSET(BlockInstance, TypeDirective, 54748);
K52_RECORD_OFFSET(BlockInstance, ObjectId, 54752);
K52_RECORD_SIZE(ParamBlockEntry, 16);
K52_RECORD_SIZE(ParamBlock, 33112);
K52_RECORD_OFFSET(ParamBlock, InputConnected, 33088);
K52_RECORD_OFFSET(ParamBlock, Directive, 33108);
K52_RECORD_SIZE(OutputValueBlock, 344);
K52_RECORD_OFFSET(OutputValueBlock, InputConnected, 320);
