/*
 * Paints the basic shapes and pictures of the diagram on a drawing surface. Each function first
 * asks the surface whether the shape can be seen and leaves without touching it if not. Pens and
 * brushes are held by scope objects, so the surface gets its former ones back on return.
 */
#include "gfx/GfxDrawPrimitives.h"

#include "controls/GfxPictoMaker.h"
#include "platform/gfx/QtDrawSurface.h"

namespace gfx {

using namespace k52::platform;

// Returns 1 when the shape was drawn and 0 when it was out of sight.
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
    // Each point is tested as a 1 by 1 rectangle, and one visible point is enough for the whole
    // line to be drawn.
    bool anyVisible = false;
    for (int i = 0; i < count && !anyVisible; ++i)
        anyVisible = surface.IsRectVisible({points[i].x, points[i].y, points[i].x + 1, points[i].y + 1});
    if (!anyVisible)
        return;
    SurfacePenScope penScope(surface, {SurfacePen::kSolid, penWidth, colour});
    surface.DrawPolyline(points, count);
}

void DrawPictoInRect(const PictureHandle& picture, IDrawSurface& surface, const SurfaceRect& rect, bool transparent,
                     bool gradient, bool frame, bool opaque)
{
    constexpr std::uint32_t kFrameAllSides = 6;
    if (rect.Width() <= 0 || rect.Height() <= 0 || !surface.IsRectVisible(rect))
        return;
    // The maker paints through a Qt painter, so a surface of another class gets no picture.
    CGfxPictoMaker* maker = GetPictoMaker();
    auto* qtSurface = dynamic_cast<QtDrawSurface*>(&surface);
    if (!maker || !qtSurface)
        return;
    maker->SetStyle(0);
    // Centred: a picture narrower than its rectangle sits in the middle.
    maker->DrawBitmap(picture, rect, kAlignCentre, &qtSurface->Painter(), gradient ? 1 : 0, frame ? kFrameAllSides : 0,
                      transparent ? 1 : 0, opaque ? 1 : 0);
    // Leaves style 1 set, whatever the style was before the call.
    maker->SetStyle(1);
}

}  // namespace gfx
