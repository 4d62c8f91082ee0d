/*
 * Turns a grid of one-character cells into a text editor: keys and mouse moves become operations
 * on a rectangle of cells, while a derived class holds the text and supplies hooks such as
 * TypeInto, StartMove and Drop. The selection is both the caret and the target of edits.
 * SetSelection moves it silently and remembers it; RunSelChange corrects a move against variables
 * and closed cells, using the remembered selection, and then notifies the parent. Text reaches the
 * cells through a frame: ClearFrame, then LayText and LayRun, then FlushFrame. While m_dragging is
 * set, typing and blinking stop and the selection follows the dragged block.
 */
#include "controls/IhmCtrlCharGrid.h"

#include <algorithm>

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "controls/ColorRef.h"

namespace {

constexpr short kCentred = 4;

// The key codes the parent is told for keys that type nothing: the
// platform's virtual-key numbers of the keys the pages may look at.
int KeyCode(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    // Keys outside the table go out with Qt's own number. Ctrl+A, whose text is a control
    // character, is reported this way as 0x41.
    default: return event.key();
    }
}

bool IsArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

CIhmCtrlCharGrid::CIhmCtrlCharGrid(int cols, int rows, QWidget* parent) : CIhmCtrlFlexGrid(parent)
{
    // The editor's own hooks do not exist yet: no selection change is handled.
    m_selecting = true;
    SetFixedRows(0);
    SetFixedCols(0);
    SetCols(cols);
    SetRows(rows);
    setFocusPolicy(Qt::StrongFocus);
    // Narrow cells: one character each.
    horizontalHeader()->setMinimumSectionSize(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FitColumns();
    // The cell setters take no position, they act on the current cell, so the current cell has to
    // walk over the whole grid.
    for (int r = 0; r < GetRows(); ++r)
        for (int c = 0; c < GetCols(); ++c) {
            SetRow(r);
            SetCol(c);
            SetCellAlignment(kCentred);
            SetCellBackColor(m_cellBack);
            SetCellForeColor(m_cellText);
            SetText(QStringLiteral(" "));
        }
    SetSelection(0, 0, 0, 0);
    SetHighLight(2);
    SetBackColorSel(kDefaultSelBack);
    SetForeColorSel(kDefaultSelText);
    SetFillStyle(1);
    // SetSelection above restored the flag to the value it found, still true; only from here on do
    // the grid's own selection moves reach RunSelChange.
    m_selecting = false;
    connect(&m_blink, &QTimer::timeout, this, &CIhmCtrlCharGrid::OnBlink);
    m_blink.start(kBlinkMilliseconds);
}

void CIhmCtrlCharGrid::FitColumns()
{
    // The window's width less its frame, shared by the columns.
    const int cols = GetCols();
    if (cols <= 0)
        return;
    // Converting to twips before dividing loses less than dividing pixels would. At 96 dpi (15
    // twips a pixel), 314 pixels and 31 columns give 310 * 15 / 31 = 150 twips, or 10 pixels a
    // column. The remainder of the division stays unused at the right.
    const int twips = PixelsToTwips(width() - 4) / cols;
    for (int c = 0; c < cols; ++c)
        SetColWidth(c, twips);
}

void CIhmCtrlCharGrid::resizeEvent(QResizeEvent* event)
{
    CIhmCtrlFlexGrid::resizeEvent(event);
    FitColumns();
}

// --- Selection ---------------------------------------------------------------------

TextZoneRect CIhmCtrlCharGrid::OrientedRect(int col, int row, int colEnd, int rowEnd)
{
    // The rectangle keeps the direction of the selection: right and bottom are exclusive going
    // forward, left and top are exclusive going backward. Columns 2 to 5 give left 2, right 6;
    // columns 5 to 2 give left 6, right 2. Normalized, both cover the same cells.
    TextZoneRect rect;
    rect.left = colEnd >= col ? col : col + 1;
    rect.right = colEnd >= col ? colEnd + 1 : colEnd;
    rect.top = rowEnd >= row ? row : row + 1;
    rect.bottom = rowEnd >= row ? rowEnd + 1 : rowEnd;
    return rect;
}

TextZoneRect CIhmCtrlCharGrid::GetSelRect() const
{
    return OrientedRect(GetCol(), GetRow(), GetColSel(), GetRowSel());
}

TextZoneRect CIhmCtrlCharGrid::RememberedRect() const
{
    return OrientedRect(m_remCol, m_remRow, m_remColSel, m_remRowSel);
}

// The inverse of OrientedRect, so a backward selection keeps its current cell at the far end: left
// 6, right 2 selects from column 5 to column 2.
void CIhmCtrlCharGrid::SelectRect(const TextZoneRect& rect)
{
    const int col = rect.right > rect.left ? rect.left : rect.left - 1;
    const int colEnd = rect.right > rect.left ? rect.right - 1 : rect.right;
    const int row = rect.bottom > rect.top ? rect.top : rect.top - 1;
    const int rowEnd = rect.bottom > rect.top ? rect.bottom - 1 : rect.bottom;
    SetSelection(col, row, colEnd, rowEnd);
}

// Sets the selection without running RunSelChange; a caller that wants the correction and the
// notification calls that itself. The earlier value of m_selecting is put back at the end, so a
// call made inside another silent section does not end that section.
void CIhmCtrlCharGrid::SetSelection(int col, int row, int colEnd, int rowEnd)
{
    // The grid tells its own selection changes; these are the editor's.
    const bool selecting = std::exchange(m_selecting, true);
    if (col != GetCol() || row != GetRow()) {
        SetCol(col);
        SetRow(row);
    }
    // Compared only after the current cell is set, so if that moved the end of the selection too,
    // it is put right here.
    if (colEnd != GetColSel() || rowEnd != GetRowSel()) {
        SetColSel(colEnd);
        SetRowSel(rowEnd);
    }
    m_selecting = selecting;
    m_remCol = col;
    m_remRow = row;
    m_remColSel = colEnd;
    m_remRowSel = rowEnd;
}

void CIhmCtrlCharGrid::OnSelChange()
{
    if (!m_selecting)
        RunSelChange();
}

// Checks the selection the grid has just reached against the remembered one, the last that
// SetSelection stored. The remembered cells must therefore be read before SelectRect below
// overwrites them.
void CIhmCtrlCharGrid::RunSelChange()
{
    if (!HasText())
        return;
    // During a drag the selection belongs to the moved block, so whatever the grid selected is
    // replaced by the block's rectangle.
    if (m_dragging) {
        SelectRect(DraggedRect());
        Notify(kNotifySelChange, 0);
        return;
    }
    const int col = GetCol();
    const int row = GetRow();
    TextZoneRect selection = GetSelRect();
    // Arrowing out of a variable steps over it in one move.
    if (const auto cells = VarCellsAt(col, row); cells && cells->ContainsCell(m_remCol, m_remRow)) {
        // With a variable on columns 3 to 6, moving right from column 3 lands on column 4, still
        // inside, and the selection jumps to column 7. Moving left from 6 to 5 jumps to column 2.
        // At the grid's edge there is no cell to jump to and the selection stays on the variable.
        if (col == m_remCol + 1 && cells->right < GetCols())
            selection = {cells->right, row, cells->right + 1, row + 1};
        else if (col == m_remCol - 1 && cells->left > 0)
            selection = {cells->left - 1, row, cells->left, row + 1};
    }
    ExtendToVars(selection);
    const TextZoneRect cells = selection.Normalized();
    // Testing the bottom right cell is enough where the open cells come first in reading order: if
    // that one is open, so are the cells above it and to its left. Otherwise the move is undone by
    // going back to the remembered selection.
    if (!IsOpenCell(cells.right - 1, cells.bottom - 1)) {
        selection = RememberedRect();
        ExtendToVars(selection);
    }
    SelectRect(selection);
    Notify(kNotifySelChange, 0);
}

void CIhmCtrlCharGrid::Notify(int code, int character)
{
    emit EditNotified(code, ControlId(), character);
}

void CIhmCtrlCharGrid::OnBlink()
{
    // The caret blinks by switching the grid's highlight between 2 and 0. A drag sets the
    // highlight itself, so the timer leaves it alone then.
    if (hasFocus() && !m_dragging)
        SetHighLight(GetHighLight() == 2 ? 0 : 2);
}

// --- Cells ------------------------------------------------------------------------

void CIhmCtrlCharGrid::PaintCells(const TextZoneRect& rect, std::optional<std::uint32_t> text,
                                  std::optional<std::uint32_t> back)
{
    // Accepts a rectangle of either direction and clips it to the grid. A colour that is not given
    // leaves that colour of the cell as it was.
    const TextZoneRect cells = rect.Normalized();
    for (int r = std::max(0, cells.top); r < std::min(cells.bottom, GetRows()); ++r)
        for (int c = std::max(0, cells.left); c < std::min(cells.right, GetCols()); ++c) {
            QTableWidgetItem* cell = item(r, c);
            if (text)
                cell->setForeground(ColorRefToQColor(*text));
            if (back)
                cell->setBackground(ColorRefToQColor(*back));
        }
}

void CIhmCtrlCharGrid::ClearFrame()
{
    // The frame is stored row by row, the cell at row r and column c at r * GetCols() + c. LayText
    // and LayRun index it without checking its size, so it must be cleared to the grid's present
    // size first.
    m_frame.assign(static_cast<std::size_t>(GetCols()) * GetRows(), QChar(u' '));
}

void CIhmCtrlCharGrid::LayText(const TextZoneRect& rect, const QString& text)
{
    // The text fills the rectangle row by row with no line breaks, and blanks follow when it runs
    // out. The position also advances over cells outside the grid, so clipping does not shift the
    // characters that remain.
    const TextZoneRect cells = rect.Normalized();
    qsizetype at = 0;
    for (int r = cells.top; r < cells.bottom; ++r)
        for (int c = cells.left; c < cells.right; ++c, ++at)
            if (r >= 0 && c >= 0 && r < GetRows() && c < GetCols())
                m_frame[static_cast<std::size_t>(r) * GetCols() + c] = at < text.size() ? text[at] : QChar(u' ');
}

void CIhmCtrlCharGrid::LayRun(int col, int row, const QString& run, int right)
{
    if (row < 0 || row >= GetRows())
        return;
    // A run stays on its row and stops before the column given as right: "ABCD" at column 5 with
    // right 7 writes only A and B.
    const int end = std::min(right, GetCols());
    for (int i = 0; i < run.size() && col + i < end; ++i)
        if (col + i >= 0)
            m_frame[static_cast<std::size_t>(row) * GetCols() + col + i] = run[i];
}

void CIhmCtrlCharGrid::FlushFrame()
{
    for (int r = 0; r < GetRows(); ++r)
        for (int c = 0; c < GetCols(); ++c) {
            QChar character = m_frame[static_cast<std::size_t>(r) * GetCols() + c];
            // A control character would have no cell shape of its own, so it is shown as a blank.
            // Only cells whose text differs are written, which spares the grid needless changes.
            if (character.unicode() < 32)
                character = u' ';
            const QString text(character);
            if (GetTextMatrix(r, c) != text)
                SetTextMatrix(r, c, text);
        }
}

// --- Keys ---------------------------------------------------------------------------

void CIhmCtrlCharGrid::keyPressEvent(QKeyEvent* event)
{
    // Escape stays the window's: the dialog that holds the editor cancels.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    event->accept();
    if (!HasText() || m_dragging)
        return;
    const int key = event->key();
    const QString text = event->text();
    if (key == Qt::Key_Backspace) {
        // With a single cell selected, Backspace first moves back one cell and deletes there; a
        // larger selection is deleted where it stands.
        const TextZoneRect cells = GetSelRect().Normalized();
        if (cells.Width() == 1 && cells.Height() == 1)
            StepBack();
        DeleteSelection();
        Notify(kNotifyChar, KeyCode(*event));
    } else if (key == Qt::Key_Delete) {
        DeleteSelection();
        Notify(kNotifyChar, KeyCode(*event));
    } else if (!text.isEmpty() && text[0].unicode() >= 32) {
        // One key event may carry several characters; each is typed and reported on its own.
        for (const QChar character : text)
            TypeCharacter(character);
    } else {
        // The grid moves its own current cell.
        if (IsArrow(key))
            CIhmCtrlFlexGrid::keyPressEvent(event);
        Notify(kNotifyChar, KeyCode(*event));
    }
}

void CIhmCtrlCharGrid::TypeCharacter(QChar character)
{
    // Replaces the whole selection by one character placed in its top left cell, then moves the
    // caret on. SetSelection and Advance are silent, so RunSelChange is called once, at the final
    // position. A control character changes no cell but is still reported.
    if (!m_dragging && character.unicode() >= 32) {
        const TextZoneRect cells = GetSelRect().Normalized();
        TypeInto(cells, character);
        WriteGrid();
        SetSelection(cells.left, cells.top, cells.left, cells.top);
        PaintCells({cells.left, cells.top, cells.left + 1, cells.top + 1}, m_cellText, m_cellBack);
        Advance(cells.left, cells.top);
        RunSelChange();
    }
    Notify(kNotifyChar, character.unicode());
}

void CIhmCtrlCharGrid::Advance(int col, int row)
{
    // Goes to the next column, else to the start of the next row. At the end of the open cells the
    // caret stays, so the next character overwrites the last one.
    if (col + 1 < GetCols() && IsOpenCell(col + 1, row))
        SetSelection(col + 1, row, col + 1, row);
    else if (row + 1 < GetRows() && IsOpenCell(0, row + 1))
        SetSelection(0, row + 1, 0, row + 1);
}

void CIhmCtrlCharGrid::StepBack()
{
    // From column 0 this goes to the last column of the row above; at the first cell it stays.
    // RunSelChange may then widen or move the selection, and Backspace deletes what it leaves.
    int col = GetCol();
    int row = GetRow();
    if (col > 0) {
        --col;
    } else if (row > 0) {
        --row;
        col = GetCols() - 1;
    }
    SetSelection(col, row, col, row);
    RunSelChange();
}

void CIhmCtrlCharGrid::DeleteSelection()
{
    // ExtendToVars may change the rectangle, so it is normalized again before it is cleared. The
    // caret ends on its top left cell.
    TextZoneRect cells = GetSelRect().Normalized();
    ExtendToVars(cells);
    cells = cells.Normalized();
    ClearCells(cells);
    WriteGrid();
    SetSelection(cells.left, cells.top, cells.left, cells.top);
}

// --- Mouse ---------------------------------------------------------------------------

void CIhmCtrlCharGrid::BeginDragging(int anchorCol, int anchorRow)
{
    m_anchorCol = anchorCol;
    m_anchorRow = anchorRow;
    m_dragging = true;
    // The cells' area takes the mouse, so that positions stay in its terms.
    viewport()->grabMouse();
}

void CIhmCtrlCharGrid::DragTo(int col, int row, bool inside)
{
    // Outside the cells the text is shown without the block. The anchor is kept, so the drag goes
    // on from its last place when the pointer comes back.
    if (!inside) {
        ShowWithoutDragged();
        viewport()->setCursor(Qt::SizeAllCursor);
        SetHighLight(0);
        return;
    }
    // MoveDragged may cut the step down to what the block can really move, and the anchor advances
    // by that much only. With the anchor at column 5 and the pointer at 9 the step is 4; if only 2
    // are possible the anchor becomes 7, and the block keeps its place under the pointer when that
    // turns back.
    int dx = col - m_anchorCol;
    int dy = row - m_anchorRow;
    MoveDragged(dx, dy);
    m_anchorCol += dx;
    m_anchorRow += dy;
    viewport()->setCursor(PlaceDragged() ? Qt::ArrowCursor : Qt::SizeAllCursor);
    SelectRect(DraggedRect());
    ShowWithDragged();
    SetHighLight(1);
}

void CIhmCtrlCharGrid::mousePressEvent(QMouseEvent* event)
{
    if (!HasText()) {
        CIhmCtrlFlexGrid::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point.y());
    const int col = columnAt(point.x());
    const bool onCell = row >= 0 && col >= 0;
    if (onCell && !IsOpenCell(col, row)) {
        // The closed end of the display: nothing starts there.
    } else if (event->button() == Qt::LeftButton && onCell && hasFocus() &&
               GetSelRect().Normalized().ContainsCell(col, row)) {
        // The colours change cell by cell; with updates off, the widget repaints once for all of
        // them.
        setUpdatesEnabled(false);
        PaintCells(GetSelRect(), m_cellText, m_cellBack);
        setUpdatesEnabled(true);
        StartMove(col, row);
    } else {
        CIhmCtrlFlexGrid::mousePressEvent(event);
        SetHighLight(1);
    }
    TextZoneRect selection = GetSelRect();
    ExtendToVars(selection);
    SelectRect(selection);
}

void CIhmCtrlCharGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        CIhmCtrlFlexGrid::mouseMoveEvent(event);
        return;
    }
    if (!HasText())
        return;
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point.y());
    const int col = columnAt(point.x());
    // The grabbed mouse also reports positions outside the viewport, and rowAt and columnAt give
    // -1 where there is no cell.
    const bool inside = viewport()->rect().contains(point) && row >= 0 && col >= 0;
    DragTo(col, row, inside);
}

void CIhmCtrlCharGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        const QPoint point = event->position().toPoint();
        const bool inside = viewport()->rect().contains(point) && rowAt(point.y()) >= 0 && columnAt(point.x()) >= 0;
        // The drop runs while m_dragging is still set. A release outside leaves the text as the
        // last DragTo showed it. The grab is released even if the text has gone meanwhile, or the
        // mouse would stay with this viewport.
        if (HasText())
            Drop(inside);
        viewport()->setCursor(Qt::ArrowCursor);
        m_dragging = false;
        viewport()->releaseMouse();
        SetHighLight(2);
    }
    CIhmCtrlFlexGrid::mouseReleaseEvent(event);
}
