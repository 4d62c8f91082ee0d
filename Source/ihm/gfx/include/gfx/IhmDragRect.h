// The drag rectangles of one dragged selection frame: the rectangle and mask
// kind of its main graphic and of every graphic that follows it, in the order
// they answered. A drag draws outlines from them, and the view list keeps its
// routing mask in step with them during a move.
#pragma once

#include "base/BaseGestObjet.h"
#include "base/BaseTypes.h"

#include <cstdint>
#include <vector>

class CGfxObjet;
class CIhmDragRect;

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

    // Header, u16 count, the records; two padding bytes follow the records
    // in streams of format 39 or older. Reading starts after the header,
    // appends the records and checks the count against the bytes left.
    bool Serialize(CBaseBuffer& stream) override;
};
