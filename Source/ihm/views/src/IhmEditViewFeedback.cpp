/*
 * Gives the edit view its pointer feedback: cursor shapes, a frame round the block under the
 * pointer, a shorter tooltip delay on pins and the preview of a dragged link segment. Mouse moves
 * enter through OnEditMouseMove, which chooses by edit state and hands on to the highlight, pin
 * and drag helpers. The framed block and the tooltip delays are shared by the whole program, while
 * the last point and the segment track belong to one view's feedback object. Drag moves only
 * change the track and the overlay; the link itself changes when EndLinkSegmentDrag applies the
 * track at the release.
 */
#include "views/IhmEditViewFeedback.h"

#include "gfx/GfxConnexion.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmGrille.h"
#include "platform/ui/CursorJump.h"
#include "views/IhmEditView.h"

#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

namespace {

// Keys of the dragged segment's three lines in the view's overlay.
constexpr int kSegmentKeys[3] = {-3, -2, -1};

// One frame for the whole program, as one pointer can only be over one block.
struct ProgramFeedback {
    // Not owned, and not cleared when the block is deleted: it may be compared, but must be found
    // among the view's objects before it is used.
    CGfxObjet* block = nullptr;
    // In document coordinates, where the frame was last drawn; clearing works from this copy and
    // so does not need the block.
    BaseRect blockRect{};
    // Turns null by itself when the view is destroyed, and clearing then skips the repaint.
    QPointer<CIhmEditView> blockView;
    int keptDelay = -1;     // as first read; -1 until then
    int appliedDelay = -1;  // as last set
};
ProgramFeedback& Program()
{
    static ProgramFeedback state;
    return state;
}

// A style that only changes the tooltips' wake-up delay of one widget.
class ToolTipDelayStyle : public QProxyStyle {
public:
    int delay = -1;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override
    {
        // A negative delay leaves the answer to the underlying style, as for every other hint.
        if (hint == SH_ToolTip_WakeUpDelay && delay >= 0)
            return delay;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

ToolTipDelaySeam DefaultSeam()
{
    return {[](CIhmEditView& view) {
                return view.Viewport()->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, view.Viewport());
            },
            [](CIhmEditView& view, int delay) {
                auto* style = dynamic_cast<ToolTipDelayStyle*>(view.Viewport()->style());
                // The style is installed at the first write and reused afterwards.
                // QWidget::setStyle does not take ownership, so the viewport is made its parent
                // and deletes it.
                if (!style) {
                    style = new ToolTipDelayStyle;
                    style->setParent(view.Viewport());
                    view.Viewport()->setStyle(style);
                }
                style->delay = delay;
            }};
}

ToolTipDelaySeam& Seam()
{
    static ToolTipDelaySeam seam = DefaultSeam();
    return seam;
}

bool IsLinkDrawing(int state)
{
    return state == kEditDrawingLink || state == kEditCtrlLink || state == kEditMovingLinkEnd;
}

bool IsPin(const CGfxObjet* object)
{
    return object &&
           (object->GetKind() == BaseKind::kGfxConnexion || object->GetKind() == BaseKind::kGfxMacroConnexion);
}

QRect ClientRect(const CIhmEditView& view, const BaseRect& doc)
{
    // The corners are put in order first. A QRect built from two points includes both, so 10 to 20
    // gives a width of 11, which the adjustments of the painted frame count on.
    const BaseRect r = gfx::NormalizeRect(view.DocToClientRect(doc, 1));
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

}  // namespace

void SetToolTipDelaySeam(ToolTipDelaySeam seam)
{
    // Both functions are needed; if either is empty, the default pair is put back.
    Seam() = seam.read && seam.write ? std::move(seam) : DefaultSeam();
}

CIhmEditFeedback::CIhmEditFeedback(CIhmEditView& view) : m_view(view) {}

CIhmEditFeedback::~CIhmEditFeedback() = default;

CGfxObjet* CIhmEditFeedback::HighlightedBlock()
{
    return Program().block;
}

int CIhmEditFeedback::KeptToolTipDelay()
{
    return Program().keptDelay;
}

void CIhmEditFeedback::ResetProgramState()
{
    // Both delays return to -1, so the next check for a pin reads the delay afresh. Nothing is
    // repainted.
    Program() = {};
}

void CIhmEditFeedback::SetCursor(ShellCursor cursor)
{
    m_cursor = cursor;
    m_view.setCursor(GetShellCursor(cursor));
}

bool CIhmEditFeedback::RecordScroll()
{
    const QPoint scroll = m_view.GetScrollPosition();
    if (scroll == m_lastScroll)
        return false;
    m_lastScroll = scroll;
    return true;
}

void CIhmEditFeedback::OnEditMouseMove(Qt::KeyboardModifiers modifiers, QPoint client, BasePoint point)
{
    const int state = m_view.GetEditState();
    CGfxObjet* object = nullptr;
    if (IsLinkDrawing(state)) {
        // The rubber line itself is the base view's; after a scroll the
        // first move only takes the new position.
        if (point != m_lastPoint)
            RecordScroll();
        m_lastPoint = point;
        CGfxConnexion* pin = m_view.FindLinkTarget(client);
        object = pin;
        const CGfxConnexion* start = AsConnexion(m_view.GetLinkStart());
        if (pin) {
            // An input takes one link only, and two pins of the same group cannot be joined.
            // Without a start pin only the first test applies.
            const bool refused = (pin->IsInput() && pin->IsConnected()) || (start && start->GetGroup() == pin->GetGroup());
            SetCursor(refused ? ShellCursor::No : ShellCursor::Cursor226);
        } else {
            SetCursor(gfx::PointInRect(m_view.GetGrille()->GetRect(), point) ? ShellCursor::Cross : ShellCursor::No);
        }
    }
    const std::vector<CGfxLien*> marked = m_view.GetMarkedLinks();
    if (state == kEditMovingSegment && !marked.empty()) {
        if (point != m_lastPoint) {
            m_lastPoint = point;
            BasePoint snapped = point;
            // Alt held lets the segment move off the grid.
            if (!(modifiers & Qt::AltModifier))
                m_view.GetGrille()->SnapPoint(snapped);
            DragLinkSegment(snapped);
        }
        // A segment drag ends here even when the point is unchanged, so no highlight or pin
        // handling interferes with it.
        return;
    }
    if (!IsLinkDrawing(state))
        object = m_view.TopObjectAt(point);
    if (!marked.empty() && state != kEditMovingSegment) {
        // Over a marked link the cursor shows how the segment hit can move: orientation 0
        // sideways, 1 up and down, anything else not at all.
        if (CGfxLien* link = AsLien(object); link && std::find(marked.begin(), marked.end(), link) != marked.end()) {
            std::array<BasePoint, 4> points{};
            const int orientation = link->GetHitSegment(points);
            SetCursor(orientation == 0   ? ShellCursor::SizeWestEast
                      : orientation == 1 ? ShellCursor::SizeNorthSouth
                                         : ShellCursor::Arrow);
            return;
        }
    }
    if (state == kEditIdle && !object)
        SetCursor(ShellCursor::Arrow);
    // A block takes precedence; pins are tried only when no block claimed the cursor.
    bool handled = HighlightBlockUnderCursor(object);
    if (!handled)
        handled = SnapCursorToPin(object, point);
    // The edge cursors come last: a resize zone, an armed handle or a running gesture keeps the
    // cursor it has.
    if (handled || m_view.GetSheetResizeZone() || *m_view.GetHandleArmed() || state != kEditIdle)
        return;
    const std::uint32_t kind = object ? object->GetKind() : 0;
    if (object && kind != gfxkind::kPlotES && kind != BaseKind::kGfxFonction)
        return;
    switch (m_view.GetGrille()->EdgeHit(point)) {
    case CIhmGrille::kEdgeRight:
        SetCursor(ShellCursor::SizeWestEast);
        break;
    case CIhmGrille::kEdgeBottom:
        SetCursor(ShellCursor::SizeNorthSouth);
        break;
    case CIhmGrille::kEdgeBottomRight:
        SetCursor(ShellCursor::SizeNorthWestSouthEast);
        break;
    default:
        break;
    }
}

bool CIhmEditFeedback::HighlightBlockUnderCursor(CGfxObjet* object)
{
    if (m_view.GetEditState() != kEditIdle)
        return false;
    ProgramFeedback& program = Program();
    if (object && object->GetKind() == BaseKind::kGfxFonction) {
        // A change of view counts like a change of block. The old frame must be cleared before the
        // fields are overwritten, since clearing needs the old rectangle and view.
        if (object != program.block || program.blockView != &m_view) {
            ForgetHighlight();
            program.block = object;
            program.blockRect = object->Rect();
            program.blockView = &m_view;
            // Shown at once, over the picture, without repainting the sheet.
            m_view.Viewport()->update(ClientRect(m_view, program.blockRect).adjusted(-2, -2, 2, 2));
        }
        SetCursor(ShellCursor::Cursor305);
        return true;
    }
    // The arrow is set only on leaving a framed block, so that moves elsewhere do not overwrite
    // other cursors.
    if (program.block) {
        ForgetHighlight();
        SetCursor(ShellCursor::Arrow);
    }
    return false;
}

void CIhmEditFeedback::ForgetHighlight()
{
    ProgramFeedback& program = Program();
    if (program.blockView) {
        CIhmEditView& view = *program.blockView;
        BaseRect area = program.blockRect;
        // Widened by 2 on each side, because the frame is drawn outside the block's own rectangle.
        area = {area.left - 2, area.top - 2, area.right + 2, area.bottom + 2};
        view.InvalidateDocRect(area, true);
        view.Viewport()->update(ClientRect(view, area));
    }
    program.block = nullptr;
    program.blockView = nullptr;
}

void CIhmEditFeedback::OnPointerLeft()
{
    // A view that does not hold the frame must not clear the one shown in another.
    if (Program().blockView == &m_view)
        ForgetHighlight();
}

void CIhmEditFeedback::PaintHighlight(QPainter& painter)
{
    ProgramFeedback& program = Program();
    // The lookup among the view's objects keeps a block deleted since the last move from being
    // used.
    if (!program.block || program.blockView != &m_view || !m_view.Objects().Find(program.block))
        return;
    // A block moved under the pointer takes its frame along; the frame is
    // cleared later where it was last drawn.
    program.blockRect = program.block->Rect();
    // The colour holds red in its low byte: 0x0000FF gives red 255, green 0 and blue 0.
    const std::uint32_t bgr = kHighlightColour;
    QPen pen(QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF), kHighlightWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The frame one pixel outside the block.
    painter.drawRect(ClientRect(m_view, program.blockRect).adjusted(-1, -1, 0, 0));
}

bool CIhmEditFeedback::SnapCursorToPin(CGfxObjet* object, BasePoint point)
{
    ProgramFeedback& program = Program();
    // Read once, before the first write; a later reading would return the shortened delay and take
    // it for the normal one.
    if (program.keptDelay < 0)
        program.keptDelay = Seam().read(m_view);
    // Runs on every move, so an unchanged delay is not written again.
    const auto applyDelay = [this, &program](int delay) {
        if (delay == program.appliedDelay)
            return;
        program.appliedDelay = delay;
        Seam().write(m_view, delay);
    };
    int* onPin = m_view.GetCursorOnPinFlag();
    CGfxConnexion* pin = IsPin(object) ? AsConnexion(object) : nullptr;
    if (!pin) {
        if (*onPin) {
            SetCursor(ShellCursor::Arrow);
            *onPin = 0;
        }
        applyDelay(program.keptDelay);
        return false;
    }
    const int state = m_view.GetEditState();
    // Checked without a message, as this runs at each mouse move. A refused pin does not pull the
    // pointer.
    if (IsLinkDrawing(state) && !m_view.CheckLinkPins(pin, false)) {
        SetCursor(ShellCursor::No);
        return true;
    }
    // The pointer is moved once, on reaching the pin. Doing it at every move would hold the
    // pointer there for good.
    if (!*onPin) {
        // Where the desktop refuses to move the pointer, the view goes on
        // as if it were on the pin.
        const BaseRect& r = pin->Rect();
        const BasePoint centre = m_view.DocToClientPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 1);
        k52::ui::MoveCursorTo(m_view.Viewport()->mapToGlobal(QPoint(centre.x, centre.y)));
        *onPin = 1;
        if (state == kEditDrawingLink && point != m_lastPoint)
            m_lastPoint = point;
        // Always a third of the delay first read, 700 giving 233, so going from pin to pin does
        // not shorten it further.
        applyDelay(program.keptDelay / 3);
    }
    SetCursor(ShellCursor::Cursor226);
    return true;
}

void CIhmEditFeedback::DragLinkSegment(BasePoint point)
{
    // Outside the sheet the preview stays at its last place.
    if (!gfx::PointInRect(m_view.GetGrille()->GetRect(), point))
        return;
    if (!m_trackStarted || m_view.GetSegmentFirstMove()) {
        const std::array<BasePoint, 4>& p = m_view.GetSegmentPoints();
        // Six points make three lines, p0-p1, p1-p2 and p2-p3. The inner corners are stored twice,
        // and the outer ends 0 and 5 stay fixed during the drag.
        m_segmentTrack = {p[0], p[1], p[1], p[2], p[2], p[3]};
        m_trackStarted = true;
    }
    // The segment keeps its axis: a vertical one moves across in x, a
    // horizontal one in y, and its neighbours follow at their ends.
    if (m_segmentTrack[2].x == m_segmentTrack[3].x) {
        // With corners (0,0), (50,0), (50,80), (90,80) and the pointer at x 70, the lines become
        // (0,0)-(70,0), (70,0)-(70,80) and (70,80)-(90,80).
        m_segmentTrack[1].x = m_segmentTrack[2].x = m_segmentTrack[3].x = m_segmentTrack[4].x = point.x;
    } else {
        m_segmentTrack[1].y = m_segmentTrack[2].y = m_segmentTrack[3].y = m_segmentTrack[4].y = point.y;
    }
    for (int i = 0; i < 3; ++i) {
        const BasePoint a = m_view.DocToClientPoint(m_segmentTrack[2 * i], 1);
        const BasePoint b = m_view.DocToClientPoint(m_segmentTrack[2 * i + 1], 1);
        m_view.Overlay().Set(kSegmentKeys[i],
                             {k52::ui::FeedbackShape::kLine, QRect(QPoint(a.x, a.y), QPoint(b.x, b.y)), 1, false});
    }
    *m_view.GetDragPoint() = point;
}

// Returns true only if the link was changed; the mouse release uses this to keep or drop its undo
// step. The preview lines go first, so every way out leaves the overlay without them.
bool CIhmEditFeedback::EndLinkSegmentDrag()
{
    for (int key : kSegmentKeys)
        m_view.Overlay().Remove(key);
    CGfxLien* link = m_view.GetCurrentLink();
    if (!m_trackStarted || !link) {
        m_trackStarted = false;
        return false;
    }
    m_trackStarted = false;
    std::array<BasePoint, 4> points = m_view.GetSegmentPoints();
    const std::array<BasePoint, 4> from = points;
    // Only the coordinate across the segment is taken from the track; the other one stays as the
    // link has it.
    if (points[1].x == points[2].x)
        points[1].x = points[2].x = m_segmentTrack[2].x;
    else
        points[1].y = points[2].y = m_segmentTrack[2].y;
    // A segment dragged back to where it began changes nothing.
    if (points == from)
        return false;
    // Taken before the move, so that the repaint covers the old route as well as the new one.
    const BaseRect before = link->GetBoundsWithTexts();
    link->MoveSegment(points[0], points[1], points[2], points[3]);
    link->SimplifyRoute(0);
    m_view.UpdateJunctionPoints();
    m_view.InvalidateDocRect(gfx::UnionRect(before, link->GetBoundsWithTexts()), true);
    return true;
}
