/*
 * Waits up to a given time for an event, and on the application's thread keeps its events running
 * meanwhile. Any other thread, or a process without an application object, simply blocks.
 */
#include "project/WindowWaits.h"

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "platform/Sync.h"

namespace {
// How often the short wait looks at the worker's event.
constexpr int kPollMs = 5;
}  // namespace

bool WaitWhileWindowAnswers(k52::platform::Event* done, int milliseconds)
{
    const auto isSet = [done] { return done && done->Wait(std::chrono::milliseconds(0)); };
    if (isSet() || milliseconds <= 0)
        return isSet();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        if (done)
            return done->Wait(std::chrono::milliseconds(milliseconds));
        // With no event to wait for, the call is a plain delay and returns false.
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return false;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &isSet] {
        if (isSet())
            loop.quit();
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    if (done)
        poll.start(kPollMs);
    // Clicks and keys stay queued until the wait ends, so none can start another command in the
    // middle of it.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return isSet();
}
