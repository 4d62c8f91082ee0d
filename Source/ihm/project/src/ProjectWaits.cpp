#include "project/ProjectWaits.h"

#include <QProgressDialog>
#include <QTimer>

#include "frame/IhmMainFrame.h"
#include "platform/Sync.h"
#include "platform/ui/ModalRun.h"

bool CProjectWaits::WaitWithProgress(k52::platform::Event& done, const QString& text)
{
    return Wait(done, text);
}

bool CProjectWaits::WaitWithAnimation(k52::platform::Event& done, const QString& text)
{
    return Wait(done, text);
}

bool CProjectWaits::Wait(k52::platform::Event& done, const QString& text)
{
    if (done.Wait(std::chrono::milliseconds(0)))
        return true;
    // A busy indicator without a cancel button; closing the window cancels.
    QProgressDialog dialog(text, QString(), 0, 0, GetAppMainWnd());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    bool finished = false;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (!finished && done.Wait(std::chrono::milliseconds(0))) {
            finished = true;
            dialog.accept();
        }
    });
    poll.start();
    k52::ui::RunModal(dialog);
    return finished;
}
