// The drawable base of most sheet graphics: an outline pen, a fill and a
// shape kind, drawn as a rectangle or an ellipse inside the document
// rectangle. The user's rectangles, ellipses and lines derive from it.
#pragma once

#include "gfx/GfxObjet.h"

#include <cstdint>

// The drawing attributes the shape events carry (16 bytes).
struct ShapeStyle {
    uint32_t penColour = 0;
    uint32_t fillColour = 0;
    uint8_t penWidth = 0;
    int32_t border = 0;  // pen visible
};
static_assert(sizeof(ShapeStyle) == 16);

class CGfxForme : public CGfxObjet {
public:
    // Archives before this one placed the sheet 41 units further left.
    static constexpr uint8_t kFirstArchiveWithSheetOrigin = 50;
    static constexpr int kOldArchiveShift = 41;

    CGfxForme();  // kind 0x40000004: a black 1-unit outline, filled white
    ~CGfxForme() override;

    // The graphic part, then shape, pen width, pen visible, hollow, pen and
    // fill colours. A flag reads true only from a byte 1.
    bool Serialize(CBaseBuffer& stream) override;
    // Rectangle and drawing attributes; the option stays.
    void CopyFrom(const CBaseObjet& source) override;
    // The shape style events; the sender redraws.
    int Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size) override;
    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;

    uint8_t GetShape() const { return m_shape; }
    void SetShape(uint8_t shape) { m_shape = shape; }
    uint8_t GetPenWidth() const { return m_penWidth; }
    void SetPenWidth(uint8_t width) { m_penWidth = width; }
    uint32_t GetPenColour() const { return m_penColour; }
    void SetPenColour(uint32_t colour) { m_penColour = colour; }
    uint32_t GetFillColour() const { return m_fillColour; }
    void SetFillColour(uint32_t colour) { m_fillColour = colour; }
    bool IsHollow() const { return m_hollow; }
    void SetHollow(bool hollow) { m_hollow = hollow; }
    bool IsPenVisible() const { return m_penVisible; }
    void SetPenVisible(bool visible) { m_penVisible = visible; }
    int GetOption() const { return m_option; }
    void SetOption(int option) { m_option = option; }

protected:
    explicit CGfxForme(uint32_t kind);
    // Whether reading an old archive moves the graphic right.
    virtual bool MovesWithOldArchives() const { return true; }
    // The client rectangle the graphic draws in: at least 2 units each way;
    // empty when the view has none or it is not visible on the surface.
    bool ClientRect(k52::platform::IDrawSurface& surface, IGfxDiagramView* view, k52::platform::SurfaceRect& out) const;

    uint8_t m_penWidth = 1;
    uint32_t m_penColour = 0x000000;
    uint8_t m_shape = 1;
    bool m_hollow = false;
    int m_option = 0;
    bool m_penVisible = true;
    uint32_t m_fillColour = 0xFFFFFF;
};
