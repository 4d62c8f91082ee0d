// The drawing primitives of the diagram editor, shared by every graphic and
// by the views and dialogs that draw shapes of their own. All coordinates are
// client units of the surface.
#pragma once

#include "platform/DrawSurface.h"

#include <QString>

#include <cstdint>
#include <string_view>

namespace gfx {

// A text as the drawing surfaces take it; valid while the string lives.
inline std::u16string_view TextView(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

inline constexpr uint8_t kShapeRectangle = 1;
inline constexpr uint8_t kShapeEllipse = 2;
inline constexpr uint8_t kShapeLine = 3;

// Draws an ellipse for shape 2, else a rectangle: no fill when hollow, no
// outline when the pen is not visible. The surface's pen and brush are put
// back. 0 without drawing when the rectangle is outside the visible area.
int DrawRectOrEllipse(k52::platform::IDrawSurface& surface, const k52::platform::SurfaceRect& rect, uint8_t shape,
                      uint8_t penWidth, bool hollow, bool penVisible, k52::platform::SurfaceColour penColour,
                      k52::platform::SurfaceColour fillColour);

// Draws the polyline with a solid pen, only when one of its points is in the
// visible area; the surface's pen is put back.
void DrawPolyline(k52::platform::IDrawSurface& surface, const k52::platform::SurfacePoint* points, uint8_t count,
                  uint8_t penWidth, k52::platform::SurfaceColour colour);

// Draws a picture fitted into the rectangle through the pictogram maker,
// in its blue colour style: transparently (black is see-through), over the
// colour scheme's gradient, with a frame, or copied opaquely, as asked.
// Nothing when the rectangle is empty or not visible, or without a maker.
void DrawPictoInRect(const k52::platform::PictureHandle& picture, k52::platform::IDrawSurface& surface,
                     const k52::platform::SurfaceRect& rect, bool transparent, bool gradient, bool frame, bool opaque);

}  // namespace gfx
