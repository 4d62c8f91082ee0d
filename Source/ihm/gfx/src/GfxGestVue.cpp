/*
 * Keeps the graphics of a view in list order and holds a cell mask, m_masque, of the places they
 * cover in step with that list. Add and Remove update the mask while m_maskFlag is set, then the
 * list, then ask the view to redraw. Taking a graphic's marks away ends in RestoreCells, which
 * empties the cells and refills them from the graphics that still reach into them. m_overlaps
 * remembers, by id, graphics found over a given rectangle, so that their marks can be put back
 * later. For a few view kinds the mask functions do nothing.
 */
#include "gfx/GfxGestVue.h"

#include "controls/IhmZone.h"
#include "fct/FctGfx.h"
#include "fct/FctServices.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxObjet.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmDragRect.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kInputGroup = 1;

bool IsBoundPinKind(uint32_t kind)
{
    return kind == gfxmask::kBoundInputOnTerminal || kind == gfxmask::kBoundOutputOnTerminal;
}

}  // namespace

CGfxGestVue::CGfxGestVue() : CGfxGestObjet(BaseKind::kGfxGestVue) {}

CGfxGestVue::~CGfxGestVue() = default;

// Without a view the answer is false, so a list that has no view yet still marks its mask. For the
// kinds tested here the mask is left untouched and QueryMasque answers 0.
bool CGfxGestVue::KeepsNoMask() const
{
    if (!m_view)
        return false;
    const uint32_t kind = m_view->GetViewKind();
    return kind == BaseKind::kFaceAvantBar || kind == BaseKind::kPreviewView || kind == BaseKind::kFunctionBar;
}

// The mask is marked before the duplicate test: adding a graphic that is already listed marks its
// rectangle again, but leaves the list as it is and returns an empty position. Null gives an empty
// position too.
CBasePos CGfxGestVue::Add(CBaseObjet* object)
{
    CGfxObjet* graphic = AsGfx(object);
    if (!object)
        return {};
    if (m_maskFlag && graphic)
        AddObjectToMasque(graphic);
    if (Find(object))
        return {};
    if (graphic)
        graphic->SetOwner(this, 0);
    else
        object->SetOwnerList(this);
    // Called before the element is appended, so a search of this list made from there does not
    // find it yet.
    object->OnAddedTo(this);
    const CBasePos position = AppendElement(object);
    if (m_redraw)
        InvalidateObject(graphic);
    return position;
}

bool CGfxGestVue::Remove(CBaseObjet* object)
{
    CGfxObjet* graphic = AsGfx(object);
    if (!graphic)
        return false;
    // Done while the graphic is still in the list, which is why the refill has to be told to leave
    // it out.
    if (m_maskFlag && graphic->GetKind() != BaseKind::kGfxSelection)
        RemoveObjectFromMasque(graphic);
    // Copied before the removal, since the place to redraw is the one the graphic had in the list.
    const BaseRect old = graphic->Rect();
    const bool removed = CGfxGestObjet::Remove(graphic);
    if (m_redraw && m_view && m_view->HasLiveWindow())
        InvalidateDocRect(old);
    // The map holds bare pointers: an entry left behind would be followed by ReAddOverlapping
    // after the graphic has gone.
    m_overlaps.erase(graphic->GetId());
    if (removed && m_view)
        m_view->OnGraphicLeft(*graphic);
    return removed;
}

void CGfxGestVue::RemoveList(const CBaseGestObjet& other)
{
    // Remove changes the list, and the caller may pass this very list, so the walk goes over a
    // copy.
    const std::vector<CBaseObjet*> elements(other.Elements().begin(), other.Elements().end());
    for (CBaseObjet* element : elements)
        Remove(element);
}

// Removes a batch with the mask work taken out of Remove: marks are cleared first, the graphics
// leave the list with m_maskFlag off, and the cells are refilled at the end. Done one by one, the
// cells of an early graphic would be refilled from others of the batch that are about to leave.
void CGfxGestVue::RemoveGraphics(const std::vector<CGfxObjet*>& graphics)
{
    if (!m_maskFlag || KeepsNoMask()) {
        for (CGfxObjet* graphic : graphics)
            Remove(graphic);
        return;
    }
    std::vector<CGfxObjet*> leaving;
    for (CGfxObjet* graphic : graphics)
        if (graphic && graphic->GetKind() != BaseKind::kGfxSelection)
            leaving.push_back(graphic);
    for (CGfxObjet* graphic : leaving)
        m_masque.RemoveRect(graphic->Rect(), graphic->GetMaskKind());
    m_maskFlag = false;
    for (CGfxObjet* graphic : graphics)
        Remove(graphic);
    m_maskFlag = true;
    // The batch is no longer in the list, so there is nobody to leave out of the refill.
    for (CGfxObjet* graphic : leaving)
        RestoreCells(graphic->Rect(), {});
}

void CGfxGestVue::AddRectToMasque(const BaseRect& rect, uint32_t kind)
{
    if (!KeepsNoMask())
        m_masque.AddRect(rect, kind);
}

void CGfxGestVue::RemoveRectFromMasque(const BaseRect& rect, uint32_t kind)
{
    if (!KeepsNoMask())
        m_masque.RemoveRect(rect, kind);
}

uint32_t CGfxGestVue::QueryMasque(const BaseRect& rect) const
{
    return KeepsNoMask() ? 0 : m_masque.Query(rect);
}

void CGfxGestVue::AddObjectToMasque(CGfxObjet* graphic)
{
    if (!graphic || KeepsNoMask())
        return;
    // A kind of 0 leaves no mark.
    if (const uint32_t kind = graphic->GetMaskKind())
        m_masque.AddRect(graphic->Rect(), kind);
    if (IsInOverlapMap(graphic->GetId()))
        ReAddOverlapping(graphic);
}

void CGfxGestVue::ReAddObjectToMasque(CGfxObjet* graphic)
{
    if (!graphic)
        return;
    AddRectToMasque(graphic->Rect(), graphic->GetMaskKind());
    if (IsInOverlapMap(graphic->GetId()))
        ReAddOverlapping(graphic);
}

void CGfxGestVue::RestoreCells(const BaseRect& rect, const std::vector<CGfxObjet*>& leaving)
{
    // The removal rule clears bits that neighbours share: the cells are
    // emptied and refilled from every other graphic that covers one of them.
    // The area is widened to whole cells, since a neighbour reaching into a
    // cell does not need to meet the rectangle itself.
    const CIhmZone* zone = m_masque.GetZone();
    if (!zone || zone->GetPitch() == 0)
        return;
    m_masque.ResetRect(rect);
    BasePoint first, last;
    zone->RectToCells(rect, first, last);
    const int pitch = zone->GetPitch();
    // Every graphic of the sheet is looked at for each one that leaves: the
    // place is compared first, as a pin's kind asks its block's parameters.
    for (CBaseObjet* element : Elements()) {
        CGfxObjet* other = AsGfx(element);
        if (!other || gfx::IsRectEmpty(other->Rect()))
            continue;
        BasePoint from, to;
        zone->RectToCells(other->Rect(), from, to);
        // Cell bounds are inclusive on both sides, so sharing a single border cell is enough to
        // count as a neighbour.
        if (to.x < first.x || from.x > last.x || to.y < first.y || from.y > last.y)
            continue;
        if (std::find(leaving.begin(), leaving.end(), other) != leaving.end())
            continue;
        const uint32_t kind = other->GetMaskKind();
        if (kind == 0)
            continue;
        // The shared cells turned back into a rectangle, so that nothing outside the emptied area
        // is marked. With a pitch of 10, emptied cells 3 to 6 and a neighbour on 5 to 9 share 5 to
        // 6, giving 50 to 61. The added 1 keeps the rectangle from being empty when one cell is
        // shared.
        const BaseRect overlap{std::max(from.x, first.x) * pitch, std::max(from.y, first.y) * pitch,
                               std::min(to.x, last.x) * pitch + 1, std::min(to.y, last.y) * pitch + 1};
        m_masque.AddRect(overlap, kind);
    }
}

void CGfxGestVue::RemoveObjectFromMasque(CGfxObjet* graphic)
{
    if (graphic)
        RemoveGraphicsFromMasque({graphic});
}

// The graphics must not be null and may still be in the list: passing the whole batch to
// RestoreCells stops one leaving graphic from being marked again while another one's cells are
// refilled.
void CGfxGestVue::RemoveGraphicsFromMasque(const std::vector<CGfxObjet*>& leaving)
{
    if (KeepsNoMask())
        return;
    for (CGfxObjet* graphic : leaving)
        m_masque.RemoveRect(graphic->Rect(), graphic->GetMaskKind());
    for (CGfxObjet* graphic : leaving)
        RestoreCells(graphic->Rect(), leaving);
}

void CGfxGestVue::RemoveGraphicFromMasque(CGfxObjet* graphic)
{
    RemoveObjectFromMasque(graphic);
    if (graphic && IsInOverlapMap(graphic->GetId()))
        ReAddOverlapping(graphic);
}

// Takes the graphic out of the map, then marks the rectangles of those that remain. The entries
// stay registered, so the same neighbours can be put back again on a later call.
void CGfxGestVue::ReAddOverlapping(CGfxObjet* graphic)
{
    if (graphic)
        m_overlaps.erase(graphic->GetId());
    for (const auto& [id, other] : m_overlaps)
        AddRectToMasque(other->Rect(), other->GetMaskKind());
}

void CGfxGestVue::RebuildMasque()
{
    if (!m_view || KeepsNoMask())
        return;
    m_masque.Clear();
    {
        CFctWaitCursor wait;
        for (CBaseObjet* element : Elements())
            AddObjectToMasque(AsGfx(element));
    }
    // Every element has just been marked from the list, so nothing registered earlier still needs
    // putting back.
    m_overlaps.clear();
}

void CGfxGestVue::RegisterOverlaps(const BaseRect& rect)
{
    // FindNextIntersecting moves the position on and ends the loop with null. Registering a
    // graphic twice just overwrites its entry, as the key is its id.
    CBasePos position = GetHeadPosition();
    while (CGfxObjet* graphic = FindNextIntersecting(position, rect))
        if (graphic->IsVisible() && graphic->GetMaskKind() != 0)
            m_overlaps[graphic->GetId()] = graphic;
}

void CGfxGestVue::AddDragRectsToMasque(const CIhmDragRect& drags)
{
    for (const CIhmRect* record : drags.Records()) {
        AddRectToMasque(record->GetMainRect(), record->GetMainKind());
        for (int i = 0; i < record->GetSubCount(); ++i)
            AddRectToMasque(*record->GetSubRect(i), record->GetSubKind(i));
    }
}

void CGfxGestVue::RemoveDragRectsFromMasque(const CIhmDragRect& drags)
{
    for (const CIhmRect* record : drags.Records()) {
        // The main rectangle of a bound pin stays marked, although AddDragRectsToMasque marks it
        // like the others; its sub rectangles are removed as usual.
        if (!IsBoundPinKind(record->GetMainKind()))
            RemoveRectFromMasque(record->GetMainRect(), record->GetMainKind());
        for (int i = 0; i < record->GetSubCount(); ++i)
            RemoveRectFromMasque(*record->GetSubRect(i), record->GetSubKind(i));
    }
}

void CGfxGestVue::InvalidateDocRect(const BaseRect& rect)
{
    if (m_view)
        m_view->InvalidateDocRect(rect, true);
}

void CGfxGestVue::InvalidateObject(CGfxObjet* graphic)
{
    // Before the view's first update is complete there is no redraw to ask for.
    if (!graphic || !m_view || !m_view->HasCompletedInitialUpdate())
        return;
    BaseRect bounds;
    graphic->GetBoundingRect(bounds, gfx::kAllLevels);
    InvalidateDocRect(bounds);
}

// Moves the input pins to the end of the list and keeps their order. From P1, B, P2 with both pins
// inputs, the list becomes B, P2, P1, then B, P1, P2; the walk then meets P1, the first one moved,
// and stops. Without that stop it would go on moving the same pins for ever.
void CGfxGestVue::BringInputPinsToFront()
{
    CBaseObjet* firstMoved = nullptr;
    CBasePos position = GetHeadPosition();
    while (position) {
        // GetNext steps past the element before it is unlinked, so the position stays usable.
        CBaseObjet* element = GetNext(position);
        if (element == firstMoved)
            break;
        if (element->GetKind() != BaseKind::kGfxConnexion)
            continue;
        const auto* pin = dynamic_cast<const IFctGfxConnexion*>(element);
        if (!pin || pin->GetPinGroup() != kInputGroup)
            continue;
        // Add refuses an element it can still find in the list, hence the unlinking first.
        Unlink(element);
        Add(element);
        if (!firstMoved)
            firstMoved = element;
    }
}
