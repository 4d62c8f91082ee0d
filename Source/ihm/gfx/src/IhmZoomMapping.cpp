/*
 * Converts points, sizes and rectangles between client pixels, document units and a logical space
 * that is zoomed but not scrolled. The zoom does the scaling; the scroll offset counts in zoomed
 * pixels, so it is subtracted after scaling. In the document conversions it takes part when flag
 * is 1.
 */
#include "gfx/IhmZoomMapping.h"

namespace {

BaseRect FromCorners(BasePoint topLeft, BasePoint bottomRight)
{
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

}  // namespace

BasePoint CIhmZoomMapping::ClientToDocPoint(BasePoint point, int flag) const
{
    // Point and scroll are divided and truncated separately: at 2/1, 3 and 5 give 1 + 2 = 3.
    if (flag == 1)
        return {m_zoom.Unscale(point.x) + m_zoom.Unscale(m_scroll.x),
                m_zoom.Unscale(point.y) + m_zoom.Unscale(m_scroll.y)};
    return {m_zoom.Unscale(point.x), m_zoom.Unscale(point.y)};
}

BaseRect CIhmZoomMapping::ClientToDocRect(const BaseRect& rect, int flag) const
{
    return FromCorners(ClientToDocPoint({rect.left, rect.top}, flag),
                       ClientToDocPoint({rect.right, rect.bottom}, flag));
}

BasePoint CIhmZoomMapping::DocToClientPoint(BasePoint point, int flag) const
{
    if (flag == 1)
        return {m_zoom.Scale(point.x) - m_scroll.x, m_zoom.Scale(point.y) - m_scroll.y};
    return {m_zoom.Scale(point.x), m_zoom.Scale(point.y)};
}

BaseRect CIhmZoomMapping::DocToClientRect(const BaseRect& rect, int flag) const
{
    // Corners are scaled one by one, so a width can differ from DocToClientSize: at 3/2, edges 1
    // and 2 become 1 and 3, while a size of 1 stays 1.
    return FromCorners(DocToClientPoint({rect.left, rect.top}, flag),
                       DocToClientPoint({rect.right, rect.bottom}, flag));
}

BasePoint CIhmZoomMapping::ClientToDocSize(BasePoint size) const
{
    return {m_zoom.Unscale(size.x), m_zoom.Unscale(size.y)};
}

BasePoint CIhmZoomMapping::DocToClientSize(BasePoint size) const
{
    return {m_zoom.Scale(size.x), m_zoom.Scale(size.y)};
}

BaseRect CIhmZoomMapping::LogicalToClientRect(const BaseRect& rect) const
{
    return {rect.left - m_scroll.x, rect.top - m_scroll.y, rect.right - m_scroll.x, rect.bottom - m_scroll.y};
}

BasePoint CIhmZoomMapping::LogicalToClientPoint(BasePoint point) const
{
    return {point.x - m_scroll.x, point.y - m_scroll.y};
}

BaseRect CIhmZoomMapping::ClientToLogicalRect(const BaseRect& rect) const
{
    return {rect.left + m_scroll.x, rect.top + m_scroll.y, rect.right + m_scroll.x, rect.bottom + m_scroll.y};
}

BasePoint CIhmZoomMapping::ClientToLogicalPoint(BasePoint point) const
{
    return {point.x + m_scroll.x, point.y + m_scroll.y};
}
