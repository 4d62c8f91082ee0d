// An editable grid for the pages: text cells, an end-of-edit signal with the
// cell, row insert and delete that refuse rows outside the grid, a focus
// cell, and the vertical scroll bar always shown.
#pragma once

#include <QTableWidget>

class CIhmCtrlGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit CIhmCtrlGrid(QWidget* parent = nullptr);

    // A cell's text, centred or on the left; long texts wrap.
    void SetCell(int row, int column, const QString& text, bool centred);
    QString CellText(int row, int column) const;
    // False for a row outside 0..rowCount (insert) or 0..rowCount-1 (delete).
    bool InsertRowAt(int row);
    bool DeleteRowAt(int row);
    void SetFocusCell(int row, int column);
    // The width left for the columns: the grid's less the vertical bar's.
    int UsableWidth() const;
    // The least column width that shows the text whole in a cell.
    int CellWidthFor(const QString& text) const;

signals:
    void endEdit(int row, int column);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};
