// A block-model library that lacks one of the entries the compiler resolves
// (built three times, each without one of them).
#include "K52Entries.h"

K52_ENTRY int K5DC41_MODELE_LOGIQUE(std::uint32_t, DllIdentity*, const std::uint16_t*, BlockModelRecord*)
{
    return kDc41Refused;
}

#ifndef WITHOUT_K5
K52_ENTRY int K5DC41_MODELE_K5(std::uint32_t, DllIdentity*, const std::int32_t*, DES_K7*)
{
    return kDc41Refused;
}
#endif

#ifndef WITHOUT_X
K52_ENTRY int K5DC41_MODELE_X(std::uint32_t, DllIdentity*, const std::uint8_t*, const char*, DES_X_K5*)
{
    return kDc41Refused;
}
#endif

#ifndef WITHOUT_PERF
K52_ENTRY int K5DC41_MODELE_PERF(std::uint32_t, DllIdentity*, const std::uint16_t*, const std::uint8_t*,
                                 const std::int32_t*, const ExecutionTimeTable*, ExecutionTimeEntry*)
{
    return kDc41Refused;
}
#endif
