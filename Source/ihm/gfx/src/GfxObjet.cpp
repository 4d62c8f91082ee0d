/*
 * Gives the graphics of a sheet their rectangle, visibility, mask entry and links to one another.
 * The owning list, when it is a CGfxGestVue, leads to the view and to the mask; without it those
 * steps quietly do nothing. SetSize, SetTopLeft and Offset take the graphic out of the mask,
 * change m_rect and enter it again. MoveTo and Offset then tell the subscribers the distance, and
 * their Notify shifts them by the same amount, so linked graphics move together.
 */
#include "gfx/GfxObjet.h"

#include "base/BaseBuffer.h"
#include "base/BaseUserInteraction.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctServices.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmDragRect.h"
#include "gfx/IhmZoomMapping.h"

#include <QRegion>

#include <typeinfo>

namespace {

constexpr uint32_t kShapeMaskKind = 0x40000004;
// Records of format 39 and below hold two more bytes before the visibility byte; from 40 on they
// are absent.
constexpr uint8_t kFirstArchiveWithoutPadding = 40;

}  // namespace

bool IsPassableKind(uint32_t maskValue)
{
    // The whole value has to match: 0x40000004 can be passed, 0x40000005 cannot.
    return maskValue == 0 || maskValue == kShapeMaskKind;
}

CGfxObjet* AsGfx(CBaseObjet* object)
{
    if (!object || !(object->GetKind() & BaseKind::kGfxObjet))
        return nullptr;
    // The mask and the router ask this of every element of the sheet for
    // each graphic moved and each segment tried: the classes a sheet holds
    // by the hundred are known without the search through the class tree.
    const std::type_info& type = typeid(*object);
    // An exact type match makes the static_cast valid. A class derived from one of these three
    // does not match and takes the dynamic_cast at the end.
    if (type == typeid(CGfxConnexion))
        return static_cast<CGfxConnexion*>(object);
    if (type == typeid(CGfxFonction))
        return static_cast<CGfxFonction*>(object);
    if (type == typeid(CGfxLien))
        return static_cast<CGfxLien*>(object);
    return dynamic_cast<CGfxObjet*>(object);
}

CGfxObjet::CGfxObjet() : CGfxObjet(BaseKind::kGfxObjet) {}

CGfxObjet::CGfxObjet(uint32_t kind)
{
    SetKind(kind);
}

CGfxObjet::~CGfxObjet()
{
    LeaveOwner();
}

// May be called more than once: derived destructors call it early, and the link is cleared so that
// the later call finds no owner.
void CGfxObjet::LeaveOwner()
{
    if (CBaseGestObjet* owner = GetOwnerList()) {
        owner->Remove(this);
        SetOwnerList(nullptr);
    }
}

bool CGfxObjet::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring()) {
        // The record has room for two rectangles. Both are written alike, and the reader keeps the
        // second.
        stream.WriteRect(m_rect);
        stream.WriteRect(m_rect);
        stream.WriteByte(m_visible ? 1 : 0);
        return true;
    }
    const bool padded = stream.GetFormatVersion() < kFirstArchiveWithoutPadding;
    // That is 35 bytes for a padded record and 33 for a later one, asked for before the first
    // field is read.
    stream.RequireBytes(2 * 16 + (padded ? 2 : 0) + 1);
    BaseRect first;
    stream.ReadRect(first);
    stream.ReadRect(m_rect);
    if (padded)
        stream.Skip(2);
    uint8_t visible = 1;
    stream.ReadByte(visible);
    m_visible = visible != 0;
    return true;
}

// Takes the rectangle alone. Visibility, owner and text number stay, and neither the mask nor the
// subscribers are told.
void CGfxObjet::CopyFrom(const CBaseObjet& source)
{
    if (const auto* other = dynamic_cast<const CGfxObjet*>(&source))
        m_rect = other->m_rect;
}

// Events handled here return 1 even when their payload is missing or of the wrong size; others
// return 0. The size is checked before each cast, because the event number alone says which record
// the payload points to.
int CGfxObjet::Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size)
{
    CBaseAbonne::Notify(publisher, event, payload, size);
    switch (event) {
    case gfx::kEventMoved:
        if (size == gfx::kMovedSize && payload) {
            const auto* record = static_cast<const BaseTaggedPointerRecord*>(payload);
            if (record->pointer)
                Offset(*static_cast<const BasePoint*>(record->pointer));
        }
        return 1;
    case gfx::kEventBoundingRect:
        if (size == gfx::kPairSize && payload) {
            // Both fields carry addresses as integers. Depth 0 adds this rectangle without asking
            // this object's own subscribers in turn.
            const auto* record = static_cast<const BaseValuePairRecord*>(payload);
            if (auto* rect = reinterpret_cast<BaseRect*>(record->first))
                GetBoundingRect(*rect, 0);
            if (auto* drag = reinterpret_cast<CIhmRect*>(record->second); drag && m_visible)
                drag->AddObjectRect(this);
        }
        return 1;
    case gfx::kEventVisibility:
        if (size == gfx::kValueSize && payload) {
            SetVisible(*static_cast<const uint32_t*>(payload) != 0);
            // Repainted on hiding as well as on showing, so a hidden graphic is wiped from the
            // sheet.
            if (CGfxGestVue* list = GetGestVue())
                list->InvalidateDocRect(m_rect);
        }
        return 1;
    case gfx::kEventChanged:
        if (size == gfx::kValueSize && payload)
            NotifyChanged(0, *static_cast<const uint32_t*>(payload));
        return 1;
    case gfx::kEventCombineRegion:
        if (size == gfx::kPairSize && payload) {
            const auto* record = static_cast<const BaseValuePairRecord*>(payload);
            if (auto* region = reinterpret_cast<QRegion*>(record->first))
                CombineRegion(*region, static_cast<int>(record->second), 0);
        }
        return 1;
    default:
        return 0;
    }
}

void CGfxObjet::SendMoved(BasePoint delta)
{
    // The record points at a local value, so a subscriber has to use it during the call and must
    // not keep the address.
    const BaseTaggedPointerRecord record{0, &delta};
    NotifyAbonnes(this, gfx::kEventMoved, &record, gfx::kMovedSize, 0, 0);
}

void CGfxObjet::Offset(BasePoint delta)
{
    // The mask entry has to go while m_rect still holds the old place, and the new one is made
    // after the shift.
    RemoveFromMasque();
    m_rect = gfx::OffsetRect(m_rect, delta);
    AddToMasque();
    SendMoved(delta);
}

bool CGfxObjet::HitTest(BasePoint point) const
{
    return gfx::PointInRect(m_rect, point);
}

bool CGfxObjet::IntersectsRect(const BaseRect& rect) const
{
    if (gfx::IsRectEmpty(m_rect))
        return false;
    return !gfx::IsRectEmpty(gfx::IntersectRect(m_rect, gfx::NormalizeRect(rect)));
}

// True when one rectangle lies inside the other, for then their union equals the outer one. (0, 0,
// 10, 10) and (2, 2, 5, 5) are nested; (0, 0, 10, 10) and (5, 5, 15, 15) join to (0, 0, 15, 15),
// which is neither.
bool CGfxObjet::IsNestedWith(const BaseRect& rect) const
{
    BaseRect own = m_rect;
    // A line has no extent across: a vertical one at 50 is widened to 49 to 51 so that it counts
    // as an area in the union.
    if (own.right == own.left) {
        --own.left;
        ++own.right;
    }
    if (own.bottom == own.top) {
        --own.top;
        ++own.bottom;
    }
    const BaseRect given = gfx::NormalizeRect(rect);
    const BaseRect both = gfx::UnionRect(own, given);
    return both == own || both == given;
}

// The top left corner stays, and subscribers are not told of a new size.
void CGfxObjet::SetSize(BasePoint size)
{
    RemoveFromMasque();
    m_rect.right = m_rect.left + size.x;
    m_rect.bottom = m_rect.top + size.y;
    AddToMasque();
}

void CGfxObjet::SetTopLeft(BasePoint point)
{
    RemoveFromMasque();
    // The far side moves first, while the old near side is still there to measure from: left 10,
    // right 30 and a new left of 15 give right 35, then left 15.
    m_rect.right += point.x - m_rect.left;
    m_rect.left = point.x;
    m_rect.bottom += point.y - m_rect.top;
    m_rect.top = point.y;
    AddToMasque();
}

void CGfxObjet::MoveTo(BasePoint point)
{
    // Taken before SetTopLeft, after which the old corner is lost. Subscribers get a distance and
    // not a position, and so keep their place relative to this object.
    const BasePoint delta{point.x - m_rect.left, point.y - m_rect.top};
    SetTopLeft(point);
    SendMoved(delta);
}

BasePoint CGfxObjet::GetTopLeft() const
{
    return {m_rect.left, m_rect.top};
}

void CGfxObjet::GetBoundingRect(BaseRect& rect, int depth)
{
    // A hidden object still passes the question on; it just leaves out its own rectangle.
    if (depth != 0) {
        const BaseValuePairRecord record{reinterpret_cast<uintptr_t>(&rect), 0};
        NotifyAbonnes(this, gfx::kEventBoundingRect, &record, gfx::kPairSize, depth, 0);
    }
    if (m_visible)
        rect = gfx::UnionRect(rect, m_rect);
}

void CGfxObjet::Draw(k52::platform::IDrawSurface&, IGfxDiagramView*) {}

void CGfxObjet::AddSubscriber(CBaseAbonne* object)
{
    SubscribeAbonne(this, object);
}

void CGfxObjet::SetTextId(uint32_t number)
{
    m_textId = number;
}

const QString* CGfxObjet::GetText()
{
    if (m_textId == 0)
        return nullptr;
    // The pointer returned is to the cache, which the next call overwrites.
    m_textCache = LoadResString(m_textId).left(kMaxTextLength);
    return &m_textCache;
}

void CGfxObjet::GetRect(BaseRect& rect) const
{
    rect = m_rect;
}

void CGfxObjet::SetRect(const BaseRect& rect)
{
    // Unlike SetSize and MoveTo, this touches neither the mask nor the subscribers.
    m_rect = rect;
}

void CGfxObjet::SetOwner(CBaseGestObjet* list, uint8_t)
{
    SetOwnerList(list);
}

uint32_t CGfxObjet::GetMaskKind() const
{
    return GetKind();
}

void CGfxObjet::SetVisible(bool visible)
{
    // Does not repaint; Notify does that itself after calling this.
    m_visible = visible;
}

bool CGfxObjet::IsVisible() const
{
    return m_visible;
}

void CGfxObjet::GetDrawAttributes(GfxDrawAttributes& attributes) const
{
    attributes = {};
}

void CGfxObjet::SetDrawAttributes(const GfxDrawAttributes&) {}

void CGfxObjet::RemoveFromMasque()
{
    CGfxGestVue* list = GetGestVue();
    if (list && GetMaskKind() != 0)
        list->RemoveGraphicFromMasque(this);
}

void CGfxObjet::AddToMasque()
{
    if (CGfxGestVue* list = GetGestVue())
        list->AddRectToMasque(m_rect, GetMaskKind());
}

void CGfxObjet::ApplyValueChange(int32_t, int) {}

void CGfxObjet::NotifyChanged(int depth, uint32_t value)
{
    if (depth == 0 || !GetView())
        return;
    NotifyAbonnes(this, gfx::kEventChanged, &value, gfx::kValueSize, depth, 0);
}

CGfxGestVue* CGfxObjet::GetGestVue() const
{
    CBaseGestObjet* owner = GetOwnerList();
    // The kind test is what makes the static_cast valid. A graphic held by another sort of list
    // has no view and no mask.
    if (!owner || owner->GetKind() != BaseKind::kGfxGestVue)
        return nullptr;
    return static_cast<CGfxGestVue*>(owner);
}

int ShownDocMode(IGfxDiagramView* view)
{
    const CIhmProjetDoc* document = view ? view->GetProjetDoc() : nullptr;
    // Without a view or a document the sheet counts as being edited, so ShowsLiveValues answers
    // false.
    return document ? document->GetMode() : kFctModeEdition;
}

bool ShowsLiveValues(IGfxDiagramView* view)
{
    const int mode = ShownDocMode(view);
    return mode == kFctModeSimulation || mode == kFctModeDebug;
}

bool ShowsPowerCut(IGfxDiagramView* view)
{
    const CIhmProjetDoc* document = view ? view->GetProjetDoc() : nullptr;
    return document && document->GetMode() == kDocModeSimulation && document->GetSimuState() == kDocSimuPaused;
}

bool DrivesControllerOutput(const CFctBase& block)
{
    return block.GetFamily() == kFamilyStandardPictures;
}

IGfxDiagramView* CGfxObjet::GetView() const
{
    CGfxGestVue* list = GetGestVue();
    return list ? list->GetView() : nullptr;
}

// The region is in client coordinates. A hidden graphic, or one without a view, leaves it
// unchanged but still asks its subscribers, which answer through Notify with depth 0.
void CGfxObjet::CombineRegion(QRegion& region, int mode, int depth)
{
    if (m_visible) {
        if (IGfxDiagramView* view = GetView()) {
            const BaseRect client = view->GetZoomMapping().DocToClientRect(m_rect, 1);
            const QRegion own(client.left, client.top, client.right - client.left, client.bottom - client.top);
            switch (mode) {
            case gfx::kRegionAnd:
                region &= own;
                break;
            case gfx::kRegionOr:
                region |= own;
                break;
            case gfx::kRegionXor:
                region ^= own;
                break;
            case gfx::kRegionDiff:
                region -= own;
                break;
            case gfx::kRegionCopy:
                region = own;
                break;
            default:
                break;
            }
        }
    }
    if (depth != 0) {
        // Here the second field is the mode itself, whereas for kEventBoundingRect it is an
        // address.
        const BaseValuePairRecord record{reinterpret_cast<uintptr_t>(&region), static_cast<uintptr_t>(mode)};
        NotifyAbonnes(this, gfx::kEventCombineRegion, &record, gfx::kPairSize, depth, 0);
    }
}
