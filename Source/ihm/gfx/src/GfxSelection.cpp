/*
 * Draws and manages the frame around selected graphics, which it holds as its subscribers.
 * Attaching drops the previous followers, measures the new ones to m_depth, fits the rectangle
 * around them with a margin and subscribes them; Refit repeats the measuring for the followers
 * already there. The style and the handle flag decide the margin, so they have to be set before
 * the frame is attached. They also choose how the frame is drawn and which handles a hit test
 * searches.
 */
#include "gfx/GfxSelection.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "gfx/GfxAppHost.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxDrawPrimitives.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmDragRect.h"
#include "gfx/IhmGrille.h"
#include "gfx/IhmMasque.h"
#include "gfx/IhmZoomMapping.h"

using namespace k52::platform;

namespace {

// Taken off an input terminal's clamped position in MoveTo: with the clamped point at x = 200, its
// left side goes to 145.
constexpr int kTerminalWidth = 55;
constexpr int kHandleInset = 3;
constexpr int kFrameColourEntry = 8;
constexpr SurfaceColour kHighlightColour = 0xFF0000;
constexpr SurfaceColour kHandleFill = 0xFFFFFF;
constexpr int kFramePenWidth = 3;
constexpr int kCornerSquare = 3;

bool IsShapeKind(uint32_t kind)
{
    return kind == gfxkind::kLigne || kind == gfxkind::kEllipse || kind == gfxkind::kCarre;
}

}  // namespace

CGfxSelection::CGfxSelection() : CGfxObjet(BaseKind::kGfxSelection), m_colour(GetColorManager().GetEntry(kFrameColourEntry))
{
}

CGfxSelection::~CGfxSelection()
{
    LeaveOwner();
}

bool CGfxSelection::Serialize(CBaseBuffer& stream)
{
    CGfxObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteWord(m_style);
        stream.WriteByte(m_diagonal ? 1 : 0);
        stream.WriteByte(m_handles ? 1 : 0);
        stream.WriteByte(m_pinned ? 1 : 0);
        return true;
    }
    stream.RequireBytes(2 + 3);
    uint8_t diagonal = 0;
    uint8_t handles = 0;
    uint8_t pinned = 0;
    stream.ReadWord(m_style);
    stream.ReadByte(diagonal);
    stream.ReadByte(handles);
    stream.ReadByte(pinned);
    m_diagonal = diagonal != 0;
    m_handles = handles != 0;
    m_pinned = pinned != 0;
    // The depth is not stored: pinned frames are those of groups and
    // terminals, measured by their members alone; any other framed one
    // graphic with its pins and labels.
    m_depth = m_pinned ? 0 : kGraphicAndPins;
    return true;
}

void CGfxSelection::CopyFrom(const CBaseObjet& source)
{
    CGfxObjet::CopyFrom(source);
    if (const auto* other = dynamic_cast<const CGfxSelection*>(&source)) {
        m_style = other->m_style;
        m_diagonal = other->m_diagonal;
        m_handles = other->m_handles;
        m_pinned = other->m_pinned;
    }
}

void CGfxSelection::OnSubscriberRemoved(CBaseAbonne*)
{
    if (IGfxAppHost* host = GetGfxAppHost())
        host->PostRefreshViews();
}

void CGfxSelection::OnAddedTo(CBaseGestObjet* list)
{
    if (list && list->GetKind() == BaseKind::kGfxGestSelection)
        m_selectionList = static_cast<CGfxGestSelection*>(list);
}

// FitTo adds this margin and MoveTo takes it off again, so a change of m_handles needs a new fit
// for the rectangle to agree with it.
int CGfxSelection::GetMargin() const
{
    return m_handles ? kMarginWithHandles : kMarginWithoutHandles;
}

// For a bare frame the point is its own corner; for other styles it is the place of the framed
// content, and the margin comes off at the end. If terminals are among the direct followers, the
// first one found decides which edge holds the frame.
void CGfxSelection::MoveTo(BasePoint point)
{
    if (m_style == kStyleBare) {
        CGfxObjet::MoveTo(point);
        return;
    }
    const int margin = GetMargin();
    CBaseGestObjet terminals;
    CollectAbonnes(this, terminals, gfx::kDirectFollowers, gfxkind::kPlotES);
    if (!terminals.Elements().empty()) {
        // A terminal stays on its sheet edge: the frame moves only where the
        // terminal's view can say where that edge is.
        CGfxObjet* terminal = AsGfx(*terminals.Elements().begin());
        IGfxDiagramView* view = terminal ? terminal->GetView() : nullptr;
        CIhmGrille* grille = view ? view->GetGrille() : nullptr;
        if (!grille)
            return;
        if (terminal->GetMaskKind() == gfxmask::kInputTerminal) {
            grille->ClampToEdge(point, CIhmGrille::kSideLeft);
            point.x -= kTerminalWidth;
        } else {
            grille->ClampToEdge(point, CIhmGrille::kSideRight);
        }
        // The edge is the terminal's place, not the frame's: a frame that
        // also goes around the terminal's label starts left of it.
        point.x -= terminal->Rect().left - (m_rect.left + margin);
    }
    CGfxObjet::MoveTo({point.x - margin, point.y - margin});
}

BasePoint CGfxSelection::GetTopLeft() const
{
    return {m_rect.left + kMarginWithHandles, m_rect.top + kMarginWithHandles};
}

void CGfxSelection::GetDrawAttributes(GfxDrawAttributes& attributes) const
{
    attributes = {m_style, m_diagonal ? 1u : 0u, m_handles ? 1u : 0u};
}

void CGfxSelection::SetDrawAttributes(const GfxDrawAttributes& attributes)
{
    m_style = attributes.frameStyle;
    m_diagonal = attributes.diagonal != 0;
    m_handles = attributes.handles != 0;
}

// Fills in handle codes with their top-left corners in document units and returns how many were
// set. A line has just the two ends of its diagonal, so callers must not read past the count;
// other styles have four corners, then four side middles.
int CGfxSelection::Handles(Handle (&handles)[8]) const
{
    const int l = m_rect.left + kHandleInset;
    const int t = m_rect.top + kHandleInset;
    // A handle is kept by its top-left, so its size comes off on the far sides: with edges at 10
    // and 110, the left square starts at 13 and the right one ends at 107.
    const int r = m_rect.right - kHandleInset - kHandleSize;
    const int b = m_rect.bottom - kHandleInset - kHandleSize;
    const int cx = (m_rect.left + m_rect.right) / 2 - kHandleSize / 2;
    const int cy = (m_rect.top + m_rect.bottom) / 2 - kHandleSize / 2;
    if (m_style == kStyleLine) {
        if (m_diagonal) {
            handles[0] = {4, {l, t}};
            handles[1] = {8, {r, b}};
        } else {
            handles[0] = {5, {r, t}};
            handles[1] = {7, {l, b}};
        }
        return 2;
    }
    handles[0] = {4, {l, t}};
    handles[1] = {5, {r, t}};
    handles[2] = {8, {r, b}};
    handles[3] = {7, {l, b}};
    handles[4] = {3, {cx, t}};
    handles[5] = {2, {r, cy}};
    handles[6] = {6, {cx, b}};
    handles[7] = {1, {l, cy}};
    return 8;
}

// Returns the handle's code, or 0 for a miss or a frame without handles; no handle has the code 0.
// Corners are listed before side middles, so on a frame small enough for the squares to overlap,
// the corner wins.
int CGfxSelection::HitTestHandle(BasePoint point) const
{
    if (!m_handles)
        return 0;
    Handle handles[8];
    const int count = Handles(handles);
    for (int i = 0; i < count; ++i) {
        const BasePoint corner = handles[i].topLeft;
        if (gfx::PointInRect({corner.x, corner.y, corner.x + kHandleSize, corner.y + kHandleSize}, point))
            return handles[i].code;
    }
    return 0;
}

void CGfxSelection::Draw(IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!view)
        return;
    const CIhmZoomMapping& mapping = view->GetZoomMapping();
    if (m_handles)
        DrawWithHandles(surface, mapping);
    else
        DrawWithoutHandles(surface, mapping);
}

void CGfxSelection::DrawWithHandles(IDrawSurface& surface, const CIhmZoomMapping& mapping)
{
    SurfaceBrushScope brush(surface, {SurfaceBrush::kSolid, kHandleFill, {}});
    SurfacePenScope pen(surface, {SurfacePen::kSolid, kFramePenWidth, m_highlight ? kHighlightColour : 0x000000});
    Handle handles[8];
    const int count = Handles(handles);
    for (int i = 0; i < count; ++i) {
        const BasePoint c = handles[i].topLeft;
        // The squares are sized in document units before mapping, so they follow the zoom and
        // cover the same areas that HitTestHandle tests.
        surface.DrawRectangle(gfx::ToSurfaceRect(mapping.DocToClientRectNoScroll({c.x, c.y, c.x + kHandleSize, c.y + kHandleSize})));
    }
}

void CGfxSelection::DrawWithoutHandles(IDrawSurface& surface, const CIhmZoomMapping& mapping)
{
    SurfaceBrushScope brush(surface, {SurfaceBrush::kSolid, m_colour, {}});
    SurfacePenScope pen(surface, {SurfacePen::kSolid, kFramePenWidth, m_highlight ? kHighlightColour : m_colour});
    if (m_style == kStyleLine) {
        const BaseRect& r = m_rect;
        const BasePoint first = m_diagonal ? BasePoint{r.left, r.top} : BasePoint{r.right - kCornerSquare, r.top};
        const BasePoint second =
            m_diagonal ? BasePoint{r.right - kCornerSquare, r.bottom - kCornerSquare} : BasePoint{r.left, r.bottom - kCornerSquare};
        for (const BasePoint c : {first, second})
            surface.DrawRectangle(
                gfx::ToSurfaceRect(mapping.DocToClientRectNoScroll({c.x, c.y, c.x + kCornerSquare, c.y + kCornerSquare})));
        return;
    }
    const BaseRect inner{m_rect.left + kMarginWithoutHandles, m_rect.top + kMarginWithoutHandles,
                         m_rect.right - kMarginWithoutHandles, m_rect.bottom - kMarginWithoutHandles};
    BaseRect outline = mapping.DocToClientRectNoScroll(inner);
    // Growing after the mapping keeps this step at one client pixel whatever the zoom.
    outline = {outline.left - 1, outline.top - 1, outline.right + 1, outline.bottom + 1};
    gfx::DrawRectOrEllipse(surface, gfx::ToSurfaceRect(outline), gfx::kShapeRectangle, kFramePenWidth, true, true, m_colour,
                           0xFFFFFF);
    const BasePoint square = mapping.DocToClientSize({kCornerSquare, kCornerSquare});
    const BasePoint corners[] = {{outline.left, outline.top},
                                 {outline.right, outline.top},
                                 {outline.right, outline.bottom},
                                 {outline.left, outline.bottom}};
    for (const BasePoint c : corners) {
        // Centres the square on the corner: with a width of 3 pixels, 3 / 2 = 1 puts it from c.x -
        // 1 to c.x + 2.
        const int left = c.x - square.x / 2;
        const int top = c.y - square.y / 2;
        surface.DrawRectangle({left, top, left + square.x, top + square.y});
    }
    const int cx = (outline.left + outline.right) / 2;
    const int cy = (outline.top + outline.bottom) / 2;
    surface.DrawLine(cx - 1, cy, cx + 2, cy);
    surface.DrawLine(cx, cy - 1, cx, cy + 2);
}

void CGfxSelection::FitTo(const BaseRect& rect)
{
    BaseRect fitted = rect;
    if (m_style != kStyleBare) {
        const int margin = GetMargin();
        fitted = {rect.left - margin, rect.top - margin, rect.right + margin, rect.bottom + margin};
    }
    // The margin is already in the rectangle here. MoveTo would take it off a second time and
    // would hold a terminal's frame to its sheet edge.
    SetTopLeft({fitted.left, fitted.top});
    SetSize({fitted.right - fitted.left, fitted.bottom - fitted.top});
}

// Null detaches the frame: the old followers go and the rectangle stays as it was.
void CGfxSelection::AttachTo(CGfxObjet* graphic)
{
    UnsubscribeAllAbonnes(this);
    if (!graphic)
        return;
    BaseRect rect{};
    graphic->GetBoundingRect(rect, m_depth);
    FitTo(rect);
    AddSubscriber(graphic);
}

void CGfxSelection::AttachToList(CBaseGestObjet& list)
{
    m_style = kStyleFrame;
    m_handles = false;
    // A group is measured by its members alone.
    m_depth = 0;
    UnsubscribeAllAbonnes(this);
    // Whatever list holds them, the frame goes around the graphics.
    BaseRect rect{};
    for (CBaseObjet* member : list.Elements())
        if (CGfxObjet* graphic = AsGfx(member))
            graphic->GetBoundingRect(rect, m_depth);
    FitTo(rect);
    // Subscribing walks a copy, so the loop does not depend on the caller's list staying unchanged
    // while AddSubscriber runs. Members that are not graphics took no part in the measuring but
    // are still subscribed if they are of type CBaseAbonne.
    const std::vector<CBaseObjet*> members(list.Elements().begin(), list.Elements().end());
    for (CBaseObjet* member : members)
        if (auto* follower = dynamic_cast<CBaseAbonne*>(member))
            AddSubscriber(follower);
}

void CGfxSelection::Refit()
{
    // Measured as when attached: a redraw of the same selection after a
    // dialog or a mode change keeps the frame the person saw, a block's
    // number and comment inside it.
    BaseRect rect{};
    CBaseGestObjet followers;
    CollectAbonnes(this, followers, gfx::kDirectFollowers, 0);
    for (CBaseObjet* follower : followers.Elements())
        if (CGfxObjet* graphic = AsGfx(follower))
            graphic->GetBoundingRect(rect, m_depth);
    FitTo(rect);
}

// The record carries the addresses of rect and drag, so receivers of the event can work on the
// caller's own objects. Whatever the depth, the frame's own rectangle is added at the end.
void CGfxSelection::FrameBoundingRect(BaseRect& rect, CIhmRect* drag, int depth)
{
    const BaseValuePairRecord record{reinterpret_cast<uintptr_t>(&rect), reinterpret_cast<uintptr_t>(drag)};
    if (depth == kFollowersAndNext) {
        CBaseGestObjet followers;
        CollectAbonnes(this, followers, gfx::kDirectFollowers, 0);
        for (CBaseObjet* follower : followers.Elements()) {
            if (drag)
                if (const CGfxObjet* graphic = AsGfx(follower))
                    drag->AddObjectRect(graphic);
            // Here each follower is the publisher, so the event goes to its followers and not to
            // itself; its own rectangle is handed to drag just above.
            NotifyAbonnes(follower, gfx::kEventBoundingRect, &record, gfx::kPairSize, gfx::kDirectFollowers, 0);
        }
    } else {
        NotifyAbonnes(this, gfx::kEventBoundingRect, &record, gfx::kPairSize, depth, 0);
    }
    rect = gfx::UnionRect(rect, m_rect);
}

// Unlike FrameBoundingRect, this leaves out the frame's own rectangle. The caller supplies the
// starting rect, which is widened and not reset. A follower with mask kind 0 counts only if it is
// one of the shapes in IsShapeKind.
void CGfxSelection::GetFollowersRect(BaseRect& rect, int depth)
{
    CBaseGestObjet followers;
    CollectAbonnes(this, followers, depth, 0);
    for (CBaseObjet* follower : followers.Elements()) {
        const CGfxObjet* graphic = AsGfx(follower);
        if (graphic && (IsShapeKind(graphic->GetKind()) || graphic->GetMaskKind() != 0)) {
            BaseRect own;
            graphic->GetRect(own);
            rect = gfx::UnionRect(rect, own);
        }
    }
}

// The kinds are merged with OR, so the result tells which occur and not how many; 0 means that no
// follower has one.
uint32_t CGfxSelection::GetFollowersMaskKinds()
{
    uint32_t kinds = 0;
    CBaseGestObjet followers;
    CollectAbonnes(this, followers, gfx::kDirectFollowers, 0);
    for (CBaseObjet* follower : followers.Elements())
        if (const CGfxObjet* graphic = AsGfx(follower))
            kinds |= graphic->GetMaskKind();
    return kinds;
}

CGfxObjet* CGfxSelection::GetFollower()
{
    return AsGfx(GetFirstAbonne(this));
}

// Null attributes keep the constructor's defaults. Nothing is framed yet: the caller still has to
// attach or place the frame.
CGfxSelection* NewGfxSelection(const GfxDrawAttributes* attributes, int depth)
{
    auto* frame = new CGfxSelection;
    if (attributes)
        frame->SetDrawAttributes(*attributes);
    frame->SetDepth(depth);
    return frame;
}

// The graphic itself supplies the frame's style, which is applied before AttachTo because the fit
// depends on it.
CGfxSelection* NewFrameAround(CGfxObjet& graphic)
{
    GfxDrawAttributes attributes;
    graphic.GetDrawAttributes(attributes);
    CGfxSelection* frame = NewGfxSelection(&attributes, CGfxSelection::kGraphicAndPins);
    frame->AttachTo(&graphic);
    return frame;
}

// Unless the style is bare, MoveTo takes point as the content's corner and sets the frame one
// margin up and to the left, while size is passed on with no margin added.
CGfxSelection* CreateGfxSelection(BasePoint point, BasePoint size, const GfxDrawAttributes& attributes, int depth)
{
    CGfxSelection* frame = NewGfxSelection(&attributes, depth);
    frame->MoveTo(point);
    frame->SetSize(size);
    return frame;
}
