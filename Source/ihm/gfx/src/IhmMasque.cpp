/*
 * Keeps a sparse map of which kinds of graphics occupy each grid cell, as bits combined in one
 * value per cell. AddRect, RemoveRect and ResetRect update the cells under a rectangle, and Query
 * combines them; FindObstacleOnSegment and ProbeRoute walk the cells to find what blocks a link
 * and where it could pass. The zone converts coordinates to cells, so without a zone or with a
 * pitch of 0 these operations do nothing or return 0. A cell missing from the map and a cell
 * holding 0 read alike through GetCell, but HasCell and the probes tell them apart.
 */
#include "gfx/IhmMasque.h"

#include "controls/IhmZone.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxObjet.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmZoomMapping.h"
#include "platform/DrawSurface.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

CIhmMasque::CIhmMasque() = default;
CIhmMasque::~CIhmMasque() = default;

void CIhmMasque::SetZone(std::unique_ptr<CIhmZone> zone)
{
    m_zone = std::move(zone);
}

void CIhmMasque::DeleteZone()
{
    m_zone.reset();
}

uint32_t CIhmMasque::CellKey(int column, int row)
{
    // The column fills the upper half and the row the lower: column 2, row 3 gives 0x00020003. The
    // masks keep a negative row from spilling into the column, -1 becoming 0xFFFF; cells 65536
    // apart share a key.
    return (static_cast<uint32_t>(column) & 0xFFFF) << 16 | (static_cast<uint32_t>(row) & 0xFFFF);
}

uint32_t CIhmMasque::GetCell(int column, int row) const
{
    const auto found = m_cells.find(CellKey(column, row));
    return found == m_cells.end() ? 0 : found->second;
}

bool CIhmMasque::HasCell(int column, int row) const
{
    return m_cells.count(CellKey(column, row)) != 0;
}

// Callers must have checked m_zone, which is used here without a test. Each side is cut to
// kMaxCellsPerSide cells counted from the first, which bounds the work for a huge rectangle.
template <typename Visit>
void CIhmMasque::ForEachCell(const BaseRect& rect, Visit visit) const
{
    BasePoint first, last;
    m_zone->RectToCells(rect, first, last);
    last.x = std::min(last.x, first.x + kMaxCellsPerSide - 1);
    last.y = std::min(last.y, first.y + kMaxCellsPerSide - 1);
    for (int row = first.y; row <= last.y; ++row)
        for (int column = first.x; column <= last.x; ++column)
            visit(CellKey(column, row), column, row);
}

void CIhmMasque::AddRect(const BaseRect& rect, uint32_t kind)
{
    // Notes and kind 0 are never marked, so they block nothing.
    if (gfx::IsRectEmpty(rect) || kind == 0 || kind == gfxmask::kNote || !m_zone || m_zone->GetPitch() == 0)
        return;
    ForEachCell(rect, [&](uint32_t key, int, int) { m_cells[key] |= kind; });
}

void CIhmMasque::RemoveRect(const BaseRect& rect, uint32_t kind)
{
    if (!m_zone || m_zone->GetPitch() == 0)
        return;
    ForEachCell(rect, [&](uint32_t key, int, int) {
        const auto found = m_cells.find(key);
        if (found == m_cells.end()) {
            // A removed cell is recorded with 0 instead of staying absent, so HasCell reports it
            // afterwards.
            m_cells[key] = 0;
            return;
        }
        uint32_t& value = found->second;
        // Taken only when other bits accompany the full set of shape bits; a value equal to the
        // kind goes to the branch below and ends at 0.
        if ((value & gfxmask::kShapes) == gfxmask::kShapes && value != kind) {
            // The shape bits and bit 30 stay for the graphics that remain.
            value = (value & ~kind) | BaseKind::kGfxObjet;
        } else if ((value & kind) == kind) {
            // Bits are cleared only when the whole kind is present. If what is left is below
            // 0x10000, with no bit in the upper half, the cell is emptied: a remainder of 0x4000
            // becomes 0.
            value &= ~kind;
            if (value < 0x10000)
                value = 0;
        }
    });
}

void CIhmMasque::ResetRect(const BaseRect& rect)
{
    if (!m_zone || m_zone->GetPitch() == 0)
        return;
    // Writes 0 whatever was there and creates missing cells; nothing is erased from the map.
    ForEachCell(rect, [&](uint32_t key, int, int) { m_cells[key] = 0; });
}

uint32_t CIhmMasque::Query(const BaseRect& rect, BasePoint* extent) const
{
    if (extent)
        *extent = {};
    if (!m_zone || m_zone->GetPitch() == 0)
        return 0;
    const int pitch = m_zone->GetPitch();
    uint32_t result = 0;
    ForEachCell(rect, [&](uint32_t key, int column, int row) {
        const auto found = m_cells.find(key);
        if (found == m_cells.end())
            return;
        result |= found->second;
        if (extent) {
            // The extent is the far corner of the recorded cells, those holding 0 included: with a
            // pitch of 10, column 4 gives x = 50. It stays zero when no cell is recorded.
            extent->x = std::max(extent->x, (column + 1) * pitch);
            extent->y = std::max(extent->y, (row + 1) * pitch);
        }
    });
    return result;
}

void CIhmMasque::Clear(const BaseRect&)
{
    // The rectangle is ignored: the whole map is emptied.
    m_cells.clear();
}

uint32_t CIhmMasque::FindObstacleOnSegment(BasePoint start, BasePoint end, BasePoint& out, int mode) const
{
    if (!m_zone || m_zone->GetPitch() == 0)
        return 0;
    const int pitch = m_zone->GetPitch();
    const BasePoint from = m_zone->PixelToCell(start);
    const BasePoint to = m_zone->PixelToCell(end);
    // Without an obstacle, out becomes the corner of the end cell. In the early return above, out
    // is not written at all.
    BasePoint cell = to;
    uint32_t result = 0;
    // Walks from the start cell toward the end cell; the last two cells are
    // the link's own end and are not tested.
    const auto walk = [&](int fixed, int first, int last, bool vertical) {
        const int distance = std::abs(first - last);
        const int step = last >= first ? 1 : -1;
        // From cell 2 to cell 7 the distance is 5, so cells 2, 3, 4 and 5 are tested. A distance
        // below 2 tests nothing.
        for (int k = 0; k <= distance - 2; ++k) {
            const int moving = first + k * step;
            const int column = vertical ? fixed : moving;
            const int row = vertical ? moving : fixed;
            const auto found = m_cells.find(CellKey(column, row));
            if (found == m_cells.end() || found->second == 0)
                continue;
            // In mode 1 passable kinds are walked over; in other modes any nonzero cell stops the
            // walk.
            if (mode == 1 && IsPassableKind(found->second))
                continue;
            result = found->second;
            cell = {column, row};
            return;
        }
    };
    if (from.x == to.x)
        walk(from.x, from.y, to.y, true);
    else if (from.y == to.y)
        walk(from.y, from.x, to.x, false);
    // A slanted segment tests nothing; its out point is converted like the
    // others, so callers always read document units.
    out = {cell.x * pitch, cell.y * pitch};
    return result;
}

// Steps from the given cell until it leaves the obstacle, and returns the corner reached with a
// value. The value is 0 if the walk ended on an absent cell; if it ended on a passable recorded
// one, it is the last blocking value met, or the given obstacle. The zone must exist.
CIhmMasque::Probe CIhmMasque::RunProbe(BasePoint cell, int direction, uint32_t obstacle) const
{
    const int pitch = m_zone->GetPitch();
    const int dx = direction == kLeft ? -1 : direction == kRight ? 1 : 0;
    const int dy = direction == kUp ? -1 : direction == kDown ? 1 : 0;
    Probe probe{{}, obstacle};
    // Every cell of the map is met at most once on a line, and the line wraps
    // at 16 bits: the walk always ends on a free cell.
    for (int steps = 0; steps <= 0x10000; ++steps) {
        cell.x += dx;
        cell.y += dy;
        const auto found = m_cells.find(CellKey(cell.x, cell.y));
        if (found == m_cells.end()) {
            probe.value = 0;
            break;
        }
        if (IsPassableKind(found->second))
            break;
        probe.value = found->second;
    }
    probe.corner = {cell.x * pitch, cell.y * pitch};
    return probe;
}

uint32_t CIhmMasque::ProbeRoute(BasePoint start, BasePoint end, BasePoint& point, int& direction, int mode) const
{
    // Searches in mode 1 whatever the caller's mode, which only decides below whether the opposite
    // side is tried as well. On success point already holds the end cell's corner.
    const uint32_t obstacle = FindObstacleOnSegment(start, end, point, 1);
    if (obstacle == 0)
        return 0;
    // With an unknown direction no way round is sought: point stays at the corner of the blocked
    // cell.
    if (!m_zone || m_zone->GetPitch() == 0 || direction < kLeft || direction > kDown)
        return obstacle;
    const BasePoint cell = m_zone->PixelToCell(point);
    const Probe a = RunProbe(cell, direction, obstacle);
    if (mode == 1) {
        point = a.corner;
        return a.value;
    }
    // Flipping the lowest bit gives the opposite side only while left and right, and up and down,
    // are numbered as even and odd neighbours.
    const int opposite = direction ^ 1;
    const Probe b = RunProbe(cell, opposite, obstacle);
    const bool horizontal = direction == kLeft || direction == kRight;
    const int distanceA = horizontal ? std::abs(a.corner.x - point.x) : std::abs(a.corner.y - point.y);
    const int distanceB = horizontal ? std::abs(b.corner.x - point.x) : std::abs(b.corner.y - point.y);
    // The given direction wins unless the other side is clearly nearer.
    if (distanceA <= distanceB + distanceA / 2) {
        point = a.corner;
        return a.value;
    }
    // The caller's direction changes only here, so it can be compared afterwards to see that the
    // opposite side was taken.
    direction = opposite;
    point = b.corner;
    return b.value;
}

void CIhmMasque::DrawDebug(k52::platform::IDrawSurface& surface, const IGfxDiagramView* view) const
{
    using namespace k52::platform;
    if (!view || !m_zone || m_zone->GetPitch() == 0)
        return;
    const int pitch = m_zone->GetPitch();
    const SurfaceBrushScope hollow(surface, SurfaceBrush{SurfaceBrush::kNull});
    // Neighbouring outlines share pixels: a fixed order keeps the picture
    // independent of the map's walk.
    std::vector<std::pair<uint32_t, uint32_t>> cells(m_cells.begin(), m_cells.end());
    // Pairs sort by key first, so cells are drawn column by column and, within a column, row by
    // row.
    std::sort(cells.begin(), cells.end());
    for (const auto& [key, value] : cells) {
        if (value == 0)
            continue;
        SurfaceColour colour = SurfaceRgb(0, 0, 255);
        // The first matching test gives the colour, so a cell with several kinds shows the one
        // tested earliest; blue is left for values matching none.
        if (value & 0x810000)
            colour = SurfaceRgb(255, 0, 0);
        else if (value & 0xC0000)
            colour = SurfaceRgb(0, 255, 0);
        else if (value & 0x40004000)
            colour = SurfaceRgb(230, 180, 50);
        // Undoes CellKey: the upper half is the column and the lower the row, which the pitch
        // turns back into document units.
        const int column = static_cast<int>(key >> 16);
        const int row = static_cast<int>(key & 0xFFFF);
        const BaseRect cell{column * pitch, row * pitch, (column + 1) * pitch, (row + 1) * pitch};
        const BaseRect client = view->GetZoomMapping().DocToClientRectNoScroll(cell);
        const SurfacePenScope pen(surface, SurfacePen{SurfacePen::kSolid, 2, colour});
        surface.DrawRectangle({client.left, client.top, client.right, client.bottom});
    }
}
