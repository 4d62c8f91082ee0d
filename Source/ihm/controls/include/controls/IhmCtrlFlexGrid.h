// The grid of the pages' tables and of the character-grid text editors: a
// table whose properties are those the pages and editors set (current cell,
// selection end, texts by cell, by index or in one format string, widths in
// twips, cell colours and alignment, highlight), with a click told to the
// parent. The current cell and the selection end are the grid's own state.
#pragma once

#include <cstdint>
#include <functional>

#include <QPoint>
#include <QTableWidget>

namespace k52::ui {
class Dialog;
}

class CIhmCtrlFlexGrid : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kTwipsPerInch = 1440;
    static constexpr int kNotifyClick = -2;

    // Cells are addressed (row, column) from 0, the fixed ones included: a
    // new grid has 2 rows and 2 columns, the first of each fixed.
    explicit CIhmCtrlFlexGrid(QWidget* parent = nullptr);

    int GetRows() const { return rowCount(); }
    void SetRows(int rows);
    int GetCols() const { return columnCount(); }
    void SetCols(int cols);
    // Fixed rows and columns (headings): button-face cells that never scroll
    // out of the table's meaning; as the page sets them.
    void SetFixedRows(int rows);
    void SetFixedCols(int cols);
    int GetFixedRows() const { return m_fixedRows; }
    int GetFixedCols() const { return m_fixedCols; }

    // "|" separates the column headings, a leading "<", "^" or ">" aligns the
    // column; row headings follow after ";" or a line feed.
    void SetFormatString(const QString& format);

    int GetRow() const { return m_row; }
    int GetCol() const { return m_col; }
    // Setting the current row or column makes the selection the current cell.
    void SetRow(int row);
    void SetCol(int col);
    int GetRowSel() const { return m_rowSel; }
    int GetColSel() const { return m_colSel; }
    void SetRowSel(int row);
    void SetColSel(int col);

    QString GetText() const { return GetTextMatrix(m_row, m_col); }
    void SetText(const QString& text);
    QString GetTextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    // Index = row x Cols + column.
    QString GetTextArray(int index) const;
    void SetTextArray(int index, const QString& text);

    // Colours are RGB with red in the low byte.
    void SetBackColorSel(std::uint32_t colour);
    void SetForeColorSel(std::uint32_t colour);
    std::uint32_t GetCellBackColor() const;
    void SetCellBackColor(std::uint32_t colour);
    void SetCellForeColor(std::uint32_t colour);
    // 0 the current cell only, 1 the whole selection.
    void SetFillStyle(int style) { m_fillStyle = style; }
    int GetFillStyle() const { return m_fillStyle; }
    // 0 left top ... 4 centre ... 8 right bottom, 9 general (left).
    void SetCellAlignment(short alignment);
    void SetColAlignment(int col, short alignment);

    // 0 never, 1 always, 2 while the grid has the focus.
    int GetHighLight() const { return m_highLight; }
    virtual void SetHighLight(int highLight);
    // Writes only a different value, so that repeated calls cause no repaint.
    void SetHighLightIfChanged(int highLight);

    int GetMouseRow() const { return m_mouseRow; }
    int GetMouseCol() const { return m_mouseCol; }
    // Of the current cell, in twips.
    int GetCellLeft() const;
    int GetCellTop() const;
    int GetColWidth(int col) const;
    void SetColWidth(int col, int twips);
    int GetRowHeight(int row) const;

    // Columns 1 to Cols - 1 share the client width left of column 0; a grid
    // of one column is left alone.
    void SpreadColumns();
    // The dialog's control `controlId` made as high as all rows + 6 pixels.
    void FitHeightToRows(k52::ui::Dialog& dialog, int controlId) const;

    bool IsSelected(int row, int col) const;
    // Drawn in the selection's colours: selected while the highlight shows,
    // and not a heading (the fixed rows and columns keep their own look).
    bool IsHighlighted(int row, int col) const;

signals:
    // To the parent: the click code, the grid's control id, the client point.
    void Notified(int code, int controlId, QPoint point);

protected:
    // The grid's own events: the selection changed (69), a click (-600).
    virtual void OnSelChange() {}
    virtual void OnClick() {}

    // Arrows move the current cell within the cells that are not fixed,
    // with Shift the selection end; other keys go to the parent.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    int TwipsToPixels(int twips) const;
    int PixelsToTwips(int pixels) const;
    // The grid's number in its dialog; 0 outside one.
    int ControlId() const;

private:
    bool Contains(int row, int col) const { return row >= 0 && col >= 0 && row < rowCount() && col < columnCount(); }
    QTableWidgetItem* Cell(int row, int col) const;
    void FillNewCells();
    void ForEachTarget(const std::function<void(QTableWidgetItem&)>& apply);
    void TrackMouse(const QPoint& point);
    void SelectionChanged();

    int m_row = 0;
    int m_col = 0;
    int m_rowSel = 0;
    int m_colSel = 0;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_fillStyle = 0;
    int m_highLight = 1;
    int m_mouseRow = 0;
    int m_mouseCol = 0;
    bool m_dragging = false;
    std::uint32_t m_backColorSel = 0x800000;  // dark blue
    std::uint32_t m_foreColorSel = 0xFFFFFF;

    friend class CIhmCtrlFlexGridDelegate;
};
