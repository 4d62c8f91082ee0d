// The grid geometry of a diagram sheet: its pitch, snapping of points and
// coordinates to grid nodes, and conversions to grid cells.
#pragma once

#include "base/BaseTypes.h"

#include <cstdint>

class CIhmZone {
public:
    static constexpr uint16_t kDefaultPitch = 11;

    CIhmZone() = default;
    explicit CIhmZone(uint16_t pitch) : m_pitch(pitch) {}
    virtual ~CIhmZone() = default;

    // The cell of a point: the low 16 bits of each coordinate, unsigned,
    // divided by the pitch.
    virtual BasePoint PixelToCell(BasePoint point) const;
    virtual void RectToCells(const BaseRect& rect, BasePoint& topLeft, BasePoint& bottomRight) const;
    // Nearest grid line of a coordinate, from its low 16 bits.
    virtual int SnapCoord(int coordinate) const;
    // Nearest grid node, each coordinate as a full signed value.
    virtual BasePoint SnapPoint(BasePoint point) const;
    // Each moved edge brought down to its grid line and moved by whole cells.
    BaseRect OffsetRectByCells(const BaseRect& rect, int dxCells, int dyCells, bool moveX, bool moveY) const;

    uint16_t GetPitch() const { return m_pitch; }
    void SetPitch(uint16_t pitch) { m_pitch = pitch; }

private:
    uint16_t m_pitch = kDefaultPitch;
};
