// The plain list of diagram graphics, with the searches, measures, drawing
// and follower collection that every diagram list needs. It does not own its
// graphics. Drawing follows list order: the tail is drawn last, on top.
#pragma once

#include "base/BaseGestObjet.h"
#include "base/BaseTypes.h"

#include <cstdint>
#include <functional>

class CGfxObjet;
class IGfxDiagramView;

namespace k52::platform {
class IDrawSurface;
}

class CGfxGestObjet : public CBaseGestObjet {
public:
    CGfxGestObjet();  // kind 0x80000001
    // The graphics that name this list as their owner forget it.
    ~CGfxGestObjet() override;

    // Unlinks the object; a graphic owned by this list forgets its owner.
    bool Remove(CBaseObjet* object) override;
    // This list's Add for every element of the other list, in its order.
    void AppendList(const CBaseGestObjet& other) override;

    virtual void OffsetAll(BasePoint delta);
    virtual void MoveAllTo(BasePoint point);
    // Pins and macro pins always; other visible graphics when their client
    // rectangle meets the region being painted.
    virtual void DrawAll(k52::platform::IDrawSurface& surface, IGfxDiagramView* view);
    // Puts the object back at the tail (drawn last) or at the head (drawn
    // first); nothing when it is not in the list.
    virtual void MoveToEnd(CBaseObjet* object, bool toTail);

    CGfxObjet* FindObjectAt(BasePoint point);
    // The last graphic whose hit test accepts the point: the one drawn on top.
    CGfxObjet* FindTopObjectAt(BasePoint point);
    CGfxObjet* FindObjectAtOfKind(BasePoint point, uint32_t kind);
    // The last graphic of that kind whose hit test accepts the point and that
    // comes after `under` in the list, so is drawn over it; with a null
    // `under`, the last one of the whole list.
    CGfxObjet* FindTopObjectAtOfKind(BasePoint point, uint32_t kind, const CGfxObjet* under = nullptr);
    void CollectAtOfKind(CBaseGestObjet& out, BasePoint point, uint32_t kind);
    // From the position, the next graphic that meets (or nests with) the
    // rectangle; the position is left after it. Null at the end.
    CGfxObjet* FindNextIntersecting(CBasePos& position, const BaseRect& rect);
    CGfxObjet* FindNextNestedWith(CBasePos& position, const BaseRect& rect);
    void GetBoundingRect(BaseRect& rect, int depth);
    // With skip, block graphics driving a physical output and terminals are
    // left out.
    void GetBoundingRectOfKind(BaseRect& rect, uint32_t kind, int depth, bool skip);
    // The first element that the object follows.
    CGfxObjet* FindObjectWatchedBy(const CBaseObjet* object);
    void DeleteObjectWatchedBy(const CBaseObjet* object);
    void CollectSubscribers(CBaseGestObjet& out, int depth, uint32_t kind);
    // The kind of the first follower of the first element that has one; 0
    // when none has.
    uint32_t GetFirstFollowerKind();

protected:
    explicit CGfxGestObjet(uint32_t kind);
    // From the position, the next graphic that the test accepts.
    CGfxObjet* FindNextMatching(CBasePos& position, const std::function<bool(const CGfxObjet&)>& accepts);
    // Unlinks without any of a derived list's upkeep.
    bool Unlink(CBaseObjet* object) { return CBaseGestObjet::Remove(object); }
};
