/*
 * Runs a piece of work each time an MDI child window becomes active, but not before the area
 * itself reports that window as its active one.
 */
#include "views/SubWindowActivation.h"

#include <memory>

#include <QMdiArea>
#include <QMdiSubWindow>

void OnSubWindowActivated(QMdiSubWindow& frame, std::function<void()> work)
{
    // Shared, because both the lasting state handler and each one-shot handler may need the work.
    auto shared = std::make_shared<std::function<void()>>(std::move(work));
    QObject::connect(&frame, &QMdiSubWindow::windowStateChanged, &frame,
                     [&frame, shared](Qt::WindowStates before, Qt::WindowStates now) {
                         // Passes only the change from inactive to active; a maximise of an active
                         // window, for instance, stops here.
                         if ((before & Qt::WindowActive) || !(now & Qt::WindowActive))
                             return;
                         QMdiArea* area = frame.mdiArea();
                         if (!area || area->activeSubWindow() == &frame) {
                             (*shared)();
                             return;
                         }
                         // The switch is under way: the area's next activation
                         // ends it, this frame's or another's.
                         auto pending = std::make_shared<QMetaObject::Connection>();
                         *pending = QObject::connect(area, &QMdiArea::subWindowActivated, &frame,
                                                     [&frame, shared, pending](QMdiSubWindow* active) {
                                                         // Disconnects before running, so one activation runs
                                                         // the work once at most. If another frame won, the
                                                         // work is dropped.
                                                         QObject::disconnect(*pending);
                                                         if (active == &frame)
                                                             (*shared)();
                                                     });
                     });
}
