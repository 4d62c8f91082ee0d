#include "app/EndOnTermination.h"

#include <cstdio>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "app/OstraneApp.h"
#include "app/WorkshopApplication.h"
#include "platform/TerminationSignals.h"
#include "platform/ui/Documents.h"

namespace {

// Between two looks at what still stands in the way: a loop that unwinds
// needs a few turns.
constexpr int kRetryMs = 20;

QPointer<QTimer> g_ending;

int LoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// Closes the menu or modal window on top; false when none is open.
bool CloseOneOnTop()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return true;
    }
    return false;
}

// Said once, before the documents close.
void ReportUnsavedDocuments()
{
    k52::ui::DocManager* manager = k52::ui::GetDocManager();
    if (!manager)
        return;
    for (k52::ui::Document* document : manager->GetDocuments()) {
        if (!document || !document->IsModified())
            continue;
        const QString name = document->GetPathName().isEmpty() ? document->GetTitle() : document->GetPathName();
        std::fprintf(stderr, "Ostrane: the session is ending; the unsaved changes of %s are not saved.\n",
                     qUtf8Printable(name));
    }
}

// One step towards the end; true once the main loop was told to end.
bool StepTowardsTheEnd()
{
    // Start-up is still running its own work: the main loop's first turn
    // carries on.
    if (LoopLevel() == 0)
        return false;
    if (CloseOneOnTop())
        return false;
    // A loop opened inside the main one, or a handler that serves events while
    // it waits (a simulation starting, a worker stopping), returns first: the
    // work under way finishes before its windows and documents go.
    if (LoopLevel() > 1 || EventDeliveryDepth() > 1)
        return false;
    ReportUnsavedDocuments();
    // The main window first, as when the person closes it: its documents
    // leave their modes before the floating bars close, so the bars'
    // closing is not taken for the person hiding them.
    // (Closing one may delete another: each is held by a guarded pointer.)
    QList<QPointer<QWidget>> mainWindows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window))
            mainWindows.append(window);
    for (const QPointer<QWidget>& window : mainWindows)
        if (window && window->isVisible())
            window->close();
    QApplication::closeAllWindows();
    // Unconditionally: a quit request is cancelled by any window that
    // refuses its close, and the program would then stay, deaf to the
    // session's later signals.
    QCoreApplication::exit(0);
    return true;
}

}  // namespace

QTimer* EndSession(QApplication& app)
{
    if (g_ending)
        return g_ending;
    // Never popped: the program is ending.
    AppPushSilentMode(1);
    auto* steps = new QTimer(&app);
    g_ending = steps;
    QObject::connect(steps, &QTimer::timeout, steps, [steps] {
        if (StepTowardsTheEnd())
            steps->stop();
        else if (LoopLevel() > 0)
            steps->setInterval(kRetryMs);
    });
    if (StepTowardsTheEnd())
        return steps;
    // Before the main loop, its first turn carries on at once.
    steps->start(LoopLevel() == 0 ? 0 : kRetryMs);
    return steps;
}

void EndSessionOnTermination(QApplication& app)
{
    k52::platform::OnTerminationSignal(&app, [&app] { EndSession(app); });
}
