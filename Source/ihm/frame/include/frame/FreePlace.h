// Where a floating window opens when nobody has placed it yet: on the
// screen, clear of what the person needs to see while it shows (the
// diagram's terminals, the menu bar, the windows already open), as near as
// it can be to where it was asked to open.
#pragma once

#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner of a window of `size` inside `area` (the screen's
// available area) that overlaps none of `keepClear`, the nearest such to
// `wanted`; where no such place exists, the place inside `area` that covers
// the least of them. A window larger than the area keeps its top-left
// corner on the area.
QPoint FreePlace(QSize size, const QRect& area, const std::vector<QRect>& keepClear, QPoint wanted);

// What a window keeps clear of: `always` whatever the room, `rather` while
// there is room beside it (a diagram's sheet: the window goes over it only
// where the screen leaves no other place, and then still not over its
// terminals).
struct KeepClear {
    std::vector<QRect> always;
    std::vector<QRect> rather;
};
QPoint FreePlace(QSize size, const QRect& area, const KeepClear& keepClear, QPoint wanted);
