// Fills the link record from a request's link parameters.
#pragma once

#include "DC46_Msg.pb-c.h"
#include "LoaderState.h"

namespace loader {

void ApplyLinkParameters(const ComType& parameters, LoaderState& state);

} // namespace loader
