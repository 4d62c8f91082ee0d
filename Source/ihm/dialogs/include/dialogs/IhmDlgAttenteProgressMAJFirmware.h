// The firmware progress dialog: the load's progress as the loader reports
// it, a warning while a block is retried, an animation while the controller
// reconnects. It ends by itself a second after the worker's event is set and
// can be run again for the next load of the same update. Only one exists at
// a time: it receives the firmware progress while it lives.
#pragma once

#include <QTimer>

#include "dialogs/BaseDialog.h"
#include "dll/DllProgress.h"
#include "firmware/FirmwareEnvironment.h"
#include "platform/Sync.h"

class CIhmCtrlProgress;
class QLabel;
class QMovie;

class CIhmDlgAttenteProgressMAJFirmware : public CBaseDialog, public IDllProgressHost {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2054;
    static constexpr int kText = 8568;
    static constexpr int kBar = 8567;
    static constexpr int kWarning = 8571;
    static constexpr int kAnimation = 2370;
    static constexpr int kTimerMs = 100;
    static constexpr int kTicksAfterDone = 10;
    static constexpr std::uint32_t kDefaultText = 41230;
    static constexpr std::uint32_t kReconnectionText = 41224;
    static constexpr std::uint32_t kRetryWarning = 41238;
    static constexpr std::uint32_t kAnimationResource = 1105;

    // The title, or the default text when empty.
    CIhmDlgAttenteProgressMAJFirmware(QWidget* parent, const QString& title);
    ~CIhmDlgAttenteProgressMAJFirmware() override;

    // The firmware dialog that lives now, or null.
    static CIhmDlgAttenteProgressMAJFirmware* Current();

    // The worker's event the timer polls (not owned); a new event starts a
    // new run.
    void SetDoneEvent(k52::platform::Event* done);
    // Runs modally until the worker has ended.
    int RunUntilDone(k52::platform::Event& done);
    void SetReconnection(bool on);
    // What the update announces: the total, then each part's length once
    // the part is over (the bar then stands at least where the parts so far
    // end).
    void SetTotal(std::uint32_t total);
    void Advance(std::uint32_t count);

    // Progress of the firmware orders, on the user-interface thread.
    void LoaderProgress(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t) override {}
    void FirmwareProgress(std::int32_t total, std::uint32_t position, std::uint32_t attempt,
                          std::int32_t mode) override;

    // One tick of the 100 ms timer.
    void OnTimer();
    QTimer& Timer() { return m_timer; }
    CIhmCtrlProgress* Bar() const { return m_bar; }
    QString GetText() const { return m_text; }
    QString GetWarning() const { return m_warning; }
    std::uint32_t GetTotal() const { return m_total; }
    std::uint32_t GetPosition() const { return m_position; }

protected:
    bool OnInitDialog() override;
    // Nothing ends it but the worker.
    void OnCancel() override {}
    void OnOK() override {}

private:
    void ShowBar(bool repaintNow);
    void ShowText(const QString& text);

    QString m_title;
    QString m_text;
    QString m_warning;
    std::uint32_t m_total = 0;
    std::uint32_t m_position = 0;
    // Where the parts announced as over end.
    std::uint32_t m_partsEnd = 0;
    std::uint32_t m_lastAttempt = 1;
    k52::platform::Event* m_done = nullptr;
    int m_countdown = 0;
    bool m_ending = false;
    CIhmCtrlProgress* m_bar = nullptr;
    QLabel* m_animation = nullptr;
    QMovie* m_movie = nullptr;
    QTimer m_timer;
};

// The update's dialog host over this dialog: created on Open, deleted on Close.
class CIhmFirmwareProgressUi : public IFirmwareProgressUi {
public:
    explicit CIhmFirmwareProgressUi(QWidget* parent) : m_parent(parent) {}
    ~CIhmFirmwareProgressUi() override;
    void Open(const QString& title) override;
    void RunUntil(k52::platform::Event& done) override;
    void SetTotal(std::uint32_t total) override;
    void Advance(std::uint32_t count) override;
    void SetReconnection(bool on) override;
    void Refresh() override;
    void Close() override;
    CIhmDlgAttenteProgressMAJFirmware* Dialog() const { return m_dialog; }

private:
    QWidget* m_parent;
    CIhmDlgAttenteProgressMAJFirmware* m_dialog = nullptr;
};
