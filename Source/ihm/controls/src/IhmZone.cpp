#include "controls/IhmZone.h"

namespace {

// v rounded to the nearest multiple of the pitch: a remainder up to half the
// pitch (truncated) goes down, a larger one up. Division truncates toward
// zero, so negative values round toward zero first.
int SnapValue(int64_t v, int64_t reference, int pitch)
{
    if (pitch == 0)
        return 0;
    int64_t quotient = v / pitch;
    if (reference > quotient * pitch + pitch / 2)
        ++quotient;
    return static_cast<int>(quotient * pitch);
}

}  // namespace

BasePoint CIhmZone::PixelToCell(BasePoint point) const
{
    if (m_pitch == 0)
        return {};
    return {static_cast<int32_t>((static_cast<uint32_t>(point.x) & 0xFFFF) / m_pitch),
            static_cast<int32_t>((static_cast<uint32_t>(point.y) & 0xFFFF) / m_pitch)};
}

void CIhmZone::RectToCells(const BaseRect& rect, BasePoint& topLeft, BasePoint& bottomRight) const
{
    topLeft = PixelToCell({rect.left, rect.top});
    bottomRight = PixelToCell({rect.right, rect.bottom});
}

int CIhmZone::SnapCoord(int coordinate) const
{
    const int64_t low = static_cast<uint32_t>(coordinate) & 0xFFFF;
    return SnapValue(low, coordinate, m_pitch);
}

BasePoint CIhmZone::SnapPoint(BasePoint point) const
{
    return {SnapValue(point.x, point.x, m_pitch), SnapValue(point.y, point.y, m_pitch)};
}

BaseRect CIhmZone::OffsetRectByCells(const BaseRect& rect, int dxCells, int dyCells, bool moveX, bool moveY) const
{
    BaseRect moved = rect;
    if (m_pitch == 0)
        return moved;
    const auto shift = [this](int32_t edge, int cells) { return static_cast<int32_t>(m_pitch * (cells + edge / m_pitch)); };
    if (moveY) {
        moved.top = shift(rect.top, dyCells);
        moved.bottom = shift(rect.bottom, dyCells);
    }
    if (moveX) {
        moved.left = shift(rect.left, dxCells);
        moved.right = shift(rect.right, dxCells);
    }
    return moved;
}
