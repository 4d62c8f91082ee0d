// How a link looks: its colour by mode and carried value, a line, a hatched
// band for flow links or a double line for analogue ones, with gaps where it
// crosses other links; its end texts; its handles when selected.
#include "gfx/GfxLien.h"

#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "fct/FctServices.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxConnexionValue.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmZoomMapping.h"

using namespace k52::platform;

namespace {

constexpr int kHandleSize = 6;
constexpr SurfaceColour kHandleRed = 0x000000FF;
// Two-pixel checker cells of the flow links' band.
constexpr std::array<uint8_t, 8> kFlowPattern = {0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC};

// The far edges are the near ones plus the full size, so the square keeps its exact size when that
// is odd: 7 around 10 runs from 7 to 14.
SurfaceRect Centred(BasePoint p, int size)
{
    return {p.x - size / 2, p.y - size / 2, p.x - size / 2 + size, p.y - size / 2 + size};
}

}  // namespace

// Sets m_penColour, which DrawLink then gives to its pen or brush. Without a view or a document,
// or in a mode other than the three tested here, the member keeps the colour it had.
void CGfxLien::UpdateColour()
{
    IGfxDiagramView* view = GetView();
    if (!view || !view->GetProjetDoc())
        return;
    const CIhmColorManager& colours = GetColorManager();
    const int mode = ShownDocMode(view);
    if (mode == kFctModeEdition) {
        m_penColour = colours.GetPinColorEdition();
        return;
    }
    if (mode != kFctModeSimulation && mode != kFctModeDebug)
        return;
    // A link without a source counts as not forced and gets the plain colour of its kind.
    const bool forced = m_source && gfxpin::IsForcedState(m_source->GetState());
    switch (GetLinkKind()) {
    case gfxpin::kKindAnalog16:
        m_penColour = forced ? colours.GetPinColorKind5Linked() : colours.GetPinColorKind5();
        return;
    case gfxpin::kKindAnalog32:
        m_penColour = forced ? colours.GetPinColorKind6Linked() : colours.GetPinColorKind6();
        return;
    case gfxpin::kKindLogic:
    case gfxpin::kKindFlow:
        // The value is read at the destination pin, not the source. Any value other than 1, or no
        // destination at all, leaves the switch for the ordinary pair of colours at the end.
        if (m_destination && m_destination->GetShownValue(view) == 1) {
            m_penColour = forced ? colours.GetMacroPinColorLinked() : colours.GetMacroPinColor();
            return;
        }
        break;
    default:
        break;
    }
    m_penColour = forced ? colours.GetPinColorLinked() : colours.GetPinColor();
}

// Draws the pieces between successive vertices in the pen already selected. Offset 0 follows the
// route itself; any other offset draws the parallel line, so an analogue link takes two calls. The
// vertices must have been built before, since fewer than two draw nothing.
void CGfxLien::DrawVertices(IDrawSurface& surface, IGfxDiagramView* view, int offset)
{
    const std::vector<CGfxJonctionType>& vertices = m_vertices;
    if (vertices.size() < 2)
        return;
    const CIhmZoomMapping& mapping = view->GetZoomMapping();
    // The second line of an analogue link runs `offset` below and left of
    // the first, with the same gaps.
    BasePoint previous = vertices.front().point;
    BasePoint shifted{previous.x, previous.y + offset};
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        const CGfxJonctionType& from = vertices[i];
        const CGfxJonctionType& to = vertices[i + 1];
        BasePoint a = from.point;
        BasePoint b = to.point;
        if (offset != 0) {
            a = shifted;
            if (from.point.y == to.point.y) {
                // A run between two plain vertices stops one offset short of its corner, whichever
                // way it goes. With offset 3, a run from (0,10) to (50,10) ends at (47,13), and
                // the vertical run that follows goes down at x 47. Next to a gap nothing is taken
                // off, so both lines break at the same x.
                const int back = from.kind == 0 && to.kind == 0 ? (to.point.x > from.point.x ? -offset : offset) : 0;
                b = {to.point.x + back, shifted.y};
            } else {
                b = {shifted.x, to.point.y + offset};
            }
            shifted = b;
        }
        // Kind 1 marks the vertex where a gap begins, and the piece from it to the next vertex is
        // left out. The test comes after the shifted point has moved on, otherwise the second line
        // would resume from the near side of the gap.
        if (from.kind == 1)
            continue;
        const BasePoint ca = mapping.DocToClientPointNoScroll(a);
        const BasePoint cb = mapping.DocToClientPointNoScroll(b);
        surface.DrawLine(ca.x, ca.y, cb.x, cb.y);
    }
}

// Draws a handle just outside each pin and, for a link drawn as a line, one on each bend between
// the ends. The pen and brush found on entry are put back at the end, so a caller's selection
// survives.
void CGfxLien::DrawHandles(IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!m_source || !m_destination)
        return;
    const CIhmZoomMapping& mapping = view->GetZoomMapping();
    const bool asLine = IsDrawnAsLine();
    const SurfacePen oldPen = surface.SelectPen({SurfacePen::kSolid, 1, kHandleRed});
    const SurfaceBrush oldBrush =
        asLine ? surface.SelectBrush({SurfaceBrush::kSolid, kHandleRed, {}}) : surface.SelectBrush({});
    const BaseRect s = m_source->Rect();
    const BaseRect d = m_destination->Rect();
    const BasePoint sa = m_source->GetAnchorPoint();
    const BasePoint da = m_destination->GetAnchorPoint();
    const int h = kHandleSize / 2;
    const bool flow = IsFlow();
    // A flow link leaves by the bottom of its source and enters by the top of its destination;
    // other links go from a right side to a left side. The centre lies half a handle outside the
    // pin: a right side at 100 gives 103, so at a scale of one the square covers 100 to 106 and
    // touches the pin.
    const BasePoint ends[2] = {flow ? BasePoint{sa.x, s.bottom + h} : BasePoint{s.right + h, sa.y},
                               flow ? BasePoint{da.x, d.top - h} : BasePoint{d.left - h, da.y}};
    // Each point is mapped before the square is built round it, so handles keep their size at
    // every zoom.
    for (const BasePoint& end : ends)
        surface.DrawRectangle(Centred(mapping.DocToClientPointNoScroll(end), kHandleSize));
    if (asLine && m_bends.size() > 2) {
        surface.SelectPen({SurfacePen::kSolid, 1, 0x000000});
        // The bend handles are filled with the brush the caller had selected, which sets them
        // apart from the red ones at the ends.
        surface.SelectBrush(oldBrush);
        for (std::size_t i = 1; i + 1 < m_bends.size(); ++i)
            surface.DrawRectangle(Centred(mapping.DocToClientPointNoScroll(m_bends[i].Point()), kHandleSize));
    }
    surface.SelectPen(oldPen);
    surface.SelectBrush(oldBrush);
}

void CGfxLien::DrawLink(IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!view || m_bends.size() < 2)
        return;
    if (!IsDrawnAsLine()) {
        // The texts must be created before they are drawn, because both pointers are used
        // unchecked just below.
        CreateTexts(m_source, m_destination);
        m_startText->Draw(surface, view);
        m_endText->Draw(surface, view);
        if (m_selected)
            DrawHandles(surface, view);
        return;
    }
    const CIhmZoomMapping& mapping = view->GetZoomMapping();
    BaseRect bounds = m_rect;
    bounds.right += 1;
    bounds.bottom += 1;
    const BaseRect client = mapping.DocToClientRectNoScroll(bounds);
    // Leaving here skips the colour and the vertices too, so a link outside the area being
    // repainted keeps its last colour until it is next drawn.
    if (!surface.IsRectVisible({client.left, client.top, client.right, client.bottom}))
        return;
    UpdateColour();
    // The vertices are a cache that RecomputeRect empties when the route changes; the next visible
    // draw fills it again.
    if (m_vertices.size() < 2)
        UpdateDrawingVertices();
    const SurfaceColour back = surface.GetBackColour();
    const int kind = GetLinkKind();
    if (kind == gfxpin::kKindFlow) {
        std::vector<SurfacePoint> points;
        // All vertices go into one polyline and their kind is not read, so the band runs on
        // through the crossings where a drawn line would break.
        for (const CGfxJonctionType& vertex : m_vertices) {
            const BasePoint c = mapping.DocToClientPointNoScroll(vertex.point);
            points.push_back({c.x, c.y});
        }
        // The hatch keeps its place on the sheet: the surface is shifted by
        // the scroll already.
        const SurfacePoint oldOrigin = surface.SetBrushOrigin({0, 0});
        surface.SetBackColour(0xFFFFFF);
        surface.SetBackgroundMode(true);
        const SurfaceBrush oldBrush = surface.SelectBrush({SurfaceBrush::kPattern, m_penColour, kFlowPattern});
        surface.FillWidenedPolyline(points.data(), static_cast<int>(points.size()), m_penWidth);
        surface.SelectBrush(oldBrush);
        surface.SetBackgroundMode(false);
        surface.SetBrushOrigin(oldOrigin);
    } else if (kind == gfxpin::kKindLogic || kind == gfxpin::kKindAnalog16 || kind == gfxpin::kKindAnalog32) {
        const SurfacePen oldPen = surface.SelectPen({SurfacePen::kSolid, m_penWidth, m_penColour});
        DrawVertices(surface, view, 0);
        if (kind != gfxpin::kKindLogic)
            DrawVertices(surface, view, m_penWidth + 1);
        surface.SelectPen(oldPen);
    }
    surface.SetBackColour(back);
    if (m_selected)
        DrawHandles(surface, view);
}
