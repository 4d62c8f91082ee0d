// C prototypes of the entries of the simulator builds (K7dc44_SimuFBD_<n>)
// and of the shared simulator interface module (K7dc4c_Interf).
#pragma once

#include <cstdint>

#include "DllIdentity.h"

extern "C" {
// Simulator: 0 identity {44, 1, 0}; 1 initialise and run; 2 one step;
// 3 take over a clock setting; 4 interface identity {51, 1, 4}.
typedef std::int32_t (*DC44_SIMUFBD_Fn)(std::uint32_t command, DllIdentity* identity);
std::int32_t DC44_SIMUFBD(std::uint32_t command, DllIdentity* identity);

// Interface module: 0 identity {51, 1, 4}; every other command answers 1.
typedef std::int32_t (*K5DC4c_INTERF_Fn)(std::uint32_t command, DllIdentity* identity);
std::int32_t K5DC4c_INTERF(std::uint32_t command, DllIdentity* identity);
void K52dc37_Initialisation_Interface(void);
void DC37_Lecture_Identite_Hard(void);
}
