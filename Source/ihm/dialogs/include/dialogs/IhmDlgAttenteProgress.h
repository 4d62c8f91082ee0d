// The transfer dialog: the operation's text, a progress bar and a retry
// warning, fed by the loader's progress through the progress state. It ends
// a second after the transfer's event is set, its bar full. A read may be
// given a Cancel; a write cannot be stopped once bytes go out, and says so.
#pragma once

#include <functional>

#include <QTimer>

#include "dialogs/BaseDialog.h"
#include "platform/Sync.h"

class CIhmCtrlProgress;
class CIhmDlgAttenteProgress;

// The progress dialog constructed last; cleared by its destructor.
extern CIhmDlgAttenteProgress* g_pDlgAttenteProgress;

class CIhmDlgAttenteProgress : public CBaseDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2054;
    static constexpr int kText = 8568;
    static constexpr int kBar = 8567;
    static constexpr int kWarning = 8571;
    static constexpr int kHiddenStatic = 2370;
    static constexpr int kTimerMs = 100;
    static constexpr int kTicksAfterDone = 10;
    static constexpr std::uint32_t kDefaultText = 41230;
    static constexpr std::uint32_t kRetryWarning = 41238;
    static constexpr std::uint32_t kNoStopNotice = 41239;
    static constexpr int kCancel = 2;
    static constexpr int kNoStop = 8572;

    // The text in 8-bit characters, or null for the default text.
    CIhmDlgAttenteProgress(QWidget* parent, const char* text);
    CIhmDlgAttenteProgress(QWidget* parent, const QString& text);
    ~CIhmDlgAttenteProgress() override;

    // The transfer's completion event, set by the caller (not owned).
    k52::platform::Event* m_hDone = nullptr;

    // Before it shows: a Cancel button that (like Escape and the close box)
    // calls `cancel` once; the window then goes as soon as the event is set.
    void SetCancel(std::function<void()> cancel);
    // Before it shows: the line that says the transfer cannot be stopped.
    void SetUnstoppable() { m_unstoppable = true; }
    bool WasCancelled() const { return m_cancelled; }

    // One tick of the 100 ms timer.
    void OnTimer();
    QTimer& Timer() { return m_timer; }
    CIhmCtrlProgress* Bar() const { return m_bar; }
    QString GetWarning() const { return m_strWarning; }

protected:
    bool OnInitDialog() override;
    // Nothing ends it but the transfer, or its Cancel when it has one.
    void OnCancel() override;
    void OnOK() override {}

private:
    // The progress state into the controls.
    void ShowProgress();

    QString m_strText;
    QString m_strWarning;
    int m_nCountdown = 0;
    bool m_bDone = false;
    std::function<void()> m_cancel;
    bool m_cancelled = false;
    bool m_unstoppable = false;
    CIhmCtrlProgress* m_bar = nullptr;
    QTimer m_timer;
};
