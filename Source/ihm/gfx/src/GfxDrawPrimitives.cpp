#include "gfx/GfxDrawPrimitives.h"

namespace gfx {

using namespace k52::platform;

int DrawRectOrEllipse(IDrawSurface& surface, const SurfaceRect& rect, uint8_t shape, uint8_t penWidth, bool hollow,
                      bool penVisible, SurfaceColour penColour, SurfaceColour fillColour)
{
    if (!surface.IsRectVisible(rect))
        return 0;
    SurfaceBrush brush;
    brush.style = hollow ? SurfaceBrush::kNull : SurfaceBrush::kSolid;
    brush.colour = fillColour;
    SurfacePen pen{penVisible ? SurfacePen::kSolid : SurfacePen::kNull, penWidth, penColour};
    SurfaceBrushScope brushScope(surface, brush);
    SurfacePenScope penScope(surface, pen);
    if (shape == kShapeEllipse)
        surface.DrawEllipse(rect);
    else
        surface.DrawRectangle(rect);
    return 1;
}

void DrawPolyline(IDrawSurface& surface, const SurfacePoint* points, uint8_t count, uint8_t penWidth,
                  SurfaceColour colour)
{
    bool anyVisible = false;
    for (int i = 0; i < count && !anyVisible; ++i)
        anyVisible = surface.IsRectVisible({points[i].x, points[i].y, points[i].x + 1, points[i].y + 1});
    if (!anyVisible)
        return;
    SurfacePenScope penScope(surface, {SurfacePen::kSolid, penWidth, colour});
    surface.DrawPolyline(points, count);
}

}  // namespace gfx
