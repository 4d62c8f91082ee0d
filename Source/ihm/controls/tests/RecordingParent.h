// A window that records the button messages it gets.
#pragma once

#include <tuple>
#include <vector>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "controls/ButtonMessages.h"

class RecordingParent : public QWidget, public IButtonParent {
public:
    using Message = std::tuple<unsigned, std::uintptr_t, std::intptr_t>;
    long OnButtonMessage(unsigned message, std::uintptr_t childId, std::intptr_t lParam) override
    {
        messages.emplace_back(message, childId, lParam);
        return 1;
    }
    // The messages so far, posted ones delivered first; then forgets them.
    std::vector<Message> Take()
    {
        QCoreApplication::sendPostedEvents();
        return std::exchange(messages, {});
    }
    std::vector<Message> messages;
};

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(point), QPointF(widget->mapToGlobal(point)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}
