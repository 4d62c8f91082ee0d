/*
 * Groups the links that leave one output pin, draws them with dots where they part, and manages
 * the life of the group. The list subscribes to its pin in JoinSourcePin, which also merges it
 * with a list the pin already has. Once its last link is removed, the list unsubscribes and queues
 * its own deletion, and m_dying keeps that from being started again by later removals.
 * UpdateJunctionPoints must run before Draw for the dots to match the links, since Draw uses the
 * stored points.
 */
#include "gfx/GfxGestLien.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "gfx/GfxAppHost.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxDeferredDelete.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmZoomMapping.h"

#include <algorithm>

using namespace k52::platform;

CGfxGestLien* AsGestLien(CBaseObjet* object)
{
    return object && object->GetKind() == BaseKind::kGestLien ? dynamic_cast<CGfxGestLien*>(object) : nullptr;
}

CGfxGestLien::CGfxGestLien() : CBaseGestObjet(false)
{
    SetKind(BaseKind::kGestLien);
    SetAllowDuplicates(false);
}

CGfxGestLien::~CGfxGestLien()
{
    // A deletion may still be queued from DetachAndDefer; it is withdrawn first so that the queue
    // does not keep a pointer to a destroyed list.
    gfx::CancelDeferredDelete(this);
    // Links still listed forget the list: their removals are ignored now;
    // the pin forgets it through the unsubscription notice.
    m_dying = true;
    RemoveAll();
    UnsubscribeAllAbonnes(this);
}

CGfxLien* CGfxGestLien::FirstLink() const
{
    for (CBaseObjet* member : Elements())
        if (CGfxLien* link = AsLien(member))
            return link;
    return nullptr;
}

// Repeats the base removal until it finds nothing more, so no second entry for the object
// survives. Removing the last member starts the deferred deletion, while a failed removal from an
// already empty list does not.
bool CGfxGestLien::Remove(CBaseObjet* object)
{
    bool removed = false;
    while (CBaseGestObjet::Remove(object))
        removed = true;
    if (removed && GetCount() == 0 && !m_dying)
        DetachAndDefer();
    return removed;
}

void CGfxGestLien::DetachAndDefer()
{
    // The emptied list leaves its pin now; callers up the stack may still
    // hold it, so it is freed once the operation has returned.
    m_dying = true;
    UnsubscribeAllAbonnes(this);
    gfx::DeferDelete(this);
}

void CGfxGestLien::Abandon()
{
    if (m_dying)
        return;
    RemoveAll();
    DetachAndDefer();
}

// Moves the links that lack a connection at one end or both, or the whole content when all is set.
// Members that are not links move in either case. If nothing stays behind, the last Remove makes
// this list detach and queue its own deletion, so callers should not keep it for later use.
void CGfxGestLien::TransferLinks(bool all, CBaseGestObjet& destination)
{
    // The members to move are gathered first because Remove changes the list that the loop walks.
    std::vector<CBaseObjet*> moving;
    for (CBaseObjet* member : Elements()) {
        const CGfxLien* link = AsLien(member);
        if (all || !link || !link->IsConnectedBothEnds())
            moving.push_back(member);
    }
    for (CBaseObjet* member : moving) {
        destination.Add(member);
        Remove(member);
    }
}

// The first link decides which pin the list belongs to. Nothing happens when there is no link,
// when that link has no source, when the list is dying, or when the pin already holds this list.
void CGfxGestLien::JoinSourcePin()
{
    const CGfxLien* first = FirstLink();
    CGfxConnexion* pin = first ? first->GetSource() : nullptr;
    if (m_dying || !pin || pin->GetLinkList() == this)
        return;
    CGfxGestLien* made = pin->GetLinkList();
    // Two lists read for one output: the first keeps it.
    if (made && made->m_read)
        return;
    // Members that do not start at this pin are dropped. The first link does start there, so the
    // list cannot become empty here.
    std::vector<CBaseObjet*> foreign;
    for (CBaseObjet* member : Elements()) {
        const CGfxLien* link = AsLien(member);
        if (!link || link->GetSource() != pin)
            foreign.push_back(member);
    }
    // The base version is called directly, which bypasses the emptiness test in this class's
    // Remove.
    for (CBaseObjet* member : foreign)
        CBaseGestObjet::Remove(member);
    // Links and owner are taken over before Abandon, which empties the other list and detaches it
    // from the pin. Subscribing comes last, when the pin has let go of the former list.
    if (made) {
        for (CBaseObjet* member : made->Elements())
            Add(member);
        if (!m_owner)
            m_owner = made->GetOwner();
        made->Abandon();
    }
    SubscribeAbonne(this, pin);
}

// --- Junctions ------------------------------------------------------------------

void CGfxGestLien::UpdateJunctionPoints()
{
    m_junctions.clear();
    if (GetCount() < 2)
        return;
    std::vector<CGfxLien*> links;
    for (CBaseObjet* member : Elements())
        if (CGfxLien* link = AsLien(member))
            links.push_back(link);
    // Every pair once: each link against those after it.
    for (std::size_t i = 0; i < links.size(); ++i) {
        for (std::size_t j = i + 1; j < links.size(); ++j) {
            const BasePoint junction = links[i]->DivergencePoint(*links[j]);
            // A result of (0, 0) is read as no junction for this pair.
            if (junction == BasePoint{0, 0})
                continue;
            // Several pairs can part at the same place. With three links, pairs 0-1 and 0-2 may
            // both give (40, 20), and the point is kept once so that one dot is drawn.
            if (std::find(m_junctions.begin(), m_junctions.end(), junction) == m_junctions.end())
                m_junctions.push_back(junction);
        }
    }
}

void CGfxGestLien::UpdateLinkJunctions()
{
    for (CBaseObjet* member : Elements())
        if (CGfxLien* link = AsLien(member))
            link->UpdateDrawingVertices();
}

// --- Drawing --------------------------------------------------------------------

void CGfxGestLien::Draw(IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!view)
        return;
    SurfaceColour dot = 0;
    if (m_drawAsLines) {
        // The dots take the pen colour of the first link, refreshed beforehand so that they do not
        // show an outdated one.
        if (CGfxLien* first = FirstLink()) {
            first->UpdateColour();
            dot = first->GetPenColour();
        }
    }
    for (CBaseObjet* member : Elements())
        if (CGfxLien* link = AsLien(member))
            link->DrawLink(surface, view);
    if (!m_drawAsLines)
        return;
    // The dots are drawn after the links and so lie on top of them. The former pen is put back at
    // the end, because the surface is shared with other drawing code.
    const SurfacePen old = surface.SelectPen({SurfacePen::kSolid, kJunctionDotSize, dot});
    for (const BasePoint& junction : m_junctions) {
        const BasePoint client = view->GetZoomMapping().DocToClientPointNoScroll(junction);
        if (!surface.IsRectVisible({client.x, client.y, client.x + 1, client.y + 1}))
            continue;
        // The line starts and ends at the same point, so the size of the dot comes from the pen
        // width alone.
        surface.DrawLine(client.x, client.y, client.x, client.y);
    }
    surface.SelectPen(old);
}

void CGfxGestLien::GetBoundingRect(BaseRect& rect)
{
    // The result grows from the value passed in; rect is not reset here, so the caller chooses the
    // starting rectangle.
    for (CBaseObjet* member : Elements())
        if (const CGfxLien* link = AsLien(member))
            rect = gfx::UnionRect(rect, link->GetBoundsWithTexts());
}

// --- Stream form ------------------------------------------------------------------

void CGfxGestLien::SerializeLinks(CBaseBuffer& stream)
{
    for (CBaseObjet* member : Elements())
        if (member->GetKind() == BaseKind::kGfxLien)
            member->Serialize(stream);
}

namespace {

// Whether a link shown as texts in the active edit or macro view already
// carries that name.
bool NameInUseInActiveView(const QString& text)
{
    IGfxAppHost* host = GetGfxAppHost();
    IGfxDiagramView* view = host ? host->GetActiveEditView() : nullptr;
    if (!view || (view->GetViewKind() != BaseKind::kEditView && view->GetViewKind() != BaseKind::kMacroView))
        return false;
    CGfxGestVue* list = view->GetObjectList();
    if (!list)
        return false;
    for (CBaseObjet* member : list->Elements()) {
        const CGfxLien* link = AsLien(member);
        if (link && link->FindByText(text, false, 2, true))
            return true;
    }
    return false;
}

}  // namespace

bool CGfxGestLien::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteWord(static_cast<uint16_t>(GetCount()));
        stream.WriteByte(m_drawAsLines ? 1 : 0);
        if (m_text.isEmpty())
            stream.WriteByte(0);
        else
            stream.WriteString(m_text);
        // The members travel in a separate record after the text. The loading branch below does
        // not read them, and the count it reads is not used to rebuild the list.
        CBaseSerialiseList members(*this, GetId());
        members.Serialize(stream);
        return true;
    }
    // Marks the list as loaded; JoinSourcePin checks this mark on the pin's current list and then
    // leaves that list in place.
    m_read = true;
    // Two bytes of count, one flag byte and at least one byte for the text, since an empty text is
    // stored as a single zero byte.
    stream.RequireBytes(4);
    uint16_t count = 0;
    uint8_t asLines = 1;
    stream.ReadWord(count);
    stream.ReadByte(asLines);
    m_drawAsLines = asLines != 0;
    stream.ReadString(m_text);
    // Pasted links must not take a name in use in the view they land in;
    // project files and undo snapshots keep theirs.
    if (!m_text.isEmpty() && stream.GetMedium() != kBaseMediumFile && NameInUseInActiveView(m_text))
        m_text.clear();
    return true;
}
