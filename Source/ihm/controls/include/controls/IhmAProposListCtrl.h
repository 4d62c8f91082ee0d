// The About box's list of components: rows whose item data is 1 in bold,
// selected rows in the highlight colours.
#pragma once

#include <QTreeWidget>

class CIhmAProposListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCellText = 512;
    explicit CIhmAProposListCtrl(QWidget* parent = nullptr);

    // The About box calls it before filling the list.
    void EnableOwnerDraw();
    // A row's item data (kept in its first column).
    static void SetItemData(QTreeWidgetItem& row, quintptr data);
    static quintptr GetItemData(const QTreeWidgetItem& row);
};
