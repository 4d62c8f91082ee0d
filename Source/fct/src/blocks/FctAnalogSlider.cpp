/*
 * Converts a slider position to a physical value, and a physical value to a whole numeric one, by
 * linear interpolation.
 */
#include "fct/blocks/FctAnalogSlider.h"

#include <cmath>

double PhysicalValueAt(const AnalogScale& scale, double along, double length)
{
    return scale.physicalMin + (scale.physicalMax - scale.physicalMin) * along / length;
}

std::int64_t NumericValueAt(const AnalogScale& scale, double physical, bool& below)
{
    // The floor is compared, so with trigger 4 a value of 3.9 is below and 4.0 is not.
    below = scale.trigger > 0 && static_cast<int>(std::floor(physical)) < scale.trigger;
    if (below)
        return 0;
    const double x1 = scale.trigger > 0 ? scale.trigger : scale.physicalMin;
    const double x2 = scale.physicalMax;
    if (x1 == x2)
        return 0;
    const double value = scale.numericMin + (physical - x1) * (scale.numericMax - scale.numericMin) / (x2 - x1);
    return static_cast<std::int64_t>(std::floor(value));
}
