// The list of everything a view shows. It owns the view's routing mask and
// keeps it equal to what its graphics put in it as they are added, moved and
// removed; it invalidates the places that change.
#pragma once

#include "gfx/GfxGestObjet.h"
#include "gfx/IhmMasque.h"

#include <cstdint>
#include <vector>
#include <unordered_map>

class CIhmDragRect;

class CGfxGestVue : public CGfxGestObjet {
public:
    CGfxGestVue();  // kind 0x80000004, redraw and mask flags on
    ~CGfxGestVue() override;

    // Mask first (even for a graphic already here); a graphic already here
    // answers null; else owner set, appended and invalidated.
    CBasePos Add(CBaseObjet* object) override;
    // Refuses non-graphics; takes the graphic off the mask (not a selection
    // frame), unlinks it, invalidates its old place in a live window and
    // drops it from the overlap map.
    bool Remove(CBaseObjet* object) override;
    // This list's Remove for every element of the other list.
    void RemoveList(const CBaseGestObjet& other) override;
    // Remove for each graphic, in order, with the same mask at the end: the
    // cells they covered are set back once, from the graphics that stay,
    // where one at a time each would look at the whole sheet again (a
    // macro made of a whole program).
    void RemoveGraphics(const std::vector<CGfxObjet*>& graphics);

    void SetView(IGfxDiagramView* view) { m_view = view; }
    IGfxDiagramView* GetView() const { return m_view; }
    CIhmMasque& GetMasque() { return m_masque; }
    const CIhmMasque& GetMasque() const { return m_masque; }
    bool GetRedrawFlag() const { return m_redraw; }
    void SetRedrawFlag(bool redraw) { m_redraw = redraw; }
    bool GetMaskFlag() const { return m_maskFlag; }
    void SetMaskFlag(bool keep) { m_maskFlag = keep; }

    // The mask's AddRect, RemoveRect and Query; nothing (0) for the views
    // that keep no mask: front face, preview and function-bar source.
    void AddRectToMasque(const BaseRect& rect, uint32_t kind);
    void RemoveRectFromMasque(const BaseRect& rect, uint32_t kind);
    uint32_t QueryMasque(const BaseRect& rect) const;

    void AddObjectToMasque(CGfxObjet* graphic);
    void ReAddObjectToMasque(CGfxObjet* graphic);
    // Removes the graphic's rectangle and kind, then rebuilds the cells it
    // covered from the other graphics, so that bits they share stay.
    void RemoveObjectFromMasque(CGfxObjet* graphic);
    // A graphic's own removal from the mask (a move or a resize): as
    // RemoveObjectFromMasque, then the overlapping graphics are re-added.
    void RemoveGraphicFromMasque(CGfxObjet* graphic);
    void ReAddOverlapping(CGfxObjet* graphic);
    // Graphics that leave together, as a block with its pins: none of them
    // puts its bits back into the cells of another.
    void RemoveGraphicsFromMasque(const std::vector<CGfxObjet*>& leaving);
    // Empties the mask and adds every element, under the wait cursor; empties
    // the overlap map. Nothing without a view.
    void RebuildMasque();
    // Remembers the visible graphics with a mask kind that meet the rectangle.
    void RegisterOverlaps(const BaseRect& rect);
    bool IsInOverlapMap(uint32_t id) const { return m_overlaps.count(id) != 0; }
    std::size_t GetOverlapCount() const { return m_overlaps.size(); }

    // Main rectangles with their kinds, then each sub-rectangle; removal
    // leaves out a main rectangle of a bound input or output pin kind.
    void AddDragRectsToMasque(const CIhmDragRect& drags);
    void RemoveDragRectsFromMasque(const CIhmDragRect& drags);

    void InvalidateDocRect(const BaseRect& rect);
    // The graphic and all that follows it, once the view is up.
    void InvalidateObject(CGfxObjet* graphic);
    // Input pins to the tail, drawn over links and blocks.
    void BringInputPinsToFront();

private:
    bool KeepsNoMask() const;
    // Sets the cells under the rectangle back to what the graphics other than
    // the leaving ones put there.
    void RestoreCells(const BaseRect& rect, const std::vector<CGfxObjet*>& leaving);

    IGfxDiagramView* m_view = nullptr;
    bool m_redraw = true;
    bool m_maskFlag = true;
    CIhmMasque m_masque;
    std::unordered_map<uint32_t, CGfxObjet*> m_overlaps;
};
