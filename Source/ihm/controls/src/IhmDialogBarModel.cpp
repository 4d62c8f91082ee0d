/*
 * Works out the geometry of a dockable dialog bar: client area, caption buttons, gripper, resize
 * edge, and the sizes it takes docked or floating. It keeps one size for each docking direction
 * and one for floating; SizeFromHosted seeds them, and resize drags and layout requests change
 * them. CalcNcSize has to run before the edge can be hit or dragged, since it places the edge, and
 * LayoutCaption before the buttons can be hit. A docked resize runs through BeginResize,
 * MoveResize and EndResize, which share the tracker rectangle and the starting centre.
 */
#include "controls/IhmDialogBarModel.h"

#include <algorithm>

#include "controls/BarSupport.h"

namespace {

// The right and bottom limits lie outside, so two touching rectangles never both claim a point:
// the close box {7, 10, 19, 22} holds x = 18 but not x = 19.
bool Contains(const PictoRect& rect, QPoint point)
{
    return point.x() >= rect.left && point.x() < rect.right && point.y() >= rect.top && point.y() < rect.bottom;
}

QPoint Centre(const PictoRect& rect)
{
    return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

PictoRect Offset(PictoRect rect, int dx, int dy)
{
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

}  // namespace

// Across the bar, room is added for the border and the edge strip. CalcNcSize takes the same
// amount off again, so the hosted dialog gets its full height or width back.
void CIhmDialogBarModel::SizeFromHosted(QSize hosted)
{
    m_horizontal = QSize(hosted.width(), hosted.height() + kBorder + kEdgeWidth);
    m_vertical = QSize(hosted.width() + kBorder + kEdgeWidth, hosted.height());
    m_floating = hosted;
}

bool CIhmDialogBarModel::IsDocked() const
{
    return m_dockSide == kDockTop || m_dockSide == kDockLeft || m_dockSide == kDockRight || m_dockSide == kDockBottom;
}

// The edge strip lies on the side opposite the dock, and that side's border flag is cleared.
// Undocked, the client area is the whole window and the edge is empty, so no point can hit it.
PictoRect CIhmDialogBarModel::CalcNcSize(QSize window)
{
    const int w = window.width(), h = window.height();
    PictoRect client{0, 0, w, h};
    m_borderStyle = kBorderAny;
    switch (m_dockSide) {
    case kDockTop:
        client = {kGripperWidth, kBorder, w - kBorder, h - kEdgeWidth};
        m_edge = {0, h - kEdgeWidth, w, h};
        m_borderStyle &= ~kBorderBottom;
        break;
    case kDockLeft:
        client = {kBorder, kGripperWidth, w - kEdgeWidth, h - kBorder};
        m_edge = {w - kEdgeWidth, 0, w, h};
        m_borderStyle &= ~kBorderRight;
        break;
    case kDockRight:
        client = {kEdgeWidth, kGripperWidth, w - kBorder, h - kBorder};
        m_edge = {0, 0, kEdgeWidth, h};
        m_borderStyle &= ~kBorderLeft;
        break;
    case kDockBottom:
        client = {kGripperWidth, kEdgeWidth, w - kBorder, h - kBorder};
        m_edge = {0, 0, w, kEdgeWidth};
        m_borderStyle &= ~kBorderTop;
        break;
    default:
        m_edge = {};
    }
    return client;
}

void CIhmDialogBarModel::LayoutCaption(QSize window)
{
    if (!IsDocked()) {
        m_close = m_toggle = m_gripper = {};
        return;
    }
    if (IsHorizontal()) {
        m_gripper = {0, 40, kGripperWidth, window.height()};
        m_close = {7, 10, 19, 22};
        m_toggle = Offset(m_close, 0, 13);
    } else {
        // In a window 200 wide the gripper spans x 0 to 160, the toggle 166 to 177 and the close
        // box 179 to 190, so the three stay apart.
        m_gripper = {0, 0, window.width() - 40, kGripperWidth};
        m_close = {window.width() - 21, 7, window.width() - 10, 18};
        m_toggle = Offset(m_close, -13, 0);
    }
}

CIhmDialogBarModel::Hit CIhmDialogBarModel::HitTest(QPoint point) const
{
    if (!IsDocked())
        return Hit::Default;
    if (Contains(m_close, point))
        return Hit::Close;
    if (Contains(m_toggle, point))
        return Hit::DockToggle;
    // Comes before the edge because the two strips can meet in a corner, as with a top dock; there
    // the gripper wins.
    if (Contains(m_gripper, point))
        return Hit::Caption;
    if (Contains(m_edge, point))
        return Hit::Size;
    return Hit::Default;
}

void CIhmDialogBarModel::BeginResize()
{
    // Taken from the edge before the tracker is trimmed. The trim shifts the centre in y alone,
    // while left and right docks measure their travel in x.
    m_dragStart = Centre(m_edge);
    m_tracker = m_edge;
    if (!IsHorizontal())
        m_tracker.bottom -= 4;
    m_resizing = true;
}

void CIhmDialogBarModel::MoveResize(QPoint point)
{
    if (!m_resizing || !IsDocked())
        return;
    // The point as seen from the far side of the edge.
    if (m_dockSide == kDockBottom)
        point.ry() += kEdgeWidth;
    else if (m_dockSide == kDockRight)
        point.rx() += kEdgeWidth;
    const QPoint centre = Centre(m_tracker);
    if (IsHorizontal() && point.y() != centre.y())
        m_tracker = Offset(m_tracker, 0, point.y() - centre.y());
    else if (!IsHorizontal() && point.x() != centre.x())
        m_tracker = Offset(m_tracker, point.x() - centre.x(), 0);
}

void CIhmDialogBarModel::EndResize(bool accepted, int frameExtent)
{
    if (!m_resizing)
        return;
    // Cleared before the refusal test, so a cancelled drag leaves no tracker behind and the sizes
    // untouched.
    m_resizing = false;
    const QPoint centre = Centre(m_tracker);
    m_tracker = {};
    if (!accepted)
        return;
    // Positive travel makes the bar grow. For the right and bottom docks that means moving towards
    // smaller coordinates, hence the swapped operands.
    int travel = 0;
    switch (m_dockSide) {
    case kDockTop: travel = centre.y() - m_dragStart.y(); break;
    case kDockLeft: travel = centre.x() - m_dragStart.x(); break;
    case kDockRight: travel = m_dragStart.x() - centre.x(); break;
    case kDockBottom: travel = m_dragStart.y() - centre.y(); break;
    default: return;
    }
    // Growth stops at frameExtent and shrinking at kMinimum: 100 with a travel of 80 and an extent
    // of 50 gives 150, provided kMinimum is no larger.
    const auto resized = [&](int old) { return std::max(kMinimum, std::min(old + travel, old + frameExtent)); };
    if (IsHorizontal())
        m_horizontal.setHeight(resized(m_horizontal.height()));
    else
        m_vertical.setWidth(resized(m_vertical.width()));
}

// The side opposite the dragged corner stays put, and the dragged one stops where the minimum is
// reached. With R = 400, a minimum width of 150 and the cursor at x = 300, a left corner gives a
// width of 150 less kBorder and dragLeft = min(300, 250) - 1 = 249.
CIhmDialogBarModel::CornerResult CIhmDialogBarModel::SizeFromCorner(const CornerDrag& drag)
{
    const int x = drag.cursor.x(), y = drag.cursor.y();
    const int L = drag.frame.left, T = drag.frame.top, R = drag.frame.right, B = drag.frame.bottom;
    const int mw = drag.minimum.width(), mh = drag.minimum.height(), c = drag.captionHeight;
    CornerResult result;
    const bool left = drag.corner == Corner::TopLeft || drag.corner == Corner::BottomLeft;
    const bool top = drag.corner == Corner::TopLeft || drag.corner == Corner::TopRight;
    // The left corners lose the border on the width.
    const int width = left ? std::max(R - x, mw) - kBorder : std::max(x - L, mw);
    const int height = top ? std::max(B - c - y, mh) - 1 : std::max(y - c - T, mh);
    if (top)
        result.dragTop = std::min(y, B - c - mh);
    if (left)
        result.dragLeft = std::min(x, R - mw) - 1;
    m_floating = QSize(width, height);
    result.size = m_floating;
    return result;
}

QSize CIhmDialogBarModel::CalcFixedLayout(bool stretch, int dockLength) const
{
    if (!IsDocked())
        return m_floating;
    if (IsHorizontal())
        return QSize(stretch ? 32767 : dockLength + 4, m_horizontal.height());
    return QSize(m_vertical.width(), stretch ? 32767 : dockLength + 4);
}

// The first matching test wins, docking before any floating request. Commit stores the width as
// given, the corner and height requests store their result too, while the final width request only
// answers and leaves m_floating unchanged.
QSize CIhmDialogBarModel::CalcDynamicLayout(int length, unsigned mode, int dockLength,
                                            const std::optional<CornerDrag>& corner)
{
    using namespace BarLayoutMode;
    if (mode & (kHorizontalDock | kVerticalDock))
        return CalcFixedLayout(mode & kStretch, dockLength);
    if (mode & kMostRecentWidth)
        return m_floating;
    if (mode & kCommit) {
        m_floating.setWidth(length);
        return QSize(length, m_floating.height());
    }
    if (!IsDocked() && corner)
        return SizeFromCorner(*corner).size;
    if (mode & kLengthIsHeight) {
        m_floating.setHeight(std::max(length, kMinimum));
        return m_floating;
    }
    return QSize(std::max(length, kMinimum), m_floating.height());
}
