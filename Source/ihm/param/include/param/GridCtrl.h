// The grid of the value pages on a table widget: read-only cells, pictures
// in cells, the begin and end of a cell edit and a click on a cell reported
// to its owner, and the focused and modified states of a cell.
#pragma once

#include <functional>

#include <QTableWidget>

class CGridCtrl : public QTableWidget {
    Q_OBJECT
public:
    explicit CGridCtrl(QWidget* parent = nullptr);

    std::function<void(int row, int column)> onBeginEdit;
    std::function<void(int row, int column)> onEndEdit;
    std::function<void(int row, int column)> onCellSelected;

    QString GetItemText(int row, int column) const;
    void SetItemText(int row, int column, const QString& text);
    void SetItemImage(int row, int column, int image);
    int GetItemImage(int row, int column) const;
    void SetItemReadOnly(int row, int column);
    // The cell takes the focus and is shown as changed by the user.
    void SetFocusedModified(int row, int column);
    bool IsModified(int row, int column) const;
    void SetImages(const QImage& unmarked, const QImage& marked);

private:
    QTableWidgetItem* Cell(int row, int column);

    QImage m_images[2];
};
