// The model list (the palette): one block per type, which holds what every
// block of the type shares. Until the palette is installed, no type has one.
#pragma once

#include <cstdint>
#include <functional>

class CFctBase;

// The model list's block of a type, or null.
using FctModelListLookup = std::function<CFctBase*(std::uint16_t type)>;
void SetFctModelListLookup(FctModelListLookup lookup);
// The installed lookup; empty when none is installed.
const FctModelListLookup& GetFctModelListLookup();
