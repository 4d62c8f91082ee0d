#include "project/ProjectWaits.h"

#include <QTimer>

#include "connexion/SessionComm.h"
#include "dialogs/IhmDlgAnim.h"
#include "dialogs/IhmDlgAttente.h"
#include "dialogs/IhmDlgAttenteProgress.h"
#include "dll/DllCallHost.h"
#include "frame/IhmMainFrame.h"
#include "platform/Sync.h"
#include "platform/ui/ModalBoxWatch.h"
#include "project/WindowWaits.h"

namespace {
// Runs the dialog modally; false when a box of the work ended it: a box the
// worker shows (its error, a question) is what the person looks at, and the
// progress would stand under it with a Cancel that answers nothing.
bool RunUntilABoxShows(CIhmDlgAttenteProgress& dialog, int& result)
{
    bool endedForABox = false;
    k52::ui::ModalBoxWatch boxes([&dialog](const QWidget* window) { return window == &dialog; },
                                 [&dialog, &endedForABox] {
                                     endedForABox = true;
                                     // Its run ends once the box's own has.
                                     dialog.hide();
                                 },
                                 {});
    boxes.Start();
    result = dialog.DoModal();
    return !endedForABox;
}
}  // namespace

bool CProjectWaits::WaitWithProgress(k52::platform::Event& done, const QString& text)
{
    bool cancelled = false;
    bool shownToTheEnd = true;
    // A new progress window after each box of the work, while it still runs.
    while (!done.Wait(std::chrono::milliseconds(0))) {
        CIhmDlgAttenteProgress dialog(GetAppMainWnd(), text);
        dialog.m_hDone = &done;
        if (DllWorkUnstoppable())
            dialog.SetUnstoppable();
        else if (!cancelled)
            dialog.SetCancel([] { GetGestSessionComm()->CancelExchanges(); });
        int result = k52::ui::kIdCancel;
        const bool ran = RunUntilABoxShows(dialog, result);
        cancelled = cancelled || dialog.WasCancelled();
        if (ran) {
            shownToTheEnd = result == k52::ui::kIdOk;
            break;
        }
    }
    // The worker has ended; the caller still ends the operation, telling
    // nobody of its failures. Once the window's loop runs again the
    // cancelled sessions close and the next operation starts afresh.
    if (cancelled)
        QTimer::singleShot(0, [] { GetGestSessionComm()->EndCancel(); });
    return shownToTheEnd && !cancelled;
}

bool CProjectWaits::WaitWithAnimation(k52::platform::Event& done, const QString& text)
{
    if (done.Wait(std::chrono::milliseconds(0)))
        return true;
    CIhmDlgAnim dialog(GetAppMainWnd(), true, true);
    dialog.m_strText = text;
    dialog.m_hDone = &done;
    return dialog.DoModal() == k52::ui::kIdOk;
}

bool CProjectWaits::WaitBeforeDialog(k52::platform::Event& done, int milliseconds)
{
    return WaitWhileWindowAnswers(&done, milliseconds);
}

namespace {
class WaitDialogWindow : public IWaitWindow {
public:
    explicit WaitDialogWindow(QWidget* owner) : m_dialog(0, owner) {}
    void SetText(const QString& text) override { m_dialog.SetText(text); }
    QString Text() const override { return m_dialog.GetText(); }
    void ShowCentered() override { m_dialog.ShowCentered(); }
    void Close() override { m_dialog.Close(); }
    bool IsShown() const override { return m_dialog.isVisible(); }

private:
    CIhmDlgAttente m_dialog;
};
}  // namespace

std::unique_ptr<IWaitWindow> MakeProjectWaitWindow(QWidget* owner)
{
    return std::make_unique<WaitDialogWindow>(owner);
}
