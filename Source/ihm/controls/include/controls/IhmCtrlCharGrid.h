// What the two character-grid text editors share: one grid cell per
// character of the controller's display, selections that never cut a
// variable, typing, Backspace and Delete, a blinking selection, moving a
// block with the mouse and the notifications to the parent. The editors say
// what text they edit and how a block is moved and dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QTimer>

#include "controls/IhmCtrlFlexGrid.h"
#include "display/IhmTextZone.h"

class CIhmCtrlCharGrid : public CIhmCtrlFlexGrid {
    Q_OBJECT
public:
    // Notification codes: a character or key (with it), a handled
    // selection change. A click starting a new selection is the grid's
    // click notification.
    static constexpr int kNotifyChar = -18;
    static constexpr int kNotifySelChange = 0;
    static constexpr std::uint32_t kDefaultCellText = 128;  // dark red
    static constexpr std::uint32_t kDefaultCellBack = 0xCCCAC8;
    static constexpr std::uint32_t kDefaultSelText = 0xFFFFFF;
    static constexpr std::uint32_t kDefaultSelBack = 0x800000;  // navy
    static constexpr int kBlinkMilliseconds = 250;

    // Sets the current cell and the selection end and remembers them.
    void SetSelection(int col, int row, int colEnd, int rowEnd);
    // The selection as a half-open rectangle oriented from the current cell
    // to the selection end: from (5, 0) to (3, 0) is left 6, right 3.
    TextZoneRect GetSelRect() const;
    void SelectRect(const TextZoneRect& rect);
    bool IsDragging() const { return m_dragging; }

    // One tick of the blinking selection: HighLight 2 and 0 in turn, only
    // with the focus and no drag.
    void OnBlink();

signals:
    // To the parent: the code, the editor's control id and the character or
    // key (0 after a drop).
    void EditNotified(int code, int controlId, int character);

protected:
    CIhmCtrlCharGrid(int cols, int rows, QWidget* parent);

    // What the editor edits.
    virtual bool HasText() const = 0;
    virtual void ExtendToVars(TextZoneRect& rect) const = 0;
    // The cells of the variable covering the cell.
    virtual std::optional<TextZoneRect> VarCellsAt(int col, int row) const = 0;
    // Clears the rectangle (with whole variables) and writes the character
    // in its first cell.
    virtual void TypeInto(const TextZoneRect& rect, QChar character) = 0;
    virtual void ClearCells(const TextZoneRect& rect) = 0;
    virtual void WriteGrid() = 0;
    // Cells at or after an editing limit are closed to editing.
    virtual bool IsOpenCell(int, int) const { return true; }
    // The mouse moves a block: it starts moving from the cell, follows the
    // pointer, is dropped (inside: over a cell of the editor).
    virtual void StartMove(int col, int row) = 0;
    // Moves the dragged block by the offset, limited as the editor says.
    virtual void MoveDragged(int& dx, int& dy) = 0;
    // Whether the moved block fits into the text.
    virtual bool PlaceDragged() = 0;
    // The grid with the dragged block, or as it would be without it.
    virtual void ShowWithDragged() = 0;
    virtual void ShowWithoutDragged() = 0;
    virtual void Drop(bool inside) = 0;
    virtual TextZoneRect DraggedRect() const = 0;

    // The grid's selection changed: jump over variables, extend to whole
    // ones, keep within the open cells, tell the parent.
    void OnSelChange() override;
    void RunSelChange();
    void Notify(int code, int character);
    // Starts dragging: the mouse is the editor's until the button is released.
    void BeginDragging(int anchorCol, int anchorRow);

    // Colours cells directly; cells outside the grid are ignored.
    void PaintCells(const TextZoneRect& rect, std::optional<std::uint32_t> text, std::optional<std::uint32_t> back);
    std::uint32_t m_cellText = kDefaultCellText;
    std::uint32_t m_cellBack = kDefaultCellBack;

    // The grid's text is laid out in a frame of Cols x Rows characters, then
    // written into the cells that differ. Every lay is bounded by the grid.
    void ClearFrame();
    // A text of the rectangle's cells, row by row.
    void LayText(const TextZoneRect& rect, const QString& text);
    // A variable's text from its cell, cut at `right` (exclusive) and the
    // grid's last column.
    void LayRun(int col, int row, const QString& run, int right);
    void FlushFrame();

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitColumns();
    void DragTo(int col, int row, bool inside);
    void TypeCharacter(QChar character);
    void DeleteSelection();
    void StepBack();
    void Advance(int col, int row);
    TextZoneRect RememberedRect() const;
    static TextZoneRect OrientedRect(int col, int row, int colEnd, int rowEnd);

    bool m_dragging = false;
    bool m_selecting = false;
    int m_anchorCol = 0;
    int m_anchorRow = 0;
    int m_remCol = 0;
    int m_remRow = 0;
    int m_remColSel = 0;
    int m_remRowSel = 0;
    std::vector<QChar> m_frame;
    QTimer m_blink;
};
