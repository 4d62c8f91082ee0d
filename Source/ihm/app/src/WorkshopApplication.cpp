#include "app/WorkshopApplication.h"

#include <QThread>

namespace {

// Touched on the user-interface thread only.
int g_depth = 0;

}  // namespace

CWorkshopApplication::CWorkshopApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool CWorkshopApplication::notify(QObject* receiver, QEvent* event)
{
    // Other threads deliver their own objects' events through here too.
    if (QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    struct Depth {
        Depth() { ++g_depth; }
        ~Depth() { --g_depth; }
    } depth;
    return QApplication::notify(receiver, event);
}

int EventDeliveryDepth()
{
    return g_depth;
}
