/*
 * Lists the function blocks in use, one per row, drawing each cell by asking the block for its
 * picture or text. InitColumns chooses a column set and fixes the mapping from display position to
 * logical column, on which text lookup, sorting and double clicks rely, so it has to come before
 * them. A row holds just its number and the address of its block; the blocks belong to others.
 * Because sorting moves the rows, a block is found again by its address and not by its number.
 */
#include "controls/IhmFonctUtilListCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

#include "app/BaseRessources.h"
#include "fct/FctBase.h"
#include "fct/FctServices.h"
#include "gfx/GfxDrawPrimitives.h"
#include "platform/gfx/QtDrawSurface.h"

namespace {

constexpr int kFbdProgram = 2;
constexpr int kTextIndent = 4;
// Item data under this role carries the block's address as an integer.
constexpr int kBlockRole = Qt::UserRole + 1;
// A block's values take three lines at most: one value a line up to three,
// a third of them a line beyond.
constexpr int kMostLines = 3;

struct ColumnSpec {
    std::uint32_t title;  // 0: none
    int width;
};
// Indexed by logical column. Entry 5 has no title and stands in neither display order.
constexpr ColumnSpec kColumns[CIhmFonctUtilListCtrl::kLogicalColumns] = {
    {36501, 45},  {36502, 140}, {36503, 55},  {36504, 260}, {36350, 180},
    {0, 180},     {36506, 250}, {36349, 45},  {36508, 180}, {36413, 180},
};
// Display position to logical column: position 5 shows logical column 6 in the full set but 7 in
// the reduced one, which leaves 6 out.
constexpr int kFullOrder[] = {0, 1, 2, 3, 4, 6, 7, 8, 9};
constexpr int kReducedOrder[] = {0, 1, 2, 3, 4, 7, 8, 9};

bool IsFbdProgram()
{
    IFctDocument* document = GetActiveProjetDoc();
    return document && document->GetProgramType() == kFbdProgram;
}

// Each cell asks its block: the picture in the first column for an FBD
// program, the block's text in the others.
class CUsedFunctionsDelegate : public QStyledItemDelegate {
public:
    explicit CUsedFunctionsDelegate(CIhmFonctUtilListCtrl& list) : QStyledItemDelegate(&list), m_list(list) {}

    // Paints the whole cell without the base class, so selection and background are handled here.
    // A row without a block stays unpainted.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CFctBase* block = m_list.FunctionAt(index.row());
        if (!block)
            return;
        painter->save();
        if (index.column() == 0) {
            if (IsFbdProgram()) {
                k52::platform::QtDrawSurface surface(*painter);
                const QRect& area = option.rect;
                // QRect::right() and bottom() name the last pixel inside, while this rectangle
                // ends one past it.
                const k52::platform::SurfaceRect rect{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
                gfx::DrawPictoInRect(block->GetPicture(block->GetPictureIndex()), surface, rect, true, true, false,
                                     false);
            }
            painter->restore();
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        QRect cell = option.rect;
        if (selected) {
            painter->fillRect(cell, palette.color(QPalette::Highlight));
        } else {
            // Leaves one pixel free at the left and at the bottom, so neighbouring unselected
            // cells stay visibly apart.
            cell.adjust(1, 0, 0, -1);
            painter->fillRect(cell, palette.color(QPalette::Base));
        }
        QString text = m_list.CellTextAt(index.row(), index.column());
        // A line break that ends the last line of values opens no line of
        // its own: counted, it would push the lines up out of the row.
        while (text.endsWith(u'\n'))
            text.chop(1);
        if (!text.isEmpty()) {
            painter->setFont(QApplication::font());
            painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            // Placed from the option's rectangle rather than the shrunken cell, so the text does
            // not shift when the selection changes.
            painter->drawText(option.rect.adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        painter->restore();
    }

    // Every row as high as the list's font makes it: three times the text's
    // size, room for three lines of text. A desktop font larger than that
    // size still gets its three lines.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int lines = kMostLines * QFontMetrics(QApplication::font()).lineSpacing();
        return {QStyledItemDelegate::sizeHint(option, index).width(), std::max(m_list.RowHeight(), lines)};
    }

private:
    CIhmFonctUtilListCtrl& m_list;
};

}  // namespace

CIhmFonctUtilListCtrl::CIhmFonctUtilListCtrl(QWidget* parent) : CIhmCtrlList(parent)
{
    // 1 means the next click on that column sorts downwards, so the first click on any column
    // gives descending order.
    m_descending.fill(1);
    setRootIsDecorated(false);
    // Kept in a member because InitOwnerDraw has to install it again; the list, being its parent,
    // deletes it.
    m_cells = new CUsedFunctionsDelegate(*this);
    setItemDelegate(m_cells);
    SortOnHeaderClicks();
}

// The base call comes first, and the delegate, click wiring and widths are then set on whatever
// header and delegate it leaves.
void CIhmFonctUtilListCtrl::InitOwnerDraw(int listScale, int headerScale)
{
    CIhmCtrlList::InitOwnerDraw(listScale, headerScale);
    setItemDelegate(m_cells);
    // The owner-drawn header replaced the one the clicks were wired to.
    SortOnHeaderClicks();
    WidenColumnsToTitles();
}

// A column is never narrower than its title: "Block No" or "Modified" cut
// short name nothing.
void CIhmFonctUtilListCtrl::WidenColumnsToTitles()
{
    const auto* owned = qobject_cast<const CIhmCtrlHeader*>(header());
    // Summed afresh on each call, so repeated calls do not pile up. Widths only ever grow here, up
    // to the title's need.
    m_totalWidth = 0;
    for (int position = 0; position < m_columnCount; ++position) {
        const int title = owned ? owned->TitleWidth(position) : header()->sectionSizeHint(position);
        const int width = std::max(columnWidth(position), title);
        setColumnWidth(position, width);
        m_totalWidth += width;
    }
}

// May be called again for the same header: the unique connection keeps a click from sorting twice,
// which would also flip the direction twice.
void CIhmFonctUtilListCtrl::SortOnHeaderClicks()
{
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &CIhmFonctUtilListCtrl::SortByColumn, Qt::UniqueConnection);
}

// Any value other than kReducedSet selects the full set. The order and the count are set first,
// since the titles, widths and lookups below read them.
void CIhmFonctUtilListCtrl::InitColumns(int columnSet)
{
    m_columnSet = columnSet == kReducedSet ? kReducedSet : kFullSet;
    m_order = m_columnSet == kReducedSet ? kReducedOrder : kFullOrder;
    m_columnCount = m_columnSet == kReducedSet ? static_cast<int>(std::size(kReducedOrder))
                                               : static_cast<int>(std::size(kFullOrder));
    // A logical column missing from the chosen set therefore maps to position 0, the same as the
    // first column.
    m_positions.fill(0);
    QStringList titles;
    for (int position = 0; position < m_columnCount; ++position) {
        const int logical = m_order[position];
        m_positions[logical] = position;
        titles << (kColumns[logical].title ? LoadShellString(kColumns[logical].title) : QString());
    }
    setColumnCount(m_columnCount);
    setHeaderLabels(titles);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int position = 0; position < m_columnCount; ++position)
        setColumnWidth(position, kColumns[m_order[position]].width);
    WidenColumnsToTitles();
    m_sortColumn = -1;
}

// Gives -1 when no order has been chosen or the position lies outside the columns now shown;
// callers test for that instead of checking ranges themselves.
int CIhmFonctUtilListCtrl::LogicalColumnAt(int displayPosition) const
{
    return m_order && displayPosition >= 0 && displayPosition < m_columnCount ? m_order[displayPosition] : -1;
}

// The row keeps the block's address, not a copy, so the block has to live as long as its row.
void CIhmFonctUtilListCtrl::AddFunction(CFctBase& block)
{
    const int number = topLevelItemCount() + 1;
    block.listNumber = number;
    auto* row = new QTreeWidgetItem;
    // Padded to three digits because sorting compares text: "010" follows "009", whereas "10"
    // would come before "9".
    row->setText(0, QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')));
    row->setData(0, kBlockRole, QVariant::fromValue(reinterpret_cast<quintptr>(&block)));
    addTopLevelItem(row);
}

// A row outside the list yields null, as topLevelItem does, so callers need no range check.
CFctBase* CIhmFonctUtilListCtrl::FunctionAt(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? reinterpret_cast<CFctBase*>(item->data(0, kBlockRole).value<quintptr>()) : nullptr;
}

// A block not in the list gives the row count, one past the last row, for which topLevelItem
// returns null.
int CIhmFonctUtilListCtrl::FindFunction(const CFctBase* block) const
{
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (FunctionAt(row) == block)
            return row;
    return topLevelItemCount();
}

QString CIhmFonctUtilListCtrl::CellTextAt(int row, int displayPosition) const
{
    CFctBase* block = FunctionAt(row);
    const int logical = LogicalColumnAt(displayPosition);
    // Above zero shuts out both -1, an unknown position, and column 0, which shows the picture and
    // has no text.
    return block && logical > 0 ? CellText(*block, logical) : QString();
}

QString CIhmFonctUtilListCtrl::CellText(CFctBase& block, int logical)
{
    QString text;
    block.GetColumnText(logical, text);
    return text;
}

// Null redraws the whole list. A block that is not listed redraws nothing, because its row has no
// item.
void CIhmFonctUtilListCtrl::RedrawFunction(const CFctBase* block)
{
    if (!block) {
        viewport()->update();
        return;
    }
    const int row = FindFunction(block);
    if (QTreeWidgetItem* item = topLevelItem(row))
        for (int column = 0; column < columnCount(); ++column)
            viewport()->update(visualItemRect(item).united(visualRect(indexFromItem(item, column))));
}

void CIhmFonctUtilListCtrl::SetColumnTitle(int displayPosition, const QString& text)
{
    if (QTreeWidgetItem* titles = headerItem(); titles && displayPosition >= 0 && displayPosition < columnCount()) {
        titles->setText(displayPosition, text);
        WidenColumnsToTitles();
    }
}

// Removes the last column only if it is the position column. Logical columns do not repeat within
// a set, so a second call finds another column last and does nothing.
void CIhmFonctUtilListCtrl::DeletePositionColumn()
{
    if (m_columnCount <= 0 || LogicalColumnAt(m_columnCount - 1) != kPositionColumn)
        return;
    // The width is read before the count drops, while the column still exists.
    m_totalWidth -= columnWidth(m_columnCount - 1);
    --m_columnCount;
    setColumnCount(m_columnCount);
}

void CIhmFonctUtilListCtrl::MoveTo(const QRect& rect)
{
    setGeometry(rect);
}

// The block's own text comes first. For kNoColumn the row's number stands in when the block gives
// none; other columns then sort on an empty key.
QString CIhmFonctUtilListCtrl::SortText(int row, int logical) const
{
    QString text = logical == kNoColumn && topLevelItem(row) ? topLevelItem(row)->text(0) : QString();
    if (CFctBase* block = FunctionAt(row)) {
        const QString own = CellText(*block, logical);
        if (!own.isEmpty())
            text = own;
    }
    return text;
}

void CIhmFonctUtilListCtrl::SortByColumn(int displayPosition)
{
    const int logical = LogicalColumnAt(displayPosition);
    if (logical < 0)
        return;
    m_sortColumn = displayPosition;
    struct Row {
        QTreeWidgetItem* item;
        QString key;
    };
    // The keys are gathered while the items are still in place, because SortText finds its block
    // by row. It also spares asking the blocks again at each comparison.
    std::vector<Row> rows;
    for (int row = 0; row < topLevelItemCount(); ++row)
        rows.push_back({topLevelItem(row), SortText(row, logical)});
    const bool descending = m_descending[displayPosition] == 1;
    // Character code by character code, case-sensitive.
    std::stable_sort(rows.begin(), rows.end(), [descending](const Row& a, const Row& b) {
        const int order = QString::compare(a.key, b.key, Qt::CaseSensitive);
        return descending ? order > 0 : order < 0;
    });
    // Taking an item out does not delete it; the rows vector holds the pointers until they are
    // added back.
    while (topLevelItemCount() > 0)
        takeTopLevelItem(0);
    for (const Row& row : rows)
        addTopLevelItem(row.item);
    // Each column remembers its own direction, so the next click on this one sorts the other way.
    m_descending[displayPosition] = descending ? 0 : 1;
}

// Works from the row under the point, and does nothing on empty space or on a row without a block.
void CIhmFonctUtilListCtrl::OpenAt(const QPoint& viewportPoint)
{
    QTreeWidgetItem* item = itemAt(viewportPoint);
    CFctBase* block = item ? FunctionAt(indexOfTopLevelItem(item)) : nullptr;
    if (!block)
        return;
    // The column under the point, adding up the header's widths from the row's left.
    int column = -1;
    int right = visualItemRect(item).left() - header()->offset();
    // With the row starting at 0 and widths 45 and 140, x = 100 is past 45 but short of 185, so it
    // falls in position 1. Beyond the last column the result stays -1.
    for (int position = 0; position < columnCount(); ++position) {
        right += header()->sectionSize(position);
        if (viewportPoint.x() < right) {
            column = position;
            break;
        }
    }
    const auto picture = static_cast<std::uint8_t>(block->GetPictureIndex());
    // Only the current-value column of the full set opens the values dialog. Everywhere else,
    // position -1 included, the parameters open, through the installed editor if there is one and
    // the block's own dialog if not.
    if (m_columnSet == kFullSet && LogicalColumnAt(column) == kCurrentColumn)
        block->ShowValuesDialog(picture);
    else if (m_parameterEditor)
        m_parameterEditor(*block, picture);
    else
        block->ShowParamDialog(picture);
    RedrawFunction(block);
}

void CIhmFonctUtilListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    CIhmCtrlList::mouseDoubleClickEvent(event);
    OpenAt(event->position().toPoint());
}
