/*
 * Implements a link drawn between a source pin and a destination pin. The link learns its pins by
 * subscribing to them: Notify stores them on the subscribed event and undoes the connection on the
 * unsubscribed one. Connect writes the link into the records of the two blocks, for a new link as
 * for one read from a stream. Text and drawing style belong to the source pin's link list, so
 * links from the same source share them. The route is kept in m_bends, which moving, hit testing
 * and the stream form all work on.
 */
#include "gfx/GfxLien.h"

#include "BlockInstance.h"
#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseUserInteraction.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/FctMacroDef.h"
#include "fct/FctServices.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxConnexionValue.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmMasque.h"

#include <algorithm>
#include <typeinfo>

namespace {

constexpr uint32_t kTextLinkRefused = 37019;  // "Impossible de modifier le graphe ..."

uint8_t PenWidthOfKind(int kind)
{
    switch (kind) {
    case gfxpin::kKindAnalog16: return 1;
    case gfxpin::kKindFlow: return 3;
    default: return 2;
    }
}

// Looks through the Nb_e entries in use; a null record has no destinations.
template <class Record>
bool HasDestination(const Record* record, const E_CNX* cell)
{
    return record && std::find(record->Dest, record->Dest + record->Nb_e, cell) != record->Dest + record->Nb_e;
}

// The rectangle less the cut, when the cut covers a whole side of it;
// otherwise the rectangle unchanged.
BaseRect SubtractRect(const BaseRect& rect, const BaseRect& cut)
{
    // For a band 0,0 to 100,10 and a cut 80,-5 to 120,15 the common part is 80,0 to 100,10: it
    // spans the full height and touches the right side, so right becomes 80. A cut through the
    // middle touches neither end and changes nothing.
    const BaseRect common = gfx::IntersectRect(rect, cut);
    if (gfx::IsRectEmpty(common))
        return rect;
    BaseRect result = rect;
    if (common.left == rect.left && common.right == rect.right) {
        if (common.top == rect.top)
            result.top = common.bottom;
        else if (common.bottom == rect.bottom)
            result.bottom = common.top;
    } else if (common.top == rect.top && common.bottom == rect.bottom) {
        if (common.left == rect.left)
            result.left = common.right;
        else if (common.right == rect.right)
            result.right = common.left;
    }
    return result;
}

}  // namespace

CGfxLien* AsLien(CBaseObjet* object)
{
    if (!object || object->GetKind() != BaseKind::kGfxLien)
        return nullptr;
    // The router asks this of every element of the sheet for each segment
    // it tries: a link of this very class is known without the search
    // through the class tree.
    if (typeid(*object) == typeid(CGfxLien))
        return static_cast<CGfxLien*>(object);
    return dynamic_cast<CGfxLien*>(object);
}

CGfxLien::CGfxLien() : CGfxForme(BaseKind::kGfxLien)
{
    m_penWidth = 2;
    m_hollow = true;
    m_penVisible = false;
}

// The pins are let go here, in the body, while calls to Notify still reach this class; in a base
// destructor they no longer would.
CGfxLien::~CGfxLien()
{
    LeaveOwner();
    DetachFromPins();
}

void CGfxLien::DetachFromPins()
{
    if (m_source)
        if (CGfxGestLien* list = m_source->GetLinkList())
            list->Remove(this);
    // The source first: it reads the destination's input entry to let go.
    if (m_source)
        UnsubscribeAbonne(m_source, this);
    if (m_destination)
        UnsubscribeAbonne(m_destination, this);
    // Covers publishers other than the two pins.
    UnsubscribeAbonneEverywhere(this);
}

// Returns null when a pin is missing or when a checked link cannot be bound. The test applies to
// two plain pins only; with check off, or a pin of another kind, the link is returned without
// calling Connect.
CGfxLien* CreateGfxLien(CGfxConnexion* first, CGfxConnexion* second, bool check)
{
    if (!first || !second)
        return nullptr;
    auto* link = new CGfxLien;
    // These two calls fill m_source and m_destination by way of Notify, so the pen width and
    // Connect below depend on them. Which pin is the source follows from the pins, not from their
    // order here.
    SubscribeAbonne(first, link);
    SubscribeAbonne(second, link);
    link->CreateTexts(first, second);
    link->SetPenWidth(PenWidthOfKind(link->GetLinkKind()));
    const bool ordinary = first->GetKind() == BaseKind::kGfxConnexion && second->GetKind() == BaseKind::kGfxConnexion;
    if (check && ordinary && !link->Connect()) {
        MessageBoxText(LoadResString(kTextLinkRefused), kBaseMbOk | kBaseMbIconError);
        // The destructor detaches the link from both pins, so no subscription outlives it.
        delete link;
        return nullptr;
    }
    CGfxConnexion* source = link->GetSource();
    CGfxGestLien* list = source ? source->GetLinkList() : nullptr;
    // The first link of a source gives the shared text its value; later ones find it set and leave
    // it alone.
    if (list && list->GetText().isEmpty()) {
        QString name = source->GetName();
        if (name.isEmpty())
            name = source->MakeDefaultName();
        link->SetLinkText(name);
    }
    return link;
}

void CGfxLien::CreateTexts(CGfxConnexion* first, CGfxConnexion* second)
{
    if (!m_startText)
        m_startText = std::make_unique<CGfxLienText>(first, 1);
    if (!m_endText)
        m_endText = std::make_unique<CGfxLienText>(second, 0);
}

// --- Binding ----------------------------------------------------------------------

int CGfxLien::Connect()
{
    if (!m_source || !m_destination || !m_source->GetBlock() || !m_destination->GetBlock())
        return 0;
    const int group = m_source->GetGroup();
    E_CNX* cell = nullptr;
    if (group == kPinGroupOutput) {
        S_CNX* record = m_source->GetOutputRecord();
        if (!record) {
            m_source->Disconnect(nullptr);
            return 0;
        }
        cell = m_destination->ConnectSourceOutput(record);
    } else {
        PS_CNX* record = m_source->GetPsRecord();
        if (!record) {
            m_source->Disconnect(nullptr);
            return 0;
        }
        cell = m_destination->ConnectSourcePs(record);
    }
    QString name = m_source->GetName();
    // A source without a name lends the destination a default one, and the program's label counter
    // moves on by one.
    if (name.isEmpty()) {
        name = m_source->MakeDefaultName();
        IFctDocument* document = GetActiveProjetDoc();
        if (auto* program = document ? dynamic_cast<CFctGestFonction*>(document->GetBlockList()) : nullptr)
            program->SetLabelCounter(static_cast<uint16_t>(program->GetLabelCounter() + 1));
    }
    m_destination->SetName(name);
    if (!cell) {
        m_destination->Disconnect(nullptr);
        return 0;
    }
    // A link bound again after loading finds its input already listed: it
    // is not listed twice.
    if (group == kPinGroupOutput) {
        if (!HasDestination(m_source->GetOutputRecord(), cell) && !m_source->AddOutputDestination(cell)) {
            // The destination was already connected above, so both sides are released when the
            // source cannot list the cell.
            m_destination->Disconnect(nullptr);
            m_source->Disconnect(cell);
            return 0;
        }
    } else if (group == kPinGroupPs) {
        if (!HasDestination(m_source->GetPsRecord(), cell) && !m_source->AddPsDestination(cell)) {
            m_destination->Disconnect(nullptr);
            m_source->Disconnect(cell);
            return 0;
        }
    }
    return 1;
}

void CGfxLien::PostLoad(CBaseBuffer& stream)
{
    CGfxForme::PostLoad(stream);
    Connect();
    CGfxGestLien* list = m_source ? m_source->GetLinkList() : nullptr;
    // A text already in the list is kept; otherwise the source's name fills it.
    if (list && list->GetText().isEmpty())
        SetLinkText(m_source->GetName());
}

// --- Subscriptions ----------------------------------------------------------------

int CGfxLien::Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size)
{
    // The payload is checked for presence and size before the publisher is taken for a pin. Other
    // events go straight to the base class.
    CGfxConnexion* pin = payload && size == kBasePublisherRecordSize ? AsConnexion(publisher) : nullptr;
    if (pin && event == kAbonneEventSubscribed) {
        if (pin->IsInput()) {
            m_destination = pin;
        } else {
            m_source = pin;
            pin->CreateLinkList();
            if (CGfxGestLien* list = pin->GetLinkList())
                list->Add(this);
        }
        // Drawn over what the pin's view list holds before it.
        if (CGfxGestVue* list = pin->GetGestVue(); list && list->Find(this)) {
            // A list of one serves to move the link to the end of the view's list; it is emptied
            // again before it goes out of scope.
            CBaseGestObjet self;
            self.Add(this);
            self.MoveToEndInOrder(*list);
            self.RemoveAll();
        }
    } else if (pin && event == kAbonneEventUnsubscribed) {
        if (m_source) {
            // Read before the destination is disconnected, since the source needs this cell to
            // know which entry to drop. Had the destination left first, m_destination would be
            // null here and so would the cell.
            const E_CNX* cell = m_destination ? m_destination->GetInputSourceRecord() : nullptr;
            if (m_destination)
                m_destination->Disconnect(nullptr);
            m_source->Disconnect(cell);
        } else if (m_destination) {
            m_destination->Disconnect(nullptr);
        }
        // Only the pin that published the event is forgotten; the other pointer stays until its
        // own event comes.
        if (pin->IsInput()) {
            if (pin == m_destination)
                m_destination = nullptr;
        } else if (pin == m_source) {
            if (CGfxGestLien* list = pin->GetLinkList())
                list->Remove(this);
            m_source = nullptr;
        }
    }
    return CGfxForme::Notify(publisher, event, payload, size);
}

// --- Model questions --------------------------------------------------------------

int CGfxLien::GetLinkKind() const
{
    return m_source ? m_source->GetPinKind() : 0;
}

int CGfxLien::GetSourceGroup() const
{
    return m_source ? m_source->GetGroup() : 0;
}

bool CGfxLien::IsFlow() const
{
    return GetLinkKind() == gfxpin::kKindFlow;
}

// The style is held by the source's list. A link without a source or a list counts as drawn with
// lines.
bool CGfxLien::IsDrawnAsLine() const
{
    const CGfxGestLien* list = m_source ? m_source->GetLinkList() : nullptr;
    return !list || list->IsDrawnAsLines();
}

// Switches all links of the same source, as they share the list.
void CGfxLien::SetDrawAsLine(bool asLine)
{
    if (CGfxGestLien* list = m_source ? m_source->GetLinkList() : nullptr)
        list->SetDrawAsLines(asLine);
}

QString CGfxLien::GetLinkText() const
{
    const CGfxGestLien* list = m_source ? m_source->GetLinkList() : nullptr;
    return list ? list->GetText() : QString();
}

// Stores the text in the shared list and gives the source pin the same name. Without a list
// neither happens.
void CGfxLien::SetLinkText(const QString& text)
{
    CGfxGestLien* list = m_source ? m_source->GetLinkList() : nullptr;
    if (!list)
        return;
    list->SetText(text);
    m_source->Rename(text);
}

BaseRect CGfxLien::GetTextRect(int end) const
{
    BaseRect rect{};
    if (const CGfxLienText* text = end == 1 ? m_startText.get() : m_endText.get())
        text->GetBoundingRect(rect);
    return rect;
}

BaseRect CGfxLien::GetBoundsWithTexts() const
{
    BaseRect rect = m_rect;
    // An empty rectangle is not widened, or a link with no route would gain a box 8 units wide
    // around its corner.
    if (!gfx::IsRectEmpty(rect)) {
        rect.left -= 4;
        rect.top -= 4;
        rect.right += 4;
        rect.bottom += 4;
    }
    rect = gfx::UnionRect(rect, GetTextRect(1));
    return gfx::UnionRect(rect, GetTextRect(0));
}

// The owner of the link list comes first; the link's own list is the fallback.
CGfxGestVue* CGfxLien::GetViewList() const
{
    const CGfxGestLien* list = m_source ? m_source->GetLinkList() : nullptr;
    if (list && list->GetOwner())
        return list->GetOwner();
    return GetGestVue();
}

// Given one end of the link, answers with the block graphic at the other; an object that is
// neither end gives null.
CBaseObjet* CGfxLien::GetFarBlockGraphic(const CBaseObjet* from)
{
    CGfxConnexion* far = from == m_source ? m_destination : from == m_destination ? m_source : nullptr;
    if (!far)
        return nullptr;
    return far->GetBlockGraphic();
}

// In line form this asks the whole link list, not just this link. In text form the two text
// rectangles are joined to what the caller passed in, so the rectangle must be initialised
// beforehand.
void CGfxLien::GetBoundingRect(BaseRect& rect, int)
{
    if (IsDrawnAsLine()) {
        if (CGfxGestLien* list = m_source ? m_source->GetLinkList() : nullptr)
            list->GetBoundingRect(rect);
        return;
    }
    rect = gfx::UnionRect(rect, GetTextRect(1));
    rect = gfx::UnionRect(rect, GetTextRect(0));
}

void CGfxLien::ApplyValueChange(int32_t mode, int documentMode)
{
    if (!m_source)
        return;
    m_source->ApplyValueChange(mode, documentMode);
    // In edition mode the value change ends with the source pin; the blocks are not notified.
    if (documentMode == kFctModeEdition)
        return;
    constexpr uint32_t kStateUpdating = 3;
    constexpr uint32_t kStateSettled = 4;
    if (CFctBase* block = m_destination ? m_destination->GetBlock() : nullptr) {
        // The state word is set around the notification, so that whoever is told reads the
        // updating state, and the settled one afterwards. The destination's block goes before the
        // source's.
        block->SetStateWord(kStateUpdating);
        m_destination->NotifyBlock(3);
        block->SetStateWord(kStateSettled);
    }
    if (CFctBase* block = m_source->GetBlock()) {
        block->SetStateWord(kStateUpdating);
        block->NotifyViews(2, 1);
        block->SetStateWord(kStateSettled);
    }
}

void CGfxLien::InvalidateSegments()
{
    CGfxGestVue* list = GetGestVue();
    if (!list)
        return;
    // Written as i + 1 so that an empty route does not wrap the unsigned size; a single bend gives
    // no segment either.
    for (std::size_t i = 0; i + 1 < m_bends.size(); ++i) {
        // A segment may run leftwards or upwards: 50,20 to 10,20 becomes 10 to 50. It has no
        // height of its own, and the widening gives it an area to redraw.
        BaseRect rect = gfx::NormalizeRect({m_bends[i].x, m_bends[i].y, m_bends[i + 1].x, m_bends[i + 1].y});
        rect.left -= kHitHalfWidth;
        rect.top -= kHitHalfWidth;
        rect.right += kHitHalfWidth + 1;
        rect.bottom += kHitHalfWidth + 1;
        list->InvalidateDocRect(rect);
    }
}

void CGfxLien::NotifyChanged(int depth, uint32_t value)
{
    if (IsDrawnAsLine())
        InvalidateSegments();
    if (m_destination)
        m_destination->NotifyBlock(1);
    CGfxForme::NotifyChanged(depth, value);
}

// --- Moving -----------------------------------------------------------------------

void CGfxLien::Offset(BasePoint delta)
{
    if (m_startText)
        m_startText->Offset(delta);
    if (m_endText)
        m_endText->Offset(delta);
    const auto* document = dynamic_cast<const CIhmProjetDoc*>(GetActiveProjetDoc());
    if (document && document->IsSelectionMoving()) {
        ResetRoute(1);
        return;
    }
    // Two calls work together: this one leaves the bends alone and sets m_moveBends, and the next
    // one shifts them by its own delta. Without either flag the bends keep their place and just
    // the ends are fitted to the pins.
    if (m_skipNextMove) {
        m_skipNextMove = false;
        m_moveBends = true;
        return;
    }
    if (m_moveBends) {
        for (CCoude& bend : m_bends) {
            bend.x += delta.x;
            bend.y += delta.y;
        }
    }
    // After any shift the ends are set to the pins' present anchors, then the route is simplified;
    // both need two pins and a route.
    if (m_source && m_destination && !m_bends.empty()) {
        const BasePoint start = m_source->GetAnchorPoint();
        const BasePoint end = m_destination->GetAnchorPoint();
        UpdateEnds({start.x, start.y, 0}, {end.x, end.y, 0}, 1, PositionOf(m_source), PositionOf(m_destination),
                   Pitch());
        SimplifyRoute(1);
    }
    m_moveBends = false;
    if (CGfxGestVue* list = GetGestVue())
        list->InvalidateDocRect(GetBoundsWithTexts());
}

// --- Hit test ---------------------------------------------------------------------

bool CGfxLien::HitTest(BasePoint point) const
{
    if (m_bends.size() < 2)
        return false;
    if (!IsDrawnAsLine())
        return gfx::PointInRect(GetTextRect(1), point) || gfx::PointInRect(GetTextRect(0), point);
    const BaseRect pin = m_destination ? m_destination->GetHitRect() : BaseRect{};
    const int segments = GetSegmentCount();
    for (int i = 0; i < segments; ++i) {
        const BasePoint a = m_bends[i].Point();
        const BasePoint b = m_bends[i + 1].Point();
        BaseRect band;
        // Route segments run along an axis: equal y means horizontal, anything else is treated as
        // vertical.
        if (a.y == b.y)
            band = {std::min(a.x, b.x), a.y - kHitHalfWidth, std::max(a.x, b.x), a.y + kHitHalfWidth};
        else
            band = {a.x - kHitHalfWidth, std::min(a.y, b.y), a.x + kHitHalfWidth, std::max(a.y, b.y)};
        if (!gfx::IsRectEmpty(pin))
            band = SubtractRect(band, pin);
        if (!gfx::PointInRect(band, point))
            continue;
        m_hitIndex = i;
        // The segment with the bend before and after it, repeating the end bend where there is
        // none. With 4 bends, segment 0 gives bends 0, 0, 1, 2 and segment 2 gives 1, 2, 3, 3.
        m_hitPoints = {m_bends[i == 0 ? 0 : i - 1].Point(), a, b,
                       m_bends[static_cast<std::size_t>(i) + 2 < m_bends.size() ? i + 2 : i + 1].Point()};
        return true;
    }
    m_hitPoints = {m_bends.front().Point(), m_bends.front().Point(), m_bends.back().Point(), m_bends.back().Point()};
    return false;
}

// Reports the segment left by the last HitTest: 0 for vertical, 1 for horizontal, 2 when it has no
// length or is slanted. After a miss in line form the points are the first and last bends, so the
// result of HitTest has to be looked at first.
int CGfxLien::GetHitSegment(std::array<BasePoint, 4>& points) const
{
    points = m_hitPoints;
    if (points[1] == points[2])
        return 2;
    if (points[1].x == points[2].x)
        return 0;
    return points[1].y == points[2].y ? 1 : 2;
}

// --- Stream form ------------------------------------------------------------------

bool CGfxLien::Serialize(CBaseBuffer& stream)
{
    CGfxForme::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteByte(m_reversed ? 1 : 0);
        // The count is a 16-bit word, followed by 9 bytes for a bend: x, y and the flag.
        stream.WriteWord(static_cast<uint16_t>(m_bends.size()));
        for (const CCoude& bend : m_bends) {
            stream.WriteDword(static_cast<uint32_t>(bend.x));
            stream.WriteDword(static_cast<uint32_t>(bend.y));
            stream.WriteByte(bend.flag);
        }
        return true;
    }
    const uint8_t version = stream.GetFormatVersion();
    stream.RequireBytes(1);
    uint8_t reversed = 0;
    stream.ReadByte(reversed);
    m_reversed = reversed != 0;
    // Older streams carry another list of 8-byte entries ahead of the bends. It is skipped to
    // reach the real count: 3 entries make 24 bytes.
    if (version < kFirstArchiveWithBendFlags) {
        stream.RequireBytes(2);
        uint16_t old = 0;
        stream.ReadWord(old);
        stream.RequireBytes(uint64_t{old} * 8);
        stream.Skip(uint32_t{old} * 8);
    }
    stream.RequireBytes(2);
    uint16_t count = 0;
    stream.ReadWord(count);
    const bool flags = version >= kFirstArchiveWithBendFlags;
    // Asked for before memory is reserved and the loop starts. Three bends need 27 bytes with
    // flags and 24 without.
    stream.RequireBytes(uint64_t{count} * (flags ? 9 : 8));
    const int shift = version < kFirstArchiveWithSheetOrigin ? kOldArchiveShift : 0;
    m_bends.clear();
    m_bends.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        int32_t x = 0;
        int32_t y = 0;
        stream.ReadDword(x);
        stream.ReadDword(y);
        if (flags) {
            // The flag is read to keep the stream in step, then dropped: loaded bends start with
            // flag 0.
            uint8_t flag = 0;
            stream.ReadByte(flag);
        }
        // The shift for older archives applies to x alone.
        m_bends.push_back({x + shift, y, 0});
    }
    // A link needs at least one bend, as front and back below are undefined on an empty route.
    if (m_bends.empty())
        throw CFctInvalidArgument();
    // Copies, so that the values handed to UpdateEnds do not depend on the route it works on.
    const CCoude first = m_bends.front();
    const CCoude last = m_bends.back();
    UpdateEnds(first, last, 1, -1, -1, 0);
    return true;
}
