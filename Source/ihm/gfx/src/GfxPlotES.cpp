/*
 * Models an input or output terminal on the sheet edge: which owner and index it stands for, the
 * models it accepts and the label beside it. A block graphic that subscribes marks the terminal
 * connected and recolours it; when it leaves, the terminal gives up its I/O assignment and has its
 * area redrawn. After loading, PostLoad rebuilds the label, brings an attached graphic into line,
 * then has the block register its physical I/O or clears the assignment. Init gives a terminal the
 * identity that Matches compares.
 */
#include "gfx/GfxPlotES.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "controls/GfxPictoMaker.h"
#include "BlockModelRecord.h"
#include "fct/FctBase.h"
#include "fct/FctMacroDef.h"
#include "fct/FctServices.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxNumBlock.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"
#include "gfx/GfxViewAtZoom.h"
#include "gfx/IhmMasque.h"
#include "gfx/IhmZoomMapping.h"
#include "platform/gfx/QtDrawSurface.h"

#include <QGuiApplication>
#include <QPalette>

#include <cstring>

using namespace k52::platform;

namespace {

constexpr uint32_t kStoredConstant = 1;
constexpr uint16_t kDescriptorSize = sizeof(GfxTerminalDescriptor);
constexpr int kIoKindFree = 15;
constexpr int kPictoAlign = 4;
constexpr uint32_t kFrameInput = 6;
constexpr uint32_t kFrameOutput = 10;
constexpr uint32_t kFrameOutputAttached = 14;
constexpr int kOutputStrip = 10;

uint32_t ToColourRef(const QColor& c)
{
    return SurfaceRgb(c.red(), c.green(), c.blue());
}

// An 8-bit name of a fixed field, ending at its zero or at the field's end.
QByteArray FieldText(const char* field, size_t size)
{
    return QByteArray(field, static_cast<qsizetype>(strnlen(field, size)));
}

}  // namespace

uint32_t WindowColour()
{
    return ToColourRef(QGuiApplication::palette().color(QPalette::Base));
}

uint32_t WindowTextColour()
{
    return ToColourRef(QGuiApplication::palette().color(QPalette::Text));
}

CGfxObjet* FindGfxFonction(CBaseObjet* object)
{
    CBaseGestObjet graphics;
    CollectAbonnes(object, graphics, gfx::kDirectFollowers, BaseKind::kGfxFonction);
    return graphics.GetCount() ? AsGfx(*graphics.Elements().begin()) : nullptr;
}

CGfxPlotES::CGfxPlotES() : CGfxForme(gfxkind::kPlotES)
{
    m_fillColour = WindowColour();
    m_shape = 1;
    m_penWidth = 1;
    m_penColour = 0;
    m_hollow = false;
    m_penVisible = false;
    m_rect = {0, 0, kWidth, kHeight};
}

CGfxPlotES::~CGfxPlotES()
{
    LeaveOwner();
}

// Both halves must keep the same fields in the same order and widths. The descriptor travels as
// raw memory, so its layout is part of the stored format: once its size changes, data written
// before fails the size check and throws.
bool CGfxPlotES::Serialize(CBaseBuffer& stream)
{
    CGfxObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteWord(m_index);
        stream.WriteWord(static_cast<uint16_t>(m_owner));
        stream.WriteByte(m_input ? 1 : 0);
        stream.WriteDword(kStoredConstant);
        stream.WriteWord(kDescriptorSize);
        stream.WriteRaw(&m_descriptor, kDescriptorSize);
        stream.WriteString(m_comment);
        return true;
    }
    stream.RequireBytes(2 + 2 + 1 + 4 + 2);
    uint16_t owner = 0;
    uint8_t input = 0;
    uint32_t constant = 0;
    uint16_t size = 0;
    stream.ReadWord(m_index);
    stream.ReadWord(owner);
    stream.ReadByte(input);
    stream.ReadDword(constant);
    stream.ReadWord(size);
    if (size != kDescriptorSize)
        throw CFctInvalidArgument();
    stream.RequireBytes(kDescriptorSize);
    // Read into a local first, so that a model count beyond the array throws before m_owner,
    // m_input or m_descriptor change; that count bounds the loops over the models.
    GfxTerminalDescriptor descriptor;
    stream.ReadRaw(&descriptor, kDescriptorSize);
    if (descriptor.modelCount > GfxTerminalDescriptor::kMaxModels)
        throw CFctInvalidArgument();
    m_owner = owner;
    m_input = input != 0;
    m_descriptor = descriptor;
    stream.ReadString(m_comment);
    SetSize({kWidth, kHeight});
    return true;
}

// RefreshIo goes by m_connected, which Serialize does not store and OnSubscriberAdded sets. The
// block graphic therefore has to be subscribed by the time this runs, or the assignment is
// cleared.
void CGfxPlotES::PostLoad(CBaseBuffer&)
{
    BuildLabel();
    if (CGfxObjet* graphic = FindGfxFonction(this))
        AlignBlockGraphic(graphic);
    RefreshIo();
}

void CGfxPlotES::OnSubscriberAdded(CBaseAbonne* subscriber)
{
    if (subscriber && subscriber->GetKind() == BaseKind::kGfxFonction) {
        m_connected = true;
        m_fillColour = kAttachedFill;
    }
}

// m_connected stays true until the last line. The assignment is therefore cleared directly:
// RefreshIo would still take its connected branch here.
void CGfxPlotES::OnSubscriberRemoved(CBaseAbonne* subscriber)
{
    if (!subscriber || subscriber->GetKind() != BaseKind::kGfxFonction)
        return;
    m_fillColour = WindowColour();
    BuildLabel();
    RemoveFromMasque();
    ClearIoAssignment();
    AddToMasque();
    if (CGfxGestVue* list = GetGestVue()) {
        BaseRect bounds{};
        GetBoundingRect(bounds, gfx::kDirectFollowers);
        list->InvalidateDocRect(bounds);
    }
    m_connected = false;
}

// Keeps m_frame on the selection frame this terminal is subscribed to and clears it on
// unsubscribing. The record size and the publisher's kind are checked before the cast, and the
// event goes on to the base class in either case.
int CGfxPlotES::Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size)
{
    if ((event == kAbonneEventSubscribed || event == kAbonneEventUnsubscribed) && size == kBasePublisherRecordSize &&
        publisher && publisher->GetKind() == BaseKind::kGfxSelection)
        m_frame = event == kAbonneEventSubscribed ? static_cast<CGfxSelection*>(publisher) : nullptr;
    return CGfxForme::Notify(publisher, event, payload, size);
}

void CGfxPlotES::Draw(IDrawSurface& surface, IGfxDiagramView* view)
{
    auto* qtSurface = dynamic_cast<QtDrawSurface*>(&surface);
    CGfxPictoMaker* maker = GetPictoMaker();
    if (!view || !qtSurface || !maker)
        return;
    const BaseRect r = view->GetZoomMapping().DocToClientRectNoScroll(m_rect);
    const SurfaceRect box{r.left, r.top, r.right, r.bottom};
    const int style = maker->GetStyle();
    maker->SetStyle(m_connected ? 0 : 1);
    QPainter& painter = qtSurface->Painter();
    if (m_input) {
        maker->DrawBitmap({}, box, kPictoAlign, &painter, 1, kFrameInput, 0, 0);
    } else if (!m_connected) {
        maker->DrawBitmap({}, box, kPictoAlign, &painter, 1, kFrameOutput, 0, 0);
    } else {
        // An attached output is painted twice: over the whole box, then again into a strip at its
        // right edge, whose width is given in document units and so follows the zoom.
        maker->DrawBitmap({}, box, kPictoAlign, &painter, 1, kFrameOutputAttached, 0, 0);
        const int strip = view->GetZoomMapping().DocToClientSize({kOutputStrip, 0}).x;
        maker->DrawBitmap({}, {box.right - strip, box.top, box.right, box.bottom}, kPictoAlign, &painter, 1,
                          kFrameOutputAttached, 0, 0);
    }
    // Puts back the style the maker had on entry, so that the change does not outlast this call.
    maker->SetStyle(style);
}

const QString* CGfxPlotES::GetText()
{
    return &m_textCache;
}

uint32_t CGfxPlotES::GetMaskKind() const
{
    return m_input ? gfxmask::kInputTerminal : gfxmask::kOutputTerminal;
}

uint32_t CGfxPlotES::GetSideKind() const
{
    return m_input ? gfxmask::kBoundInput : gfxmask::kBoundOutput;
}

void CGfxPlotES::Init(uint16_t index, uint32_t owner, const GfxTerminalDescriptor& descriptor, bool input)
{
    m_index = index;
    m_owner = owner;
    m_descriptor = descriptor;
    // A count above kMaxModels is cut down here, where Serialize throws; both keep the loops over
    // the models inside the array.
    m_descriptor.modelCount = std::min<uint8_t>(descriptor.modelCount, GfxTerminalDescriptor::kMaxModels);
    m_input = input;
}

bool CGfxPlotES::Matches(uint16_t index, uint32_t owner, bool input) const
{
    return m_index == index && m_owner == owner && m_input == input;
}

// The given descriptor may list more models than this terminal, but its first entries must be the
// same in the same order: a terminal with A, B matches A, B, C and not B, A.
bool CGfxPlotES::MatchesWithNames(uint16_t index, uint32_t owner, const GfxTerminalDescriptor& descriptor,
                                  bool input) const
{
    if (!Matches(index, owner, input) || descriptor.modelCount < m_descriptor.modelCount)
        return false;
    for (int i = 0; i < m_descriptor.modelCount; ++i)
        if (FieldText(descriptor.models[i], 32) != FieldText(m_descriptor.models[i], 32))
            return false;
    return true;
}

bool CGfxPlotES::ListsModelName(const char* name) const
{
    if (!name)
        return false;
    const QByteArray wanted = FieldText(name, 32);
    for (int i = 0; i < m_descriptor.modelCount; ++i)
        if (FieldText(m_descriptor.models[i], 32) == wanted)
            return true;
    return false;
}

bool CGfxPlotES::AcceptsBlock(const CFctBase* block) const
{
    if (!block)
        return false;
    const uint32_t family = block->GetFamily();
    const BlockModelRecord* model = block->GetModel();
    if ((family != kFamilyStandard && family != kFamilyStandardPictures) || !model)
        return false;
    // The catalogue lists the kinds of physical connection ("TOR", "S16",
    // "PWM"), which the block models carry as their connection name; a
    // terminal that lists block-model names is honoured too.
    const auto* extra = reinterpret_cast<const char*>(block->GetModelExtra());
    const QByteArray connection = extra ? FieldText(extra, sizeof(model->physicalConnection)) : QByteArray();
    // An empty connection name is left out of the search, as it would otherwise match an empty
    // entry in the list.
    return (!connection.isEmpty() && ListsModelName(connection.constData())) ||
           ListsModelName(FieldText(model->name, sizeof(model->name)).constData());
}

void CGfxPlotES::SetComment(const QString& text)
{
    m_comment = text;
    m_comment.replace(QLatin1Char('_'), QLatin1Char(' '));
    UpdateText();
}

void CGfxPlotES::SetName(const QString& name)
{
    m_name = name;
    UpdateText();
}

// The short text is what follows the first dash, or the whole name if there is none: "A1-07" gives
// "07". BuildLabel uses the part before the dash.
void CGfxPlotES::UpdateText()
{
    m_textCache = m_name;
    const qsizetype dash = m_name.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        m_textCache = m_name.mid(dash + 1);
}

// The label is the name up to its first dash and, if there is a comment, a second line with the
// comment up to its first colon: "A1-07" with "Pump: main" gives "A1" over "Pump". A comment
// without a colon adds just the line break. Without a note among the direct followers, the label
// is dropped and the short text alone is refreshed.
void CGfxPlotES::BuildLabel()
{
    QString label = m_name;
    const qsizetype dash = label.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        label.truncate(dash);
    if (!m_comment.isEmpty()) {
        const qsizetype colon = m_comment.indexOf(QLatin1Char(':'));
        label += QLatin1Char('\n') + (colon >= 0 ? m_comment.left(colon) : QString());
    }
    CBaseGestObjet notes;
    CollectAbonnes(this, notes, gfx::kDirectFollowers, gfxkind::kNote);
    if (auto* note = notes.GetCount() ? dynamic_cast<CGfxNote*>(*notes.Elements().begin()) : nullptr) {
        note->SetText(label);
        note->SetTextFormat((note->GetTextFormat() & ~(kTextRight | kTextCentre)) | (m_input ? kTextRight : 0));
        // Measured at 1:1: the place is kept in document units, and a width
        // measured at another zoom's font rounds otherwise, which would leave
        // the label off by a pixel or two once the sheet is back at 100 %.
        if (IGfxDiagramView* view = note->GetView()) {
            CGfxViewAtZoom unitScale(*view, CIhmZoom::kUnitLevel);
            note->AutoSize(nullptr, &unitScale, 0);
        }
        // Read after AutoSize, because an input's label is placed by its width so that it ends
        // kLabelGap before the terminal; an output's label starts kLabelGap after it.
        const BaseRect& own = note->Rect();
        const int width = own.right - own.left;
        const int left = m_input ? m_rect.left - kLabelGap - width : m_rect.right + kLabelGap;
        note->MoveTo({left, m_rect.top});
        note->SetVisible(true);
        note->SetFillColour(WindowColour());
        note->SetTextColour(WindowTextColour());
        note->SetHollow(true);
    }
    UpdateText();
}

void CGfxPlotES::ClearIoAssignment()
{
    IFctDocument* document = GetActiveProjetDoc();
    IFctBlockList* graph = document ? document->GetBlockList() : nullptr;
    if (!graph)
        return;
    if (m_name.startsWith(QLatin1Char('I'))) {
        graph->SetIoKind(static_cast<int>(m_owner), m_index, kIoKindFree);
        graph->SetInputMode(static_cast<int>(m_owner), m_index, 0);
    } else {
        graph->SetIoKindExt(static_cast<int>(m_owner), m_index, kIoKindFree);
    }
}

void CGfxPlotES::RefreshIo()
{
    if (!m_connected) {
        ClearIoAssignment();
        return;
    }
    if (CFctBase* block = BlockOfGraphic(FindGfxFonction(this)))
        block->RegisterPhysicalIo();
}

// Moves rect in place and returns the shift. Input graphics meet the terminal at the right edges,
// others at the left edges, and both are centred on its height. With the terminal at (10, 20, 60,
// 40) and an input graphic at (0, 0, 30, 10), the shift is 60 - 30 = 30 across and 30 - 5 = 25
// down, which gives (30, 25, 60, 35).
BasePoint CGfxPlotES::ComputeAlignOffset(BaseRect& rect, uint32_t maskKind) const
{
    const bool inputFamily = maskKind == gfxmask::kBoundInput || maskKind == gfxmask::kBoundInputOnTerminal;
    const BasePoint delta{inputFamily ? m_rect.right - rect.right : m_rect.left - rect.left,
                          (m_rect.top + m_rect.bottom) / 2 - (rect.top + rect.bottom) / 2};
    rect = gfx::OffsetRect(rect, delta);
    return delta;
}

void CGfxPlotES::AlignBlockGraphic(CGfxObjet* graphic)
{
    if (!graphic)
        return;
    BaseRect rect = graphic->Rect();
    // A block already in place stays: any move, even by nothing, makes its
    // links find their routes anew, and a project read again (an undo, a
    // file opened) would not show the routes it was saved with.
    const BasePoint delta = ComputeAlignOffset(rect, graphic->GetMaskKind());
    if (delta.x == 0 && delta.y == 0)
        return;
    graphic->MoveTo({rect.left, rect.top});
}

// Index, owner and models still have to come from Init. Unlike a loaded terminal, which gets the
// class's fixed size, this one takes the size it is given.
CGfxPlotES* CreateGfxPlotES(BasePoint point, BasePoint size)
{
    auto* terminal = new CGfxPlotES;
    terminal->MoveTo(point);
    terminal->SetSize(size);
    return terminal;
}
