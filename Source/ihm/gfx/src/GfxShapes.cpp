/*
 * Implements the rectangle, ellipse and line graphics on top of a common shape base, with a
 * creation function for each. The constructors set the shape code held by the base. The ellipse
 * and the line answer hit and intersection tests from a Qt region rebuilt from m_rect on each
 * call, and use the CGfxObjet test when that region is empty. The line adds one flag choosing
 * which diagonal of m_rect it follows; its band, drawing, draw attributes and stored byte depend
 * on it. The creation functions return a new object with no owner set, so the caller must take it
 * over.
 */
#include "gfx/GfxShapes.h"

#include "base/BaseBuffer.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxDrawPrimitives.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmMasque.h"
#include "gfx/IhmZoomMapping.h"

#include <QPolygon>
#include <QRegion>

using namespace k52::platform;

namespace {

constexpr GfxDrawAttributes kRectangleFrame{1, 0, 1};
constexpr int kBandAcross = 7;
constexpr int kBandBeyond = 3;

QRect ToQRect(const BaseRect& r)
{
    const BaseRect n = gfx::NormalizeRect(r);
    // The right and bottom edges of a BaseRect lie outside it, while QRect built from two points
    // includes both, hence the minus one: left 0 and right 10 give the pixels 0 to 9. Equal edges
    // give an empty QRect.
    return QRect(QPoint(n.left, n.top), QPoint(n.right - 1, n.bottom - 1));
}

}  // namespace

CGfxCarre::CGfxCarre() : CGfxForme(gfxkind::kCarre)
{
    m_shape = gfx::kShapeRectangle;
}

CGfxCarre::~CGfxCarre()
{
    // Called here while the object is still a CGfxCarre: virtual calls made later, from a base
    // destructor, no longer reach this class's overrides. The other destructors do the same.
    LeaveOwner();
}

uint32_t CGfxCarre::GetMaskKind() const
{
    return gfxmask::kShapes;
}

void CGfxCarre::GetDrawAttributes(GfxDrawAttributes& attributes) const
{
    attributes = kRectangleFrame;
}

CGfxEllipse::CGfxEllipse() : CGfxForme(gfxkind::kEllipse)
{
    m_shape = gfx::kShapeEllipse;
}

CGfxEllipse::~CGfxEllipse()
{
    LeaveOwner();
}

uint32_t CGfxEllipse::GetMaskKind() const
{
    return gfxmask::kShapes;
}

bool CGfxEllipse::HitTest(BasePoint point) const
{
    const QRegion region(ToQRect(m_rect), QRegion::Ellipse);
    // A rectangle without width or height gives an empty region, which contains no point; the base
    // test keeps such an ellipse selectable on its own terms.
    if (region.isEmpty())
        return CGfxObjet::HitTest(point);
    return region.contains(QPoint(point.x, point.y));
}

bool CGfxEllipse::IntersectsRect(const BaseRect& rect) const
{
    const QRegion region(ToQRect(m_rect), QRegion::Ellipse);
    if (region.isEmpty())
        return CGfxObjet::IntersectsRect(rect);
    return region.intersects(ToQRect(rect));
}

void CGfxEllipse::GetDrawAttributes(GfxDrawAttributes& attributes) const
{
    attributes = {2, 0, 1};
}

namespace {

// The band around a line of the rectangle, oriented by its steepness.
QRegion LineBand(const BaseRect& r, bool direction)
{
    const int xTop = direction ? r.left : r.right;
    const int xBottom = direction ? r.right : r.left;
    QPolygon corners;
    // The band is widened across the axis the line crosses least. A width of 100 and a height of
    // 30 compare 25 < 30, so the corners spread 7 to the left and right; at height 25 the test
    // fails and they spread 7 up and down. A flat line therefore still gets a band with some
    // height.
    if ((r.right - r.left) / 4 < r.bottom - r.top) {
        corners << QPoint(xTop - kBandAcross, r.top - kBandBeyond) << QPoint(xTop + kBandAcross, r.top - kBandBeyond)
                << QPoint(xBottom + kBandAcross, r.bottom + kBandBeyond)
                << QPoint(xBottom - kBandAcross, r.bottom + kBandBeyond);
    } else {
        corners << QPoint(xTop - kBandBeyond, r.top - kBandAcross) << QPoint(xBottom + kBandBeyond, r.bottom - kBandAcross)
                << QPoint(xBottom + kBandBeyond, r.bottom + kBandAcross)
                << QPoint(xTop - kBandBeyond, r.top + kBandAcross);
    }
    return QRegion(corners, Qt::OddEvenFill);
}

}  // namespace

CGfxLigne::CGfxLigne() : CGfxForme(gfxkind::kLigne)
{
    m_shape = gfx::kShapeLine;
    // A line has no interior, so it is hollow from the start and CreateGfxLigne takes no fill
    // arguments.
    m_hollow = true;
}

CGfxLigne::~CGfxLigne()
{
    LeaveOwner();
}

bool CGfxLigne::Serialize(CBaseBuffer& stream)
{
    // The base fields come first in both directions; the direction byte follows them.
    CGfxForme::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteByte(m_direction ? 1 : 0);
        return true;
    }
    stream.RequireBytes(1);
    uint8_t direction = 0;
    stream.ReadByte(direction);
    // Only a stored 1 selects the top-left to bottom-right diagonal; other values read as the
    // opposite one.
    m_direction = direction == 1;
    return true;
}

uint32_t CGfxLigne::GetMaskKind() const
{
    return gfxmask::kShapes;
}

bool CGfxLigne::HitTest(BasePoint point) const
{
    const QRegion band = LineBand(m_rect, m_direction);
    if (band.isEmpty())
        return CGfxObjet::HitTest(point);
    return band.contains(QPoint(point.x, point.y));
}

bool CGfxLigne::IntersectsRect(const BaseRect& rect) const
{
    const QRegion band = LineBand(m_rect, m_direction);
    if (band.isEmpty())
        return CGfxObjet::IntersectsRect(rect);
    return band.intersects(ToQRect(rect));
}

void CGfxLigne::GetRect(BaseRect& rect) const
{
    // Both end points lie on the edges of m_rect, so the covered area reaches one unit further: a
    // flat line with top and bottom at 20 gives 20 to 21, not an empty rectangle.
    rect = {m_rect.left, m_rect.top, m_rect.right + 1, m_rect.bottom + 1};
}

void CGfxLigne::GetBoundingRect(BaseRect& rect, int)
{
    // The caller's rectangle accumulates over several graphics, so a hidden line leaves it as it
    // was.
    if (!m_visible)
        return;
    BaseRect own;
    GetRect(own);
    rect = gfx::UnionRect(rect, own);
}

void CGfxLigne::Draw(IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!view)
        return;
    const CIhmZoomMapping& mapping = view->GetZoomMapping();
    const BaseRect client = mapping.DocToClientRectNoScroll(m_rect);
    // Widened by one for the same reason as in GetRect: a flat or upright line would otherwise
    // offer an empty rectangle to the visibility test.
    if (!surface.IsRectVisible({client.left, client.top, client.right + 1, client.bottom + 1}))
        return;
    // For the rectangle {0, 0, 40, 20} a true direction draws from (0, 0) to (40, 20), a false one
    // from (40, 0) to (0, 20).
    const BasePoint first = mapping.DocToClientPointNoScroll(
        m_direction ? BasePoint{m_rect.left, m_rect.top} : BasePoint{m_rect.right, m_rect.top});
    const BasePoint second = mapping.DocToClientPointNoScroll(
        m_direction ? BasePoint{m_rect.right, m_rect.bottom} : BasePoint{m_rect.left, m_rect.bottom});
    const SurfacePoint points[] = {{first.x, first.y}, {second.x, second.y}};
    gfx::DrawPolyline(surface, points, 2, m_penWidth, m_penColour);
}

void CGfxLigne::GetDrawAttributes(GfxDrawAttributes& attributes) const
{
    attributes = {3, m_direction ? 1u : 0u, 1};
}

void CGfxLigne::SetDrawAttributes(const GfxDrawAttributes& attributes)
{
    // Only the diagonal is taken over, any nonzero value counting as true; the other attributes
    // are ignored.
    m_direction = attributes.diagonal != 0;
}

CGfxCarre* CreateGfxCarre(BasePoint topLeft, BasePoint size, bool hollow, bool penVisible, uint8_t penWidth,
                          uint32_t penColour, uint32_t fillColour, int option)
{
    auto* shape = new CGfxCarre;
    shape->MoveTo(topLeft);
    shape->SetSize(size);
    shape->SetHollow(hollow);
    shape->SetPenVisible(penVisible);
    shape->SetPenWidth(penWidth);
    shape->SetPenColour(penColour);
    shape->SetFillColour(fillColour);
    shape->SetOption(option);
    return shape;
}

CGfxEllipse* CreateGfxEllipse(BasePoint topLeft, BasePoint size, bool hollow, bool penVisible, uint8_t penWidth,
                              uint32_t penColour, uint32_t fillColour)
{
    auto* shape = new CGfxEllipse;
    shape->MoveTo(topLeft);
    shape->SetSize(size);
    shape->SetHollow(hollow);
    shape->SetPenVisible(penVisible);
    shape->SetPenWidth(penWidth);
    shape->SetPenColour(penColour);
    shape->SetFillColour(fillColour);
    return shape;
}

CGfxLigne* CreateGfxLigne(BasePoint topLeft, BasePoint size, uint8_t penWidth, uint32_t penColour, bool direction)
{
    auto* line = new CGfxLigne;
    line->MoveTo(topLeft);
    line->SetSize(size);
    line->SetPenWidth(penWidth);
    line->SetPenColour(penColour);
    line->SetDirection(direction);
    return line;
}
