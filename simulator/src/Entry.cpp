// The simulator's exported entry DC44_SIMUFBD and datum Type_Var_Temp, and
// what the library does when the process loads it.
#include "Cycle.h"
#include "FrontPanel.h"
#include "Interpreter.h"
#include "Memory.h"
#include "Operands.h"
#include "Predecoded.h"
#include "SimuEntries.h"

namespace {

enum Command : std::uint32_t {
    kIdentity = 0,
    kInitialise = 1,
    kStep = 2,
    kTakeOverClock = 3,
    kInterfaceIdentity = 4,
};

// Loading the library initialises the shared interface and lends it the
// operand operations that plug-in routines call.
__attribute__((constructor)) void Attach()
{
    K52dc37_Initialisation_Interface();
    simu::Bind_Images();
    simu::Install_Operations();
    simu::Set_Panel(&simu::panel::Front_Panel());
}

__attribute__((destructor)) void Detach()
{
    simu::Remove_Operations();
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

// Data type of the value the panel shows or edits.
std::uint16_t Type_Var_Temp;

std::int32_t DC44_SIMUFBD(std::uint32_t command, DllIdentity* identity)
{
    switch (command) {
    case kIdentity:
        FillDllIdentity(identity, 44, 1, 0);
        return 0;
    case kInitialise: {
        const simu::PreparedProgram program;
        simu::Decode_Forcing_List();
        simu::Initialise();
        return 0;
    }
    case kStep: {
        const simu::PreparedProgram program;
        simu::Decode_Forcing_List();
        return simu::Step();
    }
    case kTakeOverClock:
        simu::Take_Over_Clock();
        return 0;
    case kInterfaceIdentity:
        FillDllIdentity(identity, 51, 1, 4);
        return 0;
    default:
        return 1;
    }
}

}  // extern "C"
#pragma GCC visibility pop
