/*
 * Lists the recipients of a directory in four columns whose widths follow character weights.
 * InitColumns sets up titles and widths and empties the list, so it comes before FillList, which
 * makes a row for each recipient found. Rows remember their directory position, which
 * PositionOfRow and SelectedPosition give back.
 */
#include "controls/IhmCtrlAnnuaire.h"

#include <algorithm>
#include <array>

#include "base/BaseDestinataire.h"
#include "base/BaseUserInteraction.h"

namespace {

// Titles: "Nom", "N° de téléphone", "Adresse email", "Profil".
constexpr std::array<std::uint32_t, CIhmCtrlAnnuaire::kColumnCount> kTitles = {41404, 41944, 41945, 41946};
// Least weights in characters: the name, twice the phone limit, half the
// e-mail limit, the profile.
constexpr std::array<int, CIhmCtrlAnnuaire::kColumnCount> kLeastWeights = {20, 30, 32, 20};
constexpr int kHeaderFontBase = 95;  // tenths of a point per size step

}  // namespace

CIhmCtrlAnnuaire::CIhmCtrlAnnuaire(QWidget* parent) : CIhmCtrlList(parent)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

int CIhmCtrlAnnuaire::ColumnWeight(int column, int titleLength)
{
    if (column < 0 || column >= kColumnCount)
        return 0;
    // The extra character leaves room after the title: one of 24 characters raises the first
    // column from 20 to 25.
    return std::max(kLeastWeights[static_cast<std::size_t>(column)], titleLength + 1);
}

void CIhmCtrlAnnuaire::InitColumns(int width, int headerFontSize)
{
    clear();
    setColumnCount(0);
    QStringList titles;
    std::array<int, kColumnCount> weights{};
    int sum = 0;
    for (int column = 0; column < kColumnCount; ++column) {
        titles << LoadResString(kTitles[static_cast<std::size_t>(column)]);
        weights[static_cast<std::size_t>(column)] = ColumnWeight(column, static_cast<int>(titles.back().size()));
        sum += weights[static_cast<std::size_t>(column)];
    }
    setColumnCount(kColumnCount);
    setHeaderLabels(titles);
    InitOwnerDraw(1, 0);
    for (int column = 0; column < kColumnCount; ++column) {
        headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
        // With the least weights, which add up to 102, a width of 510 gives 100, 150, 160 and 100.
        // Division rounds down, so the columns never exceed the width; the product is formed in
        // long long to avoid overflow.
        setColumnWidth(column, static_cast<int>(static_cast<long long>(weights[static_cast<std::size_t>(column)]) * width / sum));
    }
    if (headerFontSize > 1) {
        // "MS Serif" is not on this platform; its metric twin stands in.
        QFont font(QStringLiteral("Liberation Serif"));
        // Size 2 gives 2 * 95 / 10 = 19 points.
        font.setPointSizeF(headerFontSize * kHeaderFontBase / 10.0);
        header()->setFont(font);
    }
}

void CIhmCtrlAnnuaire::FillList()
{
    // The old rows go even when there is no directory, so no stale recipients remain.
    clear();
    if (!m_directory)
        return;
    for (int position = 0; position < m_directory->GetCount(); ++position) {
        const CBaseDestinataire* recipient = m_directory->GetAt(position);
        if (!recipient)
            continue;
        auto* row = new QTreeWidgetItem(
            {recipient->GetName(), recipient->GetPhone(), recipient->GetEmail(), recipient->GetStatusText()});
        // Null entries are skipped, so row and position can differ: if position 1 is null,
        // position 2 lands in row 1.
        row->setData(0, Qt::UserRole, position);
        addTopLevelItem(row);
    }
}

void CIhmCtrlAnnuaire::SetRowCheck(bool checked, int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

int CIhmCtrlAnnuaire::PositionOfRow(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

int CIhmCtrlAnnuaire::SelectedPosition() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Single selection means the first item is the only one; -1 stands for none.
    return selected.isEmpty() ? -1 : selected.front()->data(0, Qt::UserRole).toInt();
}
