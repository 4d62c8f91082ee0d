/*
 * Applies one operation to a list of objects: moving, drawing, hit testing, measuring, or finding
 * them through their subscriptions. List order is also stacking order: DrawAll paints from head to
 * tail, so the tail ends up on top and the searches for the top object walk backwards. Members
 * that are not graphics are skipped by the graphic operations. Loops that call into the elements
 * or fill another list mostly walk a copy, while plain searches walk the list itself.
 */
#include "gfx/GfxGestObjet.h"

#include "base/BaseAbonne.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxObjet.h"
#include "gfx/IhmZoomMapping.h"
#include "platform/DrawSurface.h"

#include <vector>

namespace {



// Copies the pointers so that a loop survives changes to the list made by the calls inside it. The
// copy does not keep the objects alive, so those calls must not delete an element that is still to
// be visited.
std::vector<CBaseObjet*> Snapshot(const CBaseGestObjet& list)
{
    return {list.Elements().begin(), list.Elements().end()};
}

}  // namespace

CGfxGestObjet::CGfxGestObjet() : CGfxGestObjet(BaseKind::kGfxGestObjet) {}

CGfxGestObjet::CGfxGestObjet(uint32_t kind) : CBaseGestObjet(false)
{
    SetKind(kind);
}

CGfxGestObjet::~CGfxGestObjet()
{
    // An element can name another list as its owner; its back pointer is cleared only if it names
    // this one, so no element is left pointing to a destroyed list.
    for (CBaseObjet* element : Elements())
        if (element->GetOwnerList() == this)
            element->SetOwnerList(nullptr);
}

bool CGfxGestObjet::Remove(CBaseObjet* object)
{
    const bool removed = CBaseGestObjet::Remove(object);
    // The object is still read after the base removal, so it must be alive at this point; the
    // caller deletes it afterwards if needed.
    if (removed && object->GetOwnerList() == this)
        object->SetOwnerList(nullptr);
    return removed;
}

void CGfxGestObjet::AppendList(const CBaseGestObjet& other)
{
    // Because the source is copied first, the loop ends even when a list is appended to itself.
    for (CBaseObjet* element : Snapshot(other))
        Add(element);
}

void CGfxGestObjet::OffsetAll(BasePoint delta)
{
    for (CBaseObjet* element : Snapshot(*this))
        if (CGfxObjet* graphic = AsGfx(element))
            graphic->Offset(delta);
}

// Gives the graphics one common point, so their layout is lost; OffsetAll keeps it. Elements at
// (10, 10) and (30, 10) are both sent to (5, 0) here, whereas an offset of (5, 0) asks for a move
// of 5 to the right.
void CGfxGestObjet::MoveAllTo(BasePoint point)
{
    for (CBaseObjet* element : Snapshot(*this))
        if (CGfxObjet* graphic = AsGfx(element))
            graphic->MoveTo(point);
}

void CGfxGestObjet::DrawAll(k52::platform::IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!view)
        return;
    for (CBaseObjet* element : Snapshot(*this)) {
        CGfxObjet* graphic = AsGfx(element);
        if (!graphic || !graphic->IsVisible())
            continue;
        const uint32_t kind = graphic->GetKind();
        // These two kinds skip the rectangle test and reach Draw even if their own rectangle lies
        // outside the area to repaint.
        if (kind != BaseKind::kGfxConnexion && kind != BaseKind::kGfxMacroConnexion) {
            const BaseRect client = view->GetZoomMapping().DocToClientRectNoScroll(graphic->Rect());
            if (!surface.IsRectVisible({client.left, client.top, client.right, client.bottom}))
                continue;
        }
        graphic->Draw(surface, view);
    }
}

void CGfxGestObjet::MoveToEnd(CBaseObjet* object, bool toTail)
{
    // Without this test an object from elsewhere would be added to the list by the append below.
    if (!Find(object))
        return;
    if (toTail) {
        // Unlink is used instead of Remove, whose override here would clear the owner pointer of
        // an object that stays in the list.
        Unlink(object);
        AppendElement(object);
    } else {
        MoveBefore(object, GetHead());
    }
}

CGfxObjet* CGfxGestObjet::FindObjectAt(BasePoint point)
{
    for (CBaseObjet* element : Elements())
        if (CGfxObjet* graphic = AsGfx(element); graphic && graphic->HitTest(point))
            return graphic;
    return nullptr;
}

CGfxObjet* CGfxGestObjet::FindTopObjectAt(BasePoint point)
{
    const std::list<CBaseObjet*>& elements = Elements();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (CGfxObjet* graphic = AsGfx(*it); graphic && graphic->HitTest(point))
            return graphic;
    return nullptr;
}

CGfxObjet* CGfxGestObjet::FindObjectAtOfKind(BasePoint point, uint32_t kind)
{
    for (CBaseObjet* element : Elements())
        if (CGfxObjet* graphic = AsGfx(element); graphic && graphic->GetKind() == kind && graphic->HitTest(point))
            return graphic;
    return nullptr;
}

CGfxObjet* CGfxGestObjet::FindTopObjectAtOfKind(BasePoint point, uint32_t kind, const CGfxObjet* under)
{
    const std::list<CBaseObjet*>& elements = Elements();
    // The walk goes from the top down and stops at the given object, so it finds what lies above
    // it. In a list A, B, C with B given, C alone is tested; with null the whole list is searched.
    for (auto it = elements.rbegin(); it != elements.rend() && *it != under; ++it)
        if (CGfxObjet* graphic = AsGfx(*it); graphic && graphic->GetKind() == kind && graphic->HitTest(point))
            return graphic;
    return nullptr;
}

void CGfxGestObjet::CollectAtOfKind(CBaseGestObjet& out, BasePoint point, uint32_t kind)
{
    for (CBaseObjet* element : Snapshot(*this))
        if (CGfxObjet* graphic = AsGfx(element); graphic && graphic->GetKind() == kind && graphic->HitTest(point))
            out.Add(graphic);
}

CGfxObjet* CGfxGestObjet::FindNextMatching(CBasePos& position, const std::function<bool(const CGfxObjet&)>& accepts)
{
    while (position) {
        // GetNext moves the position on before the test, so the caller can pass the same position
        // again to continue after the object returned. A null result means the end was reached.
        CGfxObjet* graphic = AsGfx(GetNext(position));
        if (graphic && accepts(*graphic))
            return graphic;
    }
    return nullptr;
}

CGfxObjet* CGfxGestObjet::FindNextIntersecting(CBasePos& position, const BaseRect& rect)
{
    return FindNextMatching(position, [&rect](const CGfxObjet& g) { return g.IntersectsRect(rect); });
}

CGfxObjet* CGfxGestObjet::FindNextNestedWith(CBasePos& position, const BaseRect& rect)
{
    return FindNextMatching(position, [&rect](const CGfxObjet& g) { return g.IsNestedWith(rect); });
}

void CGfxGestObjet::GetBoundingRect(BaseRect& rect, int depth)
{
    for (CBaseObjet* element : Snapshot(*this))
        if (CGfxObjet* graphic = AsGfx(element))
            graphic->GetBoundingRect(rect, depth);
}

void CGfxGestObjet::GetBoundingRectOfKind(BaseRect& rect, uint32_t kind, int depth, bool skip)
{
    for (CBaseObjet* element : Snapshot(*this)) {
        CGfxObjet* graphic = AsGfx(element);
        if (!graphic || graphic->GetKind() != kind)
            continue;
        // With skip set, kPlotES graphics and those with a physical output block do not count
        // towards the rectangle.
        if (skip && (graphic->GetKind() == gfxkind::kPlotES || graphic->HasPhysicalOutputBlock()))
            continue;
        graphic->GetBoundingRect(rect, depth);
    }
}

CGfxObjet* CGfxGestObjet::FindObjectWatchedBy(const CBaseObjet* object)
{
    for (CBaseObjet* element : Elements())
        if (IsAbonne(element, object))
            return AsGfx(element);
    return nullptr;
}

void CGfxGestObjet::DeleteObjectWatchedBy(const CBaseObjet* object)
{
    for (CBaseObjet* element : Elements()) {
        if (IsAbonne(element, object)) {
            // The element leaves the list before it is deleted, and the method returns at once
            // because the loop's iterator is no longer valid. Further matches stay in place.
            Unlink(element);
            delete element;
            return;
        }
    }
}

void CGfxGestObjet::CollectSubscribers(CBaseGestObjet& out, int depth, uint32_t kind)
{
    for (CBaseObjet* element : Snapshot(*this))
        CollectAbonnes(element, out, depth, kind);
}

uint32_t CGfxGestObjet::GetFirstFollowerKind()
{
    // Elements without a follower are passed over; 0 means that none has one. The selection stores
    // this value as its content kind.
    for (CBaseObjet* element : Elements())
        if (CBaseAbonne* follower = GetFirstAbonne(element))
            return follower->GetKind();
    return 0;
}
