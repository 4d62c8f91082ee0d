// The workshop ends when its main window closes, and only then. Left to the
// toolkit, the program also ends when the last visible window without a
// parent closes: with the main window hidden, closing a floating window (the
// simulated clock's, a tool window) would end the program in the middle of
// its work, with no question about unsaved changes and no orderly stop of the
// simulator or the monitor thread.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class CQuitWithMainWindow : public QObject {
public:
    // Watches `mainWindow` for as long as this object lives; the toolkit's
    // own rule stays off until then.
    explicit CQuitWithMainWindow(QWidget& mainWindow);
    ~CQuitWithMainWindow() override;
    CQuitWithMainWindow(const CQuitWithMainWindow&) = delete;
    CQuitWithMainWindow& operator=(const CQuitWithMainWindow&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Once the main window that accepted its close is hidden.
    void Quit();

    QPointer<QWidget> m_mainWindow;
    // A close came that the window has not refused yet.
    bool m_closeAsked = false;
    bool m_previousRule = true;
};
