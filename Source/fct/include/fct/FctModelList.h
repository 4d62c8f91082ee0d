// The model list (the palette): one block per type, which holds what every
// block of the type shares. Until the palette is installed, no type has one.
#pragma once

#include <cstdint>
#include <functional>

class CFctBase;

// The pins of a type as its blocks count them: inputs, outputs and
// parameter outputs.
struct FctPinCounts {
    std::uint8_t inputs = 0;
    std::uint8_t outputs = 0;
    std::uint8_t ps = 0;
    friend bool operator==(const FctPinCounts&, const FctPinCounts&) = default;
};

// The model list's block of a type, or null.
using FctModelListLookup = std::function<CFctBase*(std::uint16_t type)>;
void SetFctModelListLookup(FctModelListLookup lookup);
// The installed lookup; empty when none is installed.
const FctModelListLookup& GetFctModelListLookup();
