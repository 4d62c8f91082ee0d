// The wait dialog of the loader orders on screen: a small window with the
// order's text, shown without blocking while the order runs. Orders run on
// workers too: the dialog is always made and closed on the user-interface
// thread, by queued calls that never make the worker wait for it.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "dll/DllWait.h"

class QObject;
class QWidget;

// The window that shows a wait text: the program's wait dialog, installed by
// the workshop's window; a plain busy indicator without one.
class IWaitWindow {
public:
    virtual ~IWaitWindow() = default;
    virtual void SetText(const QString& text) = 0;
    virtual QString Text() const = 0;
    virtual void ShowCentered() = 0;
    virtual void Close() = 0;
    virtual bool IsShown() const = 0;
};
using WaitWindowMaker = std::function<std::unique_ptr<IWaitWindow>(QWidget* owner)>;
// Null: the plain busy indicator.
void SetWaitWindowMaker(WaitWindowMaker maker);

class CQtWaitHost : public IDllWaitHost {
public:
    // `owner` gives the window the dialog belongs to (null: none).
    explicit CQtWaitHost(std::function<QWidget*()> owner = {});
    ~CQtWaitHost() override;
    CQtWaitHost(const CQtWaitHost&) = delete;
    CQtWaitHost& operator=(const CQtWaitHost&) = delete;

    void ShowWait(const QString& text) override;
    void CloseWait() override;

    // The text shown, empty while no dialog is shown.
    QString ShownText() const;

private:
    void OnUiThread(std::function<void()> call);

    std::function<QWidget*()> m_owner;
    // Calls queued for the user-interface thread go to this object: they are
    // dropped with it.
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<IWaitWindow> m_window;
    int m_depth = 0;  // open waits, on the user-interface thread
};

// Installs the host for the loader orders while it exists.
class CDllWaitHostScope {
public:
    explicit CDllWaitHostScope(IDllWaitHost& host) { SetDllWaitHost(&host); }
    ~CDllWaitHostScope() { SetDllWaitHost(nullptr); }
    CDllWaitHostScope(const CDllWaitHostScope&) = delete;
    CDllWaitHostScope& operator=(const CDllWaitHostScope&) = delete;
};
