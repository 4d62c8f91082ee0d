/*
 * Measures text boxes on the diagram sheet, sizes them to their text, draws them and opens an
 * editor in place on them. A measurement is made in client units on the surface given or on a
 * scratch one, turned into document units by the view's zoom mapping, and then set as the size.
 * Draw resizes the box first and only then works out where the text goes. CGfxTexte switches the
 * sizing off, keeps its box as set, and stores its own text after the common fields.
 */
#include "gfx/GfxNote.h"

#include "base/BaseBuffer.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxDrawPrimitives.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxInPlaceEdit.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxScratchSurface.h"
#include "gfx/IhmMasque.h"
#include "gfx/IhmZoomMapping.h"

using namespace k52::platform;

namespace {

constexpr SurfaceColour kWhite = 0xFFFFFF;
constexpr SurfaceColour kBlack = 0x000000;
constexpr int kMeasureMargin = 2;

}  // namespace

CGfxNote::CGfxNote() : CGfxNote(gfxkind::kNote) {}

CGfxNote::CGfxNote(uint32_t kind) : CGfxForme(kind) {}

CGfxNote::~CGfxNote() = default;

// With apply false the reading side still takes every field off the stream, so whatever follows in
// the record is read from the right place. A note without a font of its own is stored with an
// empty face, and an empty face read back leaves m_ownFontFace as it was.
void CGfxNote::SerializeTextFields(CBaseBuffer& stream, bool apply)
{
    if (stream.IsStoring()) {
        stream.WriteString(m_ownFontFace.value_or(QString()));
        stream.WriteDword(static_cast<uint32_t>(m_fontSize));
        stream.WriteDword(m_textFormat);
        stream.WriteDword(m_textColour);
        return;
    }
    QString face;
    stream.ReadString(face);
    stream.RequireBytes(3 * 4);
    uint32_t size = 0;
    uint32_t format = 0;
    uint32_t colour = 0;
    stream.ReadDword(size);
    stream.ReadDword(format);
    stream.ReadDword(colour);
    if (!apply)
        return;
    m_fontSize = static_cast<int>(size);
    m_textFormat = format;
    m_textColour = colour;
    if (!face.isEmpty())
        SetFont(face, m_fontSize);
}

bool CGfxNote::Serialize(CBaseBuffer& stream)
{
    CGfxForme::Serialize(stream);
    // On loading, the stored font, format and colour are read past and dropped, and the note keeps
    // the values it already has.
    SerializeTextFields(stream, false);
    return true;
}

void CGfxNote::CopyFrom(const CBaseObjet& source)
{
    CGfxForme::CopyFrom(source);
    if (const auto* other = dynamic_cast<const CGfxNote*>(&source)) {
        m_fontSize = other->m_fontSize;
        if (other->m_ownFontFace)
            SetFont(*other->m_ownFontFace, other->m_fontSize);
    }
}

bool CGfxNote::SetFont(const QString& face, int tenthsOfPoint)
{
    m_ownFontFace = face;
    m_fontSize = tenthsOfPoint;
    return true;
}

// The note's own face comes first. Without one the view's text font is used as it is and
// m_fontSize plays no part; the size counts again in the Arial fallback, which needs no view.
SurfaceFont CGfxNote::FontFor(const IGfxDiagramView* view) const
{
    if (m_ownFontFace)
        return {gfx::TextView(*m_ownFontFace), m_fontSize, kFontWeightNormal};
    return view ? view->GetTextFont() : SurfaceFont{u"Arial", m_fontSize, kFontWeightNormal};
}

IGfxDiagramView* CGfxNote::ViewOr(IGfxDiagramView* view) const
{
    return view ? view : GetView();
}

// The result is in the units of the surface, not of the document. False means there is neither a
// view nor an own face to take a font from; an empty text still returns true, so callers must look
// at the size themselves.
bool CGfxNote::MeasureText(IDrawSurface* surface, SurfaceRect& rect, IGfxDiagramView* view)
{
    view = ViewOr(view);
    if (!view && !m_ownFontFace)
        return false;
    const unsigned format = view ? m_textFormat | kTextCalcRect : kTextCalcRect | kTextExpandTabs;
    rect = {};
    const SurfaceFont font = FontFor(view);
    auto measure = [&](IDrawSurface& on) {
        on.SetFontTenths(font);
        on.DrawTextInRect(gfx::TextView(m_text),
                          rect, format);
    };
    // Without a surface from the caller the text is measured on a scratch one, which lets a
    // notification or a bounding query resize the note outside painting.
    if (surface)
        measure(*surface);
    else
        WithScratchSurface(measure);
    return true;
}

bool CGfxNote::MeasureSize(IDrawSurface* surface, IGfxDiagramView* view, BasePoint& size)
{
    SurfaceRect measured;
    // A text that measures nothing is refused here, so AutoSize leaves the box as it is instead of
    // shrinking it to nothing.
    if (!MeasureText(surface, measured, view) || measured.Width() <= 0 || measured.Height() <= 0)
        return false;
    // The margin goes on both sides of the width and not on the height: a text of 50 by 12 gives
    // 54 by 12.
    size = {measured.Width() + 2 * kMeasureMargin, measured.Height()};
    return true;
}

void CGfxNote::AutoSize(IDrawSurface* surface, IGfxDiagramView* view, int)
{
    view = ViewOr(view);
    if (!view || m_autoSize == 0)
        return;
    BasePoint client;
    if (!MeasureSize(surface, view, client))
        return;
    const BasePoint doc = view->GetZoomMapping().ClientToDocSize(client);
    // The side whose flag is not set keeps its present extent. With kAutoWidth alone, a box 80 by
    // 20 whose text needs 54 by 12 becomes 54 by 20.
    const BasePoint size{(m_autoSize & kAutoWidth) ? doc.x : m_rect.right - m_rect.left,
                         (m_autoSize & kAutoHeight) ? doc.y : m_rect.bottom - m_rect.top};
    SetSize(size);
}

// A visible pen of width 3 turns (10, 10, 110, 50) into (13, 13, 107, 47). Width 0 still counts as
// a line one unit thick.
void CGfxNote::GetTextRect(BaseRect& rect) const
{
    rect = m_rect;
    if (m_penVisible) {
        const int inset = m_penWidth > 0 ? m_penWidth : 1;
        rect = {rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset};
    }
}

void CGfxNote::GetBoundingRect(BaseRect& rect, int depth)
{
    if (!m_visible)
        return;
    // The size is brought up to date before the base class reads it, since the text may have
    // changed after the last drawing. Outside a view's list there is nothing to measure for, and
    // the stored rectangle is used.
    if (GetGestVue())
        AutoSize(nullptr, nullptr, 1);
    CGfxForme::GetBoundingRect(rect, depth);
}

void CGfxNote::Draw(IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!view)
        return;
    if (m_penVisible)
        CGfxForme::Draw(surface, view);
    const SurfaceColour previousBack = surface.GetBackColour();
    surface.SetBackgroundMode(!m_hollow);
    surface.SetBackColour(m_fillColour);
    surface.SetFontTenths(FontFor(view));
    // Paper is white: a white text would not show on it.
    surface.SetColour(surface.IsPrinting() && m_textColour == kWhite ? kBlack : m_textColour);
    // This must come before GetTextRect, which reads the m_rect that the sizing may have just
    // changed.
    AutoSize(&surface, view, 0);
    BaseRect text;
    GetTextRect(text);
    SurfaceRect client = gfx::ToSurfaceRect(view->GetZoomMapping().DocToClientRectNoScroll(text));
    if (surface.IsRectVisible(client))
        surface.DrawTextInRect(gfx::TextView(m_text),
                               client, m_textFormat | kTextNoPrefix);
    surface.SetBackgroundMode(false);
    surface.SetBackColour(previousBack);
}

// Both rectangles are repainted, so a note that shrinks or moves leaves nothing behind. The caller
// has to copy m_rect into before ahead of its change.
void CGfxNote::InvalidateChange(const BaseRect& before)
{
    if (CGfxGestVue* list = GetGestVue()) {
        list->InvalidateDocRect(before);
        list->InvalidateDocRect(m_rect);
    }
}

CGfxTexte::CGfxTexte() : CGfxNote(gfxkind::kTexte)
{
    // Zero makes CGfxNote::AutoSize return at once, so a text too long for the box is cut with an
    // ellipsis and the box does not grow.
    m_autoSize = 0;
    m_textFormat = kTextEndEllipsis;
    m_shape = 1;
}

CGfxTexte::~CGfxTexte()
{
    // Leaves the list while the object is still a CGfxTexte; once the base destructors run,
    // virtual calls reach the base versions. The later call in ~CGfxObjet finds no owner and does
    // nothing.
    LeaveOwner();
}

bool CGfxTexte::Serialize(CBaseBuffer& stream)
{
    CGfxNote::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteString(m_text);
        return true;
    }
    stream.ReadString(m_text);
    m_autoSize = 0;
    return true;
}

uint32_t CGfxTexte::GetMaskKind() const
{
    return gfxmask::kShapes;
}

void CGfxTexte::GetDrawAttributes(GfxDrawAttributes& attributes) const
{
    attributes = {1, 0, 1};
}

IGfxInPlaceEdit* CGfxTexte::StartInPlaceEdit(const SurfaceFont* font, IGfxDiagramView* view, const QString& initialText)
{
    view = ViewOr(view);
    if (!font || !view)
        return nullptr;
    // The pen width is taken off whether or not the pen is visible, unlike in GetTextRect.
    const int inset = m_penWidth;
    const BaseRect inner{m_rect.left + inset, m_rect.top + inset, m_rect.right - inset, m_rect.bottom - inset};
    IGfxInPlaceEdit* edit = view->OpenInPlaceEdit(view->GetZoomMapping().DocToClientRect(inner, 1), m_editStyle);
    if (!edit)
        return nullptr;
    // A limit of 0 leaves the edit's own limit in place.
    if (m_lengthLimit != 0)
        edit->SetLimitText(m_lengthLimit);
    edit->SetFont(*font, true);
    // The edit receives the address of m_text, so this object must not go away while the edit can
    // still use it.
    edit->SetTargetText(&m_text);
    edit->SetColours(m_fillColour, kBlack);
    edit->SetMargins(0, 0);
    edit->SetText(m_text);
    edit->SetModified(false);
    edit->Show();
    edit->SetOwnerObject(this);
    // The whole text is selected first, so an initial text replaces it instead of being added. An
    // initial "A" leaves just "A" with the caret at 1. It goes in after SetModified(false), apart
    // from the setup text.
    edit->SetSelection(0, -1);
    if (!initialText.isEmpty()) {
        edit->ReplaceSelection(initialText);
        edit->SetSelection(static_cast<int>(initialText.size()), static_cast<int>(initialText.size()));
    }
    edit->SetFocus();
    return edit;
}

// The note is returned outside any list, and the caller has to hand it over or delete it. MoveTo
// runs before SetSize, which stretches the box from the top left corner then in place.
CGfxNote* CreateGfxNote(BasePoint topLeft, BasePoint size, const QString& text, bool penVisible, bool hollow)
{
    auto* note = new CGfxNote;
    note->MoveTo(topLeft);
    note->SetSize(size);
    note->SetText(text);
    note->SetShape(1);
    note->SetPenWidth(1);
    note->SetPenColour(0x000000);
    note->SetFillColour(0xFFFFFF);
    note->SetPenVisible(penVisible);
    note->SetHollow(hollow);
    return note;
}

CGfxTexte* CreateGfxTexte(BasePoint topLeft, BasePoint size, const QString& text, bool hollow, bool penVisible,
                          uint8_t penWidth, uint32_t penColour, uint32_t fillColour)
{
    auto* texte = new CGfxTexte;
    texte->MoveTo(topLeft);
    texte->SetSize(size);
    texte->SetText(text);
    texte->SetShape(1);
    texte->SetHollow(hollow);
    texte->SetPenVisible(penVisible);
    texte->SetPenWidth(penWidth);
    texte->SetPenColour(penColour);
    texte->SetFillColour(fillColour);
    return texte;
}
