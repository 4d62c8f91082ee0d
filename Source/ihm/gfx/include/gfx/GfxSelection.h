// The selection frame: a rectangle around selected graphics, with resize
// handles when the graphic allows them. The selected graphics follow the
// frame (they subscribe to it): moving the frame moves them, measuring it
// measures them, and style commands sent to the frame reach them.
#pragma once

#include "gfx/GfxObjet.h"

#include <cstdint>

class CGfxGestSelection;
class CIhmRect;
class CIhmZoomMapping;

class CGfxSelection : public CGfxObjet {
public:
    // Frame styles: ordinary (texts, pictures, rectangles), ellipse (drawn as
    // ordinary), line (two end handles), and without margin or edge clamping.
    static constexpr uint16_t kStyleFrame = 1;
    static constexpr uint16_t kStyleEllipse = 2;
    static constexpr uint16_t kStyleLine = 3;
    static constexpr uint16_t kStyleBare = 4;
    static constexpr int kMarginWithHandles = 6;
    static constexpr int kMarginWithoutHandles = 3;
    static constexpr int kHandleSize = 6;
    // FrameBoundingRect's depth for the direct followers plus one level below.
    static constexpr int kFollowersAndNext = 4094;
    // The measuring depth of a frame put around one graphic: the graphic and
    // what follows it directly (a block's pins), not the links that follow
    // those, which would frame half the sheet with the block.
    static constexpr int kGraphicAndPins = 1;

    // Kind 0x40000010, ordinary style without handles, colour 8 of the
    // current colour scheme.
    CGfxSelection();
    ~CGfxSelection() override;

    // The graphic part, then style (u16), diagonal, handles and pinned bytes.
    bool Serialize(CBaseBuffer& stream) override;
    // Rectangle, style, diagonal, handles and pinned.
    void CopyFrom(const CBaseObjet& source) override;
    // Asks the views to purge frames left without follower.
    void OnSubscriberRemoved(CBaseAbonne* subscriber) override;
    void OnAddedTo(CBaseGestObjet* list) override;
    // A framed terminal keeps to its sheet edge; the frame's top-left goes to
    // the point minus the margin.
    void MoveTo(BasePoint point) override;
    // The top-left plus 6 whatever the margin.
    BasePoint GetTopLeft() const override;
    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;
    uint32_t GetMaskKind() const override { return 0; }
    void GetDrawAttributes(GfxDrawAttributes& attributes) const override;
    void SetDrawAttributes(const GfxDrawAttributes& attributes) override;
    void SetHighlighted(bool highlighted) override { m_highlight = highlighted; }
    bool IsPinned() const override { return m_pinned; }

    // The handle code under the point (right and bottom exclusive), 0 for
    // none; the codes are those of the sheet's edge handles.
    int HitTestHandle(BasePoint point) const;
    // Follows the graphic alone, fitted around its bounding rectangle.
    void AttachTo(CGfxObjet* graphic);
    // A group frame (ordinary, no handles) followed by every element.
    void AttachToList(CBaseGestObjet& list);
    // Fits the frame again around what follows it.
    void Refit();
    void FitTo(const BaseRect& rect);
    // The frame with what follows it down to the depth, into the rectangle;
    // the followers' rectangles go into the drag record when one is given.
    void FrameBoundingRect(BaseRect& rect, CIhmRect* drag, int depth);
    // The rectangles of the followers (to the depth) that are shapes or take
    // part in the routing mask.
    void GetFollowersRect(BaseRect& rect, int depth);
    uint32_t GetFollowersMaskKinds();
    CGfxObjet* GetFollower();
    void SetPinned(bool pinned) { m_pinned = pinned; }
    int GetMargin() const;
    uint16_t GetStyle() const { return m_style; }
    bool HasHandles() const { return m_handles; }
    bool IsHighlighted() const { return m_highlight; }
    void SetDepth(int depth) { m_depth = depth; }
    CGfxGestSelection* GetSelectionList() const { return m_selectionList; }

private:
    struct Handle {
        int code;
        BasePoint topLeft;
    };
    // The handle squares in test and drawing order; count answered.
    int Handles(Handle (&handles)[8]) const;
    void DrawWithHandles(k52::platform::IDrawSurface& surface, const CIhmZoomMapping& mapping);
    void DrawWithoutHandles(k52::platform::IDrawSurface& surface, const CIhmZoomMapping& mapping);

    k52::platform::SurfaceColour m_colour;
    int m_depth = 0;
    uint16_t m_style = kStyleFrame;
    bool m_diagonal = false;
    bool m_handles = false;
    bool m_pinned = false;
    bool m_highlight = false;
    CGfxGestSelection* m_selectionList = nullptr;
};

// A frame with the attributes (ordinary without handles when null) and the
// depth it measures its graphic with.
CGfxSelection* NewGfxSelection(const GfxDrawAttributes* attributes, int depth);
// A frame made from the graphic's drawing attributes and attached to it: it
// measures the graphic with its pins (kGraphicAndPins).
CGfxSelection* NewFrameAround(CGfxObjet& graphic);
// The same, moved to the point and given the size.
CGfxSelection* CreateGfxSelection(BasePoint point, BasePoint size, const GfxDrawAttributes& attributes, int depth);
