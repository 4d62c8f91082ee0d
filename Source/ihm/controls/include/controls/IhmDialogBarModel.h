// The rules of the sizable bar that hosts one window: its sizes by dock
// side, the insets of its client area, its sizing edge and caption boxes,
// the hit test, the steps of a docked resize along one axis and the sizing
// of its floating frame from a corner. Coordinates are the bar window's.
#pragma once

#include <optional>

#include <QPoint>
#include <QSize>

#include "controls/PictoBitmaps.h"

class CIhmDialogBarModel {
public:
    // The platform's dock bar ids; any other side is floating.
    static constexpr int kDockTop = 59419;
    static constexpr int kDockLeft = 59420;
    static constexpr int kDockRight = 59421;
    static constexpr int kDockBottom = 59422;
    static constexpr int kMinimum = 32;
    static constexpr int kEdgeWidth = 6;
    static constexpr int kGripperWidth = 20;
    static constexpr int kBorder = 3;
    // Border bits of the bar style.
    static constexpr unsigned kBorderLeft = 0x0100;
    static constexpr unsigned kBorderTop = 0x0200;
    static constexpr unsigned kBorderRight = 0x0400;
    static constexpr unsigned kBorderBottom = 0x0800;
    static constexpr unsigned kBorderAny = 0x0F00;

    enum class Hit { Default, Close, DockToggle, Caption, Size };
    enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

    // Sizes from the hosted window's size.
    void SizeFromHosted(QSize hosted);
    QSize HorizontalSize() const { return m_horizontal; }
    QSize VerticalSize() const { return m_vertical; }
    QSize FloatingSize() const { return m_floating; }

    void SetDockSide(int side) { m_dockSide = side; }
    int DockSide() const { return m_dockSide; }
    bool IsDocked() const;
    bool IsHorizontal() const { return m_dockSide == kDockTop || m_dockSide == kDockBottom; }

    // The client area inside a window of `window` size; also sets the sizing
    // edge and the bar style's border bits.
    PictoRect CalcNcSize(QSize window);
    PictoRect EdgeRect() const { return m_edge; }
    unsigned BorderStyle() const { return m_borderStyle; }
    // The gripper and the two boxes of a docked bar (empty when floating).
    void LayoutCaption(QSize window);
    PictoRect CloseBox() const { return m_close; }
    PictoRect DockToggleBox() const { return m_toggle; }
    PictoRect Gripper() const { return m_gripper; }
    // Close box, dock toggle, gripper, edge, in that order; docked only.
    Hit HitTest(QPoint point) const;

    // A docked resize: pressed on the edge, moved, then ended with the
    // release (accepted) or the loss of the mouse (the size unchanged).
    // `frameExtent` is the frame window's height (horizontal bar) or width.
    void BeginResize();
    void MoveResize(QPoint point);
    void EndResize(bool accepted, int frameExtent);
    bool IsResizing() const { return m_resizing; }
    PictoRect Tracker() const { return m_tracker; }

    // The floating size from a corner drag of the floating frame `frame`
    // with the cursor at `cursor`; the drag rectangle's new top or left when
    // the corner moves them.
    struct CornerDrag {
        Corner corner;
        QPoint cursor;
        PictoRect frame;
        QSize minimum;      // of a floating frame
        int captionHeight;  // of its small caption
    };
    struct CornerResult {
        QSize size;
        std::optional<int> dragTop;
        std::optional<int> dragLeft;
    };
    CornerResult SizeFromCorner(const CornerDrag& drag);

    // The platform's layout requests; `dockLength` is the width of the
    // frame's top dock (horizontal) or the height of its left dock.
    QSize CalcFixedLayout(bool stretch, int dockLength) const;
    QSize CalcDynamicLayout(int length, unsigned mode, int dockLength, const std::optional<CornerDrag>& corner = {});

private:
    QSize m_horizontal{200, 200};
    QSize m_vertical{200, 200};
    QSize m_floating{200, 200};
    int m_dockSide = 0;
    PictoRect m_edge;
    PictoRect m_tracker;
    PictoRect m_close, m_toggle, m_gripper;
    unsigned m_borderStyle = 0;
    QPoint m_dragStart;
    bool m_resizing = false;
};
