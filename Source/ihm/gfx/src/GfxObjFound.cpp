/*
 * Draws a marker on the sheet, a red ellipse with a pen of 2 unless its creator sets another
 * colour, shape or width, at the client position given by the view's zoom mapping.
 */
#include "gfx/GfxObjFound.h"

#include "gfx/GfxDiagramView.h"
#include "gfx/GfxDrawPrimitives.h"
#include "gfx/GfxKinds.h"
#include "gfx/IhmZoomMapping.h"

namespace {
constexpr uint32_t kRed = 0x0000FF;
}

CGfxObjFound::CGfxObjFound() : CGfxForme(gfxkind::kObjFound)
{
    m_penWidth = 2;
    m_penColour = kRed;
    m_shape = gfx::kShapeEllipse;
    m_hollow = true;
    m_penVisible = true;
}

CGfxObjFound::~CGfxObjFound()
{
    LeaveOwner();
}

void CGfxObjFound::Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!view)
        return;
    const BaseRect r = view->GetZoomMapping().DocToClientRectNoScroll(m_rect);
    // Any shape value other than the ellipse comes out as a rectangle. m_hollow and m_penVisible
    // are not read here.
    gfx::DrawRectOrEllipse(surface, {r.left, r.top, r.right, r.bottom},
                           m_shape == gfx::kShapeEllipse ? gfx::kShapeEllipse : gfx::kShapeRectangle, m_penWidth, true,
                           true, m_penColour, 0xFFFFFF);
}

// The marker belongs to no list yet, so the caller must hand it over or delete it.
CGfxObjFound* CreateGfxObjFound(BasePoint point, BasePoint size, uint32_t colour, uint8_t shape, uint8_t penWidth)
{
    auto* marker = new CGfxObjFound;
    marker->MoveTo(point);
    marker->SetSize(size);
    marker->SetPenColour(colour);
    marker->SetShape(shape);
    marker->SetPenWidth(penWidth);
    return marker;
}
