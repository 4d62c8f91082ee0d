/*
 * Holds the pen and fill style of a drawn shape, stores and copies it, and paints it. Style
 * changes arrive as events through Notify, which writes the same fields that Serialize and
 * CopyFrom carry and that Draw reads. Draw first asks ClientRect for the on-screen rectangle and
 * stops when that reports nothing visible.
 */
#include "gfx/GfxForme.h"

#include "base/BaseBuffer.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxDrawPrimitives.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmZoomMapping.h"

using namespace k52::platform;

CGfxForme::CGfxForme() : CGfxForme(gfxkind::kForme) {}

CGfxForme::CGfxForme(uint32_t kind) : CGfxObjet(kind) {}

CGfxForme::~CGfxForme() = default;

bool CGfxForme::Serialize(CBaseBuffer& stream)
{
    CGfxObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteByte(m_shape);
        stream.WriteByte(m_penWidth);
        stream.WriteByte(m_penVisible ? 1 : 0);
        stream.WriteByte(m_hollow ? 1 : 0);
        stream.WriteDword(m_penColour);
        stream.WriteDword(m_fillColour);
        return true;
    }
    // Four single bytes and two 32-bit colours make 12 bytes. The reads must keep the order of the
    // writes above, because nothing in the stream names a field.
    stream.RequireBytes(4 + 2 * 4);
    uint8_t penVisible = 0;
    uint8_t hollow = 0;
    stream.ReadByte(m_shape);
    stream.ReadByte(m_penWidth);
    stream.ReadByte(penVisible);
    stream.ReadByte(hollow);
    stream.ReadDword(m_penColour);
    stream.ReadDword(m_fillColour);
    // Just a stored 1 means true here; a byte such as 2 loads as false.
    m_penVisible = penVisible == 1;
    m_hollow = hollow == 1;
    // The shift is horizontal and applies on loading alone, for objects that answer yes to
    // MovesWithOldArchives; storing does not reverse it.
    if (stream.GetFormatVersion() < kFirstArchiveWithSheetOrigin && MovesWithOldArchives())
        m_rect = gfx::OffsetRect(m_rect, {kOldArchiveShift, 0});
    return true;
}

void CGfxForme::CopyFrom(const CBaseObjet& source)
{
    CGfxObjet::CopyFrom(source);
    // A source of another class still has its base part copied, and the style here stays as it
    // was.
    if (const auto* other = dynamic_cast<const CGfxForme*>(&source)) {
        m_shape = other->m_shape;
        m_penVisible = other->m_penVisible;
        m_penWidth = other->m_penWidth;
        m_hollow = other->m_hollow;
        m_penColour = other->m_penColour;
        m_fillColour = other->m_fillColour;
    }
}

int CGfxForme::Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size)
{
    const auto* style = static_cast<const ShapeStyle*>(payload);
    // The size check guards the cast: with a null or odd-sized payload the style events change
    // nothing, yet they still return 1 as handled.
    const bool isStyle = payload && size == gfx::kShapeStyleSize;
    switch (event) {
    case gfx::kEventShapeStyle:
        if (isStyle) {
            m_penColour = style->penColour;
            m_fillColour = style->fillColour;
            m_penWidth = style->penWidth;
            m_penVisible = style->border != 0;
        }
        return 1;
    case gfx::kEventLineColour:
        if (isStyle)
            m_penColour = style->penColour;
        return 1;
    case gfx::kEventFillColour:
        if (isStyle)
            m_fillColour = style->fillColour;
        return 1;
    case gfx::kEventLineWidth:
        if (isStyle)
            m_penWidth = style->penWidth;
        return 1;
    case gfx::kEventBorder:
        // A line is all outline: it keeps its pen.
        if (isStyle && GetKind() != gfxkind::kLigne)
            m_penVisible = style->border != 0;
        return 1;
    case gfx::kEventQueryBorder:
        if (payload && size == gfx::kResultSize)
            if (uint32_t* result = static_cast<const BaseResultPointerRecord*>(payload)->result)
                *result = m_penVisible ? 1 : 0;
        return 1;
    default:
        return CGfxObjet::Notify(publisher, event, payload, size);
    }
}

bool CGfxForme::ClientRect(IDrawSurface& surface, IGfxDiagramView* view, SurfaceRect& out) const
{
    if (!view)
        return false;
    const BaseRect r = view->GetZoomMapping().DocToClientRectNoScroll(m_rect);
    out = {r.left, r.top, r.right, r.bottom};
    // A side of one pixel or less becomes two pixels, so a tiny shape keeps some extent: left 10
    // and right 11 give 10 and 12.
    if (out.right - out.left <= 1)
        out.right = out.left + 2;
    if (out.bottom - out.top <= 1)
        out.bottom = out.top + 2;
    return surface.IsRectVisible(out);
}

void CGfxForme::Draw(IDrawSurface& surface, IGfxDiagramView* view)
{
    SurfaceRect r;
    if (!ClientRect(surface, view, r))
        return;
    // The outline stays inside the rectangle.
    const int inset = m_penWidth / 2;
    // A pen width of 5 gives an inset of 2, so a side from 10 to 50 is drawn from 12 to 48.
    r = {r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
    gfx::DrawRectOrEllipse(surface, r, m_shape, m_penWidth, m_hollow, m_penVisible, m_penColour, m_fillColour);
}
