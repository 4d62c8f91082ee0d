#include "app/AppMessages.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

#include "app/FrontWindow.h"
#include "app/IhmDlgSplash.h"
#include "platform/ui/ModalRun.h"

CAppMessages::CAppMessages(std::function<QString(std::uint32_t)> texts)
    : CShellMessages(std::move(texts)), m_splash([this](const QString& text, int delayMs) { RunNotice(text, delayMs); })
{
}

void CAppMessages::ShowSplashMessage(std::uint32_t number, int delayMs)
{
    const QString text = Text(number);
    RunOnUiThread([&] {
        m_splash(text, delayMs);
        return 0;
    });
}

namespace {

QWidget* VisibleMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) && window->isVisible())
            return window;
    return nullptr;
}

}  // namespace

void CAppMessages::RunNotice(const QString& text, int delayMs)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Above the window the person looks at, so that it is seen; on the
    // heap, so that the window may go while the notice shows.
    QPointer<CIhmDlgSplash> notice = new CIhmDlgSplash(FrontWindow(VisibleMainWindow()));
    if (m_title)
        notice->setWindowTitle(m_title());
    notice->SetText(text);
    notice->SetDelay(delayMs);
    notice->SetTimerStart(m_noticeTimer);
    k52::ui::ExecModal(*notice);
    delete notice.data();
}
