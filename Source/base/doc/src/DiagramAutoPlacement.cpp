#include "doc/DiagramAutoPlacement.h"

#include <algorithm>
#include <map>
#include <optional>

namespace diagramauto {

namespace {

// The number of records whose rank differs from the one before; the rank
// before the first record counts as 0.
int CountColumns(const std::vector<PlacementRecord>& records)
{
    int columns = 0;
    std::int32_t previous = 0;
    for (const PlacementRecord& record : records) {
        if (record.rank != previous)
            ++columns;
        previous = record.rank;
    }
    return columns;
}

// One placement pass at the placement's gaps.
void PlaceOnce(const std::vector<PlacementRecord>& records, const BaseRect& sheet, Placement& placement)
{
    const int hgap = placement.horizontalGap;
    const int vgap = placement.verticalGap;
    placement.positions.assign(records.size(), {});
    placement.extent = {};
    std::map<std::int32_t, int> nextFreeY;  // rank -> next free y of its column
    int counter = CountColumns(records);
    // The first record opens column 1 whatever its rank: one rank gives one
    // column at the sheet's left + one gap.
    int x = sheet.left + hgap;
    int columnReach = 0;  // the furthest a label of the column reaches right
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PlacementRecord& record = records[i];
        if (i > 0 && record.rank != records[i - 1].rank && counter != 0) {
            --counter;
            x += hgap + columnReach;
            columnReach = 0;
        }
        columnReach = std::max(columnReach, std::max(record.labelRoom.x, 0));
        const auto free = nextFreeY.find(record.rank);
        const int y = (free != nextFreeY.end() ? free->second : sheet.top + vgap) + std::max(record.labelRoom.y, 0);
        nextFreeY[record.rank] = y + record.size.y + vgap;
        placement.positions[i] = {x, y};
        placement.extent.x =
            std::max(placement.extent.x, x - sheet.left + record.size.x + std::max(record.labelRoom.x, 0) + hgap);
        placement.extent.y = std::max(placement.extent.y, y - sheet.top + record.size.y + vgap);
    }
    placement.sheet = sheet;
    placement.sheet.right = std::max(sheet.right, sheet.left + placement.extent.x);
    placement.sheet.bottom = std::max(sheet.bottom, sheet.top + placement.extent.y);
}

}  // namespace

Placement PlaceByRank(const std::vector<PlacementRecord>& records, const BaseRect& sheet, int gridStep,
                      const SheetAcceptance& acceptable)
{
    Placement placement;
    placement.horizontalGap = kStartHorizontalGap;
    placement.verticalGap = 2 * (gridStep > 0 ? gridStep : kMinGap);
    for (;;) {
        PlaceOnce(records, sheet, placement);
        if (!acceptable || acceptable(placement.sheet))
            break;
        if (placement.horizontalGap <= kMinGap && placement.verticalGap <= kMinGap)
            break;  // never fits: the last placement stays
        placement.horizontalGap = std::max(placement.horizontalGap / 2, kMinGap);
        placement.verticalGap = std::max(placement.verticalGap / 2, kMinGap);
    }
    return placement;
}

int CloseCorridors(std::vector<CorridorGraphic>& graphics, int sheetLeft, int gap, const CorridorHooks& hooks)
{
    if (graphics.empty() || !hooks.lineOccupied)
        return 0;
    int right = graphics.front().rect.right;
    for (const CorridorGraphic& graphic : graphics)
        right = std::max(right, graphic.rect.right);

    std::vector<bool> considered(graphics.size(), true);
    // The first free line of the run that reaches x (GCC cannot follow an
    // optional through the loop and warns of a read it never makes).
    bool inRun = false;
    int runStart = 0;
    int closed = 0;
    for (int x = sheetLeft; x <= right; x += kCorridorStep) {
        if (!hooks.lineOccupied(x)) {
            if (!inRun)
                runStart = x;
            inRun = true;
            continue;
        }
        if (!inRun)
            continue;  // no free line before this one: no corridor ends here
        const int width = x - runStart;
        if (2 * width > 3 * gap) {
            const int shift = hooks.snap ? hooks.snap(width - gap) : width - gap;
            for (std::size_t i = 0; i < graphics.size(); ++i) {
                if (!considered[i])
                    continue;
                CorridorGraphic& graphic = graphics[i];
                if (graphic.rect.left < runStart || graphic.staysPut) {
                    considered[i] = false;
                    continue;
                }
                if (shift == 0)
                    continue;
                graphic.rect.left -= shift;
                graphic.rect.right -= shift;
                if (hooks.move)
                    hooks.move(i, -shift);
            }
            ++closed;
            // The line that ended the corridor went left with its graphics.
            x -= std::max(shift, 0);
        }
        inRun = false;
    }
    return closed;
}

}  // namespace diagramauto
