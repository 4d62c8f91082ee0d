// Selected shapes resized together by the handle the pointer took: each
// shape's rectangle moves the edges of the handle by the pointer's delta,
// shown as outlines, and is applied when it stays on the sheet.
#include "views/IhmFormeView.h"

#include "app/ShellObjects.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"

#include <utility>

namespace {

// The outlines of the resized shapes follow the shape track's key.
constexpr int kFirstOutlineKey = 1;

// The edges that follow the pointer: one for a handle in the middle of a side, two for a corner.
struct MovingEdges {
    bool left, top, right, bottom;
};

// A code that is no handle moves no edge, so the shapes keep their size.
MovingEdges EdgesOf(std::uint32_t handle)
{
    switch (handle) {
    case kHandleLeft: return {true, false, false, false};
    case kHandleRight: return {false, false, true, false};
    case kHandleTop: return {false, true, false, false};
    case kHandleTopLeft: return {true, true, false, false};
    case kHandleTopRight: return {false, true, true, false};
    case kHandleBottom: return {false, false, false, true};
    case kHandleBottomLeft: return {true, false, false, true};
    case kHandleBottomRight: return {false, false, true, true};
    default: return {false, false, false, false};
    }
}

bool IsLineFrame(CGfxSelection* frame)
{
    GfxDrawAttributes attributes;
    frame->GetDrawAttributes(attributes);
    return attributes.frameStyle == CGfxSelection::kStyleLine;
}

// Any diagonal other than 0 is falling, from top-left to bottom-right; 0 is rising.
bool IsFalling(CGfxObjet* line)
{
    GfxDrawAttributes attributes;
    line->GetDrawAttributes(attributes);
    return attributes.diagonal != 0;
}

}  // namespace

// Fills m_resizeRecords with a copy of each selected shape's rectangle. The shapes stay unchanged
// until CommitResize. Records are only appended, so the list must be empty on entry.
void CIhmFormeView::BeginResize()
{
    CIhmFormeView& state = ShapeStateOwner();
    for (CBaseObjet* element : Selection().Elements()) {
        auto* frame = dynamic_cast<CGfxSelection*>(element);
        CGfxObjet* shape = frame ? frame->GetFollower() : nullptr;
        if (!shape)
            continue;
        CPosRectObj record;
        record.frame = frame;
        record.rect = shape->Rect();
        GfxDrawAttributes attributes;
        frame->GetDrawAttributes(attributes);
        // A rising line's ends are its bottom-left and top-right corners:
        // the record keeps them as (left, top) and (right, bottom).
        if (attributes.frameStyle == CGfxSelection::kStyleLine && attributes.diagonal == 0) {
            // A rising line in (10, 10, 50, 40) is kept as (10, 40, 50, 10). Its bottom-left end
            // is then (left, top), so the handle code is changed to the one that moves those two
            // edges.
            std::swap(record.rect.top, record.rect.bottom);
            if (state.m_handleCode == kHandleTopRight)
                state.m_handleCode = kHandleBottomRight;
            else if (state.m_handleCode == kHandleBottomLeft)
                state.m_handleCode = kHandleTopLeft;
        }
        // A frame without handles stays in the selection but is not resized.
        if (attributes.handles)
            state.m_resizeRecords.push_back(record);
    }
    SetViewCursor(GetShellCursor(ShellCursor::Cross));
}

// Each record moves by the distance from the last drag point, so the steps add up: from 100 to 110
// to 125 an edge moves 10, then 15. All shapes change by the same distance, not in proportion.
void CIhmFormeView::MoveResizeOutlines(BasePoint point)
{
    CIhmFormeView& state = ShapeStateOwner();
    BasePoint& last = *GetDragPoint();
    const BasePoint delta{point.x - last.x, point.y - last.y};
    const MovingEdges edges = EdgesOf(state.m_handleCode);
    for (CPosRectObj& record : state.m_resizeRecords) {
        // Nothing stops an edge from crossing the opposite one. The record may be inverted during
        // the drag and is normalized only for drawing and on commit.
        if (edges.left)
            record.rect.left += delta.x;
        if (edges.right)
            record.rect.right += delta.x;
        if (edges.top)
            record.rect.top += delta.y;
        if (edges.bottom)
            record.rect.bottom += delta.y;
    }
    // This writes the view's own drag point. Without it the next move would count the same
    // distance again.
    last = point;
}

void CIhmFormeView::DrawResizeOutlines()
{
    using k52::ui::FeedbackShape;
    CIhmFormeView& state = ShapeStateOwner();
    const auto& records = state.m_resizeRecords;
    // Nothing shows before the pointer has moved.
    if (state.m_resizeFirstMove) {
        Overlay().RemoveRange(kFirstOutlineKey, kFirstOutlineKey + static_cast<int>(records.size()));
        state.m_resizeFirstMove = false;
        return;
    }
    // Keys follow the order of the records, so each outline replaces its own former one.
    int key = kFirstOutlineKey;
    for (const CPosRectObj& record : records) {
        GfxDrawAttributes attributes;
        record.frame->GetDrawAttributes(attributes);
        const bool line = attributes.frameStyle == CGfxSelection::kStyleLine;
        // A line is drawn from its signed ends, to show the diagonal it will have on release.
        const BaseRect r = DocToClientRect(line ? record.rect : gfx::NormalizeRect(record.rect), 1);
        const FeedbackShape::Kind kind = line                                               ? FeedbackShape::kDottedLine
                                         : attributes.frameStyle == CGfxSelection::kStyleEllipse ? FeedbackShape::kDottedEllipse
                                                                                             : FeedbackShape::kDottedRect;
        Overlay().Set(key++, {kind, QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)), 1, false});
    }
}

void CIhmFormeView::CommitResize()
{
    CIhmFormeView& state = ShapeStateOwner();
    // What the selection covers before the change. It is joined below with what it covers
    // afterwards, so that both places are repainted.
    BaseRect area = SelectionArea();
    const BaseRect& sheet = GetGrille()->GetRect();
    for (const CPosRectObj& record : state.m_resizeRecords) {
        // A frame that left the selection meanwhile is not touched.
        if (!Selection().Find(record.frame))
            continue;
        CGfxObjet* shape = record.frame->GetFollower();
        if (!shape)
            continue;
        const bool line = IsLineFrame(record.frame);
        // Dragging an end past the other turns the line over: (10, 40, 50, 10) gives 40 * -30,
        // rising; with bottom moved to 60 it is 40 * 20, falling.
        const bool falling = qint64(record.rect.right - record.rect.left) * (record.rect.bottom - record.rect.top) > 0;
        const BaseRect r = gfx::NormalizeRect(record.rect);
        // Each shape is judged alone: one that would leave the sheet keeps its old size while the
        // others are still resized.
        if (!gfx::PointInRect(sheet, {r.left, r.top}) || !gfx::PointInRect(sheet, {r.right, r.bottom}))
            continue;
        // A handle clicked without a move, or put back where it was, resizes
        // nothing: no step to undo.
        if (r == shape->Rect() && (!line || IsFalling(shape) == falling))
            continue;
        const int step = BeginUndo(formetext::kUndoResize);
        // The diagonal is held by both the frame and the shape. Each one's attributes are read
        // back first, so that only the diagonal changes in them.
        if (line) {
            GfxDrawAttributes attributes;
            record.frame->GetDrawAttributes(attributes);
            attributes.diagonal = falling ? 1 : 0;
            record.frame->SetDrawAttributes(attributes);
            shape->GetDrawAttributes(attributes);
            attributes.diagonal = falling ? 1 : 0;
            shape->SetDrawAttributes(attributes);
        }
        shape->MoveTo({r.left, r.top});
        shape->SetSize({r.right - r.left, r.bottom - r.top});
        // Attached again once the shape has its new place and size.
        record.frame->AttachTo(shape);
        EndUndo(step, false);
    }
    // Must come before the records are cleared, as their number gives the keys to remove.
    Overlay().RemoveRange(kFirstOutlineKey, kFirstOutlineKey + static_cast<int>(state.m_resizeRecords.size()));
    area = gfx::UnionRect(area, SelectionArea());
    InvalidateDocRect(area, true);
    state.m_resizeRecords.clear();
}
