// The built-in block models as data, in the notation of the block catalogue.
//
// Pins and internal variables are lists of value kinds in descriptor order:
//   "2"      kind 2, value 0
//   "5=1"    kind 5 with the non-zero default (inputs, PS, parameters) or
//            initial value (outputs, internal variables) 1
//   "2R4"    retention parameter 4 (outputs, internal variables)
//   "2<I1"   initialised from input 1 at start (outputs, internal variables)
//   "7x50"   a run of 50 equal descriptors
// Marks may combine: "5=1R1". An empty list means none.
//
// Names follow the default numbering unless the names table says otherwise:
// inputs "I1L".."InL", outputs "O1R".."OnR", PS continuing the output numbers
// on side R, internal variables "VI1".."VIn", parameters "P1".."Pn".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace modlog {

enum BuiltinMark : std::uint8_t {
    kImmediate = 1, // initialisation instruction carrying a constant value
    kMarker = 2,    // output, display, text, event, logging, exchange blocks, backlight
    kVersion1 = 4,  // model version 1.0 instead of 0.0
};

struct BuiltinModel {
    std::uint16_t type;
    const char* name;
    const char* inputs;
    const char* outputs;
    const char* ps;
    const char* internalVariables;
    const char* parameters;
    const char* physical;  // nullptr: not tied to a physical point
    const char* target;
    std::uint8_t marks;    // BuiltinMark
};

// Whole names that replace the default numbering, '|'-separated, one per
// descriptor of the group; nullptr keeps the default. Labelled parameters are
// whole names placed by the number after their "P".
struct BuiltinModelNames {
    std::uint16_t type;
    const char* inputs;
    const char* outputs;
    const char* ps;
    const char* internalVariables;
    const char* labelledParameters;
};

inline constexpr std::size_t kBuiltinModelCount = 138;

// Both in increasing type order.
std::span<const BuiltinModel> BuiltinModels();
std::span<const BuiltinModelNames> BuiltinModelNameTable();

} // namespace modlog
