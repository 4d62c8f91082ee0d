// The found marker: an outline around a graphic found by a search or
// flagged as faulty. The views add and remove it; it keeps out of the mask.
#pragma once

#include "gfx/GfxForme.h"

class CGfxObjFound : public CGfxForme {
public:
    CGfxObjFound();  // kind 0x40008000: a red hollow ellipse of pen width 2
    ~CGfxObjFound() override;
    uint32_t GetMaskKind() const override { return 0; }
    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;
    // Sets the rectangle without mask upkeep or events.
    void PlaceAt(const BaseRect& rect) { SetRect(rect); }
};

CGfxObjFound* CreateGfxObjFound(BasePoint point, BasePoint size, uint32_t colour, uint8_t shape, uint8_t penWidth);
