// How a pin draws itself: the stub with its arrow or V, its label inside the
// block, its links (an output draws its list) and its value box.
#include "gfx/GfxConnexion.h"

#include "base/BaseAbonne.h"
#include "fct/FctBase.h"
#include "gfx/GfxConnexionValue.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxDrawPrimitives.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmZoomMapping.h"

#include <algorithm>

using namespace k52::platform;

namespace {

SurfaceRect ToDrawSurface(const BaseRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

void CGfxConnexion::MakeValueDisplay()
{
    if (!m_valueDisplay)
        m_valueDisplay = std::make_unique<CGfxConnexionValue>(this);
}

void CGfxConnexion::DrawStub(IDrawSurface& surface, IGfxDiagramView* view)
{
    const CIhmZoomMapping& mapping = view->GetZoomMapping();
    BaseRect client = mapping.DocToClientRectNoScroll(m_rect);
    ApplyKindStyle();
    gfx::DrawRectOrEllipse(surface, ToDrawSurface(client), m_shape, 1, m_hollow, m_penVisible, m_penColour, m_fillColour);
    const int half = mapping.Zoom().Scale(m_penWidth) / 2;
    client.left += half;
    client.top += half;
    client.right -= half;
    client.bottom -= half;
    SurfacePoint points[3];
    const char side = GetSide();
    if (side == 'U' || side == 'D') {
        points[0] = {client.left, client.top};
        points[1] = {(client.left + client.right) / 2, client.bottom};
        points[2] = {client.right, client.top};
    } else {
        points[0] = {client.left, client.top};
        points[1] = {client.right, (client.top + client.bottom) / 2};
        points[2] = {client.left, client.bottom};
    }
    gfx::DrawPolyline(surface, points, 3, m_penWidth, m_penColour);
}

void CGfxConnexion::LayoutLabel(IDrawSurface* surface, IGfxDiagramView* view, bool move)
{
    if (view) {
        const SurfaceFont font = view->GetTextFont();
        m_label.SetFont(QString::fromUtf16(font.family.data(), static_cast<qsizetype>(font.family.size())),
                        font.tenthsOfPoint);
    }
    m_label.CGfxObjet::MoveTo({0, 0});
    m_label.AutoSize(surface, view, 0);
    m_labelRect = m_label.Rect();
    if (!move || gfx::IsRectEmpty(m_labelRect))
        return;
    m_labelRect = gfx::OffsetRect(m_labelRect, GetLabelOffset());
    // A label that would start left of the sheet keeps 110 units of width.
    if (m_labelRect.left < 0)
        m_labelRect.left = m_labelRect.right - 110;
}

// The labels of the left and the right pins of a block face each other
// inside it: each keeps to its own half of the block. A label above or below
// the block runs from its pin towards the next pin of that side, an input's
// to the right and an output's to the left, and stops short of it or of the
// block's edge. So no two labels of a block print over each other.
BaseRect CGfxConnexion::LabelRoom() const
{
    BaseRect label = m_labelRect;
    const CGfxObjet* graphic = GetBlockGraphic();
    if (!graphic || gfx::IsRectEmpty(label))
        return label;
    const BaseRect& block = graphic->Rect();
    const char side = GetSide();
    if (side == 'L' || side == 'R') {
        const int middle = (block.left + block.right) / 2;
        if (IsInput())
            label.right = std::min(label.right, middle - 1);
        else
            label.left = std::max(label.left, middle + 1);
        return label;
    }
    int right = block.right;
    int left = block.left;
    CBaseGestObjet pins;
    CollectAbonnes(const_cast<CGfxObjet*>(graphic), pins, 1, BaseKind::kGfxConnexion);
    for (CBaseObjet* element : pins.Elements()) {
        const CGfxConnexion* pin = AsConnexion(element);
        if (!pin || pin == this || pin->GetSide() != side)
            continue;
        const BaseRect& other = pin->Rect();
        if (other.left > m_rect.left)
            right = std::min(right, other.left - 1);
        else if (other.right < m_rect.right)
            left = std::max(left, other.right + 1);
    }
    if (IsInput())
        label.right = std::min(label.right, right);
    else
        label.left = std::max(label.left, left);
    return label;
}

namespace {

constexpr unsigned kLabelFormat = kTextSingleLine;

}  // namespace

std::optional<SurfaceRect> CGfxConnexion::LabelTextBox(IDrawSurface& surface, IGfxDiagramView* view)
{
    const QString* text = GetText();
    SetLabelText(text ? *text : QString());
    if (!view || m_label.GetNoteText().isEmpty())
        return std::nullopt;
    surface.SetFontTenths(view->GetTextFont());
    LayoutLabel(&surface, view, true);
    const BaseRect room = LabelRoom();
    if (gfx::IsRectEmpty(room))
        return std::nullopt;
    const SurfaceRect target = ToDrawSurface(view->GetZoomMapping().DocToClientRectNoScroll(room));
    // A label is drawn whole or not at all: cut to its room it showed as a
    // bare "...". The pin's tooltip still gives it.
    SurfaceRect measured{};
    surface.DrawTextInRect(gfx::TextView(m_label.GetNoteText()), measured, kLabelFormat | kTextCalcRect);
    if (measured.Width() > target.Width())
        return std::nullopt;
    return SurfaceRect{target.left, target.top, target.left + measured.Width(), target.top + measured.Height()};
}

void CGfxConnexion::DrawLabel(IDrawSurface& surface, IGfxDiagramView* view)
{
    const std::optional<SurfaceRect> box = LabelTextBox(surface, view);
    if (!box || !surface.IsRectVisible(*box))
        return;
    SurfaceRect target = *box;
    surface.SetBackgroundMode(false);
    surface.SetColour(0x000000);
    surface.DrawTextInRect(gfx::TextView(m_label.GetNoteText()), target, kLabelFormat);
}

void CGfxConnexion::Draw(IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!view)
        return;
    DrawStub(surface, view);
    MakeValueDisplay();
    DrawLabel(surface, view);
    if (!IsInput() && m_linkList)
        m_linkList->Draw(surface, view);
    if (ShowsValueBox(view))
        m_valueDisplay->Draw(surface, view);
}

bool CGfxConnexion::ShowsValueBox(IGfxDiagramView* view) const
{
    return m_valueDisplay && GetPinKind() != gfxpin::kKindFlow && ShowsLiveValues(view)
           && (!IsInput() || IsConnected());
}

CGfxConnexionValue* CGfxConnexion::ValueBoxAt(BasePoint point, IGfxDiagramView* view) const
{
    if (!ShowsValueBox(view))
        return nullptr;
    // The box is placed where it was last drawn, which is where it shows.
    return gfx::PointInRect(m_valueDisplay->GetBox(), point) ? m_valueDisplay.get() : nullptr;
}
