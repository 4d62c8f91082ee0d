/*
 * Draws two kinds of round-cornered box that hang off a pin: its live value, and the text at an
 * end of its link. Neither deletes the pin it points to; place, text and value are asked of it
 * again at each drawing. Both use a note to measure their text, lay the box out in document units
 * and convert it to client pixels just before painting. The rectangles reported to callers
 * therefore date from the last layout, and Draw must have run for them to follow a pin that moved.
 */
#include "gfx/GfxConnexionValue.h"

#include "base/BaseUserInteraction.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxDrawPrimitives.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmZoomMapping.h"

#include <algorithm>

using namespace k52::platform;

namespace {

constexpr uint32_t kKindValueBox = 0x42000000;
constexpr uint32_t kTextOn = 38119;
constexpr uint32_t kTextOff = 38120;
// Document units: the margin is added on the left and on the right of the text, the gap lies
// between the pin and its box.
constexpr int kBoxSideMargin = 2;
constexpr int kBoxGap = 5;

// The two texts of logic values, read once from the string table.
const QString& OnOffText(bool on)
{
    static QString texts[2];
    QString& text = texts[on ? 1 : 0];
    // An empty text does not count as loaded, so the next call asks the string table again.
    if (text.isEmpty())
        text = LoadResString(on ? kTextOn : kTextOff);
    return text;
}

QString FontFace(const SurfaceFont& font)
{
    return QString::fromUtf16(font.family.data(), static_cast<qsizetype>(font.family.size()));
}

// The value text's size at the view's zoom; never 0, which a surface takes
// for its default size.
int ValueTextTenths(const IGfxDiagramView& view)
{
    return std::max(1, view.GetZoomMapping().Zoom().Scale(view.GetValueTextSize()));
}

SurfaceRect ToValueSurface(const BaseRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// Fill, pen width, pen colour and text colour of a value box.
struct BoxColours {
    SurfaceColour fill;
    int penWidth;
    SurfaceColour pen;
    SurfaceColour text;
};

// A forced value shows by its black pen of width 3. Otherwise the pen has width 1 and the colour
// of the fill, so the box seems to have no border.
BoxColours ColoursFor(int32_t state, int kind, int32_t value)
{
    const CIhmColorManager& colours = GetColorManager();
    constexpr SurfaceColour kBlack = 0x000000;
    constexpr SurfaceColour kWhite = 0xFFFFFF;
    if (!gfxpin::IsForcedState(state)) {
        if (kind == gfxpin::kKindLogic) {
            const SurfaceColour c = value == 1 ? colours.GetMacroPinColor() : colours.GetPinColor();
            return {c, 1, c, kWhite};
        }
        if (kind == gfxpin::kKindAnalog16 || kind == gfxpin::kKindAnalog32)
            return {kBlack, 1, kBlack, kWhite};
        return {kWhite, 1, kWhite, kBlack};
    }
    if (kind == gfxpin::kKindLogic) {
        const SurfaceColour c = value == 1 ? colours.GetMacroPinColorLinked() : colours.GetPinColorLinked();
        return {c, 3, kBlack, kWhite};
    }
    return {kWhite, 3, kBlack, kBlack};
}

}  // namespace

// --- Value box ---------------------------------------------------------------------

CGfxConnexionValue::CGfxConnexionValue(CGfxConnexion* pin) : CGfxForme(kKindValueBox), m_pin(pin)
{
    // Draw paints the frame and the value itself; the note serves here to measure the text.
    m_note.SetPenVisible(false);
    m_note.SetHollow(true);
}

CGfxConnexionValue::~CGfxConnexionValue() = default;

QString CGfxConnexionValue::ValueText(int kind, int32_t value)
{
    switch (kind) {
    case gfxpin::kKindLogic: return OnOffText(value == 1);
    // Only the low 16 bits are read, with their sign: 65535 shows as -1.
    case gfxpin::kKindAnalog16: return QString::number(static_cast<int16_t>(value));
    case gfxpin::kKindAnalog32: return QString::number(value);
    default: return {};
    }
}

// A fixed sample sizes the box, so its width does not jump as the value changes. The samples have
// room for a sign with 10 digits, as in -2147483648, or with 5, as in -32768; logic values share
// the shorter one.
QString CGfxConnexionValue::WidestText(int kind)
{
    return kind == gfxpin::kKindAnalog32 ? QStringLiteral("_-9999999999_") : QStringLiteral("_-99999_");
}

void CGfxConnexionValue::GetBoundingRect(BaseRect& rect, int)
{
    rect = m_box;
}

// Puts the box left of an input and right of other pins, centred in height on the anchor. With a
// pin from 100 to 110 and a box 40 wide, an input's box starts at 55 and an output's at 115. The
// size is read from m_box, which must be measured first.
BasePoint CGfxConnexionValue::GetPlace() const
{
    if (!m_pin)
        return {0, 0};
    const BaseRect& pin = m_pin->Rect();
    const int w = m_box.right - m_box.left;
    const int h = m_box.bottom - m_box.top;
    const int x = m_pin->IsInput() ? pin.left - w - kBoxGap : pin.right + kBoxGap;
    return {x, m_pin->GetAnchorPoint().y - h / 2};
}

void CGfxConnexionValue::AutoSize(IDrawSurface* surface, IGfxDiagramView* view, bool place)
{
    if (!view)
        return;
    m_note.SetFont(FontFace(view->GetTextFont()), view->GetValueTextSize());
    // Emptied first, so that a failed measure leaves no old box behind; m_rect keeps its former
    // value in that case.
    m_box = {};
    m_measured = {};
    // Measured in the value size as it draws at 1:1, where a client pixel is
    // a document unit: the zoom then scales the box as it scales the pin it
    // hangs off, and the text drawn in it is scaled with them, so stacked
    // pins keep their boxes apart at every zoom as they do at 1:1.
    BasePoint size;
    if (!m_note.MeasureSize(surface, view, size))
        return;
    m_measured = {0, 0, size.x, size.y};
    m_box = m_measured;
    m_box.left -= kBoxSideMargin;
    m_box.right += kBoxSideMargin;
    if (place) {
        // Asked after the margins are added, since the place depends on the full width.
        const BasePoint at = GetPlace();
        // The left edge stands at -2 after the margin, so it is subtracted: for a place at 115 the
        // box moves by 117 and starts at 115.
        m_box = gfx::OffsetRect(m_box, {at.x - m_box.left, at.y - m_box.top});
    }
    m_rect = m_box;
}

void CGfxConnexionValue::Draw(IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!m_pin || !view)
        return;
    const int kind = m_pin->GetPinKind();
    m_note.SetText(WidestText(kind));
    // Done before the test on live values, so the box is up to date even when nothing is painted.
    AutoSize(&surface, view, true);
    if (!ShowsLiveValues(view))
        return;
    const int32_t value = m_pin->GetShownValue(view);
    const BoxColours colours = ColoursFor(m_pin->GetState(), kind, value);
    const CIhmZoomMapping& mapping = view->GetZoomMapping();
    SurfaceRect client = ToValueSurface(mapping.DocToClientRectNoScroll(m_box));
    // The point serves as a length: the corner rounding of 5 units at the view's zoom.
    const BasePoint corner = mapping.DocToClientPointNoScroll({5, 5});
    const SurfaceFont base = view->GetTextFont();
    surface.SetFontTenths({base.family, ValueTextTenths(*view), base.weight});
    const SurfacePen oldPen = surface.SelectPen({SurfacePen::kSolid, colours.penWidth, colours.pen});
    const SurfaceBrush oldBrush = surface.SelectBrush({SurfaceBrush::kSolid, colours.fill, {}});
    surface.SetBackgroundMode(false);
    surface.SetBackColour(0xFFFFFF);
    surface.DrawRoundRect(client, corner.x, corner.y);
    surface.SetColour(colours.text);
    surface.DrawTextInRect(gfx::TextView(ValueText(kind, value)), client, kTextCentre | kTextVCentre | kTextSingleLine);
    // Nothing returns between the selection of the pen and brush and this point, so the surface
    // gets its old ones back.
    surface.SelectPen(oldPen);
    surface.SelectBrush(oldBrush);
}

// --- Link end texts --------------------------------------------------------------

CGfxLienText::CGfxLienText(CGfxConnexion* pin, int end) : m_end(end), m_pin(pin)
{
    m_note.SetText(LabelText());
    m_note.SetTextFormat(kTextCentre | kTextVCentre);
    m_note.SetHollow(true);
    m_note.SetPenVisible(false);
}

CGfxLienText::~CGfxLienText() = default;

// Takes the text of the pin's own link list, or without such a list that of the linked pin's. An
// empty text falls back to the pin's name; an own list with no text does not lead on to the linked
// pin.
QString CGfxLienText::LabelText() const
{
    if (!m_pin)
        return {};
    QString text;
    if (const CGfxGestLien* list = m_pin->GetLinkList())
        text = list->GetText();
    else if (const CGfxConnexion* linked = m_pin->GetLinkedPin(); linked && linked->GetLinkList())
        text = linked->GetLinkList()->GetText();
    if (text.isEmpty())
        text = m_pin->GetName();
    return text;
}

// End 1 is placed after the pin, to its right or below a flow pin; the other end before it, to the
// left or above. For a flow pin with its top at 200, a text 12 high starts at 176. Layout must
// have set m_working, which gives the size.
BasePoint CGfxLienText::GetPosition() const
{
    if (!m_pin)
        return {0, 0};
    BaseRect pin;
    // The qualified call takes the base class's rectangle even if the pin's class overrides the
    // method.
    m_pin->CGfxObjet::GetBoundingRect(pin, 0);
    const BasePoint anchor = m_pin->GetAnchorPoint();
    const int w = m_working.right - m_working.left;
    const int h = m_working.bottom - m_working.top;
    if (m_pin->GetPinKind() == gfxpin::kKindFlow)
        return m_end == 1 ? BasePoint{anchor.x - w / 2, pin.bottom + 4} : BasePoint{anchor.x - w / 2, pin.top - h - 8 - 4};
    return m_end == 1 ? BasePoint{pin.right + 4, anchor.y - h / 2} : BasePoint{pin.left - w - 4, anchor.y - h / 2};
}

void CGfxLienText::Layout(IDrawSurface* surface, IGfxDiagramView* view, bool place)
{
    m_placed = {};
    m_working = {};
    m_note.CGfxObjet::MoveTo({0, 0});
    m_note.AutoSize(surface, view, 0);
    const BaseRect& measured = m_note.Rect();
    // Brought back to the origin, so that GetPosition's result can be used directly as the offset.
    m_working = gfx::OffsetRect(measured, {-measured.left, -measured.top});
    if (gfx::IsRectEmpty(m_working))
        return;
    m_placed = m_working;
    if (place) {
        m_working = gfx::OffsetRect(m_working, GetPosition());
        // The note later draws its text in this rectangle, so it has to follow the box.
        m_note.SetRect(m_working);
        m_placed = m_working;
    }
}

void CGfxLienText::Draw(IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!m_pin || !view)
        return;
    m_note.SetText(LabelText());
    Layout(&surface, view, true);
    const CIhmZoomMapping& mapping = view->GetZoomMapping();
    SurfaceRect client = ToValueSurface(mapping.DocToClientRectNoScroll(m_placed));
    if (gfx::IsRectEmpty(m_placed) || !surface.IsRectVisible(client))
        return;
    const BasePoint grow = mapping.DocToClientPointNoScroll({1, 1});
    // The box grows by one unit left, right and below; its top stays.
    client.left -= grow.x;
    client.right += grow.x;
    client.bottom += grow.y;
    const BasePoint corner = mapping.DocToClientPointNoScroll({5, 5});
    const SurfaceColour colour = GetColorManager().GetLinkTextColor();
    const SurfacePen oldPen = surface.SelectPen({SurfacePen::kSolid, 1, colour});
    const SurfaceBrush oldBrush = surface.SelectBrush({SurfaceBrush::kSolid, colour, {}});
    surface.DrawRoundRect(client, corner.x, corner.y);
    surface.SelectPen(oldPen);
    surface.SelectBrush(oldBrush);
    // Drawn after the filled box, which would otherwise cover the text; the note is hollow and
    // leaves the fill visible.
    m_note.Draw(surface, view);
}

void CGfxLienText::GetBoundingRect(BaseRect& rect) const
{
    rect = m_placed;
}

// Shifts the reported box alone; the next Draw works its place out again from the pin.
void CGfxLienText::Offset(BasePoint delta)
{
    if (!gfx::IsRectEmpty(m_placed))
        m_placed = gfx::OffsetRect(m_placed, delta);
}
