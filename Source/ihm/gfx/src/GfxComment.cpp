/*
 * Shows a block's comment beside the block's graphic, as an icon that folds and unfolds the text.
 * The block keeps the text and the folded state; this shape holds a copy of the text and reads the
 * state back through the graphic it follows. Notify binds the graphic and takes new text,
 * MeasureLayout places icon and text relative to the shape's corner, and Layout turns that into a
 * size and a position. Draw and HitToggle both run Layout first, since they shift the rectangles
 * it leaves behind.
 */
#include "gfx/GfxComment.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "controls/GfxPictoMaker.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxDrawPrimitives.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxNumBlock.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmZoomMapping.h"

using namespace k52::platform;

namespace {

constexpr int kIconDrop = 6;
constexpr int kTextGap = 4;
constexpr int kLabelGap = 2;

SurfaceRect Shifted(const SurfaceRect& r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

SurfaceRect Union(const SurfaceRect& a, const SurfaceRect& b)
{
    const BaseRect u = gfx::UnionRect({a.left, a.top, a.right, a.bottom}, {b.left, b.top, b.right, b.bottom});
    return {u.left, u.top, u.right, u.bottom};
}

}  // namespace

CGfxComment::CGfxComment() : TGfxFctObject(BaseKind::kGfxComment)
{
    m_penVisible = false;
    m_penColour = 0;
    m_penWidth = 1;
    m_hollow = true;
    m_fillColour = 0xFFFFFF;
    m_textFormat = kTextVCentre | kTextExpandTabs;
    m_autoSize = kAutoWidth | kAutoHeight;
}

CGfxComment::~CGfxComment()
{
    LeaveOwner();
    // The icons were made by the picto maker, so they are given back to it.
    if (CGfxPictoMaker* maker = GetPictoMaker()) {
        maker->DeleteBitmap(m_unfoldedIcon);
        maker->DeleteBitmap(m_foldedIcon);
    }
}

bool CGfxComment::Serialize(CBaseBuffer& stream)
{
    CGfxObjet::Serialize(stream);
    SerializeTextFields(stream, true);
    return true;
}

// The block is reached through the followed graphic. Until that is bound, the comment counts as
// folded and empty, and SetUnfolded has no effect.
CFctBase* CGfxComment::Block() const
{
    return m_followed ? BlockOfGraphic(m_followed) : nullptr;
}

bool CGfxComment::IsUnfolded() const
{
    const CFctBase* block = Block();
    return block && block->GetShowComment();
}

void CGfxComment::SetUnfolded(bool unfolded)
{
    if (CFctBase* block = Block())
        block->SetShowComment(unfolded);
}

bool CGfxComment::IsCommentEmpty() const
{
    const CFctBase* block = Block();
    return !block || block->IsCommentTextEmpty();
}

// Hiding a comment only folds it: the shape itself stays visible so that its icon remains to be
// drawn and clicked.
void CGfxComment::SetVisible(bool visible)
{
    SetUnfolded(visible);
    CGfxObjet::SetVisible(true);
}

void CGfxComment::TakeCommentOf(const CFctBase& block)
{
    // The old rectangle is kept before Layout changes it, so that InvalidateChange can be told
    // where the comment was.
    const BaseRect before = m_rect;
    m_text = block.GetCommentText();
    Layout(nullptr, nullptr, true);
    SetUnfolded(IsUnfolded());
    InvalidateChange(before);
}

int CGfxComment::Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size)
{
    const bool fromRecord = payload && size == kBasePublisherRecordSize;
    switch (event) {
    case gfx::kEventBoundingRect:
        // An empty comment answers here, so the request never reaches the note's own handling.
        if (IsCommentEmpty())
            return 0;
        break;
    case kAbonneEventSubscribed:
        if (fromRecord && publisher) {
            // The graphic gives the position and the block gives the text. If the block comes
            // first, the text is taken but Layout gives up for want of a graphic; Draw lays it out
            // later.
            if (publisher->GetKind() == BaseKind::kGfxFonction)
                m_followed = AsGfx(publisher);
            else if (publisher->GetKind() == gfxkind::kPlotES)
                m_maskKind = kTerminalCommentMask;
            else if (publisher->GetKind() == kKindBlock)
                if (const CFctBase* block = AsBlock(publisher))
                    TakeCommentOf(*block);
        }
        break;
    case kAbonneEventUnsubscribed:
        if (fromRecord && publisher == m_followed) {
            // Cleared at once, since Block and MoveTo go through this pointer. The call then goes
            // straight to CBaseAbonne, past the note's handling.
            m_followed = nullptr;
            CBaseAbonne::Notify(publisher, event, payload, size);
            return 1;
        }
        break;
    case gfx::kEventCommentChanged:
        if (size == 0)
            if (const CFctBase* block = AsBlock(publisher))
                TakeCommentOf(*block);
        return 1;
    case gfx::kEventChanged:
        if (size == gfx::kValueSize)
            if (CGfxGestVue* list = GetGestVue()) {
                BaseRect bounds{};
                GetBoundingRect(bounds, gfx::kAllLevels);
                list->InvalidateDocRect(bounds);
            }
        return CGfxObjet::Notify(publisher, event, payload, size);
    default:
        break;
    }
    return CGfxNote::Notify(publisher, event, payload, size);
}

// Each state has its own icon, made on first use. Without a maker the handle stays empty and the
// next call tries again.
const PictureHandle& CGfxComment::Icon(bool unfolded)
{
    PictureHandle& icon = unfolded ? m_unfoldedIcon : m_foldedIcon;
    if (!icon)
        if (CGfxPictoMaker* maker = GetPictoMaker())
            icon = maker->MakeBitmapFromResource(unfolded ? kIconUnfolded : kIconFolded, {}, 0, 0, 0);
    return icon;
}

bool CGfxComment::MeasureLayout(IDrawSurface* surface, SurfaceRect& rect, IGfxDiagramView* view)
{
    view = ViewOr(view);
    if (!m_followed || !view)
        return false;
    SurfaceRect icon{};
    if (CGfxPictoMaker* maker = GetPictoMaker())
        maker->GetBitmapRect(Icon(IsUnfolded()), &icon);
    // Icon sizes are in pixels of the resource, so they are scaled by the zoom; the gaps below are
    // fixed client pixels.
    const BasePoint iconSize = view->GetZoomMapping().DocToClientSize({icon.Width(), icon.Height()});
    m_iconRect = {0, kIconDrop, iconSize.x, kIconDrop + iconSize.y};
    SurfaceRect text{};
    MeasureText(surface, text, view);
    // With a scaled icon of 16 by 16 and a text of 50 by 12, the icon is {0, 6, 16, 22} and the
    // text {20, 6, 72, 20}. Their union, with 6 added above and 2 below, gives 72 by 24.
    m_textRect = {m_iconRect.right + kTextGap, m_iconRect.top, m_iconRect.right + kTextGap + text.Width() + 2,
                  m_iconRect.top + text.Height() + 2};
    rect = Union(m_iconRect, m_textRect);
    rect.top -= kIconDrop;
    rect.bottom += 2;
    return true;
}

void CGfxComment::Layout(IDrawSurface* surface, IGfxDiagramView* view, bool place)
{
    view = ViewOr(view);
    SurfaceRect measured;
    if (!view || !MeasureLayout(surface, measured, view))
        return;
    // The size is set even when place is false; that flag governs the move alone.
    SetSize(view->GetZoomMapping().ClientToDocSize({measured.Width(), measured.Height()}));
    if (place)
        MoveTo({m_rect.left, m_rect.top});
}

void CGfxComment::MoveTo(BasePoint point)
{
    if (!m_followed)
        return;
    const BaseRect& g = m_followed->Rect();
    // With a block, the point passed in is ignored and the place comes from the graphic, so Layout
    // can repeat the move without drift. Without a block, the caller's x is kept.
    BasePoint at{point.x, g.bottom};
    if (const CFctBase* block = Block()) {
        if (block->HasInputKind3()) {
            at.x = g.right;
        } else {
            at.x = g.left;
            CBaseGestObjet labels;
            CollectAbonnes(m_followed, labels, gfx::kDirectFollowers, BaseKind::kGfxNumBlock);
            const CGfxObjet* label = labels.GetCount() ? AsGfx(*labels.Elements().begin()) : nullptr;
            // In style 1 the comment goes under the number label if there is one. With the graphic
            // ending at 100 and the label at 112, y is 114; otherwise it is 102.
            at.y = block->GetStyle() == 1 && label ? label->Rect().bottom + kLabelGap : g.bottom + kLabelGap;
        }
    }
    CGfxObjet::MoveTo(at);
}

bool CGfxComment::HitToggle(BasePoint point, IGfxDiagramView* view)
{
    view = ViewOr(view);
    if (gfx::IsRectEmpty(m_rect) || !view)
        return false;
    // Refreshes m_iconRect for this view's zoom without moving the comment. The scroll flag is
    // then 1 because the point comes in window coordinates.
    Layout(nullptr, view, false);
    const BasePoint origin = view->GetZoomMapping().DocToClientPoint({m_rect.left, m_rect.top}, 1);
    const SurfaceRect icon = Shifted(m_iconRect, origin.x, origin.y);
    return gfx::PointInRect({icon.left, icon.top, icon.right, icon.bottom}, point);
}

void CGfxComment::GetBoundingRect(BaseRect& rect, int depth)
{
    // A hidden comment leaves the caller's rectangle untouched.
    if (!m_visible)
        return;
    CGfxObjet::GetBoundingRect(rect, depth);
}

void CGfxComment::Draw(IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!view)
        return;
    CGfxForme::Draw(surface, view);
    surface.SetBackgroundMode(!m_hollow);
    surface.SetBackColour(m_fillColour);
    if (m_text.isEmpty())
        return;
    surface.SetFontTenths(FontFor(view));
    // The font must be set first, because the text is measured on this surface. m_rect may change
    // here, so the client rectangle is computed afterwards.
    Layout(&surface, view, true);
    const CIhmZoomMapping& mapping = view->GetZoomMapping();
    const BaseRect client = mapping.DocToClientRectNoScroll(m_rect);
    if (!surface.IsRectVisible({client.left, client.top, client.right, client.bottom}))
        return;
    const BasePoint origin = mapping.DocToClientPointNoScroll({m_rect.left, m_rect.top});
    const bool unfolded = IsUnfolded();
    if (unfolded) {
        SurfaceRect text = Shifted(m_textRect, origin.x, origin.y);
        // Takes off the 2 pixels MeasureLayout added: a text 50 wide was given 52 and is drawn in
        // 50.
        text = {text.left + 1, text.top + 1, text.right - 1, text.bottom - 1};
        surface.SetColour(m_textColour);
        surface.DrawTextInRect(gfx::TextView(m_text),
                               text, m_textFormat);
        const BaseRect inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
        const SurfacePoint top[] = {{inner.left, inner.top}, {inner.right + 1, inner.top}};
        const SurfacePoint bottom[] = {{inner.right, inner.bottom}, {inner.left - 1, inner.bottom}};
        gfx::DrawPolyline(surface, top, 2, 1, kLineColour);
        gfx::DrawPolyline(surface, bottom, 2, 1, kLineColour);
    }
    gfx::DrawPictoInRect(Icon(unfolded), surface, Shifted(m_iconRect, origin.x, origin.y), true, false, false, false);
}
