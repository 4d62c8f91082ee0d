// Keeps the window answering while the controller does. A loader call that
// the window's thread makes runs on a worker; meanwhile the window repaints
// and its timers run, and after a short moment the wait dialog shows over
// it. No click, key or close reaches the windows that were there before the
// call until it ends: a second click starts no second operation, and nothing
// the call relies on is closed under it. Message boxes the call shows are
// new windows and answer as usual.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>

#include "dll/DllCallHost.h"

class CIhmDlgAttente;
class QWidget;

class CControllerCallRunner : public QObject, public IDllCallHost {
    Q_OBJECT
public:
    // How long an operation's calls run before the wait dialog shows. The
    // calls an operation makes one after the other count as one: the time
    // runs from the first, until the window's loop is idle again.
    static constexpr int kDialogDelayMs = 100;
    // Calls nested deeper (a timer's call while others wait for the loader)
    // run where they are asked.
    static constexpr int kMaxDepth = 4;

    // `window`: the main window, null when there is none; calls made while
    // it is not shown (batch tasks, start-up) run where they are asked.
    explicit CControllerCallRunner(std::function<QWidget*()> window);
    ~CControllerCallRunner() override;

    void RunCall(const std::function<void()>& call) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool RunsOnWorker() const;
    void ShowDialog();
    void CloseDialog();

    std::function<QWidget*()> m_window;
    int m_depth = 0;
    // When the operation's first call started; unset between operations.
    std::optional<std::chrono::steady_clock::time_point> m_operationStart;
    // The modal window at the start of the outermost call: it is held off too.
    QPointer<QWidget> m_modalAtStart;
    CIhmDlgAttente* m_dialog = nullptr;
};

// Installs the runner as the loader calls' host for its lifetime.
class CControllerCallRunnerScope {
public:
    explicit CControllerCallRunnerScope(CControllerCallRunner& runner);
    ~CControllerCallRunnerScope();
    CControllerCallRunnerScope(const CControllerCallRunnerScope&) = delete;
    CControllerCallRunnerScope& operator=(const CControllerCallRunnerScope&) = delete;

private:
    IDllCallHost* m_previous;
};
