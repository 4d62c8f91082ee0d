/*
 * Adds two things to the grid: a click that switches a cell of the last column between "0" and
 * "1", and key handling that keeps every key but Escape.
 */
#include "controls/IhmCtrlEditGrid.h"

#include <QKeyEvent>

#include "controls/ColorRef.h"
#include "controls/InterfaceColours.h"

CIhmCtrlEditGrid::CIhmCtrlEditGrid(QWidget* parent) : CIhmCtrlFlexGrid(parent)
{
    // GetCellLeft and GetCellTop measure the current cell, so the first cell must be current
    // before the origin is read.
    SetRow(0);
    SetCol(0);
    m_originLeft = GetCellLeft();
    m_originTop = GetCellTop();
    m_pixelsPerInchY = logicalDpiY();
    m_pixelsPerInchX = logicalDpiX();
    setFocusPolicy(Qt::StrongFocus);
}

std::uint32_t CIhmCtrlEditGrid::EditableColour()
{
    return QColorToColorRef(InterfaceColours().window);
}

void CIhmCtrlEditGrid::OnClick()
{
    const int col = GetMouseCol();
    // A cell's background colour decides whether it can be edited, so recolouring it also locks or
    // opens it. Column 0 never switches, even in a one-column grid.
    if (!m_editingAllowed || col == 0 || col != GetCols() - 1 || GetCellBackColor() != EditableColour())
        return;
    SetText(GetText() == QStringLiteral("0") ? QStringLiteral("1") : QStringLiteral("0"));
}

bool CIhmCtrlEditGrid::event(QEvent* event)
{
    // Handled before the base class, which could take Tab as a move to the next control. An
    // ignored Escape still travels on to the parent.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return CIhmCtrlFlexGrid::event(event);
}

void CIhmCtrlEditGrid::keyPressEvent(QKeyEvent* event)
{
    // Escape stays the window's: the dialog that holds the grid cancels.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    CIhmCtrlFlexGrid::keyPressEvent(event);
    event->accept();
}
