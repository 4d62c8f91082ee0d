#include "project/ControllerCallRunner.h"

#include <algorithm>
#include <thread>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "app/BaseRessources.h"
#include "dialogs/IhmDlgAttente.h"

namespace {
constexpr std::uint32_t kTextWorking = 36267;  // "Travail en cours... Veuillez patientez."

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}
}  // namespace

CControllerCallRunner::CControllerCallRunner(std::function<QWidget*()> window) : m_window(std::move(window)) {}

CControllerCallRunner::~CControllerCallRunner()
{
    CloseDialog();
}

bool CControllerCallRunner::RunsOnWorker() const
{
    // Silence only keeps a call's error boxes off (the write reads the
    // controller's settings so): the window still waits on the controller.
    if (QThread::currentThread() != thread() || m_depth >= kMaxDepth)
        return false;
    const QWidget* window = m_window ? m_window() : nullptr;
    return window && window->isVisible();
}

void CControllerCallRunner::RunCall(const std::function<void()>& call)
{
    if (!RunsOnWorker()) {
        call();
        return;
    }
    const bool outermost = m_depth++ == 0;
    if (outermost) {
        m_modalAtStart = QApplication::activeModalWidget();
        qApp->installEventFilter(this);
    }
    QEventLoop loop;
    std::thread worker([&] {
        call();
        // Queued: the loop ends when its thread sees this, inside the loop
        // (or a loop nested in it), never before it runs.
        QMetaObject::invokeMethod(this, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    if (!m_operationStart)
        m_operationStart = std::chrono::steady_clock::now();
    QTimer dialogDelay;
    dialogDelay.setSingleShot(true);
    connect(&dialogDelay, &QTimer::timeout, this, &CControllerCallRunner::ShowDialog);
    if (!m_dialog) {
        const auto running = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                   *m_operationStart);
        dialogDelay.start(std::max(0, kDialogDelayMs - static_cast<int>(running.count())));
    }
    loop.exec();
    worker.join();
    if (--m_depth == 0) {
        qApp->removeEventFilter(this);
        m_modalAtStart = nullptr;
        // An operation makes its calls one after the other: the dialog stays
        // for the next one, and goes once the window's loop runs again.
        QTimer::singleShot(0, this, [this] {
            if (m_depth != 0)
                return;
            m_operationStart.reset();
            CloseDialog();
        });
    }
}

void CControllerCallRunner::ShowDialog()
{
    if (m_depth == 0 || m_dialog)
        return;
    m_dialog = new CIhmDlgAttente(0, m_window ? m_window() : nullptr);
    m_dialog->SetText(LoadShellString(kTextWorking));
    // Never the window in front that message boxes take as their owner: a
    // box must not go with the dialog. The input filter holds the window off.
    m_dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    m_dialog->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    m_dialog->ShowCentered();
}

void CControllerCallRunner::CloseDialog()
{
    if (!m_dialog)
        return;
    // A box the operation showed last (a notice that it is done) may have
    // taken the dialog as its owner where the window system made the dialog
    // the active window: deleting the dialog would delete the box under its
    // own loop. The dialog goes once the box has.
    for (QObject* child : m_dialog->children()) {
        auto* window = qobject_cast<QWidget*>(child);
        if (!window || !window->isWindow() || !window->isVisible())
            continue;
        connect(window, &QObject::destroyed, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (m_depth == 0)
                    CloseDialog();
            });
        });
        return;
    }
    m_dialog->Close();
    delete m_dialog;
    m_dialog = nullptr;
}

bool CControllerCallRunner::eventFilter(QObject* watched, QEvent* event)
{
    if (m_depth == 0 || !IsInput(event->type()) || !watched->isWidgetType())
        return false;
    // Only the user's (or the window system's) closes: code may close its own windows.
    if (event->type() == QEvent::Close && !event->spontaneous())
        return false;
    // Windows the call opened (its message boxes) answer; the wait dialog
    // and everything that was there before it do not.
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    const bool opened = window != m_dialog && window != m_modalAtStart && window == QApplication::activeModalWidget();
    if (opened)
        return false;
    event->ignore();
    return true;
}

CControllerCallRunnerScope::CControllerCallRunnerScope(CControllerCallRunner& runner) : m_previous(GetDllCallHost())
{
    SetDllCallHost(&runner);
}

CControllerCallRunnerScope::~CControllerCallRunnerScope()
{
    SetDllCallHost(m_previous);
}
