#include "app/QuitWithMainWindow.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

CQuitWithMainWindow::CQuitWithMainWindow(QWidget& mainWindow) : m_mainWindow(&mainWindow)
{
    m_previousRule = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    mainWindow.installEventFilter(this);
}

CQuitWithMainWindow::~CQuitWithMainWindow()
{
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    QApplication::setQuitOnLastWindowClosed(m_previousRule);
}

bool CQuitWithMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window's own handler decides whether the close goes ahead (it may
    // ask about unsaved changes, or be cancelled): the outcome is looked at
    // once the event was handled.
    if (watched == m_mainWindow && event->type() == QEvent::Close)
        QMetaObject::invokeMethod(this, &CQuitWithMainWindow::QuitIfClosed, Qt::QueuedConnection);
    return false;
}

void CQuitWithMainWindow::QuitIfClosed()
{
    if (m_mainWindow && !m_mainWindow->isVisible())
        QCoreApplication::quit();
}
