// Operation codes of the initialisation segment: the type numbers of the
// initialisation models whose pins describe each instruction's operands.
#pragma once

#include <cstdint>

namespace compiler {

// How a value is initialised. An op-code of 0 means the initialisation cannot
// be expressed. `fromSource`: the instruction copies the block's source input
// instead of carrying the value; `retained`: it carries the retention flag.
struct InitOperation {
    std::uint16_t opCode = 0;
    bool fromSource = false;
    bool retained = false;
};

// The constant of an unconnected input.
InitOperation ConstantOperation(std::int32_t kind);
// An output, or an internal variable, by its kind and by whether its model
// names a retention parameter and a source input.
InitOperation OutputOperation(std::int32_t kind, bool retention, bool source);
InitOperation InternalOperation(std::int32_t kind, bool retention, bool source);

} // namespace compiler
