// The routing mask of a diagram sheet: for each grid cell, the OR of the mask
// kinds of the graphics that cover it. Link routing asks it whether a
// straight segment meets an occupied cell and where the nearest free cell
// beside an obstacle is. It does nothing until it is given grid geometry.
#pragma once

#include "base/BaseObjet.h"
#include "base/BaseTypes.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class CIhmZone;
class IGfxDiagramView;

namespace k52::platform {
class IDrawSurface;
}

// Mask kinds that change what the mask and the drops do.
namespace gfxmask {
inline constexpr uint32_t kShapes = 0x40000004;
inline constexpr uint32_t kNote = 0x40000008;  // never entered
inline constexpr uint32_t kBlock = 0x40000020;
inline constexpr uint32_t kPin = 0x40000100;
inline constexpr uint32_t kInputTerminal = 0x00010000;
inline constexpr uint32_t kTerminalComment = 0x00020000;
inline constexpr uint32_t kBoundInputOnTerminal = 0x00040000;
inline constexpr uint32_t kBoundOutputOnTerminal = 0x00080000;
inline constexpr uint32_t kBoundInput = 0x00100000;
inline constexpr uint32_t kBoundOutput = 0x00200000;
inline constexpr uint32_t kOutputTerminal = 0x00800000;
}  // namespace gfxmask

class CIhmMasque : public CBaseObjet {
public:
    // Probe directions.
    enum Direction { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };
    // A rectangle read from a file may span the 16-bit range: no walk takes
    // more columns or rows than this (a sheet holds far fewer).
    static constexpr int kMaxCellsPerSide = 2048;

    CIhmMasque();
    ~CIhmMasque() override;

    // Takes the grid geometry; the mask works from then on.
    void SetZone(std::unique_ptr<CIhmZone> zone);
    CIhmZone* GetZone() const { return m_zone.get(); }
    void DeleteZone();

    // ORs the kind into every covered cell; nothing for an empty rectangle,
    // kind 0 or a note.
    void AddRect(const BaseRect& rect, uint32_t kind);
    // Takes the kind off every covered cell by the removal rules; an absent
    // cell is created with 0.
    void RemoveRect(const BaseRect& rect, uint32_t kind);
    // Sets every covered cell to 0 (an empty rectangle too).
    void ResetRect(const BaseRect& rect);
    // The OR of the covered cells present; the extent, when asked, the
    // largest cell end met.
    uint32_t Query(const BaseRect& rect, BasePoint* extent = nullptr) const;
    // Empties the mask; the rectangle is not used.
    void Clear(const BaseRect& rect = {});
    // Walks a vertical or horizontal segment and answers the first occupied
    // cell's value (mode 1 passes shapes), out its corner in document units;
    // 0 without an obstacle, out the end cell's corner.
    uint32_t FindObstacleOnSegment(BasePoint start, BasePoint end, BasePoint& out, int mode) const;
    // Finds the nearest free cell beside an obstacle of the segment; see
    // the direction rules in the source.
    uint32_t ProbeRoute(BasePoint start, BasePoint end, BasePoint& point, int& direction, int mode) const;
    // Outlines every occupied cell in a colour that tells its bits.
    void DrawDebug(k52::platform::IDrawSurface& surface, const IGfxDiagramView* view) const;

    // The value of a cell, 0 when absent.
    uint32_t GetCell(int column, int row) const;
    bool HasCell(int column, int row) const;
    const std::unordered_map<uint32_t, uint32_t>& Cells() const { return m_cells; }
    static uint32_t CellKey(int column, int row);

private:
    // Calls visit(key) for every cell the rectangle covers, row by row.
    template <typename Visit>
    void ForEachCell(const BaseRect& rect, Visit visit) const;
    struct Probe {
        BasePoint corner;
        uint32_t value = 0;
    };
    Probe RunProbe(BasePoint cell, int direction, uint32_t obstacle) const;

    std::unordered_map<uint32_t, uint32_t> m_cells;
    std::unique_ptr<CIhmZone> m_zone;
};
