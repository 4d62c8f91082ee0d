/*
 * Edits a display's text with embedded variables on the character grid. m_zone holds the text and
 * variables, and RefreshGrid draws it into the cells; edits change the zone first and the cells
 * after. Cells from the edit limit onward are closed. During a drag m_base is the text without the
 * block and m_dragged the block, and each step rebuilds m_zone from the two, so a preview never
 * piles up on the one before.
 */
#include "controls/IhmCtrlEditDisplay.h"

namespace {

// The last row the closed area of the display reaches, and its last column.
constexpr int kClosedLastRow = 3;
constexpr int kClosedLastCol = 30;

}  // namespace

CIhmCtrlEditDisplay::CIhmCtrlEditDisplay(int rows, QWidget* parent) : CIhmCtrlCharGrid(kColumns, rows, parent)
{
    m_zone.SetRectAndText(Bounds(), QString());
}

void CIhmCtrlEditDisplay::SetEditLimit(int col, int row)
{
    m_limitCol = col;
    m_limitRow = row;
}

void CIhmCtrlEditDisplay::SetCellColours(std::uint32_t text, std::uint32_t back)
{
    // The colours are only stored here; cells take them when they are next painted. The selection
    // colours below go to the grid at once.
    m_cellText = text;
    m_cellBack = back;
}

void CIhmCtrlEditDisplay::SetSelectionColours(std::uint32_t text, std::uint32_t back)
{
    m_selText = text;
    m_selBack = back;
    SetForeColorSel(text);
    SetBackColorSel(back);
}

bool CIhmCtrlEditDisplay::IsOpenCell(int col, int row) const
{
    // The limit is the first closed cell in reading order. With column 10, row 2, cell 9 of row 2
    // is open, while cell 10 and everything in row 3 are closed.
    return row < m_limitRow || (row == m_limitRow && col < m_limitCol);
}

std::optional<TextZoneRect> CIhmCtrlEditDisplay::VarCellsAt(int col, int row) const
{
    const CIhmTextZoneVar* variable = m_zone.FindVarInRect({col, row, col + 1, row + 1});
    if (!variable)
        return std::nullopt;
    return variable->Cells();
}

void CIhmCtrlEditDisplay::RefreshGrid()
{
    // While writing is off the zone may change without the cells following; a later refresh draws
    // the whole zone, so nothing is lost.
    if (!m_gridWriting)
        return;
    // The zone's text, then each variable's text over its own cells of its
    // row: a text longer than its room never spills to another row.
    const TextZoneRect& rect = m_zone.GetRect();
    ClearFrame();
    LayText(rect, m_zone.GetText(rect));
    for (int i = 0; i < m_zone.GetVarCount(); ++i) {
        const CIhmTextZoneVar* variable = m_zone.GetVar(i);
        // A variable that starts outside the zone's rectangle is not drawn.
        if (rect.ContainsCell(variable->column, variable->row))
            LayRun(variable->column, variable->row, variable->text, rect.right);
    }
    FlushFrame();
}

void CIhmCtrlEditDisplay::TypeInto(const TextZoneRect& rect, QChar character)
{
    // The character is pasted as a zone as large as the rectangle, so a wider selection is
    // replaced as a whole and not just in its first cell.
    m_zone.ClearRect(rect);
    CIhmTextZone typed;
    typed.SetRectAndText(rect, QString(character));
    m_zone.Paste(typed);
}

void CIhmCtrlEditDisplay::ColourVars(const TextZoneRect& area)
{
    for (int i = 0; i < m_zone.GetVarCount(); ++i) {
        const CIhmTextZoneVar* variable = m_zone.GetVar(i);
        if (variable->Cells().Intersects(area))
            PaintCells(variable->Cells(), variable->values[kMarkValue] == 1 ? kMarkedColour : kUnmarkedColour,
                       std::nullopt);
    }
}

void CIhmCtrlEditDisplay::MarkSelectionVars(int mark)
{
    const TextZoneRect selection = GetSelRect();
    const TextZoneRect area = selection.Normalized();
    // The zone hands its variables out read-only: rebuild it with the new marks.
    CIhmTextZone marked;
    marked.SetRectAndText(m_zone.GetRect(), m_zone.GetZoneText());
    for (int i = 0; i < m_zone.GetVarCount(); ++i) {
        CIhmTextZoneVar variable = *m_zone.GetVar(i);
        // Only a mark of 1 on a markable variable sets the mark; any other mark, or a variable
        // that cannot be marked, gives 0.
        if (variable.Cells().Intersects(area))
            variable.values[kMarkValue] = mark == 1 && variable.values[kMarkableValue] != 0 ? 1 : 0;
        marked.AddVar(variable);
    }
    m_zone = marked;
    ColourVars(area);
    SelectRect(selection);
    RunSelChange();
}

int CIhmCtrlEditDisplay::GetSelectionEditMark() const
{
    const TextZoneRect area = GetSelRect().Normalized();
    // Gives the mark shared by the markable variables the selection touches: 1 and 1 give 1, 1 and
    // 0 give 2. With no such variable the start value -1 remains and the answer is 2 as well.
    int common = -1;
    for (int i = 0; i < m_zone.GetVarCount(); ++i) {
        const CIhmTextZoneVar* variable = m_zone.GetVar(i);
        if (!variable->Cells().Intersects(area) || variable->values[kMarkableValue] == 0)
            continue;
        if (common >= 0 && common != variable->values[kMarkValue])
            return 2;
        common = variable->values[kMarkValue];
    }
    return common == 0 || common == 1 ? common : 2;
}

void CIhmCtrlEditDisplay::MoveZone(const CIhmTextZone& zone)
{
    CIhmTextZone moved = zone;
    const TextZoneRect selection = GetSelRect().Normalized();
    // The step that brings the zone's top left cell to the selection's: from column 3 to column 12
    // it is 9. MoveWithin takes the bounds and the edit limit into account.
    int dx = selection.left - moved.GetRect().left;
    int dy = selection.top - moved.GetRect().top;
    moved.MoveWithin(dx, dy, Bounds(), m_limitCol, m_limitRow);
    m_zone.Paste(moved);
    PaintZoneCells(moved);
    RefreshGrid();
}

void CIhmCtrlEditDisplay::ClearZone()
{
    m_zone.SetRectAndText(Bounds(), QString());
    PaintZoneCells(m_zone);
    RefreshGrid();
    // PaintZoneCells leaves the whole zone selected, so the caret is set back to the first cell
    // last.
    SetSelection(0, 0, 0, 0);
}

void CIhmCtrlEditDisplay::PaintZoneCells(const CIhmTextZone& zone)
{
    const TextZoneRect& rect = zone.GetRect();
    if (rect != TextZoneRect{})
        PaintCells(rect, m_cellText, m_cellBack);
    for (int i = 0; i < zone.GetVarCount(); ++i)
        ColourVars(zone.GetVar(i)->Cells());
    // The closed cells are coloured last, over the plain background painted above. With the limit
    // at column 10, row 1, rows 2 and 3 are coloured from column 0 to 30, then row 1 from column
    // 10 to 30. The +1 is there because right and bottom are exclusive.
    if (m_limitRow >= 0 && m_limitRow < kClosedLastRow) {
        PaintCells({0, m_limitRow + 1, kClosedLastCol + 1, kClosedLastRow + 1}, std::nullopt, kClosedColour);
        PaintCells({m_limitCol, m_limitRow, kClosedLastCol + 1, m_limitRow + 1}, std::nullopt, kClosedColour);
    } else if (m_limitRow == kClosedLastRow && m_limitCol < kClosedLastCol) {
        PaintCells({m_limitCol, m_limitRow, kClosedLastCol + 1, m_limitRow + 1}, std::nullopt, kClosedColour);
    }
    SelectRect(rect);
}

void CIhmCtrlEditDisplay::StartMove(int col, int row)
{
    TextZoneRect selection = GetSelRect();
    // The block is copied before it is cleared, and only in the base: m_zone keeps showing the
    // whole text until the first move.
    m_zone.CopyRect(selection, m_dragged);
    m_base = m_zone;
    m_base.ClearRect(selection);
    BeginDragging(col, row);
}

void CIhmCtrlEditDisplay::BeginDrag(const CIhmTextZone& zone, int anchorCol, int anchorRow)
{
    // The block comes from outside the text, so the base is the full text with nothing taken out.
    m_base = m_zone;
    m_dragged = zone;
    BeginDragging(anchorCol, anchorRow);
}

void CIhmCtrlEditDisplay::MoveDragged(int& dx, int& dy)
{
    m_dragged.MoveWithin(dx, dy, Bounds(), m_limitCol, m_limitRow);
}

// The moved block is previewed in the text itself, set back to the base first.
bool CIhmCtrlEditDisplay::PlaceDragged()
{
    m_zone = m_base;
    if (m_zone.Paste(m_dragged))
        return true;
    // A refused paste must leave no trace, so the zone goes back to the base. The result also
    // chooses the cursor in DragTo.
    m_zone = m_base;
    return false;
}

void CIhmCtrlEditDisplay::ShowWithoutDragged()
{
    m_zone = m_base;
    RefreshGrid();
}

void CIhmCtrlEditDisplay::Drop(bool inside)
{
    if (!inside)
        return;
    // The parent is told before the block is pasted and painted. PaintZoneCells then leaves the
    // dropped block selected.
    Notify(kNotifyChar, 0);
    setUpdatesEnabled(false);
    m_zone.Paste(m_dragged);
    PaintZoneCells(m_dragged);
    RefreshGrid();
    setUpdatesEnabled(true);
}
