// The furthest points a link segment was pushed to while the router moves
// it off obstacles, one per direction (0 left, 1 right, 2 up, 3 down). A
// segment pushed both ways settles halfway between the two.
#pragma once

#include "base/BaseTypes.h"

#include <algorithm>

namespace gfxroute {

// An extent is unset while its deciding coordinate (x for left and right, y
// for up and down) is 0.
struct Extents {
    BasePoint at[4]{};

    static int Coord(BasePoint p, int direction) { return direction < 2 ? p.x : p.y; }
    bool IsSet(int direction) const { return Coord(at[direction], direction) != 0; }

    // Records V for the direction; V becomes the extent, then moves halfway
    // toward the opposite extent when that one is set. False without
    // progress.
    bool Record(BasePoint& v, int direction, bool& bisected)
    {
        bisected = false;
        const int opposite = direction ^ 1;
        BasePoint& own = at[direction];
        if (IsSet(direction) && Coord(v, direction) == Coord(own, direction))
            return false;
        if (!IsSet(direction)) {
            own = v;
        } else if (direction < 2) {
            own = {direction == 0 ? std::min(own.x, v.x) : std::max(own.x, v.x), v.y};
        } else {
            own = {v.x, direction == 2 ? std::min(own.y, v.y) : std::max(own.y, v.y)};
        }
        v = own;
        if (IsSet(opposite)) {
            if (direction < 2)
                v.x = v.x + (at[opposite].x - v.x) / 2;
            else
                v.y = v.y + (at[opposite].y - v.y) / 2;
            bisected = true;
        }
        return true;
    }
};

}  // namespace gfxroute
