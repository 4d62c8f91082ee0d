// The character-grid editor of a text for the controller's display: a text
// zone of 18 columns with up to four variables, held by the editor. An
// editing limit cell closes the end of the display; variables carry a
// modification-allowed mark; a moved block is previewed in the text at
// every mouse move.
#pragma once

#include "controls/IhmCtrlCharGrid.h"
#include "display/IhmTextZone.h"

class CIhmCtrlEditDisplay : public CIhmCtrlCharGrid {
    Q_OBJECT
public:
    static constexpr int kColumns = 18;
    static constexpr int kNoLimit = 0x7FFF;
    static constexpr std::uint32_t kMarkedColour = 0x8000;  // green
    static constexpr std::uint32_t kUnmarkedColour = 255;   // red
    static constexpr std::uint32_t kClosedColour = 0x010101;
    // A variable's five values: its modification-allowed state, then whether
    // that state may be set.
    static constexpr int kMarkValue = 0;
    static constexpr int kMarkableValue = 1;

    // `rows` is the hosting dialog's row count.
    explicit CIhmCtrlEditDisplay(int rows, QWidget* parent = nullptr);

    // The text being edited; the page reads and fills it.
    CIhmTextZone& GetZone() { return m_zone; }
    const CIhmTextZone& GetZone() const { return m_zone; }

    // Cells at or after it in reading order are closed to editing.
    void SetEditLimit(int col, int row);
    int GetEditLimitCol() const { return m_limitCol; }
    int GetEditLimitRow() const { return m_limitRow; }
    void SetCellColours(std::uint32_t text, std::uint32_t back);
    void SetSelectionColours(std::uint32_t text, std::uint32_t back);
    std::uint32_t GetCellTextColour() const { return m_cellText; }
    std::uint32_t GetCellBackColour() const { return m_cellBack; }
    std::uint32_t GetSelTextColour() const { return m_selText; }
    std::uint32_t GetSelBackColour() const { return m_selBack; }
    // While off, the grid's cells are not rewritten.
    void EnableGridWriting(bool enabled) { m_gridWriting = enabled; }

    void RefreshGrid();
    // Sets the mark of the selected variables that allow it (the others are
    // unmarked) and colours them.
    void MarkSelectionVars(int mark);
    // The common mark of the selected variables that allow one: 0 or 1; 2
    // when there is none or they differ.
    int GetSelectionEditMark() const;
    // Places the zone at the selection's top-left cell (kept within the grid
    // and before the limit) in the text.
    void MoveZone(const CIhmTextZone& zone);
    void ClearZone();
    // Colours the zone's cells, its variables by their mark, and the closed
    // cells; ends with the zone selected.
    void PaintZoneCells(const CIhmTextZone& zone);
    // A block dragged from the page, held by the given cell of it.
    void BeginDrag(const CIhmTextZone& zone, int anchorCol, int anchorRow);

protected:
    bool HasText() const override { return true; }
    void ExtendToVars(TextZoneRect& rect) const override { m_zone.ExtendRectToVars(rect); }
    std::optional<TextZoneRect> VarCellsAt(int col, int row) const override;
    void TypeInto(const TextZoneRect& rect, QChar character) override;
    void ClearCells(const TextZoneRect& rect) override { m_zone.ClearRect(rect); }
    void WriteGrid() override { RefreshGrid(); }
    bool IsOpenCell(int col, int row) const override;
    void StartMove(int col, int row) override;
    void MoveDragged(int& dx, int& dy) override;
    bool PlaceDragged() override;
    void ShowWithDragged() override { RefreshGrid(); }
    void ShowWithoutDragged() override;
    void Drop(bool inside) override;
    TextZoneRect DraggedRect() const override { return m_dragged.GetRect(); }

private:
    TextZoneRect Bounds() const { return {0, 0, GetCols(), GetRows()}; }
    void ColourVars(const TextZoneRect& area);

    bool m_gridWriting = true;
    CIhmTextZone m_dragged;
    CIhmTextZone m_zone;
    // The text as it was when the drag started, without the moved block.
    CIhmTextZone m_base;
    std::uint32_t m_selText = kDefaultSelText;
    std::uint32_t m_selBack = kDefaultSelBack;
    int m_limitCol = kNoLimit;
    int m_limitRow = kNoLimit;
};
