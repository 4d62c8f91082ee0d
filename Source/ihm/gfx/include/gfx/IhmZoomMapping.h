// A zoom and a scroll position: the conversions between document units and
// the client area of a diagram window. The zoom view delegates to it, and so
// do the views of the tests, without a window.
//
// Flag 1 applies the scroll position (mouse and window coordinates); the
// no-scroll forms serve drawing, where the surface is already shifted.
// Every step truncates: a point and the scroll are unscaled separately and
// then added. Rectangles go corner by corner and are never normalised.
#pragma once

#include "base/BaseTypes.h"
#include "gfx/IhmZoom.h"

class CIhmZoomMapping {
public:
    CIhmZoom& Zoom() { return m_zoom; }
    const CIhmZoom& Zoom() const { return m_zoom; }
    // In client pixels.
    BasePoint GetScrollPosition() const { return m_scroll; }
    void SetScrollPosition(BasePoint scroll) { m_scroll = scroll; }

    BasePoint ClientToDocPoint(BasePoint point, int flag) const;
    BaseRect ClientToDocRect(const BaseRect& rect, int flag) const;
    BasePoint DocToClientPoint(BasePoint point, int flag) const;
    BaseRect DocToClientRect(const BaseRect& rect, int flag) const;
    BasePoint ClientToDocSize(BasePoint size) const;
    BasePoint DocToClientSize(BasePoint size) const;
    BaseRect ClientToDocRectNoScroll(const BaseRect& rect) const { return ClientToDocRect(rect, 0); }
    BasePoint ClientToDocPointNoScroll(BasePoint point) const { return ClientToDocPoint(point, 0); }
    BaseRect DocToClientRectNoScroll(const BaseRect& rect) const { return DocToClientRect(rect, 0); }
    BasePoint DocToClientPointNoScroll(BasePoint point) const { return DocToClientPoint(point, 0); }
    // Scroll only, no zoom.
    BaseRect LogicalToClientRect(const BaseRect& rect) const;
    BasePoint LogicalToClientPoint(BasePoint point) const;
    BaseRect ClientToLogicalRect(const BaseRect& rect) const;
    BasePoint ClientToLogicalPoint(BasePoint point) const;

private:
    CIhmZoom m_zoom;
    BasePoint m_scroll;
};
