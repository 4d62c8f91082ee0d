// Keeps the window answering while the controller does. A loader call that
// the window's thread makes runs on a worker; meanwhile the window repaints
// and its timers run, and after a short moment the wait dialog shows over
// it. No click, key or close reaches the windows that were there before the
// call until it ends: a second click starts no second operation, and nothing
// the call relies on is closed under it. Message boxes the call shows are
// new windows and answer as usual; while one is up the wait dialog is
// hidden, so that it never stands beside the error of the call it waited
// for looking as if it still answered.
//
// The wait dialog's Cancel (its close box, or Escape) gives the operation
// up: the sessions are told at once, so that a wait on the network ends and
// the operation's further calls end without an exchange and without an
// error box; the dialog goes at once and does not come back for the
// operation, between two calls of the operation too. Once the operation's
// calls have ended, the sessions are closed and the next operation starts
// afresh.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>

#include "dll/DllCallHost.h"
#include "platform/ui/ModalBoxWatch.h"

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

    // What a Cancel tells the rest of the workshop: `cancel` at once,
    // `end` once the operation's calls have ended.
    struct Cancellation {
        std::function<void()> cancel;
        std::function<void()> end;
    };
    // The connection sessions' cancellation.
    static Cancellation SessionCancellation();

    // `window`: the main window, null when there is none; calls made while
    // it is not shown (batch tasks, start-up) run where they are asked.
    explicit CControllerCallRunner(std::function<QWidget*()> window,
                                   Cancellation cancellation = SessionCancellation());
    ~CControllerCallRunner() override;

    void RunCall(const std::function<void()>& call) override;
    bool IsCancelled() const override { return m_cancelled.load(); }
    // The wait dialog's Cancel: the operation in progress is given up.
    void Cancel() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool RunsOnWorker() const;
    void ShowDialog();
    // The first box of the operation has shown; the last has gone.
    void FirstBoxShown();
    void LastBoxGone();
    void CloseDialog();
    // The operation's calls have ended: the next one starts afresh.
    void EndOperation();

    std::function<QWidget*()> m_window;
    Cancellation m_cancellation;
    // Read by workers and by the calls' code on any thread.
    std::atomic<bool> m_cancelled{false};
    int m_depth = 0;
    // When the operation's first call started; unset between operations.
    std::optional<std::chrono::steady_clock::time_point> m_operationStart;
    // The modal window at the start of the outermost call: it is held off too.
    QPointer<QWidget> m_modalAtStart;
    // Owned; it may belong to the modal window at the start, which could go first.
    QPointer<CIhmDlgAttente> m_dialog;
    // The modal windows the operation opened (its boxes): while one is up
    // the wait dialog is hidden.
    k52::ui::ModalBoxWatch m_boxes;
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
