#include "project/ProjectWaits.h"

#include <QTimer>

#include "connexion/SessionComm.h"
#include "dialogs/IhmDlgAnim.h"
#include "dialogs/IhmDlgAttente.h"
#include "dialogs/IhmDlgAttenteProgress.h"
#include "dll/DllCallHost.h"
#include "frame/IhmMainFrame.h"
#include "platform/Sync.h"
#include "project/WindowWaits.h"

bool CProjectWaits::WaitWithProgress(k52::platform::Event& done, const QString& text)
{
    if (done.Wait(std::chrono::milliseconds(0)))
        return true;
    CIhmDlgAttenteProgress dialog(GetAppMainWnd(), text);
    dialog.m_hDone = &done;
    if (DllWorkUnstoppable())
        dialog.SetUnstoppable();
    else
        dialog.SetCancel([] { GetGestSessionComm()->CancelExchanges(); });
    const bool shown = dialog.DoModal() == k52::ui::kIdOk;
    // The worker has ended; the caller still ends the operation, telling
    // nobody of its failures. Once the window's loop runs again the
    // cancelled sessions close and the next operation starts afresh.
    if (dialog.WasCancelled())
        QTimer::singleShot(0, [] { GetGestSessionComm()->EndCancel(); });
    return shown && !dialog.WasCancelled();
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
