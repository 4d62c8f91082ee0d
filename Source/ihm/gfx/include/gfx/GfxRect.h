// Rectangle arithmetic of the diagram, in document units: right and bottom
// are exclusive, and a rectangle with no width or no height is empty.
#pragma once

#include "base/BaseTypes.h"
#include "platform/DrawSurface.h"

#include <algorithm>

namespace gfx {

// The same rectangle for a drawing surface.
inline k52::platform::SurfaceRect ToSurfaceRect(const BaseRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

inline bool IsRectEmpty(const BaseRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

inline BaseRect NormalizeRect(const BaseRect& r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

// An empty rectangle adds nothing to a union.
inline BaseRect UnionRect(const BaseRect& a, const BaseRect& b)
{
    if (IsRectEmpty(a))
        return IsRectEmpty(b) ? BaseRect{} : b;
    if (IsRectEmpty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The common part; empty (all zero) when they do not meet.
inline BaseRect IntersectRect(const BaseRect& a, const BaseRect& b)
{
    const BaseRect common{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                          std::min(a.bottom, b.bottom)};
    return IsRectEmpty(common) ? BaseRect{} : common;
}

inline BaseRect OffsetRect(const BaseRect& r, BasePoint delta)
{
    return {r.left + delta.x, r.top + delta.y, r.right + delta.x, r.bottom + delta.y};
}

inline bool PointInRect(const BaseRect& r, BasePoint p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace gfx
