// The work of the decompiler, apart from its entry.
//
// The binary is a binary block: a u32 byte count, then that many bytes of a
// code image as the compiler wrote it (CodeImage.h) and the loader read it
// back. The program receives the image's header and one instance record per
// cyclic instruction, in execution order, with its cells: block numbers and
// types, the addresses of every value, links rebuilt by matching each input's
// address with the output or parameter output that owns it, and the values
// of the parameter table.
#pragma once

#include <cstdint>

#include "K52Entries.h"
#include "ProgramTable.h"

namespace decompiler {

enum Result : std::int32_t {
    kOk = 0,
    kUnknownCommand = 1,
    kInternal = 2,         // allocation failed
    kModelMissing = 10,    // the detail word holds the type
    kUnreadable = 60,
};

struct Routines {
    Dc45AllocateFn allocate;
    Dc45ReleaseFn release;
};

// Fills `program` (whose slots must be free) from `binary`. On failure every
// record allocated is released again and the slots are free.
std::int32_t Decompile(ProgramTable& program, const std::uint8_t* binary, K5DC41_MODELE_LOGIQUE_FN models,
                       std::uint16_t& detail, const Routines& routines);

// Releases the records and cells of every used slot, and frees the slots.
void ReleaseProgram(ProgramTable& program, Dc45ReleaseFn release);

}  // namespace decompiler
