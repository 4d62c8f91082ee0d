// Where a figure fits best in a rectangle that texts partly cover.
#pragma once

#include <QRectF>
#include <QSizeF>

#include <span>

namespace block_pictures {

// The rectangle inside `area` that overlaps none of `taken` and holds the
// largest copy of a figure of the shape `figure` (only its proportions
// count); empty when no such rectangle exists. Of two rooms that hold the
// figure equally large, the one of larger area wins, then the first found.
QRectF LargestFreeRoom(const QRectF& area, std::span<const QRectF> taken, const QSizeF& figure);

// The figure's shape scaled to fit `room`, at most `largest` times its
// size, centred in the room; empty for an empty room.
QRectF FitShape(const QRectF& room, const QSizeF& figure, double largest);

}  // namespace block_pictures
