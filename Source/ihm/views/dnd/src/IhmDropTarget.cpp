/*
 * Sits as an event filter on one window and turns its drag events into calls on a handler. Enter
 * and move are answered on the spot with the effect the handler returns; a drop is accepted at
 * once and reaches OnDrop later through a queued call that carries its own copy of the record. The
 * window and handler pointers are tested again when that call runs, since Revoke or the window's
 * end may have come in between. The handler is not owned and must outlive the registration.
 */
#include "dnd/IhmDropTarget.h"

#include "dnd/IhmTransfer.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QWidget>

#include <memory>
#include <optional>

namespace {

// Whatever is not a move becomes a copy, so Answer has to deal with the refusing effect before it
// calls this.
Qt::DropAction ActionOf(std::uint32_t effect)
{
    return effect == kDropEffectMove ? Qt::MoveAction : Qt::CopyAction;
}

std::uint32_t EffectOf(Qt::DropAction action)
{
    return action == Qt::MoveAction ? kDropEffectMove : kDropEffectCopy;
}

// Answers a drag event with the handler's effect.
void Answer(QDragMoveEvent* event, std::uint32_t effect)
{
    if (effect == kDropEffectNone) {
        event->ignore();
        return;
    }
    // The action is set before a plain accept; acceptProposedAction would put the proposed action
    // back over the handler's choice.
    event->setDropAction(ActionOf(effect));
    event->accept();
}

}  // namespace

CIhmDropTarget::CIhmDropTarget() = default;

CIhmDropTarget::~CIhmDropTarget()
{
    Revoke();
}

bool CIhmDropTarget::Register(QWidget* window, IIhmDropHandler* handler)
{
    // One window at a time: a second call fails until Revoke, or the window's destruction, has
    // cleared m_window.
    if (m_window || !window || !handler)
        return false;
    m_window = window;
    m_handler = handler;
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    // Keeps Revoke and the queued drop from touching a dead widget. With this object as context,
    // the connection also ends if the target goes first.
    connect(window, &QObject::destroyed, this, [this] { m_window = nullptr; });
    return true;
}

void CIhmDropTarget::Revoke()
{
    if (m_window) {
        m_window->removeEventFilter(this);
        m_window->setAcceptDrops(false);
        // Without this, the old window's destruction could later clear the pointer of a newer
        // registration.
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = nullptr;
    m_handler = nullptr;
}

std::uint32_t CIhmDropTarget::KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    std::uint32_t state = 0;
    // The bits add up: left button with Ctrl and Shift gives 1 + 8 + 4 = 13.
    if (buttons & Qt::LeftButton)
        state |= kKeyLeftButton;
    if (buttons & Qt::RightButton)
        state |= kKeyRightButton;
    if (modifiers & Qt::ShiftModifier)
        state |= kKeyShift;
    if (modifiers & Qt::ControlModifier)
        state |= kKeyControl;
    if (modifiers & Qt::AltModifier)
        state |= kKeyAlt;
    return state;
}

bool CIhmDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other objects, or without a handler, take the default path. The drag cases below
    // return true, which keeps them from the widget's own handlers.
    if (watched != m_window || !m_handler)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        const QPoint point = drag->position().toPoint();
        Answer(drag, m_handler->OnDragEnter(drag->mimeData(), KeyState(drag->buttons(), drag->modifiers()), point));
        return true;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QPoint point = drag->position().toPoint();
        Answer(drag, m_handler->OnDragOver(KeyState(drag->buttons(), drag->modifiers()), point));
        return true;
    }
    case QEvent::DragLeave:
        m_handler->OnDragLeave();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The desktop delivers the drop inside its drag loop, which does not
        // survive a window run from there (a wizard, a question, a dialog):
        // the drop is taken at once and its work waits for the loop's end.
        // The record travels on: the drag's data goes with the loop.
        const std::optional<QByteArray> record = TransferRecordOf(drop->mimeData());
        // Shared, so that copies of the lambda can hold the data until the call has run. A foreign
        // drop gets empty data, so OnDrop does not receive null.
        std::shared_ptr<QMimeData> data(record ? MakeTransferMimeData(*record) : std::make_unique<QMimeData>());
        // Read before acceptProposedAction, which sets the drop action back to the proposed one.
        const std::uint32_t effect = EffectOf(drop->dropAction());
        const QPoint point = drop->position().toPoint();
        drop->acceptProposedAction();
        // Being the context object, this target takes the queued call with it when it is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this, data, effect, point] {
                if (m_window && m_handler)
                    m_handler->OnDrop(data.get(), effect, point);
            },
            Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
