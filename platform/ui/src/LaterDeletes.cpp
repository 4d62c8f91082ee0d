#include "platform/LaterDeletes.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

namespace k52::platform {

namespace {

// The program's own loop is the first; a modal dialog's or a popup
// menu's runs inside it (inside a caller's when none runs, as in tests).
bool InsideNestedLoop()
{
    return QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget() ||
           QApplication::activePopupWidget();
}

}  // namespace

void LaterDeletes::FollowPastNestedLoops(QObject* object)
{
    if (!object)
        return;
    // The toolkit would delete the object in the next loop that turns, and
    // the handler that retired it may still run: a menu's command that goes
    // on to wait in a loop of its own, or to open a dialog. The object goes
    // once the program's loop waits with none of that on the stack.
    QCoreApplication::removePostedEvents(object, QEvent::DeferredDelete);
    std::erase_if(m_waiting, [](const QPointer<QObject>& each) { return each.isNull(); });
    m_waiting.emplace_back(object);
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || m_outerLoopWatch)
        return;
    // The outer loop about to wait with nothing to do has nothing of the
    // handlers on the stack: the objects go at once.
    m_outerLoopWatch = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] {
        if (!InsideNestedLoop())
            DeleteWaiting();
    });
}

void LaterDeletes::DeleteWaiting()
{
    QObject::disconnect(m_outerLoopWatch);
    m_outerLoopWatch = {};
    for (const QPointer<QObject>& object : std::exchange(m_waiting, {}))
        delete object.data();
}

}  // namespace k52::platform
