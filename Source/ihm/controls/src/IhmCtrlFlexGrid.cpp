/*
 * A table widget that keeps its own selection: the current cell (m_row, m_col) and a far corner
 * (m_rowSel, m_colSel) span a rectangle, while Qt's selection is switched off. Arrow keys, the
 * mouse and the row and column setters move these corners and end in SelectionChanged, which
 * repaints; the delegate then asks IsHighlighted which colours a cell takes. Cell setters reach
 * their cells through ForEachTarget. Sizes go in and out in twips. Rows and columns must be added
 * through SetRows and SetCols, because several loops use item() without a null test and count on
 * FillNewCells.
 */
#include "controls/IhmCtrlFlexGrid.h"

#include <algorithm>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "controls/ColorRef.h"
#include "controls/InterfaceColours.h"
#include "platform/ui/Dialog.h"

namespace {

// The code runs down the vertical positions first: alignment / 3 picks left, centre or right, and
// alignment % 3 picks top, centre or bottom. For example 7 gives 7 / 3 = 2, right, and 7 % 3 = 1,
// vertically centred. Values outside 0 to 8 give left, vertically centred.
Qt::Alignment FromFlexAlignment(short alignment)
{
    if (alignment < 0 || alignment > 8)
        return Qt::AlignLeft | Qt::AlignVCenter;
    static constexpr Qt::AlignmentFlag horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::AlignmentFlag vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return horizontal[alignment / 3] | vertical[alignment % 3];
}

Qt::Alignment FromFormatMark(QChar mark)
{
    return mark == u'^' ? Qt::AlignHCenter | Qt::AlignVCenter
           : mark == u'>' ? Qt::AlignRight | Qt::AlignVCenter
                          : Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

// Paints the selection in the grid's selection colours while it is shown.
class CIhmCtrlFlexGridDelegate : public QStyledItemDelegate {
public:
    explicit CIhmCtrlFlexGridDelegate(CIhmCtrlFlexGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Cells outside the highlight keep the stock painting with their own brushes.
        if (!m_grid.IsHighlighted(index.row(), index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem look = option;
        initStyleOption(&look, index);
        look.backgroundBrush = ColorRefToQColor(m_grid.m_backColorSel);
        look.palette.setColor(QPalette::Text, ColorRefToQColor(m_grid.m_foreColorSel));
        painter->fillRect(option.rect, look.backgroundBrush);
        painter->setPen(ColorRefToQColor(m_grid.m_foreColorSel));
        // The text is drawn by hand, 2 pixels in from the left and right edges, with the item's
        // own alignment.
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), static_cast<int>(look.displayAlignment), look.text);
    }

private:
    CIhmCtrlFlexGrid& m_grid;
};

CIhmCtrlFlexGrid::CIhmCtrlFlexGrid(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    // The grid is the delegate's parent and so deletes it; the delegate's reference to the grid
    // stays valid for its life.
    setItemDelegate(new CIhmCtrlFlexGridDelegate(*this));
    setRowCount(2);
    setColumnCount(2);
    FillNewCells();
}

// Gives null for a position outside the grid, which is why callers test the result instead of
// checking the range first.
QTableWidgetItem* CIhmCtrlFlexGrid::Cell(int row, int col) const
{
    return Contains(row, col) ? item(row, col) : nullptr;
}

// Qt adds rows and columns without items, so this makes the missing ones. A cell that already has
// a background keeps it, which lets the method run after each resize without undoing colours set
// by the program.
void CIhmCtrlFlexGrid::FillNewCells()
{
    const ShellColours& colours = InterfaceColours();
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem* cell = item(r, c);
            if (!cell) {
                cell = new QTableWidgetItem;
                cell->setFlags(Qt::ItemIsEnabled);
                cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                setItem(r, c, cell);
            }
            if (!cell->data(Qt::BackgroundRole).isValid())
                cell->setBackground(r < m_fixedRows || c < m_fixedCols ? colours.buttonFace : colours.window);
        }
}

// A negative count is taken as 0. Both selection corners are then pulled back into the grid: with
// m_row at 7 and 5 rows left, m_row becomes 4; with no rows left it becomes 0. SelectionChanged is
// not called.
void CIhmCtrlFlexGrid::SetRows(int rows)
{
    setRowCount(std::max(0, rows));
    FillNewCells();
    m_row = std::clamp(m_row, 0, std::max(0, rowCount() - 1));
    m_rowSel = std::clamp(m_rowSel, 0, std::max(0, rowCount() - 1));
}

void CIhmCtrlFlexGrid::SetCols(int cols)
{
    setColumnCount(std::max(0, cols));
    FillNewCells();
    m_col = std::clamp(m_col, 0, std::max(0, columnCount() - 1));
    m_colSel = std::clamp(m_colSel, 0, std::max(0, columnCount() - 1));
}

// Recolours the whole grid, so it replaces backgrounds given earlier through SetCellBackColor.
// Call it before colouring cells.
void CIhmCtrlFlexGrid::SetFixedRows(int rows)
{
    const ShellColours& colours = InterfaceColours();
    m_fixedRows = std::max(0, rows);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            item(r, c)->setBackground(r < m_fixedRows || c < m_fixedCols ? colours.buttonFace : colours.window);
}

void CIhmCtrlFlexGrid::SetFixedCols(int cols)
{
    m_fixedCols = std::max(0, cols);
    // SetFixedRows tests both fixed counts for each cell, so passing it the unchanged row count
    // repaints the fixed columns too.
    SetFixedRows(m_fixedRows);
}

// The string holds column headings, then row headings after the first ';' or line feed, with '|'
// between headings. The grid grows to fit them but never shrinks. For example "<Name|^Qty;|A|B"
// puts Name and Qty in row 0, aligns the cells below them left and centred, then writes A and B in
// column 0 of rows 1 and 2.
void CIhmCtrlFlexGrid::SetFormatString(const QString& format)
{
    qsizetype split = format.indexOf(u';');
    // Whichever separator comes first splits the string; a later one stays in the row part as
    // text.
    if (const qsizetype lineFeed = format.indexOf(u'\n'); lineFeed >= 0 && (split < 0 || lineFeed < split))
        split = lineFeed;
    const QString columns = split >= 0 ? format.left(split) : format;
    const QString rows = split >= 0 ? format.mid(split + 1) : QString();
    if (!columns.isEmpty()) {
        const QStringList headings = columns.split(u'|');
        if (columnCount() < headings.size())
            SetCols(static_cast<int>(headings.size()));
        for (int c = 0; c < headings.size(); ++c) {
            QString heading = headings[c];
            if (!heading.isEmpty() && (heading[0] == u'<' || heading[0] == u'^' || heading[0] == u'>')) {
                const Qt::Alignment alignment = FromFormatMark(heading[0]);
                heading.remove(0, 1);
                // The mark aligns the rows below the fixed ones; the fixed cells keep their
                // alignment.
                for (int r = m_fixedRows; r < rowCount(); ++r)
                    item(r, c)->setTextAlignment(alignment);
            }
            if (rowCount() > 0)
                SetTextMatrix(0, c, heading);
        }
    }
    if (!rows.isEmpty()) {
        const QStringList headings = rows.split(u'|');
        if (rowCount() < headings.size())
            SetRows(static_cast<int>(headings.size()));
        for (int r = 0; r < headings.size(); ++r)
            if (columnCount() > 0 && !(r == 0 && headings[r].isEmpty() && !columns.isEmpty()))
                SetTextMatrix(r, 0, headings[r]);
    }
}

// Moving the current row collapses the selection to one cell, as SetCol does. To select a block,
// call SetRow and SetCol first, then SetRowSel and SetColSel, which move just the far corner. A
// row outside the grid is ignored.
void CIhmCtrlFlexGrid::SetRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    m_row = m_rowSel = row;
    m_colSel = m_col;
    SelectionChanged();
}

void CIhmCtrlFlexGrid::SetCol(int col)
{
    if (col < 0 || col >= columnCount())
        return;
    m_col = m_colSel = col;
    m_rowSel = m_row;
    SelectionChanged();
}

void CIhmCtrlFlexGrid::SetRowSel(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rowSel = row;
    SelectionChanged();
}

void CIhmCtrlFlexGrid::SetColSel(int col)
{
    if (col < 0 || col >= columnCount())
        return;
    m_colSel = col;
    SelectionChanged();
}

void CIhmCtrlFlexGrid::SelectionChanged()
{
    viewport()->update();
    OnSelChange();
}

// The far corner may lie above or to the left of the current cell, so both ranges are put in order
// first.
bool CIhmCtrlFlexGrid::IsSelected(int row, int col) const
{
    return row >= std::min(m_row, m_rowSel) && row <= std::max(m_row, m_rowSel) && col >= std::min(m_col, m_colSel) &&
           col <= std::max(m_col, m_colSel);
}

// With m_highLight at 1 the selection is shown at any time, with 2 while the grid has the focus,
// and with other values not at all. Fixed cells are not highlighted even when the selection covers
// them.
bool CIhmCtrlFlexGrid::IsHighlighted(int row, int col) const
{
    const bool shown = m_highLight == 1 || (m_highLight == 2 && hasFocus());
    return shown && row >= m_fixedRows && col >= m_fixedCols && IsSelected(row, col);
}

// With m_fillStyle at 1 the change goes to the whole selection, otherwise to the current cell
// alone. Positions without a cell are skipped, so the callback gets a real item each time.
void CIhmCtrlFlexGrid::ForEachTarget(const std::function<void(QTableWidgetItem&)>& apply)
{
    if (m_fillStyle != 1) {
        if (QTableWidgetItem* cell = Cell(m_row, m_col))
            apply(*cell);
        return;
    }
    for (int r = std::min(m_row, m_rowSel); r <= std::max(m_row, m_rowSel); ++r)
        for (int c = std::min(m_col, m_colSel); c <= std::max(m_col, m_colSel); ++c)
            if (QTableWidgetItem* cell = Cell(r, c))
                apply(*cell);
}

void CIhmCtrlFlexGrid::SetText(const QString& text)
{
    ForEachTarget([&](QTableWidgetItem& cell) { cell.setText(text); });
}

QString CIhmCtrlFlexGrid::GetTextMatrix(int row, int col) const
{
    const QTableWidgetItem* cell = Cell(row, col);
    return cell ? cell->text() : QString();
}

void CIhmCtrlFlexGrid::SetTextMatrix(int row, int col, const QString& text)
{
    if (QTableWidgetItem* cell = Cell(row, col))
        cell->setText(text);
}

// The index counts cells row by row: with 4 columns, index 9 is row 9 / 4 = 2, column 9 % 4 = 1.
// The test on the column count also prevents a division by zero.
QString CIhmCtrlFlexGrid::GetTextArray(int index) const
{
    const int cols = columnCount();
    return index >= 0 && cols > 0 ? GetTextMatrix(index / cols, index % cols) : QString();
}

void CIhmCtrlFlexGrid::SetTextArray(int index, const QString& text)
{
    const int cols = columnCount();
    if (index >= 0 && cols > 0)
        SetTextMatrix(index / cols, index % cols, text);
}

void CIhmCtrlFlexGrid::SetBackColorSel(std::uint32_t colour)
{
    m_backColorSel = colour;
    viewport()->update();
}

void CIhmCtrlFlexGrid::SetForeColorSel(std::uint32_t colour)
{
    m_foreColorSel = colour;
    viewport()->update();
}

// Gives 0 when there is no current cell, the same value as for a black background.
std::uint32_t CIhmCtrlFlexGrid::GetCellBackColor() const
{
    const QTableWidgetItem* cell = Cell(m_row, m_col);
    return cell ? QColorToColorRef(cell->background().color()) : 0;
}

void CIhmCtrlFlexGrid::SetCellBackColor(std::uint32_t colour)
{
    ForEachTarget([&](QTableWidgetItem& cell) { cell.setBackground(ColorRefToQColor(colour)); });
}

void CIhmCtrlFlexGrid::SetCellForeColor(std::uint32_t colour)
{
    ForEachTarget([&](QTableWidgetItem& cell) { cell.setForeground(ColorRefToQColor(colour)); });
}

void CIhmCtrlFlexGrid::SetCellAlignment(short alignment)
{
    ForEachTarget([&](QTableWidgetItem& cell) { cell.setTextAlignment(FromFlexAlignment(alignment)); });
}

// Fixed rows keep their alignment. A column outside the grid finds no cells and changes nothing.
void CIhmCtrlFlexGrid::SetColAlignment(int col, short alignment)
{
    for (int r = m_fixedRows; r < rowCount(); ++r)
        if (QTableWidgetItem* cell = Cell(r, col))
            cell->setTextAlignment(FromFlexAlignment(alignment));
}

void CIhmCtrlFlexGrid::SetHighLight(int highLight)
{
    m_highLight = highLight;
    viewport()->update();
}

void CIhmCtrlFlexGrid::SetHighLightIfChanged(int highLight)
{
    if (GetHighLight() != highLight)
        SetHighLight(highLight);
}

// The product is taken in 64 bits so that a large size does not overflow, and the result is cut to
// whole pixels. At 96 dpi, with 1440 twips to the inch, 1000 twips give 66 pixels, and
// PixelsToTwips turns 66 back into 990: a round trip may lose a little.
int CIhmCtrlFlexGrid::TwipsToPixels(int twips) const
{
    return static_cast<int>(static_cast<std::int64_t>(twips) * logicalDpiX() / kTwipsPerInch);
}

int CIhmCtrlFlexGrid::PixelsToTwips(int pixels) const
{
    const int dpi = logicalDpiX();
    return dpi > 0 ? static_cast<int>(static_cast<std::int64_t>(pixels) * kTwipsPerInch / dpi) : 0;
}

int CIhmCtrlFlexGrid::GetCellLeft() const
{
    return Contains(m_row, m_col) ? PixelsToTwips(columnViewportPosition(m_col)) : 0;
}

int CIhmCtrlFlexGrid::GetCellTop() const
{
    return Contains(m_row, m_col) ? PixelsToTwips(rowViewportPosition(m_row)) : 0;
}

int CIhmCtrlFlexGrid::GetColWidth(int col) const
{
    return col >= 0 && col < columnCount() ? PixelsToTwips(columnWidth(col)) : 0;
}

void CIhmCtrlFlexGrid::SetColWidth(int col, int twips)
{
    if (col >= 0 && col < columnCount())
        setColumnWidth(col, TwipsToPixels(twips));
}

int CIhmCtrlFlexGrid::GetRowHeight(int row) const
{
    return row >= 0 && row < rowCount() ? PixelsToTwips(rowHeight(row)) : 0;
}

// Shares the width left beside column 0 equally among the other columns. With 6000 twips visible,
// a first column of 1500 and 4 columns in all, the other three get 1500 each. A grid with one
// column or none is left alone, which also avoids dividing by zero.
void CIhmCtrlFlexGrid::SpreadColumns()
{
    const int cols = columnCount();
    if (cols <= 1)
        return;
    const int width = (PixelsToTwips(viewport()->width()) - GetColWidth(0)) / (cols - 1);
    for (int c = 1; c < cols; ++c)
        SetColWidth(c, width);
}

// Sizes the dialog's control with the given id, looked up by that id and not assumed to be this
// grid. The row heights are added up in twips, turned back into pixels, and 6 pixels are added;
// the width is kept.
void CIhmCtrlFlexGrid::FitHeightToRows(k52::ui::Dialog& dialog, int controlId) const
{
    QWidget* control = dialog.GetDlgItem(controlId);
    if (!control)
        return;
    std::int64_t twips = 0;
    for (int r = 0; r < rowCount(); ++r)
        twips += GetRowHeight(r);
    control->resize(control->width(), static_cast<int>(logicalDpiX() * twips / kTwipsPerInch) + 6);
    control->show();
}

// rowAt and columnAt give -1 beyond the last cell; that is recorded as 0, so the stored position
// is never negative.
void CIhmCtrlFlexGrid::TrackMouse(const QPoint& point)
{
    const int row = rowAt(point.y());
    const int col = columnAt(point.x());
    m_mouseRow = row >= 0 ? row : 0;
    m_mouseCol = col >= 0 ? col : 0;
}

// Climbs the parents to the nearest dialog, which may be several levels up, and gives 0 when there
// is none.
int CIhmCtrlFlexGrid::ControlId() const
{
    for (QWidget* owner = parentWidget(); owner; owner = owner->parentWidget())
        if (auto* dialog = qobject_cast<k52::ui::Dialog*>(owner))
            return dialog->ControlId(this);
    return 0;
}

void CIhmCtrlFlexGrid::keyPressEvent(QKeyEvent* event)
{
    int dRow = 0;
    int dCol = 0;
    switch (event->key()) {
    case Qt::Key_Up: dRow = -1; break;
    case Qt::Key_Down: dRow = 1; break;
    case Qt::Key_Left: dCol = -1; break;
    case Qt::Key_Right: dCol = 1; break;
    // Other keys are ignored so that Qt can offer them to the parent widget.
    default: event->ignore(); return;
    }
    event->accept();
    // With no scrolling cell the lower bound passed to std::clamp would exceed the upper one,
    // which is undefined behaviour.
    if (rowCount() <= m_fixedRows || columnCount() <= m_fixedCols)
        return;
    // Shift moves the far corner and leaves the current cell; without it both move and the
    // selection collapses. The arrows never enter the fixed cells: with 1 fixed row, Up from row 1
    // stays on row 1.
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const int from = extend ? m_rowSel : m_row;
    const int fromCol = extend ? m_colSel : m_col;
    const int row = std::clamp(from + dRow, m_fixedRows, rowCount() - 1);
    const int col = std::clamp(fromCol + dCol, m_fixedCols, columnCount() - 1);
    if (extend) {
        m_rowSel = row;
        m_colSel = col;
    } else {
        m_row = m_rowSel = row;
        m_col = m_colSel = col;
    }
    SelectionChanged();
}

void CIhmCtrlFlexGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    TrackMouse(point);
    // The grid's own handling: the cell under the mouse becomes the current
    // cell and the start of a selection by dragging.
    const int row = rowAt(point.y());
    const int col = columnAt(point.x());
    if (event->button() == Qt::LeftButton && Contains(row, col)) {
        m_row = m_rowSel = row;
        m_col = m_colSel = col;
        m_dragging = true;
        SelectionChanged();
    }
    // The base class handler is not called, so the focus is taken here by hand.
    setFocus(Qt::MouseFocusReason);
    // The mouse point is in viewport coordinates and is reported in those of the grid widget.
    if (event->button() == Qt::LeftButton && parentWidget())
        emit Notified(kNotifyClick, ControlId(), viewport()->mapTo(this, point));
}

void CIhmCtrlFlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Mouse tracking is on, so the cell under the mouse is kept up to date with no button down
    // too.
    TrackMouse(point);
    if (!m_dragging)
        return;
    const int row = rowAt(point.y());
    const int col = columnAt(point.x());
    // Moves within the same cell are dropped, so a drag reports a change once per cell entered.
    if (Contains(row, col) && (row != m_rowSel || col != m_colSel)) {
        m_rowSel = row;
        m_colSel = col;
        SelectionChanged();
    }
}

void CIhmCtrlFlexGrid::mouseReleaseEvent(QMouseEvent* event)
{
    TrackMouse(event->position().toPoint());
    if (event->button() == Qt::LeftButton && m_dragging) {
        // The drag ends before OnClick runs, so a handler that lets further mouse moves through
        // does not extend the selection.
        m_dragging = false;
        OnClick();
    }
}

// With m_highLight at 2 the selection appears and disappears with the focus, so gaining or losing
// it needs a repaint.
void CIhmCtrlFlexGrid::focusInEvent(QFocusEvent* event)
{
    QTableWidget::focusInEvent(event);
    viewport()->update();
}

void CIhmCtrlFlexGrid::focusOutEvent(QFocusEvent* event)
{
    QTableWidget::focusOutEvent(event);
    viewport()->update();
}
