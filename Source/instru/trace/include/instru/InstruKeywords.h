// Trace kinds, command families, element names and command names of the
// XML trace format shared by the trace writers and the scenario readers.
#pragma once

// Trace kinds: the kind of a unit, and the first argument of every unit writer.
enum : int {
    kTraceInside = 0,        // an element inside the section or element already open
    kTraceCompiler = 1,      // a call of the compiler (family 42)
    kTraceMonitoring = 2,    // a call of the monitoring library (family 43)
    kTraceDecompiler = 3,    // a call of the decompiler (family 45)
    kTraceLoaderOrder = 4,   // a loader order as the workshop builds it (family 46)
    kTraceUserCommand = 5,   // a user command of the workshop (family 31)
    kTraceDataIn = 6,        // a DATA_IN section
    kTraceDataOut = 7,       // a DATA_OUT section
    kTraceReport = 8,        // the report (CMPT_RDU), then a DATA_OUT section
    kTraceMessage = 9,       // a MESSAGE section
    kTraceLoaderCall = 11,   // a call of the loader entry as executed (family 461)
    kTraceComment = 12,      // a free comment of a scenario
};

// Storage tags of the arrays the unit writers trace.
enum : int {
    kTagBytes = 48,
    kTagWords = 52,
    kTagDWords = 54,
};

// Keyword ids of the names the session and the units write themselves.
enum : int {
    kKwOSTRANE = 1,
    kKwHEADER = 2,
    kKwVIR_OSTRANE = 3,
    kKwLOGS = 4,
    kKwLog = 5,
    kKwCOMMANDE = 6,
    kKwBLOC_DC = 7,
    kKwNum = 8,
    kKwNom = 9,
    kKwDATA_IN = 10,
    kKwDATA_OUT = 11,
    kKwDEST_CHARGEUR = 307,
};

inline constexpr int kInstruKeywordCount = 429;

// The element name of a keyword id (1 to 429); "" for any other id.
const char* InstruKeyword(int id);

// The name of command `code` (taken modulo 256) of a trace kind: compiler,
// monitoring, decompiler, loader orders (kinds 4 and 11) and user commands.
// "" for a code without a name and for any other kind.
const char* InstruCommandName(int kind, unsigned code);
