// What the program edit view shows while the mouse moves in edition: the
// dragged link segment, the pointer pulled onto a pin (magnetic pins), the
// frame around the block under the pointer and the cursors that tell what
// a press or a release would do.
#pragma once

#include "app/ShellObjects.h"
#include "base/BaseTypes.h"

#include <QPoint>

#include <array>
#include <functional>

class CGfxObjet;
class CIhmEditView;
class QPainter;

// The initial delay of the view's tooltips. Qt has no per-control delay:
// the default seam gives the viewport a style whose wake-up delay is the
// one set; tests install their own.
struct ToolTipDelaySeam {
    std::function<int(CIhmEditView&)> read;
    std::function<void(CIhmEditView&, int)> write;
};
// An empty seam puts the default back.
void SetToolTipDelaySeam(ToolTipDelaySeam seam);

class CIhmEditFeedback {
public:
    // The frame around the block under the pointer.
    static constexpr std::uint32_t kHighlightColour = 0xFCFF00;  // 0x00BBGGRR
    static constexpr int kHighlightWidth = 1;

    explicit CIhmEditFeedback(CIhmEditView& view);
    ~CIhmEditFeedback();

    // The move in edition (document point): rubber line bookkeeping,
    // segment drag, cursors, block frame and magnetic pins.
    void OnEditMouseMove(Qt::KeyboardModifiers modifiers, QPoint client, BasePoint point);
    // Over a block graphic in idle edition: framed; true when handled.
    bool HighlightBlockUnderCursor(CGfxObjet* object);
    // Over a pin: the pointer goes to its centre once; true when handled.
    bool SnapCursorToPin(CGfxObjet* object, BasePoint point);
    // The dragged segment follows the point across its axis.
    void DragLinkSegment(BasePoint point);
    // The link takes the dragged segment's place; false when its route is unchanged.
    bool EndLinkSegmentDrag();
    // The segment track as drawn now (previous, moved, next segment).
    const std::array<BasePoint, 6>& GetSegmentTrack() const { return m_segmentTrack; }
    // The first move after a scroll only records the new position.
    bool RecordScroll();
    // Forgets the framed block (it is deleted or the view goes).
    void ForgetHighlight();
    // The pointer left the view: a block of this view loses its frame, as
    // it does when the pointer moves off it within the view.
    void OnPointerLeft();
    // Paints the block frame over the view's picture.
    void PaintHighlight(QPainter& painter);

    void SetCursor(ShellCursor cursor);
    ShellCursor GetCursor() const { return m_cursor; }

    // Program-wide: the framed block, the tooltip delay as first read.
    static CGfxObjet* HighlightedBlock();
    static int KeptToolTipDelay();
    // Tests start from a program that has read nothing yet.
    static void ResetProgramState();

private:
    CIhmEditView& m_view;
    ShellCursor m_cursor = ShellCursor::Arrow;
    std::array<BasePoint, 6> m_segmentTrack{};
    bool m_trackStarted = false;
    QPoint m_lastScroll;
    BasePoint m_lastPoint{-1, -1};
};
