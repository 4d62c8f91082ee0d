// The shape view's mouse: a shape drawn by dragging with a tool armed, a
// resize started on a selection handle, and the handle under the pointer.
#include "views/IhmFormeView.h"

#include "app/ShellObjects.h"
#include "base/BaseUserInteraction.h"
#include "doc/IhmProjetDoc.h"
#include "gfx/GfxBitmap.h"
#include "gfx/GfxInPlaceEdit.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxPictures.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"
#include "gfx/GfxShapes.h"

#include <QImageReader>

namespace {

// The overlay key shared by the shape being drawn and the rubber band, which are never on show
// together. The resize outlines use the keys from 1 up.
constexpr int kShapeTrackKey = 0;
// Around a new shape: its outline and the frame's handles.
constexpr int kNewShapeMargin = 7;

// Alt held down suspends the snap to the grid, and while resizing also the clamp to positive
// coordinates.
bool AltDown(Qt::KeyboardModifiers modifiers)
{
    return modifiers & Qt::AltModifier;
}

// Touching edges count as inside. Both rectangles must be normalized first: with left and right
// swapped the comparisons mean nothing.
bool ContainsRect(const BaseRect& outer, const BaseRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// A rectangle without width or height: a shape of it would be out of sight
// and no click would reach it again.
bool HasNoArea(const BaseRect& r)
{
    // One flat side is enough: a track from (10, 10) to (80, 10) is 70 wide and still has no area.
    return r.left == r.right || r.top == r.bottom;
}

}  // namespace

// --- the window's mouse ------------------------------------------------------------------

void CIhmFormeView::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint client)
{
    // The shape part has first refusal of the press, in edition mode only. When it answers 0 the
    // base view handles the press.
    if (GetProjetDoc() && Mode() == kDocModeEdition && OnLButtonDownShape(ToDoc(client), modifiers))
        return;
    CIhmBaseView::OnLButtonDown(modifiers, client);
}

void CIhmFormeView::OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint client)
{
    const int state = GetEditState();
    // The scroll comes before the point is converted below, so that the document point belongs to
    // the view as it stands after scrolling. The grab test limits this to a drag under way.
    if ((state == kEditDrawingShape || state == kEditResizingShapes) && QWidget::mouseGrabber() == Viewport())
        AutoScroll(client);
    if (OnMouseMoveShape(ToDoc(client), modifiers))
        return;
    CIhmBaseView::OnMouseMove(buttons, modifiers, client);
}

void CIhmFormeView::OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint client)
{
    // Read before the shape part runs, because that part sets the state back. Read afterwards, the
    // end of a drag would look like an idle release and reach the base view too.
    const int state = GetEditState();
    OnLButtonUpShape(modifiers);
    if (state == kEditDrawingShape || state == kEditResizingShapes || state == kEditRubberBand)
        return;
    CIhmBaseView::OnLButtonUp(modifiers, client);
}

// --- the shape parts -------------------------------------------------------------------------

BaseRect CIhmFormeView::ShapeSheet()
{
    return GetGrille()->GetRect();
}

// The size in pixels, or {0, 0} for an empty path or a picture too large to decode. Callers take
// an empty size as a file they can't use.
QSize CIhmFormeView::PictureFileSize(const QString& path)
{
    if (path.isEmpty())
        return {0, 0};
    const QSize size = gfxpicture::GetImageFileSize(path);
    // A picture the decoder would refuse for its size is as unreadable as a
    // damaged one.
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    // Qt gives its limit in megabytes, and 0 means no limit, hence the test for limit > 0. The
    // products are 64-bit: 30000 x 30000 pixels at 4 bytes make 3,600,000,000, too much for an
    // int.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (size.width() > gfxpicture::kMaxSide || size.height() > gfxpicture::kMaxSide || (limit > 0 && bytes > limit))
        return {0, 0};
    return size;
}

// A picture's size comes from its file, so the pointer can be on the sheet while the far corner is
// off it. For the other tools this answers false.
bool CIhmFormeView::IsPictureOutside(const BaseRect& track)
{
    return *GetDrawingTool() == formecmd::kPicture && !ContainsRect(ShapeSheet(), gfx::NormalizeRect(track));
}

void CIhmFormeView::ShowShapeTrack()
{
    const BaseRect& track = ShapeStateOwner().m_shapeTrack;
    // Only a track shrunk to a single point hides the outline. With just one side flat it still
    // shows, as a straight line.
    if (track.left == track.right && track.top == track.bottom) {
        Overlay().Remove(kShapeTrackKey);
        return;
    }
    using k52::ui::FeedbackShape;
    const std::uint32_t tool = *GetDrawingTool();
    // A line keeps its direction. Normalized, one drawn from (50, 10) to (10, 40) would become
    // (10, 10) to (50, 40) and show the other diagonal.
    const BaseRect r = DocToClientRect(tool == formecmd::kLine ? track : gfx::NormalizeRect(track), 1);
    const FeedbackShape::Kind kind = tool == formecmd::kLine      ? FeedbackShape::kDottedLine
                                     : tool == formecmd::kEllipse ? FeedbackShape::kDottedEllipse
                                                                  : FeedbackShape::kDottedRect;
    Overlay().Set(kShapeTrackKey, {kind, QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)), 1, false});
}

// Answers 1 when the press starts a drawing or a resize, 0 when it is left to the base view. An
// armed tool goes before an armed handle.
int CIhmFormeView::OnLButtonDownShape(BasePoint point, Qt::KeyboardModifiers modifiers)
{
    EndInPlaceEdit();
    CIhmFormeView& state = ShapeStateOwner();
    if (state.m_drawingTool != 0) {
        if (!AltDown(modifiers))
            GetGrille()->SnapPoint(point);
        // The snapped point is tested, as it is the one the shape would start from. A press off
        // the sheet leaves the tool armed and the state as it was.
        if (!gfx::PointInRect(ShapeSheet(), point))
            return 0;
        BaseRect area{};
        ClearSelection(false, &area);
        InvalidateDocRect(area, true);
        // The anchor stays fixed for the whole drag, while the drag point follows each accepted
        // move.
        state.m_shapeAnchor = point;
        *GetDragPoint() = point;
        SetEditState(kEditDrawingShape);
        // Held until the release. OnMouseMove scrolls by itself only while the viewport has this
        // grab.
        Viewport()->grabMouse();
        if (state.m_drawingTool == formecmd::kPicture) {
            const QSize size = PictureFileSize(GetImagePath());
            // A picture has its full size from the press on: at (100, 50) a file of 320 x 200
            // gives (100, 50, 420, 250). If the file can't be used the track has no area, and
            // CreateShapeFromTrack reports it on release.
            state.m_shapeTrack = {point.x, point.y, point.x + size.width(), point.y + size.height()};
            ShowShapeTrack();
        } else {
            state.m_shapeTrack = {point.x, point.y, point.x, point.y};
        }
        SetViewCursor(GetShellCursor(IsPictureOutside(state.m_shapeTrack) ? ShellCursor::No : ShellCursor::Cross));
        return 1;
    }
    // The press makes no hit test of its own: it relies on what TestHandles stored at the last
    // mouse move.
    if (state.m_handleArmed) {
        Viewport()->grabMouse();
        BeginResize();
        *GetDragPoint() = point;
        SetEditState(kEditResizingShapes);
        // Makes the first call of DrawResizeOutlines show nothing, so a click on a handle without
        // a move draws no outline.
        state.m_resizeFirstMove = true;
        return 1;
    }
    return 0;
}

// Answers 1 when the move is used up here, 0 when the base view must see it too.
int CIhmFormeView::OnMouseMoveShape(BasePoint point, Qt::KeyboardModifiers modifiers)
{
    CIhmFormeView& state = ShapeStateOwner();
    switch (GetEditState()) {
    case kEditDrawingShape: {
        // The pointer is compared before snapping with the point stored after it, so this skips
        // only moves that land exactly on the stored point.
        if (point == *GetDragPoint())
            return 1;
        if (!AltDown(modifiers))
            GetGrille()->SnapPoint(point);
        // Off the sheet the track keeps its last place on it, and a release there makes the shape
        // from that track.
        if (!gfx::PointInRect(ShapeSheet(), point)) {
            SetViewCursor(GetShellCursor(ShellCursor::No));
            return 1;
        }
        BaseRect& track = state.m_shapeTrack;
        // A picture is moved whole, the other shapes are stretched from the anchor. The former
        // track gives the size: 320 x 200 moved to (30, 40) becomes (30, 40, 350, 240).
        if (state.m_drawingTool == formecmd::kPicture)
            track = {point.x, point.y, point.x + track.right - track.left, point.y + track.bottom - track.top};
        else
            track = {state.m_shapeAnchor.x, state.m_shapeAnchor.y, point.x, point.y};
        ShowShapeTrack();
        *GetDragPoint() = point;
        SetViewCursor(GetShellCursor(IsPictureOutside(track) ? ShellCursor::No : ShellCursor::Cross));
        return 1;
    }
    case kEditResizingShapes:
        // The clamp comes before the snap, so the grid is given no negative coordinate. With Alt
        // the point is taken as it is.
        if (!AltDown(modifiers)) {
            point.x = std::max(point.x, 0);
            point.y = std::max(point.y, 0);
            GetGrille()->SnapPoint(point);
        }
        // Two calls are needed: on the first move this one only clears m_resizeFirstMove, and the
        // one after the move draws. Later both draw, the second replacing the first under the same
        // keys.
        DrawResizeOutlines();
        MoveResizeOutlines(point);
        DrawResizeOutlines();
        SetViewCursor(GetShellCursor(gfx::PointInRect(ShapeSheet(), point) ? ShellCursor::Cross : ShellCursor::No));
        return 1;
    case kEditRubberBand:
        // The base view's rubber band follows the pointer.
        return 0;
    // Only the cursor is set here. The handles are still tested below, but a press draws all the
    // same, since OnLButtonDownShape looks at the tool first.
    case kEditToolChosen:
        if (!AltDown(modifiers))
            GetGrille()->SnapPoint(point);
        SetViewCursor(GetShellCursor(gfx::PointInRect(ShapeSheet(), point) ? ShellCursor::Cross : ShellCursor::No));
        break;
    default:
        break;
    }
    return TestHandles(point) ? 1 : 0;
}

// Finds the handle under the point and arms it for the next press. The first frame hit, in the
// selection's order, wins; elements that are not frames are skipped.
bool CIhmFormeView::TestHandles(BasePoint point)
{
    CIhmFormeView& state = ShapeStateOwner();
    const bool wasArmed = state.m_handleArmed != 0;
    int code = kHandleNone;
    for (CBaseObjet* element : Selection().Elements())
        if (auto* frame = dynamic_cast<CGfxSelection*>(element))
            if ((code = frame->HitTestHandle(point)) != kHandleNone)
                break;
    // Stored before the cursor is set, because SetHandleCursor is passed no code.
    state.m_handleCode = static_cast<std::uint32_t>(code);
    SetHandleCursor();
    state.m_handleArmed = code != kHandleNone ? 1 : 0;
    // Off a handle the pointer shows the arrow again.
    if (wasArmed && !state.m_handleArmed)
        SetViewCursor(GetShellCursor(ShellCursor::Arrow));
    return state.m_handleArmed != 0;
}

void CIhmFormeView::OnLButtonUpShape(Qt::KeyboardModifiers modifiers)
{
    CIhmFormeView& state = ShapeStateOwner();
    switch (GetEditState()) {
    case kEditDrawingShape:
        // A click without a drag makes no text box (its editor would take
        // the text typed out of sight): the tool stays chosen for the drag
        // that gives the box its size.
        if (state.m_drawingTool == formecmd::kTextBox && HasNoArea(state.m_shapeTrack)) {
            // CreateShapeFromTrack is not called on this path, so the outline and the grab are
            // given up here.
            Overlay().Remove(kShapeTrackKey);
            Viewport()->releaseMouse();
            SetEditState(kEditToolChosen);
            break;
        }
        // Idle before the creation, which may open a message box or the text editor.
        SetEditState(kEditIdle);
        CreateShapeFromTrack(state.m_drawingTool);
        // A tool serves for one shape and is dropped even when the creation was refused.
        state.m_drawingTool = 0;
        break;
    case kEditResizingShapes:
        SetEditState(kEditIdle);
        // The next press resizes only if a mouse move has armed a handle again.
        state.m_handleArmed = 0;
        state.m_resizeFirstMove = true;
        CommitResize();
        Viewport()->releaseMouse();
        break;
    case kEditRubberBand: {
        // Ends here rather than through a reset of the whole edit state,
        // which would also drop the width and border the user chose.
        SetEditState(kEditIdle);
        Viewport()->releaseMouse();
        // With Shift the shapes in the band are added to the selection, without it they replace
        // it.
        if (!(modifiers & Qt::ShiftModifier))
            ClearSelection(true, nullptr);
        Overlay().Remove(kShapeTrackKey);
        SelectInRect(GetTrackRect(), true);
        InvalidateDocRect(SelectionArea(), true);
        UpdateWithTwin();
        break;
    }
    default:
        break;
    }
}

// Makes the shape of the command from the track left by the drag. Nothing is made, and no undo
// step opened, when the track is not wholly on the sheet or the picture has no size.
void CIhmFormeView::CreateShapeFromTrack(unsigned command)
{
    CIhmFormeView& state = ShapeStateOwner();
    // Done before the tests below, so that a refusal also removes the outline, and no message box
    // opens while the viewport holds the mouse.
    Overlay().Remove(kShapeTrackKey);
    Viewport()->releaseMouse();
    SetViewCursor(GetShellCursor(ShellCursor::Arrow));
    // The track as drawn is kept beside the normalized one: only its signs tell which way a line
    // runs.
    const BaseRect raw = state.m_shapeTrack;
    const BaseRect r = gfx::NormalizeRect(raw);
    if (!ContainsRect(ShapeSheet(), r)) {
        if (command == formecmd::kPicture)
            MessageBoxId(formetext::kPictureOutside, kBaseMbOk);
        return;
    }
    // The picture file was damaged or removed since it was chosen.
    if (command == formecmd::kPicture && HasNoArea(r)) {
        MessageBoxIdStr(formetext::kFileAccess, GetImagePath(), kBaseMbOk | kBaseMbIconError);
        return;
    }
    // From here on there is no early return, so the step always reaches its EndUndo.
    const int step = BeginUndo(formetext::kUndoDrawShape);
    const BasePoint topLeft{r.left, r.top};
    const BasePoint size{r.right - r.left, r.bottom - r.top};
    const bool border = state.m_border != 0;
    CGfxObjet* shape = nullptr;
    CGfxTexte* textBox = nullptr;
    switch (command) {
    // Width times height is positive when both have the same sign: (50, 40) back to (10, 10) gives
    // -30 * -40 = 1200, falling; (10, 40) to (50, 10) gives -30 * 40 = -1200, rising. A level or
    // upright line gives 0 and counts as not falling.
    case formecmd::kLine: {
        // Drawn from top-left to bottom-right or back: the falling diagonal.
        const bool falling = qint64(raw.bottom - raw.top) * (raw.right - raw.left) > 0;
        shape = CreateGfxLigne(topLeft, size, state.m_lineWidth, state.m_lineColour, falling);
        break;
    }
    case formecmd::kRectangle:
        shape = CreateGfxCarre(topLeft, size, false, border, state.m_lineWidth, state.m_lineColour, state.m_fillColour,
                               0);
        break;
    case formecmd::kEllipse:
        shape = CreateGfxEllipse(topLeft, size, false, border, state.m_lineWidth, state.m_lineColour,
                                 state.m_fillColour);
        break;
    case formecmd::kTextBox:
        shape = textBox = CreateGfxTexte(topLeft, size, QString(), false, border, state.m_lineWidth,
                                         state.m_lineColour, state.m_fillColour);
        break;
    case formecmd::kPicture: {
        CGfxBitmap* picture = CreateGfxBitmap(topLeft, size, GetImagePath());
        picture->SetPenVisible(border);
        shape = picture;
        break;
    }
    default:
        break;
    }
    if (shape) {
        AddSelectionMark(shape);
        Objects().Add(shape);
        // Drawn above everything else.
        Objects().MoveToEnd(shape, true);
        // Comes after the shape has taken its final place in the list.
        Objects().RebuildMasque();
        const BaseRect& made = shape->Rect();
        InvalidateDocRect({made.left - kNewShapeMargin, made.top - kNewShapeMargin, made.right + kNewShapeMargin,
                           made.bottom + kNewShapeMargin},
                          true);
    }
    // Closed before the editor opens, so the step covers making the box and not the typing.
    EndUndo(step, false);
    // The user types the text box's text at once.
    if (textBox) {
        const k52::platform::SurfaceFont font = GetTextFont();
        textBox->StartInPlaceEdit(&font, this, QString());
    }
}

// The rubber band may be dragged in any direction, hence the normalized rectangle.
// OnLButtonUpShape removes it by the same key.
void CIhmFormeView::DrawTrackFocusRect()
{
    const BaseRect r = DocToClientRect(gfx::NormalizeRect(GetTrackRect()), 1);
    Overlay().Set(kShapeTrackKey, {k52::ui::FeedbackShape::kDottedRect,
                                   QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)), 1, false});
}
