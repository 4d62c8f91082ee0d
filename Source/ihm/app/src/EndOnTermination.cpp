#include "app/EndOnTermination.h"

#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

namespace {

constexpr int kRepeatMs = 100;

bool InEventLoop()
{
    return QThread::currentThread()->loopLevel() > 0;
}

void CloseWindowsAndQuit()
{
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

}  // namespace

QTimer* EndEveryLoop(QApplication& app)
{
    CloseWindowsAndQuit();
    // Quitting ends only a running loop. Inside a loop, the request is
    // repeated for boxes opened while closing; before the first loop (the
    // request came while start-up processed its events) a zero-time timer
    // waits for any loop's first turn instead of a whole period.
    auto* repeat = new QTimer(&app);
    QObject::connect(repeat, &QTimer::timeout, repeat, [repeat] {
        if (!InEventLoop())
            return;
        CloseWindowsAndQuit();
        repeat->setInterval(kRepeatMs);
    });
    repeat->start(InEventLoop() ? kRepeatMs : 0);
    return repeat;
}

void EndEveryLoopOnTermination(QApplication& app)
{
    k52::platform::OnTerminationSignal(&app, [&app] { EndEveryLoop(app); });
}
