// The output fallback pass: configured outputs take their fallback values at
// the end of every cycle.
#pragma once

namespace simu {

enum class IoModule { Base = 0, FirstExtension = 1, SecondExtension = 2 };

void Apply_Output_Fallbacks(IoModule module);

}  // namespace simu
