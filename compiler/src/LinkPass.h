// Steps of the link pass that the SFC checks run again.
#pragma once

#include "Passes.h"

namespace compiler {

// Sets the check bytes of every pin with a kind and `Verif_sfc` of the SFC
// elements and of the blocks with a non-token pin; lists the SFC elements.
void SetLinkFlags(CompilationState& state);

// Numbers the chains: each initial step not yet reached starts one, which
// takes every element reachable from it by token links, both ways.
void NumberChains(CompilationState& state);

} // namespace compiler
