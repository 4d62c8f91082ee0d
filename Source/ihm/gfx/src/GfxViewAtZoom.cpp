/*
 * Pairs a given view with its own mapping, stepped to one level.
 */
#include "gfx/GfxViewAtZoom.h"

CGfxViewAtZoom::CGfxViewAtZoom(IGfxDiagramView& view, int level) : m_view(view)
{
    m_mapping.Zoom().StepToLevel(level);
}
