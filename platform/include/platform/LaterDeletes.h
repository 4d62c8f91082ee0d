// Objects handed to deleteLater() whose owner frees what is left of them when
// it goes: the loop that would delete them may never turn again (a command at
// the program's end), and what it already deleted is not deleted twice.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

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
    // Deletes the followed objects the loop has not deleted yet.
    void FreeNow()
    {
        for (const QPointer<QObject>& object : std::exchange(m_pending, {}))
            delete object.data();
    }

private:
    std::vector<QPointer<QObject>> m_pending;
};

}  // namespace k52::platform
