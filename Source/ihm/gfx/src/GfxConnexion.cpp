/*
 * Represents one pin of a block on a diagram. The pin holds its shape, group and index; its kind,
 * value, name and connection records belong to the block, and most calls forward to it with that
 * index and group. Subscription events set and clear m_block and m_linkList. Links subscribe to
 * the pins they join: an output gathers them in a link list of its own, and the removal of a link
 * also undoes the connection in the block. Without a block, queries give neutral answers and
 * changes do nothing.
 */
#include "gfx/GfxConnexion.h"

#include "BlockInstance.h"
#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctGestFonction.h"
#include "fct/FctServices.h"
#include "gfx/GfxConnexionValue.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxDeferredDelete.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmMasque.h"

namespace gfxpin {

PinStyle StyleOfKind(int kind)
{
    // One table for block pins and macro pins: every pin draws 2 wide; the
    // flow and analogue kinds are filled in their colour.
    switch (kind) {
    case kKindFlow: return {2, true, 0x00FFC000};
    case kKindAnalog16: return {2, true, 0x0000CE00};
    case kKindAnalog32: return {2, true, 0x0000F2FF};
    default: return {2, false, 0};
    }
}

}  // namespace gfxpin

// Block pins and macro pins both pass. Null and other kinds give null, so callers can hand in any
// subscriber or publisher.
CGfxConnexion* AsConnexion(CBaseObjet* object)
{
    if (!object)
        return nullptr;
    const uint32_t kind = object->GetKind();
    if (kind != BaseKind::kGfxConnexion && kind != BaseKind::kGfxMacroConnexion)
        return nullptr;
    return dynamic_cast<CGfxConnexion*>(object);
}

CGfxConnexion::CGfxConnexion() : CGfxConnexion(BaseKind::kGfxConnexion) {}

CGfxConnexion::CGfxConnexion(uint32_t kind) : TGfxFctObject(kind)
{
    m_shape = 1;
    m_penWidth = 2;
    m_hollow = true;
    m_penVisible = false;
    m_penColour = 0x000000;
    m_fillColour = 0xFFFFFF;
    m_label.SetPenVisible(false);
    m_label.SetHollow(true);
}

CGfxConnexion::~CGfxConnexion()
{
    LeaveOwner();
    // The links go first and leave the list as they go; the list then leaves
    // with the output and is freed once the operation destroying the pin
    // has returned.
    CGfxGestLien* list = m_linkList;
    // The local copy keeps the list reachable, since Notify clears m_linkList if the list
    // unsubscribes meanwhile. An input does not abandon the list: CreateLinkList makes none for
    // inputs, so the one it holds belongs to an output.
    DeleteAbonnes(this, 1, BaseKind::kGfxLien);
    if (list && !IsInput())
        list->Abandon();
    m_linkList = nullptr;
}

CGfxConnexion* CreateGfxConnexion(int group, int index, int position, BasePoint size, BasePoint topLeft)
{
    auto* pin = new CGfxConnexion;
    // The qualified calls go straight to CGfxObjet and past any override in the pin classes.
    pin->CGfxObjet::MoveTo(topLeft);
    pin->CGfxObjet::SetSize(size);
    pin->SetGroup(group);
    pin->SetIndex(index);
    pin->SetPosition(position);
    return pin;
}

void CGfxConnexion::SetVertical()
{
    CGfxObjet::SetSize({gfxpin::kVerticalWidth, gfxpin::kVerticalHeight});
}

// --- Stream form --------------------------------------------------------------

bool CGfxConnexion::LinksGoWithPin(CBaseBuffer& stream) const
{
    // In a file the pin is written without its links. Other media carry them, except for the inner
    // pins described below.
    if (stream.GetMedium() == kBaseMediumFile)
        return false;
    // A macro's inner pins travel inside its definition once that is in the
    // stream: writing their links again would bind them twice.
    const bool innerPin = m_block && m_block->IsInMacro() && !m_block->IsMacroType();
    return !(innerPin && stream.FindPositionOfKind(BaseKind::kMacroDef) != 0);
}

void CGfxConnexion::SerializeListRecords(CBaseBuffer& stream, bool withLinks)
{
    if (m_linkList) {
        // The order is part of the stream form: the list, its links, the subscribers of the list,
        // then those of the pin. Without links, the list alone is written.
        m_linkList->Serialize(stream);
        if (withLinks) {
            m_linkList->SerializeLinks(stream);
            SerializeListAbonne(stream, m_linkList, 1);
        }
    }
    if (withLinks)
        SerializeListAbonne(stream, this, 1);
}

bool CGfxConnexion::Serialize(CBaseBuffer& stream)
{
    CGfxObjet::Serialize(stream);
    if (stream.IsStoring()) {
        // The group keeps 8 bits and the index 16, so an index of 70000 would come back as 4464.
        // The position is not written.
        stream.WriteByte(static_cast<uint8_t>(m_group));
        stream.WriteWord(static_cast<uint16_t>(m_index));
        SerializeListRecords(stream, LinksGoWithPin(stream));
        return true;
    }
    // One byte of group and two of index, in the order they were stored. The list records are not
    // read here.
    stream.RequireBytes(3);
    uint8_t group = 0;
    uint16_t index = 0;
    stream.ReadByte(group);
    stream.ReadWord(index);
    m_group = group;
    m_index = index;
    return true;
}

void CGfxConnexion::CopyFrom(const CBaseObjet& source)
{
    CGfxForme::CopyFrom(source);
    if (const auto* other = dynamic_cast<const CGfxConnexion*>(&source)) {
        // The block and the link list are not copied: the new pin stays unbound until its own
        // subscriptions reach Notify.
        m_group = other->m_group;
        m_index = other->m_index;
        m_position = other->m_position;
    }
}

// --- Subscriptions --------------------------------------------------------------

int CGfxConnexion::Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size)
{
    // Bindings change only on a full subscription record. Whatever the event, the base class still
    // receives it at the end.
    const bool fromRecord = payload && size == kBasePublisherRecordSize && publisher;
    if (fromRecord && event == kAbonneEventSubscribed) {
        if (publisher->GetKind() == BaseKind::kBlock)
            m_block = AsBlock(publisher);
        else if (publisher->GetKind() == BaseKind::kGestLien)
            m_linkList = AsGestLien(publisher);
    } else if (fromRecord && event == kAbonneEventUnsubscribed) {
        if (publisher == m_linkList) {
            m_linkList = nullptr;
        } else if (publisher->GetKind() == BaseKind::kBlock && AsBlock(publisher) == m_block) {
            // The links must go while m_block is still set: OnSubscriberRemoved releases each
            // connection through Disconnect, which does nothing without a block.
            DeleteAbonnes(this, 1, BaseKind::kGfxLien);
            m_block = nullptr;
        }
    }
    return CGfxForme::Notify(publisher, event, payload, size);
}

void CGfxConnexion::OnSubscriberRemoved(CBaseAbonne* subscriber)
{
    CGfxForme::OnSubscriberRemoved(subscriber);
    CGfxLien* link = AsLien(subscriber);
    if (!link)
        return;
    CGfxConnexion* destination = link->GetDestination();
    // The last link toward a macro pin leaves the output its name.
    QString keptName;
    bool keepName = false;
    if (!IsInput() && destination && destination->GetKind() == BaseKind::kGfxMacroConnexion) {
        // The removed link may or may not still be in the list, so it is discounted only if found.
        // One link still listed gives 1 - 1 = 0 others, and the name is kept; two give 1, and it
        // is not.
        const int others = m_linkList ? m_linkList->GetCount() - (m_linkList->Find(link) ? 1 : 0) : 0;
        if (others == 0) {
            // Read before Disconnect and written back after it, so the name survives whatever the
            // block does to it on disconnection.
            keptName = GetName();
            keepName = true;
        }
    }
    const E_CNX* record = nullptr;
    // The destination's input cell tells the block which connection to drop. For a macro pin, or
    // with no destination, the record stays null.
    if (destination && destination->GetKind() == BaseKind::kGfxConnexion)
        record = destination->GetInputSourceRecord();
    Disconnect(record);
    if (keepName && m_block && !keptName.isEmpty())
        m_block->SetPinName(GetIndex(), GetGroup(), keptName.toLatin1().constData());
}

// --- Geometry -----------------------------------------------------------------

char CGfxConnexion::GetSide() const
{
    if (!m_block)
        return 'L';
    // Lower-case sides are folded to capitals, so 'u' and 'U' are the same side to GetHitRect.
    const char side = m_block->GetPinSide(GetIndex(), GetGroup());
    return static_cast<char>(side >= 'a' && side <= 'z' ? side - 'a' + 'A' : side);
}

BasePoint CGfxConnexion::GetAnchorPoint() const
{
    // Flow pins anchor at the middle of the bottom edge, the others at the right edge just below
    // the middle. For a pin at {10, 20, 20, 30} that gives (15, 29) or (19, 26).
    if (GetPinKind() == gfxpin::kKindFlow)
        return {(m_rect.left + m_rect.right) / 2, m_rect.bottom - 1};
    return {m_rect.right - 1, (m_rect.top + m_rect.bottom) / 2 + 1};
}

BaseRect CGfxConnexion::GetHitRect() const
{
    BaseRect rect = m_rect;
    if (!m_block)
        return rect;
    // The pin grows by one unit at both ends of the axis it points along: {10, 20, 20, 30} becomes
    // {9, 20, 21, 30} on side L and {10, 19, 20, 31} on side U.
    const char side = GetSide();
    if (side == 'U' || side == 'D') {
        rect.top -= 1;
        rect.bottom += 1;
    } else {
        rect.left -= 1;
        rect.right += 1;
    }
    return rect;
}

bool CGfxConnexion::HitTest(BasePoint point) const
{
    return gfx::PointInRect(GetHitRect(), point);
}

void CGfxConnexion::GetBoundingRect(BaseRect& rect, int depth)
{
    CGfxForme::GetBoundingRect(rect, depth);
    // The value box counts only while the view shows live values, so that a hidden value does not
    // enlarge the pin.
    if (m_valueDisplay && ShowsLiveValues(GetView())) {
        BaseRect box;
        m_valueDisplay->GetBoundingRect(box, 0);
        rect = gfx::UnionRect(rect, box);
    }
}

uint32_t CGfxConnexion::GetMaskKind() const
{
    // A block with a physical output but of neither family falls through to the plain pin mask.
    if (m_block && m_block->HasPhysicalOutput()) {
        if (m_block->GetFamily() == kFamilyStandard)
            return gfxmask::kBoundInputOnTerminal;
        if (m_block->GetFamily() == kFamilyStandardPictures)
            return gfxmask::kBoundOutputOnTerminal;
    }
    return gfxmask::kPin;
}

void CGfxConnexion::SetOwner(CBaseGestObjet* list, uint8_t flag)
{
    CGfxForme::SetOwner(list, flag);
    // The link list follows the pin to its new owner. If that is not a CGfxGestVue the cast gives
    // null, and the link list is left without one.
    if (m_linkList)
        m_linkList->SetOwner(dynamic_cast<CGfxGestVue*>(list));
}

void CGfxConnexion::NotifyChanged(int depth, uint32_t value)
{
    CGfxGestVue* list = GetGestVue();
    if (m_valueDisplay && list) {
        BaseRect dirty;
        m_valueDisplay->GetBoundingRect(dirty, 0);
        if (!IsInput() && m_linkList) {
            for (CBaseObjet* member : m_linkList->Elements()) {
                const CGfxLien* link = AsLien(member);
                // Both ends of each link are tried and this pin is skipped. The qualified call
                // uses the plain shape bounds, without the other pin's value box.
                for (CGfxConnexion* end : {link ? link->GetSource() : nullptr, link ? link->GetDestination() : nullptr}) {
                    if (end && end != this)
                        end->CGfxForme::GetBoundingRect(dirty, 0);
                }
            }
        }
        list->InvalidateDocRect(dirty);
    }
    CGfxForme::NotifyChanged(depth, value);
}

// --- The block's pin ------------------------------------------------------------

int CGfxConnexion::GetPinKind() const
{
    return m_block ? m_block->GetPinKind(GetIndex(), GetGroup()) : 0;
}

uint32_t CGfxConnexion::GetBlockFamily() const
{
    return m_block ? m_block->GetFamily() : 0;
}

void CGfxConnexion::ApplyKindStyle()
{
    // Needs an active document as well as a block. Kinds without a fill change the pen width
    // alone; colour and hollow state stay as they were.
    if (!GetActiveProjetDoc() || !m_block)
        return;
    const gfxpin::PinStyle style = gfxpin::StyleOfKind(GetPinKind());
    m_penWidth = style.penWidth;
    if (style.filled) {
        m_fillColour = style.fill;
        m_hollow = false;
    }
}

bool CGfxConnexion::IsConnected() const
{
    if (!m_block)
        return false;
    switch (GetGroup()) {
    case kPinGroupInput: {
        // An input counts as connected when its cell has either source set, an output or a PS pin
        // when its record has a non-zero Nb_e. Other groups are never connected.
        const E_CNX* cell = GetInputSourceRecord();
        return cell && (cell->SourceS || cell->SourcePs);
    }
    case kPinGroupOutput: {
        const S_CNX* record = GetOutputRecord();
        return record && record->Nb_e != 0;
    }
    case kPinGroupPs: {
        const PS_CNX* record = GetPsRecord();
        return record && record->Nb_e != 0;
    }
    default:
        return false;
    }
}

S_CNX* CGfxConnexion::GetOutputRecord() const
{
    return m_block ? m_block->GetOutputRecord(GetIndex()) : nullptr;
}

E_CNX* CGfxConnexion::GetInputSourceRecord() const
{
    return m_block ? m_block->GetInputCell(GetIndex()) : nullptr;
}

PS_CNX* CGfxConnexion::GetPsRecord() const
{
    return m_block ? m_block->GetPsRecord(GetIndex()) : nullptr;
}

S_CNX* CGfxConnexion::AddOutputDestination(E_CNX* cell)
{
    return m_block ? m_block->AddOutputDestination(cell, GetIndex()) : nullptr;
}

PS_CNX* CGfxConnexion::AddPsDestination(E_CNX* cell)
{
    return m_block ? m_block->AddPsDestination(cell, GetIndex()) : nullptr;
}

E_CNX* CGfxConnexion::ConnectSourcePs(PS_CNX* record)
{
    if (!m_block)
        return nullptr;
    // An input already connected keeps its source, and the existing cell is returned as if it had
    // just been made. To change the source, call Disconnect first. ConnectSourceOutput follows the
    // same rule.
    if (IsConnected())
        return GetInputSourceRecord();
    return m_block->SetInputSourcePs(record, GetIndex());
}

E_CNX* CGfxConnexion::ConnectSourceOutput(S_CNX* record)
{
    if (!m_block)
        return nullptr;
    if (IsConnected())
        return GetInputSourceRecord();
    return m_block->SetInputSourceOutput(record, GetIndex());
}

void CGfxConnexion::Disconnect(const E_CNX* record)
{
    if (!m_block)
        return;
    m_block->Disconnect(GetIndex(), GetGroup(), record);
    // An input also leaves the link list it had joined. An output keeps its own, since other links
    // may still be in it.
    if (IsInput() && m_linkList)
        UnsubscribeAbonne(m_linkList, this);
}

int32_t CGfxConnexion::GetValue() const
{
    return m_block ? m_block->GetPinValue(GetIndex(), GetGroup()) : 0;
}

int32_t CGfxConnexion::GetShownValue(IGfxDiagramView* view) const
{
    // During a power cut, inputs that drive a controller output show 0. The stored value is not
    // touched, and GetValue still returns it.
    if (IsInput() && m_block && DrivesControllerOutput(*m_block) && ShowsPowerCut(view))
        return 0;
    return GetValue();
}

void CGfxConnexion::SetValue(int32_t value)
{
    if (m_block)
        m_block->StorePinValue(GetIndex(), GetGroup(), value, false);
}

int32_t CGfxConnexion::GetState() const
{
    return m_block ? m_block->GetPinState(GetIndex(), GetGroup()) : 0;
}

void CGfxConnexion::SetState(int32_t state)
{
    if (m_block)
        m_block->SetPinState(GetIndex(), GetGroup(), state);
}

// --- Links ----------------------------------------------------------------------

void CGfxConnexion::DeleteLinks()
{
    DeleteAbonnes(this, 1, BaseKind::kGfxLien);
}

void CGfxConnexion::CreateLinkList()
{
    if (IsInput() || m_linkList)
        return;
    auto* list = new CGfxGestLien;
    // m_linkList is not assigned here: the subscription comes back through Notify, which sets it.
    // The owner is given before that, so the list is ready when the pin receives it.
    list->SetOwner(GetGestVue());
    SubscribeAbonne(list, this);
}

CGfxObjet* CGfxConnexion::GetBlockGraphic() const
{
    if (!m_block)
        return nullptr;
    CBaseGestObjet graphics;
    CollectAbonnes(m_block, graphics, 1, BaseKind::kGfxFonction);
    // A block can have several graphics; the right one is the graphic this pin is subscribed to.
    // Null when there is none.
    for (CBaseObjet* graphic : graphics.Elements())
        if (IsAbonne(graphic, this))
            return AsGfx(graphic);
    return nullptr;
}

CGfxLien* CGfxConnexion::GetFirstLink() const
{
    CBaseListAbonne* followers = FindListAbonne(const_cast<CGfxConnexion*>(this));
    if (!followers)
        return nullptr;
    // Followers can be of other kinds than links, so those AsLien rejects are passed over.
    for (CBaseObjet* member : followers->Elements())
        if (CGfxLien* link = AsLien(member))
            return link;
    return nullptr;
}

CGfxConnexion* CGfxConnexion::GetLinkedPin() const
{
    const CGfxLien* link = GetFirstLink();
    if (!link)
        return nullptr;
    // Gives the opposite end of the first link, so an output with several links yields just one of
    // its destinations.
    return IsInput() ? link->GetSource() : link->GetDestination();
}

bool CGfxConnexion::AcceptAutoLabel(const QString& label)
{
    // Refused for inputs and for outputs without links. Otherwise the pin, its destinations and
    // the link list all take the same label.
    if (IsInput() || !m_linkList || m_linkList->GetCount() == 0)
        return false;
    Rename(label);
    m_linkList->SetText(label);
    return true;
}

// --- Names ----------------------------------------------------------------------

void CGfxConnexion::SetName(const QString& name)
{
    // The Latin-1 bytes live only until the call returns, and characters outside Latin-1 do not
    // survive the conversion.
    if (m_block)
        m_block->SetPinName(GetIndex(), GetGroup(), name.toLatin1().constData());
}

QString CGfxConnexion::MakeDefaultName()
{
    IFctDocument* document = GetActiveProjetDoc();
    // The label counter belongs to the program's block list, so without an active document holding
    // one the result is an empty string. The name is returned and not applied.
    auto* program = document ? dynamic_cast<CFctGestFonction*>(document->GetBlockList()) : nullptr;
    if (!m_block || !program)
        return {};
    return QString::fromLatin1(m_block->MakeDefaultPinName(GetIndex(), GetGroup(), program->GetLabelCounter()));
}

QString CGfxConnexion::GetName() const
{
    const char* name = m_block ? m_block->GetPinName(GetIndex(), GetGroup()) : nullptr;
    return name ? QString::fromLatin1(name) : QString();
}

void CGfxConnexion::FreeName()
{
    if (m_block)
        m_block->FreePinName(GetIndex(), GetGroup());
}

int CGfxConnexion::Rename(const QString& name)
{
    // Names spread from the output, so an input is refused; it receives its name through
    // PassNameToDestinations. An output needs a link list even if that is empty.
    if (IsInput() || !m_block || !m_linkList)
        return 0;
    // The old name is released before the new one is stored, and the destinations are renamed in
    // the same order.
    FreeName();
    SetName(name);
    PassNameToDestinations(name);
    return 1;
}

void CGfxConnexion::PassNameToDestinations(const QString& name)
{
    CGfxGestVue* list = GetGestVue();
    if (CGfxLien* first = GetFirstLink(); first && list)
        list->InvalidateDocRect(first->GetTextRect(1));
    CBaseGestObjet links;
    // The links are gathered in a local list first, so the loop does not walk the pin's own
    // subscriber list while names change.
    CollectAbonnes(this, links, 1, BaseKind::kGfxLien);
    for (CBaseObjet* member : links.Elements()) {
        CGfxConnexion* destination = AsLien(member)->GetDestination();
        // A destination with no block has nowhere to store a name and is skipped.
        if (!destination || !destination->GetBlock())
            continue;
        destination->FreeName();
        destination->SetName(name);
        if (CGfxLien* first = destination->GetFirstLink(); first && list)
            list->InvalidateDocRect(first->GetTextRect(0));
    }
}

// --- Label ----------------------------------------------------------------------

QString CGfxConnexion::LabelFromBlock(CFctBase* block, int index, int group) const
{
    QString text;
    // Plugin blocks take the label from the model's pin name, cut by StripUpToUnderscore; a null
    // name becomes an empty label. In both branches a group that is neither input nor output is
    // treated as PS.
    if (block->GetFamily() == kFamilyPlugin) {
        const char* model = group == kPinGroupInput    ? block->GetInputModelName(index)
                            : group == kPinGroupOutput ? block->GetOutputModelName(index)
                                                       : block->GetPsModelName(index);
        return CFctBase::StripUpToUnderscore(QString::fromLatin1(model ? model : ""));
    }
    if (group == kPinGroupInput)
        block->GetInputLabel(index, text);
    else if (group == kPinGroupOutput)
        block->GetOutputLabel(index, text);
    else
        block->GetPsLabel(index, text);
    return text;
}

const QString* CGfxConnexion::GetText()
{
    if (!m_block)
        return nullptr;
    // Rebuilt on each call, so the text follows the block. The pointer refers to the pin's own
    // cache: its content changes at the next call, and it must not outlive the pin.
    m_textCache = LabelFromBlock(m_block, GetIndex(), GetGroup());
    return &m_textCache;
}

BasePoint CGfxConnexion::GetLabelOffset() const
{
    const BaseRect& note = m_label.Rect();
    if (m_label.GetNoteText().isEmpty() || gfx::IsRectEmpty(note))
        return {0, 0};
    const int w = note.right - note.left;
    const int h = note.bottom - note.top;
    const BasePoint anchor = GetAnchorPoint();
    // The label stands 5 units outside the pin, right of an input and left of an output, centred
    // on the anchor's height. With a pin at {10, 20, 20, 30}, not a flow pin, and a note of 40 by
    // 12, an input gives (25, 20) and an output (-35, 20).
    const int x = IsInput() ? m_rect.right + 5 : m_rect.left - w - 5;
    return {x, anchor.y - h / 2};
}
