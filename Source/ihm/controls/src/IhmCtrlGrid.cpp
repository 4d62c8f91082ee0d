#include "controls/IhmCtrlGrid.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "controls/IhmEditEndScope.h"

CIhmCtrlGrid::CIhmCtrlGrid(QWidget* parent) : QTableWidget(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalHeader()->hide();
    setWordWrap(true);
}

void CIhmCtrlGrid::SetCell(int row, int column, const QString& text, bool centred)
{
    auto* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    cell->setText(text);
    Qt::Alignment alignment = centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
    cell->setTextAlignment(alignment);
}

QString CIhmCtrlGrid::CellText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

bool CIhmCtrlGrid::InsertRowAt(int row)
{
    if (row < 0 || row > rowCount())
        return false;
    insertRow(row);
    return true;
}

bool CIhmCtrlGrid::DeleteRowAt(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    removeRow(row);
    return true;
}

void CIhmCtrlGrid::SetFocusCell(int row, int column)
{
    setCurrentCell(row, column);
}

int CIhmCtrlGrid::UsableWidth() const
{
    return width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

int CIhmCtrlGrid::CellWidthFor(const QString& text) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = text;
    // As the view measures its columns: the cell's own width and the grid line.
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() + (showGrid() ? 1 : 0);
}

// The edit is told before the view acts on the hint: Tab then moves on from
// wherever the page leaves the focus, and the next cell's typing lands there.
void CIhmCtrlGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const int row = currentRow();
    const int column = currentColumn();
    if (row >= 0 && column >= 0) {
        const CIhmEditEndScope ending(*this, currentIndex(), editor);
        emit endEdit(row, column);
    }
    QTableWidget::closeEditor(editor, hint);
}
