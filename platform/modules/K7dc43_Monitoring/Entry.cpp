// The one entry of K7dc43_Monitoring.
#include "K52Entries.h"
#include "Monitor.h"

// Passes the arguments through in the same order and returns Monitor's result unchanged; null
// pointers are checked there, according to the command.
K52_ENTRY std::int32_t K5DC43_MONITOR(std::uint32_t command, DllIdentity* identity, void* application,
                                      void* parameterBlock, const void* rawScreen, void* screen,
                                      void* targetData)
{
    return monitoring::Monitor(command, identity, application, parameterBlock, rawScreen, screen, targetData);
}
