#include "project/ControllerCallRunner.h"

#include <algorithm>
#include <thread>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "app/BaseRessources.h"
#include "connexion/SessionComm.h"
#include "dialogs/IhmDlgAttente.h"
#include "platform/ThreadHandOff.h"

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

CControllerCallRunner::Cancellation CControllerCallRunner::SessionCancellation()
{
    return {[] { GetGestSessionComm()->CancelExchanges(); },
            [] {
                if (CGestSessionComm* sessions = GetGestSessionComm())
                    sessions->EndCancel();
            }};
}

CControllerCallRunner::CControllerCallRunner(std::function<QWidget*()> window, Cancellation cancellation)
    : m_window(std::move(window)),
      m_cancellation(std::move(cancellation)),
      m_boxes([this](const QWidget* window) { return window == m_dialog.data() || window == m_modalAtStart.data(); },
              [this] { FirstBoxShown(); }, [this] { LastBoxGone(); })
{
}

CControllerCallRunner::~CControllerCallRunner()
{
    if (qApp)
        qApp->removeEventFilter(this);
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
        // Until the operation ends: the boxes it shows between its calls
        // hide the dialog too.
        if (!m_operationStart) {
            qApp->installEventFilter(this);
            m_boxes.Start();
        }
    }
    QEventLoop loop;
    std::thread worker([&] {
        call();
        // Queued: the loop ends when its thread sees this, inside the loop
        // (or a loop nested in it), never before it runs.
        QMetaObject::invokeMethod(this, k52::platform::HandedOver([&loop] { loop.quit(); }), Qt::QueuedConnection);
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
        m_modalAtStart = nullptr;
        // An operation makes its calls one after the other: the dialog stays
        // for the next one, and goes once the window's loop runs again.
        QTimer::singleShot(0, this, [this] {
            if (m_depth == 0)
                EndOperation();
        });
    }
}

void CControllerCallRunner::EndOperation()
{
    qApp->removeEventFilter(this);
    m_operationStart.reset();
    m_boxes.Stop();
    CloseDialog();
    if (!m_cancelled.load())
        return;
    if (m_cancellation.end)
        m_cancellation.end();
    m_cancelled.store(false);
}

void CControllerCallRunner::Cancel()
{
    // Between two calls of the operation too: its next calls end at once.
    if (!m_operationStart || m_cancelled.exchange(true))
        return;
    if (m_cancellation.cancel)
        m_cancellation.cancel();
    // The person sees the wait end now; the worker's call ends on its own,
    // and the window's input waits for it as before.
    if (m_dialog) {
        m_dialog->SetCancel({});
        m_dialog->Close();
    }
}

void CControllerCallRunner::FirstBoxShown()
{
    // A box of the operation (its error, a question, a progress of its own)
    // is what the person looks at now: no wait window stays beside it
    // looking as if it still answered.
    if (m_dialog && m_dialog->isVisible())
        m_dialog->Close();
}

void CControllerCallRunner::LastBoxGone()
{
    if (m_depth == 0 || m_cancelled.load())
        return;
    // A call still runs: its wait shows again.
    if (m_dialog)
        m_dialog->ShowCentered();
    else
        ShowDialog();
}

void CControllerCallRunner::ShowDialog()
{
    if (m_depth == 0 || m_dialog || m_cancelled.load() || m_boxes.BoxUp())
        return;
    // Over the modal window the call came from, if any: a window behind a
    // modal one takes no click, and its Cancel must.
    QWidget* owner = m_modalAtStart ? m_modalAtStart.data() : (m_window ? m_window() : nullptr);
    m_dialog = new CIhmDlgAttente(0, owner);
    m_dialog->SetText(LoadShellString(kTextWorking));
    // Never the window in front that message boxes take as their owner: a
    // box must not go with the dialog. The input filter holds the window off.
    m_dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    m_dialog->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    m_dialog->SetCancel([this] { Cancel(); });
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
    delete m_dialog.data();
    m_dialog = nullptr;
}

bool CControllerCallRunner::eventFilter(QObject* watched, QEvent* event)
{
    if (m_depth == 0 || !IsInput(event->type()) || !watched->isWidgetType())
        return false;
    // Only the user's (or the window system's) closes: code may close its own windows.
    if (event->type() == QEvent::Close && !event->spontaneous())
        return false;
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    // Windows the call opened (its message boxes) answer; of the wait
    // dialog, its Cancel and its close box; everything that was there before
    // it does not, but Escape there stops the wait the person sees.
    const bool opened = window != m_dialog.data() && window != m_modalAtStart.data()
                        && window == QApplication::activeModalWidget();
    if (opened)
        return false;
    const bool waitShown = m_dialog && m_dialog->isVisible();
    if (waitShown && window == m_dialog.data()) {
        if (event->type() == QEvent::Close) {
            Cancel();
            event->ignore();
            return true;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease
            && event->type() != QEvent::ShortcutOverride && event->type() != QEvent::Shortcut)
            return false;
    }
    if (waitShown && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Cancel();
        return true;
    }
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
