// Objects handed to deleteLater() whose owner frees what is left of them when
// it goes: the loop that would delete them may never turn again (a command at
// the program's end), and what it already deleted is not deleted twice.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace k52::platform {

class LaterDeletes {
public:
    LaterDeletes() = default;
    LaterDeletes(const LaterDeletes&) = delete;
    LaterDeletes& operator=(const LaterDeletes&) = delete;
    ~LaterDeletes() { FreeNow(); }

    // Follows `object`, already handed to deleteLater() or about to be.
    void Follow(QObject* object)
    {
        std::erase_if(m_pending, [](const QPointer<QObject>& each) { return each.isNull(); });
        m_pending.emplace_back(object);
    }
    // Follows `object`, just handed to deleteLater(), and keeps it alive
    // until the program's loop waits with no dialog, menu or handler running.
    // The toolkit would delete it in the next loop that turns, a modal
    // dialog's or a wait's, under the feet of the menu or button whose
    // handler retired it and still runs. (With the widgets layer, which
    // knows the dialogs.)
    void FollowPastNestedLoops(QObject* object);
    // Deletes the followed objects the loop has not deleted yet.
    void FreeNow()
    {
        QObject::disconnect(m_outerLoopWatch);
        for (const QPointer<QObject>& object : std::exchange(m_waiting, {}))
            delete object.data();
        for (const QPointer<QObject>& object : std::exchange(m_pending, {}))
            delete object.data();
    }

private:
    void DeleteWaiting();

    std::vector<QPointer<QObject>> m_pending;
    std::vector<QPointer<QObject>> m_waiting;  // kept until the loop idles
    QMetaObject::Connection m_outerLoopWatch;
};

}  // namespace k52::platform
