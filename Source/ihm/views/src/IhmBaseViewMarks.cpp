// What a diagram view shows over its objects on request: the blocks the
// compile check refused, the object a search found, and the blocks that
// depend on a block in dependency display.
#include "views/IhmBaseView.h"

#include "base/BaseAbonne.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxDrawPrimitives.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxObjFound.h"
#include "gfx/GfxRect.h"

#include <algorithm>
#include <memory>

namespace {

// Marks graphics in the view and keeps the set of those that depend on the one pointed at. Each
// refused block gets a rectangle of its own in the view's object list, while the found object has
// a single marker, held by the main frame and tagged with the kind of view that shows it.
// Dependent graphics are kept in the gesture state, which UpdateDependenciesAt rebuilds. These
// methods draw nothing themselves: they change that state and invalidate the areas touched, after
// checking that the graphics are still in the object list.
constexpr std::uint32_t kMarkerRed = 0x0000FF;  // COLORREF of RGB(255, 0, 0)
constexpr std::uint8_t kMarkerPenWidth = 2;

bool Contains(const BaseRect& outer, const BaseRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

BaseRect Inflated(const BaseRect& r, int by)
{
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

}  // namespace

// Goes through the block's direct graphic followers and returns the first whose list belongs to a
// view of the same kind as this one, or null. Kinds are compared, not views, so
// HighlightFlaggedBlock still checks that the graphic is in its own list.
CGfxFonction* CIhmBaseView::GraphicInViewOfKind(CFctBase* block) const
{
    if (!block)
        return nullptr;
    CBaseGestObjet graphics(false);
    CollectAbonnes(block, graphics, gfx::kDirectFollowers, BaseKind::kGfxFonction);
    for (CBaseObjet* element : graphics.Elements()) {
        auto* graphic = dynamic_cast<CGfxFonction*>(element);
        auto* list = graphic ? dynamic_cast<CGfxGestVue*>(graphic->GetOwnerList()) : nullptr;
        if (list && list->GetView() && list->GetView()->GetViewKind() == GetKind())
            return graphic;
    }
    return nullptr;
}

// --- refused blocks -------------------------------------------------------------------------------

void CIhmBaseView::HighlightFlaggedBlock(const std::vector<CFctBase*>& blocks)
{
    for (CFctBase* block : blocks) {
        // The compile check clears this byte of the blocks it refuses.
        const BlockInstance* instance = block ? block->GetInstance() : nullptr;
        if (!instance || instance->Verif_sfc != 0)
            continue;
        CGfxFonction* graphic = GraphicInViewOfKind(block);
        if (!graphic || !Objects().Find(graphic))
            continue;
        // The marker lies one unit inside the block: a block from 100,100 to 140,130 gets one at
        // 101,101, 38 wide and 28 high.
        const BaseRect r = Inflated(graphic->Rect(), -1);
        CGfxObjFound* marker = CreateGfxObjFound({r.left, r.top}, {r.right - r.left, r.bottom - r.top}, kMarkerRed,
                                                 gfx::kShapeRectangle, kMarkerPenWidth);
        marker->SetPenVisible(true);
        marker->SetVisible(true);
        // Drawn last, over the block's picture, which would hide it.
        Objects().Add(marker);
        Objects().MoveToEnd(marker, true);
        InvalidateDocRect(graphic->Rect(), true);
    }
}

// --- the found object ------------------------------------------------------------------------------

int CIhmBaseView::ScrollToAndMarkObject(CGfxObjet* object)
{
    CIhmMainFrame* frame = MainFrame();
    if (!object || !frame || !Objects().Find(object))
        return 0;
    const BaseRect r = object->Rect();
    if (!Contains(VisibleDocRect(), r)) {
        // The object's top-left corner comes to the middle of the window.
        ScrollToPosition({0, 0});
        // Taken with the scroll at zero, the corner less half the viewport is the new scroll
        // position: a corner at 1000 in a viewport 600 wide gives 700.
        const BaseRect corner = GetZoomMapping().DocToClientRectNoScroll({r.left, r.top, r.left, r.top});
        ScrollToPosition({corner.left - Viewport()->width() / 2, corner.top - Viewport()->height() / 2});
    }
    // The first search creates the marker and hands its ownership to the frame; later searches
    // only move it, so one object at a time is marked.
    auto* marker = dynamic_cast<CGfxObjFound*>(frame->GetFoundMarker());
    if (!marker) {
        auto made = std::make_unique<CGfxObjFound>();
        marker = made.get();
        frame->SetFoundMarker(std::move(made));
    }
    // Read before PlaceAt moves the marker, or the old mark would not be wiped from the screen.
    const bool wasShown = marker->IsVisible();
    const BaseRect old = Inflated(marker->Rect(), 2);
    const std::uint32_t kind = object->GetKind();
    const bool pin = kind == BaseKind::kGfxConnexion || kind == BaseKind::kGfxMacroConnexion;
    // A pin is marked at its full rectangle; other objects get the mark two units inside theirs.
    marker->PlaceAt(pin ? r : Inflated(r, -2));
    marker->SetVisible(true);
    // DrawSheet shows the marker only in a view of this kind.
    frame->SetFoundMarkerViewKind(GetKind());
    if (wasShown)
        InvalidateDocRect(old, true);
    InvalidateDocRect(Inflated(marker->Rect(), 2), true);
    return 1;
}

// --- dependency display ------------------------------------------------------------------------------

void CIhmBaseView::AddDependenciesOf(CGfxObjet* graphic)
{
    if (!graphic)
        return;
    // Graphics already listed are skipped, because several links at one point can lead to the same
    // dependents.
    CBaseGestObjet downstream(false);
    CFctGestFonction::CollectDownstream(graphic, downstream);
    for (CBaseObjet* element : downstream.Elements())
        if (CGfxObjet* found = AsGfx(element);
            found && std::find(Gesture().dependencies.begin(), Gesture().dependencies.end(), found) == Gesture().dependencies.end())
            Gesture().dependencies.push_back(found);
}

void CIhmBaseView::InvalidateDependencies()
{
    for (CGfxObjet* graphic : Gesture().dependencies)
        if (Objects().Find(graphic))
            InvalidateObject(graphic);
}

void CIhmBaseView::UpdateDependenciesAt(CGfxObjet* object, BasePoint point)
{
    const bool edition = Mode() == kDocModeEdition;
    // Outside edition the old set is invalidated before it is cleared, so its graphics are
    // repainted even when the display is now off and the method returns early.
    if (!edition)
        InvalidateDependencies();
    Gesture().dependencies.clear();
    CIhmProjetDoc* document = GetProjetDoc();
    if (!document || !document->IsDependencyDisplay())
        return;
    if (object && object->GetKind() == BaseKind::kGfxFonction) {
        AddDependenciesOf(object);
    } else if (object && object->GetKind() == BaseKind::kGfxLien) {
        // Every link at the point: what depends on the block it feeds.
        for (CBaseObjet* element : Objects().Elements()) {
            auto* link = dynamic_cast<CGfxLien*>(element);
            if (!link || !link->HitTest(point))
                continue;
            // A link without a destination, or whose block has no graphic in this kind of view,
            // yields null, which AddDependenciesOf ignores.
            CGfxConnexion* end = link->GetDestination();
            AddDependenciesOf(GraphicInViewOfKind(end ? end->GetBlock() : nullptr));
        }
    }
    if (!edition)
        InvalidateDependencies();
    UpdateWithTwin();
}
