// The program interpreter: walks a segment of the user flash image, applies
// the forcing list before every instruction and dispatches each instruction
// to its block function or to a plug-in routine.
#pragma once

#include <cstdint>

namespace simu {

// Decodes the forcing list once per entry call; the one-shot entry is read
// live every time it is applied.
void Decode_Forcing_List();
void Forcing_Pass();
void Clear_One_Shot_Forcing();

// Runs the segment that starts at flash offset `begin` until opcode 0. An
// invalid opcode, an unknown plug-in routine, a segment without end or
// operands that cross its end raise 0x400001FA and end the segment.
void Execute_Segment(std::uint32_t begin);

}  // namespace simu
