// The user's free drawing shapes: rectangles, ellipses and straight lines.
// Every one of them takes the routing mask as a generic shape.
#pragma once

#include "gfx/GfxForme.h"

class CGfxCarre : public CGfxForme {
public:
    CGfxCarre();  // kind 0x40001000
    ~CGfxCarre() override;
    uint32_t GetMaskKind() const override;
    void GetDrawAttributes(GfxDrawAttributes& attributes) const override;
};

class CGfxEllipse : public CGfxForme {
public:
    CGfxEllipse();  // kind 0x40000800
    ~CGfxEllipse() override;
    uint32_t GetMaskKind() const override;
    // Inside the inscribed ellipse.
    bool HitTest(BasePoint point) const override;
    bool IntersectsRect(const BaseRect& rect) const override;
    void GetDrawAttributes(GfxDrawAttributes& attributes) const override;
};

// A line across its rectangle: from top-left to bottom-right (direction 1)
// or from top-right to bottom-left (direction 0).
class CGfxLigne : public CGfxForme {
public:
    CGfxLigne();  // kind 0x40000400, direction 1
    ~CGfxLigne() override;
    // The shape part, then the direction byte.
    bool Serialize(CBaseBuffer& stream) override;
    uint32_t GetMaskKind() const override;
    // Within a band 7 units across the line and 3 beyond its ends.
    bool HitTest(BasePoint point) const override;
    bool IntersectsRect(const BaseRect& rect) const override;
    // The rectangle with right and bottom + 1: a straight line is not empty.
    // Nothing is asked of the followers.
    void GetBoundingRect(BaseRect& rect, int depth) override;
    void GetRect(BaseRect& rect) const override;
    // Drawn only when one of its ends is visible.
    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;
    void GetDrawAttributes(GfxDrawAttributes& attributes) const override;
    // The direction from the diagonal flag.
    void SetDrawAttributes(const GfxDrawAttributes& attributes) override;

    bool GetDirection() const { return m_direction; }
    void SetDirection(bool direction) { m_direction = direction; }

private:
    bool m_direction = true;
};

CGfxCarre* CreateGfxCarre(BasePoint topLeft, BasePoint size, bool hollow, bool penVisible, uint8_t penWidth,
                          uint32_t penColour, uint32_t fillColour, int option);
CGfxEllipse* CreateGfxEllipse(BasePoint topLeft, BasePoint size, bool hollow, bool penVisible, uint8_t penWidth,
                              uint32_t penColour, uint32_t fillColour);
CGfxLigne* CreateGfxLigne(BasePoint topLeft, BasePoint size, uint8_t penWidth, uint32_t penColour, bool direction);
