// A watchdog on the window's event loop during an operation: a thread of its
// own posts a stamped call every few milliseconds; the loop notes how long
// each waited before it was handled, and whether one of the workshop's
// windows (a wait or progress dialog, a box) was on screen. Nothing here
// waits on time: the stamps are only read.
//
// What a test asserts does not depend on how fast the machine runs: a loop
// that stops turning shows as a stretch, whether or not a stamp came in
// before the operation ended (the stretch still open at End() counts), and
// only a stretch that reaches kFreeze, seconds in which the window answers
// nothing, is a fault. How long the stretches are on a given machine is a
// figure of the loop stretch benchmark, never a test's.
//
// A stretch counts only the time the window's thread ran or slept: the time
// it waited for a processor (the kernel's run-queue time of that thread) is
// the machine's load, not the workshop holding its loop. Both times come
// from the machine, or from a test that moves them itself.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "platform/ThreadHandOff.h"

class LoopWatchdog : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kPeriodMs = 5;
    // The window answering nothing for this long is frozen to the person
    // in front of it, on any machine.
    static constexpr std::chrono::milliseconds kFreeze{2000};

    // The steady clock and the window's thread's time on the run queue so
    // far, read from both threads; by default the machine's.
    struct Time {
        std::function<Clock::time_point()> now;
        std::function<Clock::duration()> runQueueWait;
    };

    // `dialogShown`: whether a wait or progress dialog is on screen now.
    // Made on the window's thread.
    explicit LoopWatchdog(std::function<bool()> dialogShown, Time time = {})
        : m_dialogShown(std::move(dialogShown)),
          m_windowThreadStats("/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/schedstat"),
          m_time(std::move(time))
    {
        if (!m_time.now)
            m_time.now = [] { return Clock::now(); };
        if (!m_time.runQueueWait)
            m_time.runQueueWait = [this] { return ReadRunQueueWait(); };
        m_poster.moveToThread(&m_thread);
        m_timer.moveToThread(&m_thread);
        m_timer.setInterval(kPeriodMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_poster, [this] {
            const Clock::time_point at = m_time.now();
            const Clock::duration waited = RunQueueWait();
            QMetaObject::invokeMethod(
                this, k52::platform::HandedOver([this, at, waited] { OnStamp(at, waited); }), Qt::QueuedConnection);
        });
        QObject::connect(&m_thread, &QThread::started, &m_timer, qOverload<>(&QTimer::start));
        // The poster's last act: the window's thread, once the poster has
        // ended, deletes what the poster used (this connection included).
        QObject::connect(&m_thread, &QThread::finished, &m_timer, [this] {
            m_timer.stop();
            k52::platform::HandOffRelease(&m_thread);
        });
        m_thread.start();
        // A window that shows is seen as it shows, however short its stay.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~LoopWatchdog() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        m_thread.quit();
        m_thread.wait();
        k52::platform::HandOffAcquire(&m_thread);
        QCoreApplication::removePostedEvents(this);
    }

    // An operation starts: the counts start again.
    void Begin()
    {
        m_started = m_time.now();
        m_running = true;
        m_longest = {};
        m_lastTurn = {m_started, RunQueueWait()};
        m_dialogSeen = false;
        m_withoutDialogSince.reset();
        m_longestWithoutDialog = {};
    }
    // The operation ended: the stretch since the loop last turned counts
    // too, so that a loop held from Begin() to here shows even when no
    // stamp came in between.
    void End()
    {
        if (!m_running)
            return;
        m_longest = std::max(m_longest, SinceLastTurn(m_time.now()));
        m_running = false;
    }

    using Milliseconds = std::chrono::duration<double, std::milli>;
    // The longest stretch in which the loop did not turn during the operation.
    Milliseconds Longest() const { return m_longest; }
    // Whether a dialog was on screen at some moment of the operation.
    bool DialogSeen() const { return m_dialogSeen; }
    // The longest stretch past `dialogAfter` with no dialog on screen (one
    // window giving way to the next makes a short one).
    Milliseconds LongestWithoutDialog() const { return m_longestWithoutDialog; }
    std::chrono::milliseconds dialogAfter{300};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_running && event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && m_dialogShown())
            m_dialogSeen = true;
        return false;
    }

private:
    // A stamp posted at `posted`, when the window's thread had waited
    // `runQueueWait` for a processor, is handled now.
    void OnStamp(Clock::time_point posted, Clock::duration runQueueWait)
    {
        if (!m_running)
            return;
        const Clock::time_point now = m_time.now();
        // Events posted before the operation started say nothing about it.
        if (posted >= m_started) {
            const Clock::duration starved = RunQueueWait() - runQueueWait;
            m_longest = std::max(m_longest, std::max(Clock::duration{}, now - posted - starved));
        }
        m_lastTurn = {now, RunQueueWait()};
        const bool dialog = m_dialogShown();
        m_dialogSeen = m_dialogSeen || dialog;
        if (now - m_started >= dialogAfter) {
            if (dialog) {
                m_withoutDialogSince.reset();
            } else {
                if (!m_withoutDialogSince)
                    m_withoutDialogSince = m_lastTurn;
                m_longestWithoutDialog = std::max(m_longestWithoutDialog, Between(*m_withoutDialogSince, m_lastTurn));
            }
        }
    }

    // A moment and the window's thread's run-queue time then.
    struct Moment {
        Clock::time_point at;
        Clock::duration runQueueWait{};
    };

    // The time from one moment to the next that the window's thread ran or slept.
    static Clock::duration Between(const Moment& from, const Moment& to)
    {
        return std::max(Clock::duration{}, to.at - from.at - (to.runQueueWait - from.runQueueWait));
    }
    Clock::duration SinceLastTurn(Clock::time_point now) const { return Between(m_lastTurn, {now, RunQueueWait()}); }

    Clock::duration RunQueueWait() const { return m_time.runQueueWait(); }
    // The window's thread's time on the run queue so far, as the kernel
    // counts it; zero where the kernel does not say, so that the whole wait
    // counts.
    Clock::duration ReadRunQueueWait() const
    {
        unsigned long long ran = 0;
        unsigned long long queued = 0;
        std::FILE* stats = std::fopen(m_windowThreadStats.c_str(), "r");
        if (!stats)
            return {};
        const bool read = std::fscanf(stats, "%llu %llu", &ran, &queued) == 2;
        std::fclose(stats);
        return read ? std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(queued)) : Clock::duration{};
    }

    std::function<bool()> m_dialogShown;
    const std::string m_windowThreadStats;
    Time m_time;
    QThread m_thread;
    QObject m_poster;
    QTimer m_timer;
    bool m_running = false;
    Clock::time_point m_started;
    Clock::duration m_longest{};
    // When the loop last handled a stamp (or the operation began).
    Moment m_lastTurn;
    bool m_dialogSeen = false;
    // Since when no dialog shows.
    std::optional<Moment> m_withoutDialogSince;
    Clock::duration m_longestWithoutDialog{};
};
