/*
 * Takes message box requests from any thread to the user-interface thread, completes the icon,
 * title and owner there, and hands the presenter's answer back to the caller.
 */
#include "app/MessageRoutine.h"

#include <QCoreApplication>
#include <QThread>

using namespace k52::platform;

int RunOnUiThread(const std::function<int()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to the current thread would deadlock, so work already on that thread
    // runs directly.
    if (!app || QThread::currentThread() == app->thread())
        return work();
    int result = 0;
    // Blocking keeps the captured locals alive until the work has run and result is set.
    QMetaObject::invokeMethod(app, [&] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
}

CShellMessageHost::CShellMessageHost(IMessagePresenter& presenter, MessageRoutineContext context)
    : m_presenter(presenter), m_context(std::move(context))
{
}

bool CShellMessageHost::HasMainWindow() const
{
    return m_context.hasMainWindow && m_context.hasMainWindow();
}

int CShellMessageHost::ShowMessageBox(const QString& text, unsigned type)
{
    // Workers ask too: widgets live on the user-interface thread.
    return RunOnUiThread([&] { return DoMessageBox(text, type, 0); });
}

int CShellMessageHost::DoMessageBox(const QString& text, unsigned type, std::uint32_t helpNumber)
{
    IMessagePresenter::Box box;
    box.text = text;
    box.type = type;
    const unsigned buttons = mb::ButtonField(type);
    // Only these four button sets get a default icon: plain kMbYesNo gains the exclamation mark, a
    // type that already names an icon keeps it.
    if ((type & kMbIconMask) == 0
        && (buttons == kMbOk || buttons == kMbOkCancel || buttons == kMbYesNoCancel || buttons == kMbYesNo))
        box.type |= kMbIconExclamation;
    box.title = m_context.title ? m_context.title() : QString();
    // Zero stays zero, meaning no help; 5 becomes kHelpPromptBase + 5.
    box.helpContext = helpNumber ? mb::kHelpPromptBase + helpNumber : 0;
    const bool underSplash = m_context.mainWindowIsSplash && m_context.mainWindowIsSplash();
    box.hasOwner = HasMainWindow() && !underSplash;
    return m_presenter.Show(box);
}
