/*
 * A list whose rows carry a number and can be painted by a delegate of its own. SetItemData stores
 * the number on the row, and the delegate, installed by EnableOwnerDraw, reads it back while
 * painting to choose the font weight. Until that call, the list paints its rows in the standard
 * way.
 */
#include "controls/IhmAProposListCtrl.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kItemDataRole = Qt::UserRole;

class AProposDelegate : public QStyledItemDelegate {
public:
    explicit AProposDelegate(QTreeWidget& list) : QStyledItemDelegate(&list), m_list(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& palette = m_list.palette();
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(option.rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        QFont font = m_list.font();
        // The number sits on column 0 alone, so cells in the other columns look it up there; 1
        // makes the whole row bold.
        if (index.siblingAtColumn(0).data(kItemDataRole).toULongLong() == 1)
            font.setWeight(QFont::Bold);
        painter->setFont(font);
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data().toString().left(CIhmAProposListCtrl::kMaxCellText));
        painter->restore();
    }

private:
    QTreeWidget& m_list;
};

}  // namespace

CIhmAProposListCtrl::CIhmAProposListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
}

void CIhmAProposListCtrl::EnableOwnerDraw()
{
    // setItemDelegate does not take ownership; the delegate is freed with the list because its
    // constructor makes the list its parent.
    setItemDelegate(new AProposDelegate(*this));
}

void CIhmAProposListCtrl::SetItemData(QTreeWidgetItem& row, quintptr data)
{
    row.setData(0, kItemDataRole, QVariant::fromValue<qulonglong>(data));
}

quintptr CIhmAProposListCtrl::GetItemData(const QTreeWidgetItem& row)
{
    return static_cast<quintptr>(row.data(0, kItemDataRole).toULongLong());
}
