/*
 * Keeps a table whose cells come into being on first write, with the text, image number and
 * modified mark held in each cell's item. Writers go through Cell, which makes a missing item,
 * while readers ask item directly and give a default for a cell never written. Edits pass through
 * a delegate that tells the grid's two callbacks, either of which may be unset.
 */
#include "param/GridCtrl.h"

#include <QStyledItemDelegate>

namespace {

// Private roles sit above Qt::UserRole so that they never collide with the roles Qt itself reads.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kModifiedRole = Qt::UserRole + 2;

// Reports the begin and the end of an edit of a cell.
class EditReporter : public QStyledItemDelegate {
public:
    explicit EditReporter(CGridCtrl& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // Told before the editor exists, so the handler can mark the row before any typing starts.
        if (m_grid.onBeginEdit)
            m_grid.onBeginEdit(index.row(), index.column());
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The model takes the new text first, so that an onEndEdit handler reading the cell sees
        // what was typed. An edit dropped without a commit does not come here.
        QStyledItemDelegate::setModelData(editor, model, index);
        if (m_grid.onEndEdit)
            m_grid.onEndEdit(index.row(), index.column());
    }

private:
    CGridCtrl& m_grid;
};

}  // namespace

CGridCtrl::CGridCtrl(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new EditReporter(*this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (onCellSelected)
            onCellSelected(row, column);
    });
}

QTableWidgetItem* CGridCtrl::Cell(int row, int column)
{
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        // The table owns the item from here on.
        setItem(row, column, cell);
    }
    return cell;
}

QString CGridCtrl::GetItemText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void CGridCtrl::SetItemText(int row, int column, const QString& text)
{
    Cell(row, column)->setText(text);
}

void CGridCtrl::SetImages(const QImage& unmarked, const QImage& marked)
{
    m_images[0] = unmarked;
    m_images[1] = marked;
}

void CGridCtrl::SetItemImage(int row, int column, int image)
{
    QTableWidgetItem* cell = Cell(row, column);
    cell->setData(kImageRole, image);
    // The number is stored even outside 0..1, but the picture drawn then stays the former one.
    // SetImages does not redraw cells already set.
    if (image >= 0 && image < 2)
        cell->setData(Qt::DecorationRole, m_images[image]);
}

int CGridCtrl::GetItemImage(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->data(kImageRole).toInt() : 0;
}

void CGridCtrl::SetItemReadOnly(int row, int column)
{
    QTableWidgetItem* cell = Cell(row, column);
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
}

void CGridCtrl::SetFocusedModified(int row, int column)
{
    Cell(row, column)->setData(kModifiedRole, true);
    setCurrentCell(row, column);
    setFocus();
}

bool CGridCtrl::IsModified(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell && cell->data(kModifiedRole).toBool();
}
