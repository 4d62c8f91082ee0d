// How the summaries of the timers, counters and cam read a block's values:
// codes are the low byte of the effective parameter, set values the
// effective parameter output taken as a signed 16-bit number.
#pragma once

#include "fct/FctBase.h"

#include <QString>

namespace fct_values {

inline const QString kSeparator = QStringLiteral(" : ");

inline int Code(const CFctBase& block, int param)
{
    return block.GetEffectiveParamValue(param) & 0xFF;
}

inline int Ps16(const CFctBase& block, int ps)
{
    return static_cast<std::int16_t>(block.GetEffectivePsValue(ps));
}

}  // namespace fct_values
