/*
 * Finds where a figure fits largest beside rectangles that are already taken, then sizes it for
 * that place. LargestFreeRoom tries the free stretches between box edges and ranks them through
 * ScaleIn; FitShape uses the same scale, so a room chosen by the first holds what the second
 * returns. Nothing is kept between calls.
 */
#include "FreeRoom.h"

#include <algorithm>
#include <vector>

namespace block_pictures {

namespace {

double ScaleIn(const QRectF& room, const QSizeF& figure)
{
    if (room.isEmpty() || figure.isEmpty())
        return 0;
    // The tighter direction decides: a 4 x 3 figure in a 100 x 30 room gives min(25, 10) = 10.
    return std::min(room.width() / figure.width(), room.height() / figure.height());
}

}  // namespace

// Every free room spans, across, from one edge of the area or of a taken
// box to another; for each such span, the taken boxes that reach into it
// cut its height into free stretches, each a candidate.
QRectF LargestFreeRoom(const QRectF& area, std::span<const QRectF> taken, const QSizeF& figure)
{
    std::vector<double> edges{area.left(), area.right()};
    for (const QRectF& box : taken)
        for (const double x : {box.left(), box.right()})
            if (x > area.left() && x < area.right())
                edges.push_back(x);
    std::sort(edges.begin(), edges.end());
    // Boxes that share an edge would otherwise give spans of no width.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    QRectF best;
    double bestScale = 0;
    const auto consider = [&](const QRectF& room) {
        const double scale = ScaleIn(room, figure);
        const double area = room.width() * room.height();
        if (scale > bestScale || (scale == bestScale && scale > 0 && area > best.width() * best.height())) {
            best = room;
            bestScale = scale;
        }
    };
    std::vector<std::pair<double, double>> cuts;
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const double left = edges[i], right = edges[j];
            cuts.clear();
            for (const QRectF& box : taken)
                if (box.left() < right && box.right() > left && box.bottom() > area.top() && box.top() < area.bottom())
                    cuts.emplace_back(box.top(), box.bottom());
            std::sort(cuts.begin(), cuts.end());
            double top = area.top();
            for (const auto& [from, to] : cuts) {
                if (from > top)
                    consider(QRectF(QPointF(left, top), QPointF(right, from)));
                // The maximum matters when a tall box covers a later, shorter one: after cuts 0-50
                // and 10-20, top must stay at 50.
                top = std::max(top, to);
            }
            if (area.bottom() > top)
                consider(QRectF(QPointF(left, top), QPointF(right, area.bottom())));
        }
    return best;
}

QRectF FitShape(const QRectF& room, const QSizeF& figure, double largest)
{
    // With that 100 x 30 room and `largest` 5, the figure becomes 20 x 15 and is placed at (40,
    // 7.5) from the room's corner.
    const double scale = std::min(ScaleIn(room, figure), largest);
    if (scale <= 0)
        return {};
    const QSizeF size = figure * scale;
    return {room.center().x() - size.width() / 2, room.center().y() - size.height() / 2, size.width(), size.height()};
}

}  // namespace block_pictures
