/*
 * Implements the pin that stands, on a macro's own sheet, for one input or output of that macro.
 * The pin refers to a description in the macro definition, m_external, which leads on to a pin of
 * a block inside the macro: kind and name are taken from there, while value and state come from
 * the pin at the other end of the link. It is bound by AttachExternalLink, or after loading by
 * Serialize followed by PostLoad. Removing its link takes the pin out of the definition and its
 * instances, and then usually deletes it.
 */
#include "gfx/GfxMacroConnexion.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/FctGfx.h"
#include "fct/FctLien.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctMacroView.h"
#include "fct/FctServices.h"
#include "gfx/GfxAppHost.h"
#include "gfx/GfxConnexionValue.h"
#include "gfx/GfxDeferredDelete.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxDrawPrimitives.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmZoomMapping.h"

#include <algorithm>

using namespace k52::platform;

namespace {

constexpr uint32_t kNumberMaskLow = 0xFF;

// Invitation texts of an unbound pin: "Connect a link to this connection to
// create a new ...".
constexpr uint32_t kTextNewLogicInput = 41640;
constexpr uint32_t kTextNewLogicOutput = 41641;
constexpr uint32_t kTextNewAnalog16Input = 41642;
constexpr uint32_t kTextNewAnalog16Output = 41643;
constexpr uint32_t kTextNewAnalog32Input = 10035;
constexpr uint32_t kTextNewAnalog32Output = 10036;

// By group and kind.
uint32_t InvitationText(int group, int kind)
{
    // The sides swap here: a pin that receives a link on the macro's sheet is an output of the
    // macro seen from outside, so the input group gets the output texts. Kinds other than logic
    // and analog 32 fall back to the analog 16 text.
    if (group == kPinGroupInput)
        return kind == gfxpin::kKindLogic       ? kTextNewLogicOutput
               : kind == gfxpin::kKindAnalog32 ? kTextNewAnalog32Output
                                                : kTextNewAnalog16Output;
    return kind == gfxpin::kKindLogic       ? kTextNewLogicInput
           : kind == gfxpin::kKindAnalog32 ? kTextNewAnalog32Input
                                            : kTextNewAnalog16Input;
}

}  // namespace

CGfxMacroConnexion::CGfxMacroConnexion() : CGfxConnexion(BaseKind::kGfxMacroConnexion)
{
    m_group = kUnbound;
    m_index = 0;
    MakeValueDisplay();
}

CGfxMacroConnexion::~CGfxMacroConnexion()
{
    // DetachAndDefer may have queued this pin. If it is destroyed earlier by another path, the
    // queue must forget it, or it would delete the same object again.
    gfx::CancelDeferredDelete(this);
    LeaveOwner();
}

CGfxMacroConnexion* CreateGfxMacroConnexion(int group, int index, BasePoint size, BasePoint topLeft)
{
    auto* pin = new CGfxMacroConnexion;
    // The qualified calls run the CGfxObjet versions and bypass overrides in the classes derived
    // from it.
    pin->CGfxObjet::MoveTo(topLeft);
    pin->CGfxObjet::SetSize(size);
    pin->m_group = group;
    pin->SetIndex(index);
    return pin;
}

// --- The definition -----------------------------------------------------------------

CFctMacroDef* CGfxMacroConnexion::GetMacroDef() const
{
    // A definition is found only while the pin sits in a macro view; elsewhere the result is null,
    // and everything that depends on the inner block falls back.
    IGfxDiagramView* view = GetView();
    return view && view->GetViewKind() == BaseKind::kMacroView ? view->GetShownMacroDef() : nullptr;
}

CFctBase* CGfxMacroConnexion::GetInnerBlock() const
{
    // A block is returned only if m_external is set. Callers rely on this: they test the block
    // alone and then dereference m_external.
    CFctMacroDef* definition = m_external ? GetMacroDef() : nullptr;
    return definition ? definition->FindPinBlock(*m_external) : nullptr;
}

void CGfxMacroConnexion::AttachExternalLink(CFctLienExterne* link)
{
    m_external = link;
    // m_external must be set before this point, since GetName and MakeDefaultName both reach the
    // inner block through it. MakeDefaultName reads the label counter without advancing it; the
    // step below does that so the next pin gets another number. The counter wraps from 65535 to 0.
    RefreshFromExternalLink();
    if (link && GetName().isEmpty()) {
        MakeDefaultName();
        IFctDocument* document = GetActiveProjetDoc();
        if (auto* program = document ? dynamic_cast<CFctGestFonction*>(document->GetBlockList()) : nullptr)
            program->SetLabelCounter(static_cast<uint16_t>(program->GetLabelCounter() + 1));
    }
}

void CGfxMacroConnexion::RefreshFromExternalLink()
{
    // These copies of the description's keys are what BindToDefinition searches with after a load,
    // when the pointer itself no longer exists.
    m_index = m_external ? m_external->m_macroPin : kUnbound;
    m_externalGroup = m_external ? m_external->m_pinGroup : kUnbound;
}

void CGfxMacroConnexion::PostLoad(CBaseBuffer& stream)
{
    CGfxConnexion::PostLoad(stream);
    IGfxDiagramView* view = GetView();
    CFctMacroDef* definition = GetMacroDef();
    // During loading the view may not show the macro definition yet, so the host is asked for the
    // one open for this view.
    if (!definition)
        if (IGfxAppHost* host = GetGfxAppHost())
            definition = host->FindOpenMacroDef(view);
    if (definition)
        BindToDefinition(*definition);
}

bool CGfxMacroConnexion::BindToDefinition(CFctMacroDef& definition)
{
    // When no description matches, m_external stays null and the pin behaves as unbound, showing
    // its invitation text.
    m_external = definition.FindPinDescription(static_cast<int>(m_externalGroup), m_index);
    return m_external != nullptr;
}

// Copies nothing: the target keeps its own group, index and binding.
void CGfxMacroConnexion::CopyFrom(const CBaseObjet&) {}

// --- Stream form ------------------------------------------------------------------

bool CGfxMacroConnexion::Serialize(CBaseBuffer& stream)
{
    CGfxObjet::Serialize(stream);
    if (stream.IsStoring()) {
        // The description is the authority on the group, so the copy is refreshed just before it
        // is written.
        if (m_external)
            m_externalGroup = m_external->m_pinGroup;
        stream.WriteByte(static_cast<uint8_t>(m_group));
        stream.WriteWord(static_cast<uint16_t>(m_index));
        stream.WriteDword(m_kindCache);
        stream.WriteByte(static_cast<uint8_t>(m_externalGroup));
        stream.WriteString(m_name);
        if (m_linkList) {
            m_linkList->Serialize(stream);
            SerializeListAbonne(stream, m_linkList, 1);
        }
        return true;
    }
    // The fixed part is 1 + 2 + 4 + 1 = 8 bytes: group, index, kind and external group. Widths and
    // order must match the writing branch above; the name follows and is not counted.
    stream.RequireBytes(8);
    // Locals of the exact stream widths receive the data, which is then widened into the members.
    uint8_t group = 0;
    uint16_t index = 0;
    uint32_t kind = 0;
    uint8_t externalGroup = 0;
    stream.ReadByte(group);
    stream.ReadWord(index);
    stream.ReadDword(kind);
    stream.ReadByte(externalGroup);
    stream.ReadString(m_name);
    m_group = group;
    m_index = index;
    m_kindCache = kind;
    m_externalGroup = externalGroup;
    return true;
}

// --- Subscriptions ----------------------------------------------------------------

int CGfxMacroConnexion::Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size)
{
    // The payload counts as a publisher record only at its exact size, and publisher is tested
    // before its kind is read.
    const bool fromList = payload && size == kBasePublisherRecordSize && publisher &&
                          publisher->GetKind() == BaseKind::kGestLien;
    // The pin learns of its link list through these events. An unsubscription clears the pointer
    // only if it concerns the list held now, so leaving another list does no harm to it. The base
    // class sees the event in either case.
    if (fromList && event == kAbonneEventSubscribed)
        m_linkList = AsGestLien(publisher);
    else if (fromList && event == kAbonneEventUnsubscribed && publisher == m_linkList)
        m_linkList = nullptr;
    return CGfxForme::Notify(publisher, event, payload, size);
}

void CGfxMacroConnexion::OnSubscriberRemoved(CBaseAbonne* subscriber)
{
    CGfxForme::OnSubscriberRemoved(subscriber);
    CFctMacroDef* definition = GetMacroDef();
    // Only the loss of a link on a bound pin, in a view that shows the macro, removes the macro's
    // pin; other subscribers may leave without effect here.
    if (!AsLien(subscriber) || !m_external || !definition)
        return;
    const int group = m_external->m_pinGroup;
    const int macroPin = m_external->m_macroPin;
    // Collected before the definition changes, because the same instances are needed twice: to
    // delete their pins and to lay them out again.
    const std::vector<CFctMacro*> instances = definition->CollectMacroInstances();
    if (IFctGfxFactory* factory = GetFctGfxFactory()) {
        for (CFctMacro* macro : instances) {
            CBaseGestObjet graphics;
            CollectAbonnes(macro, graphics, 1, BaseKind::kGfxFonction);
            for (CBaseObjet* graphic : graphics.Elements()) {
                // The points are gathered into a separate list first, so that deleting one does
                // not disturb the subscriptions being walked. With macroPin 2, the pins of the
                // same group with index 2 go.
                CBaseGestObjet points;
                CollectAbonnes(graphic, points, 1, BaseKind::kGfxConnexion);
                for (CBaseObjet* point : points.Elements()) {
                    const CGfxConnexion* pin = AsConnexion(point);
                    if (pin && pin->GetGroup() == group && pin->GetIndex() == macroPin)
                        factory->DeleteGfx(static_cast<CBaseAbonne*>(point));
                }
            }
        }
    }
    // The order matters: the graphics of the pin go first, then its description, and the instances
    // are laid out last, from a definition that no longer has the pin.
    definition->RemovePin(m_external);
    for (CFctMacro* macro : instances)
        macro->RelayoutAllConnexions();
    // The description has been removed from the definition, so the pointer must not be used again.
    m_external = nullptr;
    m_index = kUnbound;
    IGfxDiagramView* view = GetView();
    // A pin from which a link is being drawn stays alive, now unbound, because the view still
    // points to it.
    if (view && view->GetLinkStart() == this)
        return;
    // The area is taken and invalidated while the pin is still in its list; DetachAndDefer makes
    // it leave.
    BaseRect bounds{};
    GetBoundingRect(bounds, 0);
    if (CGfxGestVue* list = GetGestVue())
        list->InvalidateDocRect(bounds);
    DetachAndDefer();
}

void CGfxMacroConnexion::DetachAndDefer()
{
    // Callers up the stack (the link being removed) still hold the pin: it
    // leaves its view and publishers now and is freed afterwards.
    LeaveOwner();
    UnsubscribeAbonneEverywhere(this);
    gfx::DeferDelete(this);
}

// --- Geometry ---------------------------------------------------------------------

BaseRect CGfxMacroConnexion::GetLabelArea() const
{
    // The area is 11 units high and starts 5 above the pin's top: a top of 20 gives 15 to 26. It
    // lies to the right of an input-group pin and to the left of the others, kLabelGap away from
    // it.
    const int top = m_rect.top - 5;
    if (m_group == kPinGroupInput)
        return {m_rect.right + kLabelGap, top, m_rect.right + kLabelGap + kLabelWidth, top + 11};
    return {m_rect.left - kLabelGap - kLabelWidth, top, m_rect.left - kLabelGap, top + 11};
}

void CGfxMacroConnexion::DrawLabel(IDrawSurface& surface, IGfxDiagramView* view)
{
    const QString* text = GetText();
    SetLabelText(text ? *text : QString());
    const QString& label = m_label.GetNoteText();
    if (!view || label.isEmpty())
        return;
    BaseRect area = GetLabelArea();
    // The view shows nothing left of the document's origin, one unit short
    // of the area of a pin on the sheet's left edge.
    area.left = std::max(area.left, 0);
    const BaseRect room = view->GetZoomMapping().DocToClientRectNoScroll(area);
    // The font must be selected before the measuring call below, which draws nothing and only
    // fills in the size of the line.
    surface.SetFontTenths(view->GetTextFont());
    SurfaceRect line{};
    surface.DrawTextInRect(gfx::TextView(label), line, kTextSingleLine | kTextCalcRect);
    // A line of the font is a little taller than the area at some zooms:
    // centred on it, and never cut to its height.
    const int top = (room.top + room.bottom - line.Height()) / 2;
    // With room from 100 to 111 and a line height of 15, top is (211 - 15) / 2 = 98 and the box
    // ends at 113, two units over on either side.
    SurfaceRect box{room.left, top, room.right, top + line.Height()};
    // Cutting the area at the left edge can leave it no width at all.
    if (box.Width() <= 0 || !surface.IsRectVisible(box))
        return;
    surface.SetBackgroundMode(false);
    surface.SetColour(0x000000);
    // The text hugs the pin: left-aligned where the label is to its right, right-aligned where it
    // is to its left.
    const unsigned againstThePin = IsInput() ? 0 : kTextRight;
    surface.DrawTextInRect(gfx::TextView(label), box, kTextSingleLine | kTextEndEllipsis | againstThePin);
}

bool CGfxMacroConnexion::HitTest(BasePoint point) const
{
    if (!m_visible)
        return false;
    // The union also covers the gap between pin and label, so a click there hits the pin.
    return gfx::PointInRect(gfx::UnionRect(GetHitRect(), GetLabelArea()), point);
}

void CGfxMacroConnexion::GetBoundingRect(BaseRect& rect, int depth)
{
    CGfxObjet::GetBoundingRect(rect, depth);
    // The label lies outside the pin's own rectangle. Without it, invalidating these bounds would
    // leave old text on the screen.
    rect = gfx::UnionRect(rect, GetLabelArea());
}

// --- Texts and kinds ----------------------------------------------------------------

const QString* CGfxMacroConnexion::GetText()
{
    // The order sets the priority: invitation text for an unbound pin, then the label stored in
    // the description, then one derived from the inner block. The result points to m_textCache, so
    // the next call may overwrite it; null means that no text can be determined.
    if (!m_external) {
        m_textCache = LoadResString(InvitationText(m_group, GetPinKind()));
        return &m_textCache;
    }
    if (!GetMacroDef())
        return nullptr;
    if (!m_external->m_label.isEmpty()) {
        m_textCache = m_external->m_label;
        return &m_textCache;
    }
    CFctBase* inner = GetInnerBlock();
    if (!inner)
        return nullptr;
    m_textCache = LabelFromBlock(inner, m_external->m_innerPin, m_external->m_pinGroup);
    return &m_textCache;
}

int CGfxMacroConnexion::GetPinKind() const
{
    // The kind is remembered each time the inner block can be reached. Without a block the last
    // known kind is returned, which is also the one Serialize saves.
    if (CFctBase* inner = GetInnerBlock()) {
        m_kindCache = static_cast<uint32_t>(inner->GetPinKind(m_external->m_innerPin, m_external->m_pinGroup));
        return static_cast<int>(m_kindCache);
    }
    return static_cast<int>(m_kindCache);
}

void CGfxMacroConnexion::ApplyKindStyle()
{
    CFctBase* inner = GetInnerBlock();
    // A bound pin whose block cannot be reached keeps its present look; an unbound one is styled
    // from the cached kind.
    if (m_external && !inner)
        return;
    const int kind = GetPinKind();
    const gfxpin::PinStyle style = gfxpin::StyleOfKind(kind);
    m_penWidth = style.penWidth;
    // A flow pin takes the pen width but keeps its fill as it was.
    if (style.filled && kind != gfxpin::kKindFlow) {
        m_fillColour = style.fill;
        m_hollow = false;
    }
}

bool CGfxMacroConnexion::IsConnected() const
{
    // A link alone is not enough; the pin must also be bound to a description.
    return GetFirstLink() && m_external;
}

int CGfxMacroConnexion::GetIndex() const
{
    // An unbound pin reports 0 here even when m_index holds kUnbound, so 0 does not prove a
    // binding.
    return m_external ? m_external->m_macroPin : 0;
}

void CGfxMacroConnexion::ApplyValueChange(int32_t mode, int documentMode)
{
    // An input hands the change to the pin that feeds it; any other pin goes through GetForcedPin
    // to reach the source outside the macro.
    if (IsInput())
        ForwardToSource(mode, documentMode, BaseKind::kMacroView);
    else
        ForceValue(mode, documentMode, false);
}

void CGfxMacroConnexion::ForceValue(int mode, int documentMode, bool noDialog)
{
    if (CGfxConnexion* feeding = GetForcedPin())
        feeding->ForceValue(mode, documentMode, noDialog);
}

CGfxConnexion* CGfxMacroConnexion::GetForcedPin()
{
    // Inside the macro an input holds no value of its own: its inner blocks
    // read the output that the program links to that input of the macro
    // shown, and the program's sheet holds the pin of that input.
    CFctMacroDef* definition = m_external && !IsInput() ? GetMacroDef() : nullptr;
    // A definition can have several instances, each fed by different links, so the search starts
    // from the one instance the view is showing.
    const IFctMacroView* macroView = definition ? definition->GetMacroView() : nullptr;
    CFctMacro* macro = macroView ? macroView->GetShownMacro() : nullptr;
    if (!macro)
        return nullptr;
    CBaseGestObjet graphics;
    CollectAbonnes(macro, graphics, 1, BaseKind::kGfxFonction);
    for (CBaseObjet* graphic : graphics.Elements()) {
        const IGfxDiagramView* view = AsGfx(graphic) ? AsGfx(graphic)->GetView() : nullptr;
        // Only a graphic of the macro on an edit view counts.
        if (!view || view->GetViewKind() != BaseKind::kEditView)
            continue;
        CBaseGestObjet points;
        CollectAbonnes(graphic, points, 1, BaseKind::kGfxConnexion);
        for (CBaseObjet* point : points.Elements()) {
            const CGfxConnexion* pin = AsConnexion(point);
            // For macro input 2, this finds the input pin with index 2 on the program's sheet and
            // returns the pin linked to it. The first match ends the search, even if it has no
            // link and the result is null.
            if (pin && pin->IsInput() && pin->GetIndex() == m_external->m_macroPin)
                return pin->GetLinkedPin();
        }
    }
    return nullptr;
}

// --- Values and names from the linked and the inner pin ------------------------------

int32_t CGfxMacroConnexion::GetValue() const
{
    const CGfxConnexion* linked = GetLinkedPin();
    // An unlinked pin reads as 0, just like a linked one whose value is 0, and SetValue drops what
    // it is given.
    return linked ? linked->GetValue() : 0;
}

void CGfxMacroConnexion::SetValue(int32_t value)
{
    if (CGfxConnexion* linked = GetLinkedPin())
        linked->SetValue(value);
}

int32_t CGfxMacroConnexion::GetState() const
{
    const CGfxConnexion* linked = GetLinkedPin();
    return linked ? linked->GetState() : 0;
}

void CGfxMacroConnexion::SetState(int32_t state)
{
    if (CGfxConnexion* linked = GetLinkedPin())
        linked->SetState(state);
}

void CGfxMacroConnexion::SetName(const QString& name)
{
    // The block receives Latin-1 text through a pointer that is valid only during this call, while
    // m_name keeps the full string. Characters outside Latin-1 do not survive in the block.
    if (CFctBase* inner = GetInnerBlock())
        inner->SetPinName(m_external->m_innerPin, m_external->m_pinGroup, name.toLatin1().constData());
    m_name = name;
}

QString CGfxMacroConnexion::MakeDefaultName()
{
    CFctBase* inner = GetInnerBlock();
    IFctDocument* document = GetActiveProjetDoc();
    auto* program = document ? dynamic_cast<CFctGestFonction*>(document->GetBlockList()) : nullptr;
    // Without a block or a program, m_name is left untouched and the result is empty.
    if (!inner || !program)
        return {};
    inner->MakeDefaultPinName(m_external->m_innerPin, m_external->m_pinGroup, program->GetLabelCounter());
    // The name is read back from the block, so m_name holds exactly what was stored there.
    const char* stored = inner->GetPinName(m_external->m_innerPin, m_external->m_pinGroup);
    m_name = stored ? QString::fromLatin1(stored) : QString();
    return m_name;
}

QString CGfxMacroConnexion::GetName() const
{
    CFctBase* inner = GetInnerBlock();
    if (!inner)
        return {};
    // An output-group pin answers from its own m_name, the others from the block. Either way the
    // name is empty when no block can be reached.
    if (m_group == kPinGroupOutput)
        return m_name;
    const char* stored = inner->GetPinName(m_external->m_innerPin, m_external->m_pinGroup);
    return stored ? QString::fromLatin1(stored) : QString();
}

void CGfxMacroConnexion::FreeName()
{
    if (CFctBase* inner = GetInnerBlock())
        inner->FreePinName(m_external->m_innerPin, m_external->m_pinGroup);
    m_name.clear();
}

int CGfxMacroConnexion::RenameInner(const QString& name)
{
    CFctBase* inner = GetInnerBlock();
    // The new name is taken only for a pin described as an input, and while its link list has no
    // text of its own. Otherwise 0 is returned and nothing changes.
    if (!inner || !m_linkList || !m_external || m_external->m_pinGroup != kPinGroupInput ||
        !m_linkList->GetText().isEmpty())
        return 0;
    // The old name is released before the new one is stored, and the destinations are told last,
    // once the block and m_name agree.
    inner->FreePinName(m_external->m_innerPin, m_external->m_pinGroup);
    inner->SetPinName(m_external->m_innerPin, m_external->m_pinGroup, name.toLatin1().constData());
    m_name = name;
    PassNameToDestinations(name);
    return 1;
}
