// The platform's colour values (0x00BBGGRR, red in the low byte) to and
// from Qt colours.
#pragma once

#include <QColor>

#include "platform/DrawSurface.h"
#include "platform/gfx/QtDrawSurface.h"

inline QColor ColorRefToQColor(k52::platform::SurfaceColour colour)
{
    return k52::platform::QtDrawSurface::ToQColor(colour);
}

inline k52::platform::SurfaceColour QColorToColorRef(const QColor& colour)
{
    return k52::platform::SurfaceRgb(colour.red(), colour.green(), colour.blue());
}
