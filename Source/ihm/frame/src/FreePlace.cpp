/*
 * Chooses where a window of a given size goes in an area so that it covers as little as possible
 * of the rectangles to keep clear, then as near the wanted point as possible. Candidates lists
 * useful starts for each axis, and PlaceCovering scores each pairing of them with Covered and
 * Distance. The overload taking a KeepClear tries both of its lists first and falls back to the
 * mandatory one.
 */
#include "frame/FreePlace.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Room left between a window and what it keeps clear of.
constexpr int kGap = 4;

// The edges a free place can lean on, along one axis: the area's own, the
// wanted one, and each side of every rectangle to keep clear.
std::vector<int> Candidates(int wanted, int length, int low, int high, const std::vector<QRect>& keepClear,
                            bool horizontal)
{
    // QRect edges are inclusive, hence the + 1: on an area from 0 to 99, a length of 30 can start
    // at 70 at the latest.
    std::vector<int> starts{wanted, low, high - length + 1};
    for (const QRect& rect : keepClear) {
        const int before = horizontal ? rect.left() : rect.top();
        const int after = horizontal ? rect.right() : rect.bottom();
        starts.push_back(after + 1 + kGap);
        // For a rectangle from 100 to 199 and a length of 50, the starts are 204 after it and 46
        // before it, the latter ending at 95.
        starts.push_back(before - kGap - length);
    }
    // Kept on the area (the start first, for a window longer than it).
    for (int& start : starts)
        start = std::max(std::min(start, high - length + 1), low);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

std::int64_t Covered(const QRect& window, const std::vector<QRect>& keepClear)
{
    std::int64_t covered = 0;
    for (const QRect& rect : keepClear) {
        // Growing the rectangle makes standing closer than the gap count as covering; a start
        // exactly at the gap scores zero.
        const QRect common = window.intersected(rect.adjusted(-kGap, -kGap, kGap, kGap));
        if (!common.isEmpty())
            covered += std::int64_t(common.width()) * common.height();
    }
    return covered;
}

QPoint PlaceCovering(QSize size, const QRect& area, const std::vector<QRect>& keepClear, QPoint wanted,
                     std::int64_t* coveredOut);

std::int64_t Distance(QPoint a, QPoint b)
{
    const std::int64_t dx = a.x() - b.x();
    const std::int64_t dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

}  // namespace

QPoint FreePlace(QSize size, const QRect& area, const std::vector<QRect>& keepClear, QPoint wanted)
{
    return PlaceCovering(size, area, keepClear, wanted, nullptr);
}

QPoint FreePlace(QSize size, const QRect& area, const KeepClear& keepClear, QPoint wanted)
{
    std::vector<QRect> all = keepClear.always;
    all.insert(all.end(), keepClear.rather.begin(), keepClear.rather.end());
    std::int64_t covered = 0;
    const QPoint clear = PlaceCovering(size, area, all, wanted, &covered);
    // One covered pixel is enough to drop the whole "rather" list and choose again with "always"
    // alone.
    return covered == 0 ? clear : FreePlace(size, area, keepClear.always, wanted);
}

namespace {

QPoint PlaceCovering(QSize size, const QRect& area, const std::vector<QRect>& keepClear, QPoint wanted,
                     std::int64_t* coveredOut)
{
    if (coveredOut)
        *coveredOut = 0;
    // Without a usable area or size the wanted point comes back unchanged, with nothing reported
    // as covered.
    if (!area.isValid() || size.isEmpty())
        return wanted;
    const std::vector<int> xs =
        Candidates(wanted.x(), size.width(), area.left(), area.right(), keepClear, true);
    const std::vector<int> ys =
        Candidates(wanted.y(), size.height(), area.top(), area.bottom(), keepClear, false);
    QPoint best = wanted;
    std::int64_t bestCovered = std::numeric_limits<std::int64_t>::max();
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (const int x : xs)
        for (const int y : ys) {
            const QPoint place(x, y);
            const std::int64_t covered = Covered(QRect(place, size), keepClear);
            const std::int64_t distance = Distance(place, wanted);
            // Distance only settles equal coverage; on a full tie the strict comparison keeps the
            // earlier place, the one with the smaller x, then y.
            if (covered < bestCovered || (covered == bestCovered && distance < bestDistance)) {
                best = place;
                bestCovered = covered;
                bestDistance = distance;
            }
        }
    if (coveredOut)
        *coveredOut = bestCovered;
    return best;
}

}  // namespace
