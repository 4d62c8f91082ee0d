// The drag rectangles of one dragged selection frame: the rectangle and mask
// kind of its main graphic and of every graphic that follows it, in the order
// they answered. A drag draws outlines from them, and the view list keeps its
// routing mask in step with them during a move.
#pragma once

#include "base/BaseGestObjet.h"
#include "base/BaseTypes.h"

#include <cstdint>
#include <vector>

class CGfxGestVue;
class CGfxObjet;
class CIhmDragRect;
class CIhmGrille;

// How far a dragged block bound to an input or output looks for its terminal.
inline constexpr int kDragTerminalReach = 11;

// One drawn outline of the drop feedback: where and whether the place is refused.
struct GfxDragOutline {
    BaseRect rect;
    bool invalid = false;
};

class CIhmRect : public CBaseObjet {
public:
    CIhmRect();  // kind 0

    // The first graphic gives the main rectangle and kind; the later ones
    // are appended as sub-rectangles.
    void AddObjectRect(const CGfxObjet* graphic);

    const BaseRect& GetMainRect() const { return m_mainRect; }
    uint32_t GetMainKind() const { return m_mainKind; }
    int GetSubCount() const { return static_cast<int>(m_subRects.size()); }
    // Null beyond the count.
    const BaseRect* GetSubRect(int index) const;
    // 0 beyond the count.
    uint32_t GetSubKind(int index) const;

    CIhmDragRect* GetOwner() const { return m_owner; }
    void SetOwner(CIhmDragRect* owner) { m_owner = owner; }

    // The id of the first graphic in the writing process; readers only
    // compare it with link ends, never follow it.
    uint32_t GetMainReference() const { return m_mainReference; }
    // Set when the record was read; the first outline then erases nothing.
    bool IsFirstDraw() const { return m_firstDraw; }

    // The drop feedback: the outlines moved by the delta (document units),
    // the main one placed by its kind (terminals on their sheet edge, the
    // rest snapped unless Alt 0x20 is in the key state), each checked where
    // it would land. A null delta erases. 1 when every checked outline may
    // land there.
    int DrawFeedback(CGfxGestVue* list, const BasePoint* delta, uint32_t keyState, const CIhmGrille* grid);
    int DrawSubFeedback(CGfxGestVue* list, const BasePoint* delta, bool check, const CIhmGrille* grid);
    // 1 when a graphic of the mask kind may not land on the rectangle; a
    // bound input or output block is moved onto the free terminal it
    // overlaps most, and the move is answered in `offset`.
    int IsPlaceInvalid(uint32_t kind, CGfxGestVue* list, const CIhmGrille* grid, BaseRect& rect, BasePoint& offset,
                       bool sub) const;
    // What is shown now (nothing once erased), main outline first.
    bool IsShown() const { return m_shown; }
    GfxDragOutline GetDrawnOutline() const { return {m_drawnRect, m_drawnInvalid}; }
    std::vector<GfxDragOutline> GetDrawnSubOutlines() const;

    // Header, main rectangle and kind, u16 count of {rectangle, kind}, then
    // the main reference. Reading starts after the header and checks the
    // count against the bytes left.
    bool Serialize(CBaseBuffer& stream) override;

private:
    BaseRect m_mainRect;
    BaseRect m_drawnRect;
    BaseRect m_loadedRect;
    uint32_t m_mainKind = 0;
    uint32_t m_mainReference = 0;
    std::vector<BaseRect> m_subRects;
    std::vector<BaseRect> m_drawnSubRects;
    std::vector<uint32_t> m_subKinds;
    std::vector<bool> m_drawnSubInvalid;
    bool m_drawnInvalid = false;
    bool m_shown = false;
    bool m_firstDraw = false;
    CIhmDragRect* m_owner = nullptr;
};

// The drag rectangle records of one drag; owns them.
class CIhmDragRect : public CBaseGestObjet {
public:
    CIhmDragRect();  // kind 0, owning
    // A new record at the end of the list.
    CIhmRect* AddRecord();
    // The records in order.
    std::vector<CIhmRect*> Records() const;
    // Every record's feedback; the AND of their answers, 1 for none.
    int DrawFeedback(CGfxGestVue* list, const BasePoint* delta, uint32_t keyState, const CIhmGrille* grid);

    // Header, u16 count, the records; two padding bytes follow the records
    // in streams of format 39 or older. Reading starts after the header,
    // appends the records and checks the count against the bytes left.
    bool Serialize(CBaseBuffer& stream) override;
};
