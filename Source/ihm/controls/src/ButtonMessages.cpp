/*
 * Delivers a button's message to its direct parent widget when that parent implements
 * IButtonParent, either at once or later through the parent's event loop. With any other parent,
 * or none, the message is dropped.
 */
#include "controls/ButtonMessages.h"

#include <QPointer>
#include <QWidget>

namespace {

IButtonParent* ParentOf(QWidget* button)
{
    return button ? dynamic_cast<IButtonParent*>(button->parentWidget()) : nullptr;
}

}  // namespace

void SendButtonMessage(QWidget* button, unsigned message, int childId, std::intptr_t lParam)
{
    if (IButtonParent* parent = ParentOf(button)) {
        // A failing parent must not take the button's mouse handling down.
        try {
            parent->OnButtonMessage(message, static_cast<std::uintptr_t>(childId), lParam);
        } catch (...) {
        }
    }
}

void PostButtonMessage(QWidget* button, unsigned message, int childId, std::intptr_t lParam)
{
    if (!ParentOf(button))
        return;
    // QPointer turns null if the parent is destroyed before the queued call runs, and that call
    // then does nothing.
    QPointer<QWidget> parent = button->parentWidget();
    QMetaObject::invokeMethod(
        parent,
        [parent, message, childId, lParam] {
            if (auto* target = parent ? dynamic_cast<IButtonParent*>(parent.data()) : nullptr) {
                try {
                    target->OnButtonMessage(message, static_cast<std::uintptr_t>(childId), lParam);
                } catch (...) {
                }
            }
        },
        Qt::QueuedConnection);
}
