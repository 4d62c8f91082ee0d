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
    if (watched != m_mainWindow)
        return false;
    // The window's own handler decides whether the close goes ahead (it may
    // ask about unsaved changes, or leave the simulation and serve events
    // meanwhile): a close that went ahead hides the window once handled. A
    // hide of the desktop's own (the window minimised) is no close.
    switch (event->type()) {
    case QEvent::Close:
        m_closeAsked = true;
        break;
    case QEvent::Show:
        m_closeAsked = false;
        break;
    case QEvent::Hide:
        if (m_closeAsked && !event->spontaneous())
            QMetaObject::invokeMethod(this, &CQuitWithMainWindow::Quit, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return false;
}

void CQuitWithMainWindow::Quit()
{
    // Unconditionally: another window that refuses its close does not keep
    // the program running once its main window has gone.
    if (m_mainWindow && !m_mainWindow->isVisible())
        QCoreApplication::exit(0);
}
