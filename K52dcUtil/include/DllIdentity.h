// The identity record that command 0 of every library entry fills.
#pragma once

#include <cstdint>

#include "K52Layout.h"

#pragma pack(push, 1)
// Three little-endian 16-bit words. The caller allocates it; the library only
// fills it (component 41 for the block models, 44 for the simulator, ...).
struct DllIdentity {
    std::uint16_t component;
    std::uint16_t version;
    std::uint16_t index;
};
#pragma pack(pop)

K52_RECORD_SIZE(DllIdentity, 6);
K52_RECORD_OFFSET(DllIdentity, component, 0);
K52_RECORD_OFFSET(DllIdentity, version, 2);
K52_RECORD_OFFSET(DllIdentity, index, 4);

// Fills `identity` when the caller passed one (command 0 of every entry).
inline void FillDllIdentity(DllIdentity* identity, std::uint16_t component,
                            std::uint16_t version, std::uint16_t index)
{
    if (identity)
        *identity = DllIdentity{component, version, index};
}
