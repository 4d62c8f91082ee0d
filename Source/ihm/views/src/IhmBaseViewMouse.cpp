// Mouse gestures of the diagram views: selection, the start of moves (a
// drag of the selection), the rubber band, sheet resizing, autoscrolling,
// context menus and, outside edition, forcing.
#include "views/IhmBaseView.h"

#include "base/BaseUserInteraction.h"
#include "doc/DocBlockParameterBytes.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctGfx.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxComment.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxNumBlock.h"
#include "gfx/GfxPlotES.h"
#include "platform/ui/CursorJump.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <optional>
#include <utility>
#include <QScrollBar>
#include <QTimer>

namespace {

// Turns the viewport's mouse events into selection, dragging, link drawing, sheet resizing and
// forcing. The event filter hands client pixels to the handlers, which convert them to document
// units and keep the progress of a gesture in the shared Gesture() state; its editState and
// resizeZone decide what a later move or release means. A press on something that can be dragged
// is only remembered until the pointer has moved far enough. The release closes the sheet resize,
// the rubber band and link gestures still open, so the mouse grab, overlay and undo step they took
// are given back there.
constexpr int kAutoScrollMargin = 15;
constexpr int kAutoScrollRepeatMs = 3;
constexpr int kTerminalBand = CGfxPlotES::kWidth + 6;  // the terminal strip left of the sheet's right edge
constexpr std::uint32_t kHorizontalBandBlockers = 0xFF72FFFF;

}  // namespace

// Graphics that the user selects and moves as objects of the sheet.
bool IsSelectableKind(std::uint32_t kind)
{
    return kind == BaseKind::kGfxFonction || gfxkind::IsFreeDrawing(kind);
}

bool CIhmBaseView::eventFilter(QObject* watched, QEvent* event)
{
    // Only the viewport's events are handled here. Returning true for them stops the viewport from
    // treating the same event again.
    if (watched != Viewport())
        return CIhmPrintView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        setFocus(Qt::MouseFocusReason);
        // Set before the handlers run: StartMove takes it as the point from which the drag
        // distance is measured.
        m_lastClient = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton)
            OnLButtonDown(mouse->modifiers(), mouse->position().toPoint());
        else if (mouse->button() == Qt::RightButton)
            OnRButtonDown(mouse->position().toPoint());
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        OnMouseMove(mouse->buttons(), mouse->modifiers(), mouse->position().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            OnLButtonUp(mouse->modifiers(), mouse->position().toPoint());
        return true;
    }
    case QEvent::ToolTip: {
        // The text of the object under the pointer, asked for when shown.
        auto* help = static_cast<QHelpEvent*>(event);
        CGfxObjet* object = TopObjectAt(ToDoc(help->pos()));
        // The mark of a found object gives no tip, and a null or empty text hides the tip still
        // showing.
        const QString* text = object && object->GetKind() != gfxkind::kObjFound ? object->GetText() : nullptr;
        if (text && !text->isEmpty())
            QToolTip::showText(help->globalPos(), *text, Viewport());
        else
            QToolTip::hideText();
        return true;
    }
    case QEvent::ContextMenu:
        // The right press showed the view's own menu, if any: the windows
        // around the view must not answer the same click with theirs.
        event->accept();
        return true;
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            OnLButtonDblClk(mouse->position().toPoint());
        return true;
    }
    default:
        return CIhmPrintView::eventFilter(watched, event);
    }
}

void CIhmBaseView::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint client)
{
    // A press while a Ctrl link is being drawn starts nothing new, so the start pin and anchor set
    // by ClickPin stay as they are.
    if (!GetProjetDoc() || Gesture().editState == kEditCtrlLink)
        return;
    const BasePoint point = ToDoc(client);
    CGfxObjet* object = HitObjectAt(point);
    // Comes before the mode test, because the dependency display also works outside edition.
    UpdateDependenciesAt(object, point);
    if (Mode() != kDocModeEdition)
        return;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (object) {
        CGfxSelection* group = FindGroupOf(object);
        // A group goes before the object's own frame, so a press on one member acts on the whole
        // group.
        CGfxSelection* frame = group ? group : FindFrameOf(object);
        if (group && !Selection().Find(group)) {
            // Measured before the selection is cleared, so that the places it leaves are redrawn
            // together with the new group.
            BaseRect area = SelectionArea();
            if (!shift)
                ClearSelection(true, &area);
            Selection().Add(group);
            InvalidateDocRect(gfx::UnionRect(area, group->Rect()), true);
            StartMove(object, point);
            return;
        }
        if (frame && shift) {
            // Shift on something selected takes it out. Its rectangle is invalidated while the
            // frame still exists, and the frame is deleted only after the selection has let it go.
            // A group is not deleted, since it lives on outside the selection.
            InvalidateDocRect(frame->Rect(), true);
            Selection().Remove(frame);
            if (!group)
                delete frame;
            return;
        }
        // Without Shift, a press on a selected object keeps the whole selection, so that all of it
        // can be dragged.
        if (frame) {
            StartMove(object, point);
            return;
        }
        ClickObject(object, modifiers, point);
        return;
    }
    // Tested after the objects, so an object lying on the sheet's edge is picked rather than the
    // edge.
    if (const int zone = m_grille.EdgeHit(point)) {
        ClearSelection(true, nullptr);
        Gesture().resizeZone = zone;
        // The sheet's size is saved with the program: a resize is an edit.
        Gesture().resizeFrom = m_grille.GetRect();
        // The undo step stays open during the whole resize. OnLButtonUp closes it, and drops it
        // when the sheet ends at the size saved in resizeFrom.
        Gesture().resizeUndo = BeginUndo(viewtext::kUndoMove);
        // With the grab, moves and the release still arrive when the pointer leaves the viewport;
        // without it the step could stay open.
        Viewport()->grabMouse();
        setCursor(zone == CIhmGrille::kEdgeRight    ? Qt::SizeHorCursor
                  : zone == CIhmGrille::kEdgeBottom ? Qt::SizeVerCursor
                                                    : Qt::SizeFDiagCursor);
        return;
    }
    // Shift keeps the current selection, so the rubber band adds to it.
    if (!shift)
        ClearSelection(true, nullptr);
    const std::uint32_t kind = GetKind();
    if (kind == kViewEdit || kind == kViewSupervision || kind == kViewMacro)
        StartRubberBand(point);
}

// Handles a press, in edition, on an object that is not selected yet. Pins and links start
// gestures of their own; terminals and selectable objects get a selection frame and become ready
// to drag; other kinds are ignored.
void CIhmBaseView::ClickObject(CGfxObjet* object, Qt::KeyboardModifiers modifiers, BasePoint point)
{
    const std::uint32_t kind = object->GetKind();
    const bool terminal = kind == gfxkind::kPlotES;
    if (kind == BaseKind::kGfxConnexion || kind == BaseKind::kGfxMacroConnexion) {
        if (GetKind() == kViewEdit || GetKind() == kViewMacro)
            if (auto* pin = dynamic_cast<CGfxConnexion*>(object))
                ClickPin(pin, modifiers);
        return;
    }
    if (kind == BaseKind::kGfxLien) {
        if (auto* link = dynamic_cast<CGfxLien*>(object))
            ClickLink(link, modifiers, point);
        return;
    }
    if (!terminal && !IsSelectableKind(kind))
        return;
    Gesture().anchorPoint = point;
    BaseRect area = SelectionArea();
    // Terminals and other objects are never selected together.
    if (IsTerminalSelection() != terminal || !(modifiers & Qt::ShiftModifier))
        ClearSelection(true, &area);
    if (terminal) {
        const BaseRect& r = object->Rect();
        // A terminal is anchored at its centre instead of the pressed point: 100 to 120 across and
        // 40 to 60 down give 110, 50.
        Gesture().anchorPoint = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    CGfxSelection* frame = AddSelectionMark(object);
    InvalidateDocRect(gfx::UnionRect(area, frame->Rect()), true);
    StartMove(object, point);
}

// Starts a link gesture chosen by the modifiers. Ctrl alone enters the Ctrl link state, Shift
// alone moves one end of the marked link to this pin, and no modifier, or both together, draws a
// new link. The cursor, the grab and the anchor are set before the choice, so each refusal has to
// go through EndLinkGesture.
void CIhmBaseView::ClickPin(CGfxConnexion* pin, Qt::KeyboardModifiers modifiers)
{
    // The pointer jumps to where links attach; where the desktop refuses,
    // the gesture goes on as if it were there.
    const BasePoint anchor = pin->GetAnchorPoint();
    const BasePoint client = DocToClientPoint(anchor, 1);
    k52::ui::MoveCursorTo(Viewport()->mapToGlobal(QPoint(client.x, client.y)));
    Gesture().anchorPoint = anchor;
    *GetDragPoint() = anchor;
    Gesture().trackRect = {anchor.x, anchor.y, anchor.x, anchor.y};
    setCursor(Qt::CrossCursor);
    Viewport()->grabMouse();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (ctrl && !shift) {
        ClearSelection(true, nullptr);
        SetEditState(kEditCtrlLink);
        Gesture().linkStart = pin;
        return;
    }
    if (shift && !ctrl) {
        if (!pin->GetFirstLink()) {
            EndLinkGesture();
            return;
        }
        // The links must keep their marks here, since the next line reads them to find the link to
        // move.
        ClearSelection(false, nullptr);
        const std::vector<CGfxLien*> marked = GetMarkedLinks();
        if (marked.size() != 1) {
            // Ended before the message box opens, so that the viewport does not hold the mouse
            // while the user has to answer.
            EndLinkGesture();
            MessageBoxId(marked.empty() ? viewtext::kNoLinkToMove : viewtext::kOneLinkOnly, kBaseMbOk | kBaseMbIconWarning);
            return;
        }
        CGfxLien* link = marked.front();
        // The end opposite the pressed pin stays fixed. The result is null when the link does not
        // touch this pin, or has nothing at its other end.
        CGfxObjet* other = link->GetDestination() == pin ? static_cast<CGfxObjet*>(link->GetSource())
                           : link->GetSource() == pin    ? static_cast<CGfxObjet*>(link->GetDestination())
                                                         : nullptr;
        if (!other) {
            EndLinkGesture();
            MessageBoxId(viewtext::kLinkNotOnPin, kBaseMbOk | kBaseMbIconWarning);
            return;
        }
        Gesture().movedLink = link;
        Gesture().movedFixedEnd = other;
        Gesture().movedMovedEnd = pin;
        Gesture().linkStart = other;
        const BaseRect& r = other->Rect();
        // The rubber line starts from the middle of the fixed end, not from the pin: 10 to 30
        // across and 40 to 50 down give 20, 45.
        Gesture().anchorPoint = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        Gesture().trackRect = {Gesture().anchorPoint.x, Gesture().anchorPoint.y, anchor.x, anchor.y};
        Gesture().lineFirstMove = true;
        SetEditState(kEditMovingLinkEnd);
        return;
    }
    ClearSelection(true, nullptr);
    SetEditState(kEditDrawingLink);
    Gesture().linkStart = pin;
}

// Shift on a marked link unmarks it. A press on an unmarked link marks it, with Shift keeping the
// others. A press on a link already marked starts moving the segment under the pointer, if wiring
// mode is on.
void CIhmBaseView::ClickLink(CGfxLien* link, Qt::KeyboardModifiers modifiers, BasePoint point)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const std::vector<CGfxLien*> marked = GetMarkedLinks();
    const bool isMarked = std::find(marked.begin(), marked.end(), link) != marked.end();
    if (shift && isMarked) {
        UnmarkLinks(nullptr, link);
        if (Gesture().currentLink == link) {
            // The current link must remain a marked one: the first still marked takes over, or
            // none.
            const std::vector<CGfxLien*> left = GetMarkedLinks();
            Gesture().currentLink = left.empty() ? nullptr : left.front();
        }
        return;
    }
    if (!isMarked) {
        ClearSelection(!shift, nullptr);
        Gesture().currentLink = link;
        MarkLink(link);
        return;
    }
    Gesture().currentLink = link;
    std::array<BasePoint, 4> points{};
    const int orientation = link->GetHitSegment(points);
    // An orientation of 2 starts no segment move; 0 gives the sideways cursor and other values the
    // up and down one.
    if (!Gesture().wiringMode || orientation == 2) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    setCursor(orientation == 0 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    Viewport()->grabMouse();
    *GetDragPoint() = point;
    Gesture().segmentPoints = points;
    // The four points bound three segments, kept as pairs of ends, so the two inner points appear
    // twice.
    Gesture().segmentTrack = {points[0], points[1], points[1], points[2], points[2], points[3]};
    SetEditState(kEditMovingSegment);
    Gesture().segmentFirstMove = true;
}

// Puts back what ClickPin set up, for a refused gesture as well as for one left unfinished at the
// release. The link pointers are cleared so that the next gesture does not start from an old link
// or pin.
void CIhmBaseView::EndLinkGesture()
{
    Viewport()->releaseMouse();
    m_overlay.Remove(0);
    setCursor(Qt::ArrowCursor);
    Gesture().linkStart = nullptr;
    Gesture().movedLink = nullptr;
    Gesture().movedFixedEnd = Gesture().movedMovedEnd = nullptr;
    SetEditState(kEditIdle);
}

void CIhmBaseView::StartMove(CGfxObjet* clicked, BasePoint point)
{
    // Only a press that moves on drags; a click in place moves nothing.
    m_pressedObject = clicked;
    m_pressedPoint = point;
    // Kept in client pixels as well, because the drag distance is a distance on the screen and
    // must not vary with the zoom.
    m_pressedClient = m_lastClient;
}

void CIhmBaseView::StartPendingDrag()
{
    CGfxObjet* clicked = m_pressedObject;
    const BasePoint point = m_pressedPoint;
    // Forgotten before the drag starts, so that a mouse move arriving meanwhile does not start a
    // second one.
    m_pressedObject = nullptr;
    // The object may have left the list between the press and the move; then nothing is dragged.
    if (!clicked || !Objects().Find(clicked))
        return;
    BasePoint anchor = point;
    if (IsTerminalSelection()) {
        const BaseRect& r = clicked->Rect();
        // Terminals are carried by the middle of their left edge, wherever they were pressed.
        anchor = {r.left, (r.top + r.bottom) / 2};
    }
    Selection().SetAnchor(anchor);
    *GetAnchor() = anchor;
    InvalidateDocRect(SelectionArea(), true);
    ActionManuelle manual(GetProjetDoc());
    GetDragSource()->StartDrag(Selection(), this, m_windowId, kDragDepthView);
}

void CIhmBaseView::StartRubberBand(BasePoint point)
{
    SetEditState(kEditRubberBand);
    Viewport()->grabMouse();
    Gesture().anchorPoint = point;
    *GetDragPoint() = point;
    // The rectangle starts as a single point. OnMouseMove changes only its right and bottom, so it
    // can be reversed until it is normalized.
    Gesture().trackRect = {point.x, point.y, point.x, point.y};
}

void CIhmBaseView::OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPoint client)
{
    m_lastClient = client;
    // While a press is pending, moves serve only to reach the drag distance, counted as the sum of
    // both axes: 3 across and 4 down make 7.
    if (m_pressedObject) {
        if ((client - m_pressedClient).manhattanLength() >= QApplication::startDragDistance())
            StartPendingDrag();
        return;
    }
    const BasePoint point = ToDoc(client);
    if (Gesture().resizeZone && (buttons & Qt::LeftButton)) {
        ResizeSheetTo(point);
        return;
    }
    if (Gesture().editState == kEditDrawingLink || Gesture().editState == kEditMovingLinkEnd || Gesture().editState == kEditCtrlLink) {
        if (QWidget::mouseGrabber() == Viewport())
            AutoScroll(client);
        // The rubber line from where the link starts.
        const BasePoint from = DocToClientPoint(Gesture().anchorPoint, 1);
        m_overlay.Set(0, {k52::ui::FeedbackShape::kLine, QRect(QPoint(from.x, from.y), client), 1, false});
        Gesture().lineFirstMove = false;
        return;
    }
    if (Gesture().editState == kEditMovingSegment) {
        Gesture().segmentFirstMove = false;
        return;
    }
    if (Gesture().editState == kEditRubberBand) {
        if (QWidget::mouseGrabber() == Viewport())
            AutoScroll(client);
        Gesture().trackRect.right = point.x;
        Gesture().trackRect.bottom = point.y;
        // Only the outline is normalized: a band drawn from 80,80 to 30,50 shows as 30,50 to
        // 80,80, while trackRect keeps the direction of the drag.
        const BaseRect r = gfx::NormalizeRect(DocToClientRect(Gesture().trackRect, 1));
        m_overlay.Set(0, {k52::ui::FeedbackShape::kDottedRect, QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)),
                          1, false});
    }
}

// Applies the new size at each move instead of drawing an outline. Each axis is judged by its own
// limits first, so a width out of range does not stop the height from following.
void CIhmBaseView::ResizeSheetTo(BasePoint point)
{
    SetEditState(kEditResizingSheet);
    const BaseRect sheet = m_grille.GetRect();
    // The bottom edge leaves the width alone and the right edge the height; the corner changes
    // both. With the sheet's right at 800 and the pointer at 850, dx is 50.
    int dx = Gesture().resizeZone == CIhmGrille::kEdgeBottom ? 0 : point.x - sheet.right;
    int dy = Gesture().resizeZone == CIhmGrille::kEdgeRight ? 0 : point.y - sheet.bottom;
    const int width = sheet.right - sheet.left + dx;
    // A size equal to a limit is refused too. The change is dropped rather than cut down to the
    // limit, so a fast move past it leaves the last accepted size.
    if (dx && (width >= kMaxWidth || width <= kMinWidth))
        dx = 0;
    const int height = sheet.bottom - sheet.top + dy;
    if (dy && (height >= kMaxHeight || height <= kMinHeight))
        dy = 0;
    if (dx == 0 && dy == 0)
        return;
    const BaseRect wanted{sheet.left, sheet.top, sheet.right + dx, sheet.bottom + dy};
    if (!ShrinkAllowed(wanted))
        return;
    SetSheetRect(wanted, true);
    UpdateWithTwin();
}

// Tests only the bands that the smaller sheet would cut off; growing is not restricted here.
// Shrinking from 800 to 750 looks at 750 to 800, and further left in the edit view.
bool CIhmBaseView::ShrinkAllowed(const BaseRect& wanted) const
{
    const BaseRect& sheet = m_grille.GetRect();
    const CGfxGestVue& list = const_cast<CIhmBaseView*>(this)->Objects();
    if (wanted.right < sheet.right) {
        BaseRect band{wanted.right, sheet.top, sheet.right, sheet.bottom};
        // The edit view keeps its output terminals left of the edge.
        if (IsEditView())
            band.left -= kTerminalBand;
        // On the right only the listed mask bits block the shrink; at the bottom, below, any bit
        // does.
        if (list.QueryMasque(band) & kHorizontalBandBlockers)
            return false;
    }
    if (wanted.bottom < sheet.bottom && list.QueryMasque({sheet.left, wanted.bottom, sheet.right, sheet.bottom}) != 0)
        return false;
    return true;
}

// Scrolls by one step when the pointer is in the margin or beyond it, and returns that step. The
// result is 0 when the pointer is well inside, when no bar can move further that way, and during
// the first calls.
int CIhmBaseView::AutoScroll(QPoint client)
{
    const QRect inner = Viewport()->rect().adjusted(kAutoScrollMargin, kAutoScrollMargin, -kAutoScrollMargin,
                                                    -kAutoScrollMargin);
    if (inner.contains(client)) {
        m_autoScrollCounter = 1;
        return 0;
    }
    int dx = 0;
    int dy = 0;
    // A maximum of 0 means that the sheet fits in this direction, so there is nothing to scroll.
    if (VerticalBar()->maximum() > 0) {
        if (client.y() > inner.bottom() && VerticalBar()->value() < VerticalBar()->maximum())
            dy = 1;
        else if (client.y() < inner.top() && VerticalBar()->value() > 0)
            dy = -1;
    }
    if (HorizontalBar()->maximum() > 0) {
        if (client.x() > inner.right() && HorizontalBar()->value() < HorizontalBar()->maximum())
            dx = 1;
        else if (client.x() < inner.left() && HorizontalBar()->value() > 0)
            dx = -1;
    }
    if (dx == 0 && dy == 0) {
        // Starting again from 1 makes the next scroll begin slowly.
        m_autoScrollCounter = 1;
        return 0;
    }
    // The longer the pointer stays out, the faster the view scrolls.
    const int step = m_autoScrollCounter / 5;
    // The division drops the remainder: counts 1 to 4 scroll by 0, 5 to 9 by 1, 10 to 14 by 2. A
    // short pass over the margin therefore moves nothing.
    ++m_autoScrollCounter;
    ScrollToPosition(GetScrollPosition() + QPoint(dx * step, dy * step));
    // A pointer held still sends no moves, so the timer plays one at the pointer's present place,
    // and OnMouseMove comes back here. The chain stops once the grab is released or the state is
    // idle, and passing the view as context cancels the call if the view is destroyed.
    QTimer::singleShot(kAutoScrollRepeatMs, this, [this] {
        if (QWidget::mouseGrabber() == Viewport() && Gesture().editState != kEditIdle)
            OnMouseMove(Qt::LeftButton, Qt::NoModifier, Viewport()->mapFromGlobal(QCursor::pos()));
    });
    return step;
}

void CIhmBaseView::OnLButtonUp(Qt::KeyboardModifiers, QPoint client)
{
    // A press released before the drag distance was reached remains a plain click.
    m_pressedObject = nullptr;
    if (Gesture().resizeZone) {
        Gesture().resizeZone = 0;
        SetEditState(kEditIdle);
        Viewport()->releaseMouse();
        setCursor(Qt::ArrowCursor);
        // ShrinkAllowed and the keyboard moves query this mask, so it is rebuilt once the sheet
        // has its final size.
        Objects().RebuildMasque();
        const BaseRect now = m_grille.GetRect();
        const BaseRect& from = Gesture().resizeFrom;
        const bool unchanged = now.left == from.left && now.top == from.top && now.right == from.right
                               && now.bottom == from.bottom;
        // The stored position goes back to -1 as the step is closed, so the same step is not
        // closed twice.
        EndUndo(std::exchange(Gesture().resizeUndo, -1), unchanged);
        return;
    }
    if (Gesture().editState == kEditRubberBand) {
        Viewport()->releaseMouse();
        m_overlay.Remove(0);
        // Done before the state is reset, since the rectangle is passed by reference from the
        // gesture state. The true asks for objects that pass IsNestedWith, not for those merely
        // touched.
        SelectInRect(Gesture().trackRect, true);
        ResetEditState();
        return;
    }
    // A link gesture the derived view did not complete ends here.
    if (Gesture().editState >= kEditDrawingLink && Gesture().editState <= kEditCtrlLink) {
        EndLinkGesture();
        return;
    }
    if (!GetProjetDoc())
        return;
    const BasePoint point = ToDoc(client);
    CGfxObjet* object = TopObjectAt(point);
    if (!object)
        return;
    const std::uint32_t kind = object->GetKind();
    if (kind == BaseKind::kGfxConnexion || kind == BaseKind::kGfxLien) {
        if (Mode() != kDocModeEdition) {
            // Must be set before OnForcing, which takes the object to force from here.
            Gesture().contextObject = object;
            OnForcing(viewcmd::kForceMomentary);
        }
        return;
    }
    Gesture().contextObject = nullptr;
    // Code 0 stands for a plain click; OnForcing passes 1 to 3.
    object->ApplyValueChange(0, Mode());
}

void CIhmBaseView::OnLButtonDblClk(QPoint client)
{
    const int mode = Mode();
    CGfxObjet* object = TopObjectAt(ToDoc(client));
    // The kind is tested as well, because the cast alone would also accept a class derived from
    // CGfxTexte.
    if (auto* text = dynamic_cast<CGfxTexte*>(object);
        text && object->GetKind() == gfxkind::kTexte && mode == kDocModeEdition) {
        const k52::platform::SurfaceFont font = GetTextFont();
        text->StartInPlaceEdit(&font, this, {});
        return;
    }
    auto* block = dynamic_cast<CGfxFonction*>(object);
    // A block that can take a value in this mode is left to the single clicks, and no dialog
    // opens.
    if (!block || block->CanApplyValue(mode))
        return;
    // A result of 1 repaints the block and 0 tells the user that there is no dialog; other values
    // do neither. The views are redrawn in each case.
    const int answer = EditBlockParameters(block);
    if (answer == 1)
        InvalidateObject(block);
    else if (answer == 0)
        MessageBoxId(viewtext::kNoParamDialog, kBaseMbOk | kBaseMbIconError);
    if (CIhmProjetDoc* document = GetProjetDoc())
        document->RedrawViews(true, false);
}

bool CIhmBaseView::ToggleCommentAt(CGfxObjet* object, QPoint client)
{
    auto* comment = dynamic_cast<CGfxComment*>(object);
    if (!comment || !comment->HitToggle({client.x(), client.y()}, this))
        return false;
    // Measured before the fold changes, so that the area of the earlier state is repainted, with
    // five units around it.
    BaseRect before{};
    comment->GetBoundingRect(before, 0);
    comment->SetUnfolded(!comment->IsUnfolded());
    if (CFctBase* block = BlockOfGraphic(comment->GetFollowedGraphic()))
        block->NotifyGfxChanged();
    constexpr int kAround = 5;
    InvalidateDocRect({before.left - kAround, before.top - kAround, before.right + kAround, before.bottom + kAround},
                      true);
    return true;
}

int CIhmBaseView::EditBlockParameters(CGfxFonction* block)
{
    if (!block)
        return 0;
    // The dialog's OK writes everything back and marks the program modified
    // even when the person changed nothing: the step is kept only when what
    // the dialog writes came out different, else the modified mark is put
    // back as it was.
    CIhmProjetDoc* document = GetProjetDoc();
    CFctBase* edited = block->GetGraphicBlock();
    // With the picture the graphic shows, which the common page chooses.
    const auto written = [&]() -> std::optional<std::pair<QByteArray, int>> {
        if (!document || !edited)
            return std::nullopt;
        // Without bytes there is nothing to compare, and an accepted dialog then keeps its undo
        // step.
        std::optional<QByteArray> bytes = DocBlockParameterBytes(*document, *edited);
        if (!bytes)
            return std::nullopt;
        return std::pair{std::move(*bytes), int(block->GetPartIndex())};
    };
    const bool wasModified = document && document->IsModified();
    const auto before = written();
    const int position = BeginUndo(viewtext::kUndoParameters);
    // A double click or the parameter window asks the user in every working
    // mode: the block's dialog shows.
    const int result = block->EditParameters(CGfxFonction::kWithDialog);
    // Needs an accepted dialog and a state read beforehand; two missing states do not count as
    // equal.
    const bool unchanged = result == 1 && before && written() == before;
    EndUndo(position, result != 1 || unchanged);
    // The document cannot be null here: unchanged requires a state read before, and written()
    // gives one only with a document.
    if (unchanged && document->IsModified() != wasModified) {
        document->SetModifiedFlag(wasModified);
        document->UpdateFrameTitles();
    }
    return result;
}

// In edition this is the block of the only selected frame, or null for several frames, a group or
// another kind of object. In the other modes it is the object last set as context, if that is a
// block.
CGfxFonction* CIhmBaseView::ParameterWindowBlock()
{
    if (!GetProjetDoc())
        return nullptr;
    if (Mode() != kDocModeEdition)
        return dynamic_cast<CGfxFonction*>(Gesture().contextObject);
    const std::vector<CGfxSelection*> frames = SelectedFrames();
    if (frames.size() != 1 || Groups().Find(frames.front()))
        return nullptr;
    return dynamic_cast<CGfxFonction*>(frames.front()->GetFollower());
}

// Gives the number of the menu to show, 0 for none. In edition the selection count chooses between
// 5 and 8, so the selection has to be settled before the call, as OnRButtonDown does.
int CIhmBaseView::ContextMenuFor(CGfxObjet* object, int mode) const
{
    const bool edition = mode == kDocModeEdition;
    if (!object)
        return edition ? 6 : 15;
    const std::uint32_t kind = object->GetKind();
    if (IsSelectableKind(kind)) {
        if (edition)
            return const_cast<CIhmBaseView*>(this)->Selection().GetCount() == 1 ? 5 : 8;
        return kind == BaseKind::kGfxFonction ? 13 : 0;
    }
    if (kind == BaseKind::kGfxConnexion)
        return edition ? 0 : 14;
    if (kind == BaseKind::kGfxLien)
        return edition ? (Gesture().wiringMode ? 2 : 16) : 14;
    return 0;
}

void CIhmBaseView::OnRButtonDown(QPoint client)
{
    // Cleared before the early return, so that CanForce does not find the object of an earlier
    // click.
    Gesture().contextObject = nullptr;
    CIhmMainFrame* frame = MainFrame();
    if (!GetProjetDoc() || !frame)
        return;
    const BasePoint point = ToDoc(client);
    CGfxObjet* object = HitObjectAt(point);
    const int mode = Mode();
    if (mode == kDocModeEdition && object) {
        CGfxSelection* group = FindGroupOf(object);
        // A press on something already selected keeps the selection, so the menu applies to all of
        // it; a press elsewhere replaces it.
        if (group && !Selection().Find(group)) {
            ClearSelection(true, nullptr);
            Selection().Add(group);
            InvalidateDocRect(group->Rect(), true);
        } else if (!group && !FindFrameOf(object)) {
            ClearSelection(true, nullptr);
        }
    }
    Gesture().contextObject = object;
    if (object) {
        Gesture().contextPoint = point;
        if (mode == kDocModeEdition && IsSelectableKind(object->GetKind())) {
            UnmarkLinks(nullptr);
            if (!FindGroupOf(object) && !FindFrameOf(object))
                AddSelectionMark(object);
        }
        if (auto* link = dynamic_cast<CGfxLien*>(object); link && mode == kDocModeEdition) {
            const std::vector<CGfxLien*> marked = GetMarkedLinks();
            if (std::find(marked.begin(), marked.end(), link) == marked.end())
                UnmarkLinks(nullptr);
            Gesture().currentLink = link;
            MarkLink(link);
        }
    } else {
        ClearSelection(true, nullptr);
    }
    const int menu = ContextMenuFor(object, mode);
    if (menu == 0)
        return;
    const QPoint screen = Viewport()->mapToGlobal(client);
    emit ContextMenuRequested(menu, screen);
    frame->TrackPopupMenuByType(menu, screen, 0);
}

bool CIhmBaseView::CanForce() const
{
    auto* self = const_cast<CIhmBaseView*>(this);
    if (!self->GetProjetDoc() || !Gesture().contextObject || self->Mode() == kDocModeEdition)
        return false;
    // The group of the value forced: a link's source, an output's link, or
    // the pin's own; parameter outputs (group 2) are not forced. A source
    // that stands for no pin of the program (a macro input the program
    // leaves unlinked) has nothing to force either.
    if (auto* link = dynamic_cast<CGfxLien*>(Gesture().contextObject))
        return link->GetSourceGroup() != 2 && link->GetSource() && link->GetSource()->GetForcedPin();
    auto* pin = dynamic_cast<CGfxConnexion*>(Gesture().contextObject);
    if (!pin)
        return false;
    // A pin outside group 1 that has a link is judged by its first link's source. Group 1 pins and
    // pins without a link are judged by their own group, and an input then needs no forced pin.
    if (pin->GetGroup() != 1)
        if (CGfxLien* link = pin->GetFirstLink())
            return link->GetSourceGroup() != 2 && pin->GetForcedPin();
    return pin->GetGroup() != 2 && (pin->IsInput() || pin->GetForcedPin());
}

bool CIhmBaseView::OnForcing(unsigned command)
{
    if (!CanForce())
        return false;
    // Momentary gives 1, hold gives 2, and any other command falls to 3.
    const int code = command == viewcmd::kForceMomentary ? 1 : command == viewcmd::kForceHold ? 2 : 3;
    Gesture().contextObject->ApplyValueChange(code, Mode());
    return true;
}

void CIhmBaseView::SelectInRect(const BaseRect& requested, bool nested)
{
    const BaseRect rect = gfx::NormalizeRect(requested);
    if (gfx::IsRectEmpty(rect))
        return;
    BaseRect area{};
    // Works on a copy, because removing found marks in the loop can change the list being walked.
    const std::vector<CBaseObjet*> elements(Objects().Elements().begin(), Objects().Elements().end());
    for (CBaseObjet* element : elements) {
        CGfxObjet* object = AsGfx(element);
        if (!object || !Objects().Find(object))
            continue;
        if (nested ? !object->IsNestedWith(rect) : !object->IntersectsRect(rect))
            continue;
        // Search marks caught in the rectangle are removed instead of selected.
        if (object->GetKind() == gfxkind::kObjFound) {
            RemoveFoundMarks(object);
            continue;
        }
        // One member caught is enough to select its whole group, which is added only once however
        // many members are caught.
        if (CGfxSelection* group = FindGroupOf(object)) {
            if (!Selection().Find(group)) {
                Selection().Add(group);
                area = gfx::UnionRect(area, group->Rect());
            }
            continue;
        }
        if (FindFrameOf(object))
            continue;
        const bool terminal = object->GetKind() == gfxkind::kPlotES;
        if (!terminal && !IsSelectableKind(object->GetKind()))
            continue;
        // Terminals do not mix with other objects: when the rectangle holds both, the kind met
        // later in the list clears what was selected before it.
        if (Selection().GetCount() && IsTerminalSelection() != terminal)
            ClearSelection(true, &area);
        area = gfx::UnionRect(area, AddSelectionMark(object)->Rect());
    }
    InvalidateDocRect(area, true);
}
