/*
 * Shows a message body on a character grid and lets blocks of it be typed over, lifted and
 * dropped. RefreshGrid rebuilds the picture: it clears the frame, lays the body, lays the dragged
 * block after it on request, then flushes. During a move m_undo holds the body as it was before
 * the block was lifted and m_dragged holds the block, so that a drop can be tried on a copy of
 * m_undo.
 */
#include "controls/IhmCtrlEditMsg.h"

CIhmCtrlEditMsg::CIhmCtrlEditMsg(QWidget* parent) : CIhmCtrlCharGrid(kMessageColumns, kMessageRows, parent) {}

std::optional<TextZoneRect> CIhmCtrlEditMsg::VarCellsAt(int col, int row) const
{
    const CMsgGridVar* placed = m_body->VarAt(col, row);
    if (!placed)
        return std::nullopt;
    return placed->GetRect();
}

void CIhmCtrlEditMsg::LayBody(const CIhmMessageCorps& body)
{
    // The text, then each placeholder over its own cells of its row: a
    // variable placed past its row's end never spills to the next row.
    const TextZoneRect& rect = body.GetRect();
    LayText(rect, body.GetText(rect));
    for (int n = 0; n < body.GetVarCount(); ++n) {
        const CMsgGridVar* placed = body.GetVarAt(n);
        if (rect.ContainsCell(placed->column, placed->row))
            LayRun(placed->column, placed->row, placed->variable.GetPlaceholder(), rect.right);
    }
}

void CIhmCtrlEditMsg::RefreshGrid(int withDrag)
{
    ClearFrame();
    if (m_body)
        LayBody(*m_body);
    if (withDrag)
        LayBody(m_dragged);
    FlushFrame();
}

void CIhmCtrlEditMsg::RefreshAll()
{
    if (m_body)
        PaintBodyCells(*m_body);
    RefreshGrid();
}

void CIhmCtrlEditMsg::PaintBodyCells(const CIhmMessageCorps& body)
{
    const TextZoneRect& rect = body.GetRect();
    // A default rectangle means a body with no area: nothing is painted and the selection stays
    // where it was.
    if (rect == TextZoneRect{})
        return;
    PaintCells(rect, m_cellText, m_cellBack);
    for (int n = 0; n < body.GetVarCount(); ++n) {
        const TextZoneRect cells = body.GetVarAt(n)->GetRect();
        // The body painted may be the dragged block, so the variables of m_body that touch its
        // cells are coloured over their whole rectangles.
        if (m_body) {
            for (int k = 0; k < m_body->GetVarCount(); ++k)
                if (m_body->GetVarAt(k)->GetRect().Intersects(cells))
                    PaintCells(m_body->GetVarAt(k)->GetRect(), kVariableColour, std::nullopt);
        }
        SelectRect(cells);
        RunSelChange();
    }
    // The loop moved the selection from variable to variable; the whole block is selected last.
    SelectRect(rect);
}

void CIhmCtrlEditMsg::TypeInto(const TextZoneRect& rect, QChar character)
{
    // The caller must make sure that m_body is set, since it is used here without a test.
    m_body->ClearRect(rect);
    CIhmMessageCorps typed;
    typed.SetRectAndText(rect, QString(character));
    m_body->Paste(typed);
}

void CIhmCtrlEditMsg::StartMove(int col, int row)
{
    // The order matters: m_undo is taken before the cells are cleared, and the block is copied
    // before ClearRect empties it.
    m_undo = *m_body;
    TextZoneRect selection = GetSelRect();
    m_dragged = CIhmMessageCorps();
    m_body->CopyRect(selection, m_dragged);
    m_body->ClearRect(selection);
    BeginDragging(col, row);
}

void CIhmCtrlEditMsg::BeginDrag(const CIhmMessageCorps& body, int anchorCol, int anchorRow)
{
    if (!m_body)
        return;
    m_undo = *m_body;
    m_dragged = body;
    BeginDragging(anchorCol, anchorRow);
}

// The block fits when it can be pasted into the body as it was.
bool CIhmCtrlEditMsg::PlaceDragged()
{
    // The paste runs on a local copy, so asking changes neither m_undo nor m_body.
    CIhmMessageCorps trial = m_undo;
    return trial.Paste(m_dragged);
}

void CIhmCtrlEditMsg::Drop(bool inside)
{
    if (inside) {
        Notify(kNotifyChar, 0);
        m_body->Paste(m_dragged);
        setUpdatesEnabled(false);
        // The block is still needed by this redraw and by PaintBodyCells, so it is cleared after
        // both.
        RefreshGrid(1);
        PaintBodyCells(m_dragged);
        setUpdatesEnabled(true);
    }
    m_dragged.Clear();
}
