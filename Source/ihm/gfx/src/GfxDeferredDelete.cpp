#include "gfx/GfxDeferredDelete.h"

#include "base/BaseObjet.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <vector>

namespace {

struct DeleteQueue {
    std::vector<CBaseObjet*> objects;
    bool posted = false;
};

DeleteQueue& Queue()
{
    static DeleteQueue queue;
    return queue;
}

}  // namespace

namespace gfx {

void DeferDelete(CBaseObjet* object)
{
    if (!object || IsDeletePending(object))
        return;
    DeleteQueue& queue = Queue();
    queue.objects.push_back(object);
    if (queue.posted)
        return;
    if (QCoreApplication* application = QCoreApplication::instance()) {
        queue.posted = true;
        QMetaObject::invokeMethod(application, [] { FlushDeferredDeletes(); }, Qt::QueuedConnection);
    }
}

void FlushDeferredDeletes()
{
    DeleteQueue& queue = Queue();
    queue.posted = false;
    // Deleting one object may queue others: take batches until none is left.
    // One at a time from the queue itself: deleting one object may queue
    // others or take others out.
    while (!queue.objects.empty()) {
        CBaseObjet* object = queue.objects.front();
        queue.objects.erase(queue.objects.begin());
        delete object;
    }
}

void CancelDeferredDelete(const CBaseObjet* object)
{
    std::vector<CBaseObjet*>& objects = Queue().objects;
    objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
}

bool IsDeletePending(const CBaseObjet* object)
{
    const std::vector<CBaseObjet*>& objects = Queue().objects;
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

}  // namespace gfx
