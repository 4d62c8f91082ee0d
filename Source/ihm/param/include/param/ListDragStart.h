// The start of a drag out of a list view: a press on a row followed by a
// move beyond the platform's drag distance, told once per press.
#pragma once

#include <functional>

#include <QObject>
#include <QPoint>

class QTreeWidget;
class QTreeWidgetItem;

class CListDragStart : public QObject {
    Q_OBJECT
public:
    CListDragStart(QTreeWidget& list, std::function<void(QTreeWidgetItem*)> begin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget& m_list;
    std::function<void(QTreeWidgetItem*)> m_begin;
    QTreeWidgetItem* m_pressed = nullptr;
    QPoint m_pressAt;
};
