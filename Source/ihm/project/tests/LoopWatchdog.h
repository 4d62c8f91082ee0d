// A watchdog on the window's event loop: a thread of its own posts a stamped
// event every few milliseconds; the loop notes how long each waited before
// it was handled, and whether a wait dialog was on screen once an operation
// had run for its first moments. Nothing here waits on time: the stamps are
// only read.
//
// A wait counts only the time the window's thread ran or slept: the time it
// waited for a processor (the kernel's run-queue time of that thread) is the
// machine's load, not the workshop holding its loop.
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

class LoopWatchdog : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kPeriodMs = 5;
    static constexpr std::chrono::milliseconds kBetweenWindows{100};

    // `dialogShown`: whether a wait or progress dialog is on screen now.
    // Made on the window's thread.
    explicit LoopWatchdog(std::function<bool()> dialogShown)
        : m_dialogShown(std::move(dialogShown)),
          m_windowThreadStats("/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/schedstat")
    {
        m_poster.moveToThread(&m_thread);
        m_timer.moveToThread(&m_thread);
        m_timer.setInterval(kPeriodMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_poster, [this] {
            QCoreApplication::postEvent(this, new Stamp(Clock::now(), RunQueueWait()));
        });
        QObject::connect(&m_thread, &QThread::started, &m_timer, qOverload<>(&QTimer::start));
        QObject::connect(&m_thread, &QThread::finished, &m_timer, &QTimer::stop);
        m_thread.start();
    }
    ~LoopWatchdog() override
    {
        m_thread.quit();
        m_thread.wait();
        QCoreApplication::removePostedEvents(this);
    }

    // An operation starts: the counts start again.
    void Begin()
    {
        m_started = Clock::now();
        m_running = true;
        m_longest = {};
        m_checked = 0;
        m_withoutDialog = 0;
        m_withoutDialogSince.reset();
        m_longestWithoutDialog = {};
        m_answered = 0;
    }
    void End() { m_running = false; }

    // The longest a posted event waited for the loop during the operation.
    std::chrono::milliseconds Longest() const { return std::chrono::duration_cast<std::chrono::milliseconds>(m_longest); }
    // Events handled during the operation, and those past `dialogAfter` when
    // no dialog had shown for longer than kBetweenWindows.
    int Answered() const { return m_answered; }
    int Checked() const { return m_checked; }
    int WithoutDialog() const { return m_withoutDialog; }
    // The longest stretch past `dialogAfter` with no dialog on screen (one
    // window giving way to the next makes a short one).
    std::chrono::milliseconds LongestWithoutDialog() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_longestWithoutDialog);
    }
    std::chrono::milliseconds dialogAfter{300};

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != Stamp::kType)
            return QObject::event(event);
        if (!m_running)
            return true;
        const Clock::time_point now = Clock::now();
        const Clock::time_point posted = static_cast<Stamp*>(event)->posted;
        // Events posted before the operation started say nothing about it.
        if (posted >= m_started) {
            const Clock::duration starved = RunQueueWait() - static_cast<Stamp*>(event)->runQueueWait;
            m_longest = std::max(m_longest, std::max(Clock::duration{}, now - posted - starved));
            ++m_answered;
        }
        if (now - m_started >= dialogAfter) {
            ++m_checked;
            if (m_dialogShown()) {
                m_withoutDialogSince.reset();
            } else {
                // One window gives way to the next (a progress window to the
                // result's box): a moment without any is no gap; a stretch
                // longer than kBetweenWindows is.
                if (!m_withoutDialogSince)
                    m_withoutDialogSince = std::pair{now, RunQueueWait()};
                const Clock::duration starved = RunQueueWait() - m_withoutDialogSince->second;
                const Clock::duration without = now - m_withoutDialogSince->first - starved;
                m_longestWithoutDialog = std::max(m_longestWithoutDialog, without);
                if (without > kBetweenWindows)
                    ++m_withoutDialog;
            }
        }
        return true;
    }

private:
    struct Stamp : QEvent {
        static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 52);
        Stamp(Clock::time_point at, Clock::duration waitedForProcessor)
            : QEvent(kType), posted(at), runQueueWait(waitedForProcessor) {}
        Clock::time_point posted;
        Clock::duration runQueueWait;
    };

    // The window's thread's time on the run queue so far; zero where the
    // kernel does not say, so that the whole wait counts.
    Clock::duration RunQueueWait() const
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
    QThread m_thread;
    QObject m_poster;
    QTimer m_timer;
    bool m_running = false;
    Clock::time_point m_started;
    Clock::duration m_longest{};
    int m_checked = 0;
    int m_withoutDialog = 0;
    // Since when no dialog shows, and the window's thread's run-queue time then.
    std::optional<std::pair<Clock::time_point, Clock::duration>> m_withoutDialogSince;
    Clock::duration m_longestWithoutDialog{};
    int m_answered = 0;
};
