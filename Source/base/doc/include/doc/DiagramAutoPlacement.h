// The geometry of a diagram built from a program read back from a
// controller: blocks in columns by execution rank, spacing shrunk until the
// sheet accepts the diagram, and wide empty vertical corridors closed up.
// Pure functions of their inputs; the document feeds them from the program
// table and the edit view.
#pragma once

#include "base/BaseTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace diagramauto {

// Spacing never shrinks below this, in sheet units.
inline constexpr int kMinGap = 11;
inline constexpr int kStartHorizontalGap = 66;
// Corridors are looked for on vertical lines this far apart.
inline constexpr int kCorridorStep = 11;

// One instance record as the placement sees it, in table order.
struct PlacementRecord {
    std::int32_t rank = 0;
    BasePoint size;  // of the type's model block
    // The room the block's number label takes right of the block and above
    // it (a label beside a sequence step); none for a label under the block,
    // which the gaps already leave room for.
    BasePoint labelRoom;
};

struct Placement {
    std::vector<BasePoint> positions;  // one per record
    int horizontalGap = kStartHorizontalGap;
    int verticalGap = 0;
    // The furthest x + width + gap and y + height + gap, from the sheet's
    // left and top.
    BasePoint extent;
    // The sheet enlarged to the extent.
    BaseRect sheet;
};

using SheetAcceptance = std::function<bool(const BaseRect& sheet)>;

// Places the records in columns: the first record in column 1, one column
// further right at each change of rank; a rank's blocks stacked down its
// column by the vertical gap. A label that reaches beside its block keeps
// its room: the block stands that much lower and the next column starts
// that much further right, so that no label stands over a neighbour nor in
// the way the links into the next column take. Both gaps halve (never below
// 11) and the placement starts again while the sheet does not accept the
// result and either gap is above 11; the last placement is kept.
Placement PlaceByRank(const std::vector<PlacementRecord>& records, const BaseRect& sheet, int gridStep,
                      const SheetAcceptance& acceptable);

// A block graphic as the corridor removal sees it.
struct CorridorGraphic {
    BaseRect rect;
    bool staysPut = false;  // its block drives a physical output
};

struct CorridorHooks {
    // Whether the vertical line at x meets an occupied cell of the sheet.
    std::function<bool(int x)> lineOccupied;
    // A length snapped to the grid.
    std::function<int(int length)> snap;
    // Moves graphic `index` by dx (negative: left).
    std::function<void(std::size_t index, int dx)> move;
};

// Sweeps lines every 11 units from the sheet's left edge to the graphics'
// right edge. A run of free lines ended by an occupied one and wider than
// 1.5 x the gap is a corridor: the graphics still considered that start
// right of its left edge move left by (width - gap) snapped, those that stay
// put excepted; graphics left of it, and those that stayed, are then no
// longer considered. Answers the number of corridors closed.
int CloseCorridors(std::vector<CorridorGraphic>& graphics, int sheetLeft, int gap, const CorridorHooks& hooks);

}  // namespace diagramauto
