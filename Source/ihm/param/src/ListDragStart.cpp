/*
 * Calls a callback when a row of a tree list is dragged with the left button. The filter sits on
 * the viewport, which receives the mouse events; a press remembers row and point, and a move
 * beyond the platform's drag distance hands over that row.
 */
#include "param/ListDragStart.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

CListDragStart::CListDragStart(QTreeWidget& list, std::function<void(QTreeWidgetItem*)> begin)
    : QObject(&list), m_list(list), m_begin(std::move(begin))
{
    list.viewport()->installEventFilter(this);
}

bool CListDragStart::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_pressAt = mouse->position().toPoint();
        m_pressed = mouse->button() == Qt::LeftButton ? m_list.itemAt(m_pressAt) : nullptr;
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_pressed && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            QTreeWidgetItem* row = m_pressed;
            // Cleared before the callback, so a move that arrives while m_begin still runs cannot
            // start a second drag.
            m_pressed = nullptr;
            m_begin(row);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = nullptr;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
