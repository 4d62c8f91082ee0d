// A sheet graphic as blocks see it (fct/FctGfx.h): the block places its
// graphics, number label and comment through these calls.
#pragma once

#include "fct/FctGfx.h"
#include "gfx/GfxObjet.h"

template <class Base>
class TGfxFctObject : public Base, public virtual IFctGfxObject {
public:
    using Base::Base;
    using Base::GetRect;
    using Base::MoveTo;
    using Base::SetSize;

    k52::platform::SurfaceRect GetRect() const override
    {
        const BaseRect& r = this->Rect();
        return {r.left, r.top, r.right, r.bottom};
    }
    void MoveTo(int x, int y) override { this->MoveTo(BasePoint{x, y}); }
    void SetSize(int width, int height) override { this->SetSize(BasePoint{width, height}); }
    void SetVisible(bool visible) override { Base::SetVisible(visible); }
};
