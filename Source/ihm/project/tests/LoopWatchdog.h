// A watchdog on the window's event loop: a thread of its own posts a stamped
// event every few milliseconds; the loop notes how long each waited before
// it was handled, and whether a wait dialog was on screen once an operation
// had run for its first moments. Nothing here waits on time: the stamps are
// only read.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>

class LoopWatchdog : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kPeriodMs = 5;

    // `dialogShown`: whether a wait or progress dialog is on screen now.
    explicit LoopWatchdog(std::function<bool()> dialogShown) : m_dialogShown(std::move(dialogShown))
    {
        m_poster.moveToThread(&m_thread);
        m_timer.moveToThread(&m_thread);
        m_timer.setInterval(kPeriodMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_poster, [this] {
            QCoreApplication::postEvent(this, new Stamp(Clock::now()));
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
        m_answered = 0;
        m_quietSince.reset();
        m_longestQuiet = {};
    }
    void End() { m_running = false; }

    // The longest a posted event waited for the loop during the operation.
    std::chrono::milliseconds Longest() const { return std::chrono::duration_cast<std::chrono::milliseconds>(m_longest); }
    // Events handled during the operation, and those past `dialogAfter` when
    // no dialog was shown.
    int Answered() const { return m_answered; }
    int Checked() const { return m_checked; }
    int WithoutDialog() const { return m_withoutDialog; }
    // The longest stretch past `dialogAfter` with no dialog on screen: an
    // operation of several steps may wait briefly before each step's own
    // dialog, as long as no stretch reaches the time a dialog is due in.
    std::chrono::milliseconds LongestWithoutDialog() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_longestQuiet);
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
            m_longest = std::max(m_longest, now - posted);
            ++m_answered;
        }
        if (now - m_started >= dialogAfter) {
            ++m_checked;
            if (m_dialogShown()) {
                m_quietSince.reset();
            } else {
                ++m_withoutDialog;
                if (!m_quietSince)
                    m_quietSince = now;
                m_longestQuiet = std::max(m_longestQuiet, now - *m_quietSince);
            }
        }
        return true;
    }

private:
    struct Stamp : QEvent {
        static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 52);
        explicit Stamp(Clock::time_point at) : QEvent(kType), posted(at) {}
        Clock::time_point posted;
    };

    std::function<bool()> m_dialogShown;
    QThread m_thread;
    QObject m_poster;
    QTimer m_timer;
    bool m_running = false;
    Clock::time_point m_started;
    Clock::duration m_longest{};
    int m_checked = 0;
    int m_withoutDialog = 0;
    int m_answered = 0;
    std::optional<Clock::time_point> m_quietSince;
    Clock::duration m_longestQuiet{};
};
