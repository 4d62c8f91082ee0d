// The work-in-progress dialog of compilations and other long work: a text
// and a Cancel button; it ends once the work's event is set, with Cancel
// when the user gave up. It also asks the compiler's slow-compilation
// question for the compile worker.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QPoint>
#include <QSize>
#include <QString>
#include <QTimer>

#include "dialogs/BaseDialog.h"
#include "platform/Sync.h"

struct SlowCompilationEvents;
class CIhmDlgAnim;

// Set when the user cancelled the work the dialog shows.
extern std::atomic<int> g_bWorkCancelled;
// The work dialog constructed last; cleared by its destructor.
extern CIhmDlgAnim* g_pDlgAnim;

class CIhmDlgAnim : public CBaseDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 412;
    static constexpr int kAnimation = 8259;
    static constexpr int kText = 8260;
    static constexpr int kCancel = 8578;
    static constexpr int kTimerMs = 300;
    static constexpr std::uint32_t kDefaultText = 36267;
    static constexpr std::uint32_t kAcceleratedWarning = 37701;

    struct CompactLayout {
        QSize dialog;
        QPoint text;
        QPoint cancel;
    };
    // The compact layout from the dialog's size and the controls' sizes.
    static CompactLayout ComputeCompactLayout(QSize dialog, QSize text, QSize cancel);
    // What Cancel asks of the running compilation (the compiler bridge's stop
    // unless replaced).
    static void SetStopRequester(std::function<void()> requester);

    CIhmDlgAnim(QWidget* parent, bool compact, bool showCancel);
    ~CIhmDlgAnim() override;

    // The work's completion event, set by the caller (not owned).
    k52::platform::Event* m_hDone = nullptr;
    QString m_strText;

    bool OnCommand(int id) override;
    // One tick of the 300 ms timer: the question, then the completion.
    void OnTimer();
    QTimer& Timer() { return m_timer; }

protected:
    bool OnInitDialog() override;
    // Escape and the close box cancel the work as the button does.
    void OnCancel() override { CancelWork(); }
    void OnOK() override {}

private:
    void CancelWork();
    void AskQuestion();

    bool m_bPlaying = false;
    bool m_bCompact;
    bool m_bShowCancel;
    std::shared_ptr<SlowCompilationEvents> m_events;
    QTimer m_timer;
};
