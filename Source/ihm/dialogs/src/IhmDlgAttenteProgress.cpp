/*
 * Shows a transfer's progress in a modal window while the transfer runs elsewhere. On each timer
 * tick the dialog takes a snapshot of the shared ProgressState and draws it, then polls m_hDone.
 * Normal completion fills the bar and holds it for a few ticks before closing with kIdOk; a cancel
 * waits for the same event and closes with kIdCancel. SetCancel has to be called before the window
 * is initialised, because the button is created only then.
 */
#include "dialogs/IhmDlgAttenteProgress.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "base/BaseUserInteraction.h"
#include "connexion/ProgressState.h"
#include "controls/IhmCtrlProgress.h"
#include "dialogs/DialogHelpers.h"
#include "platform/CodePage1252Qt.h"

CIhmDlgAttenteProgress* g_pDlgAttenteProgress = nullptr;

namespace {
constexpr std::uint32_t kProgressCancelText = 36016;  // "Annuler"
}

// A null pointer becomes a null QString, which makes the other constructor load the default text.
CIhmDlgAttenteProgress::CIhmDlgAttenteProgress(QWidget* parent, const char* text)
    : CIhmDlgAttenteProgress(parent, text ? k52::platform::DecodeCp1252(QByteArrayView(text)) : QString())
{
}

// The test is isNull, not isEmpty: an empty but non-null string is kept and shows a blank line.
CIhmDlgAttenteProgress::CIhmDlgAttenteProgress(QWidget* parent, const QString& text)
    : CBaseDialog(kTemplate, parent), m_strText(text.isNull() ? LoadShellString(kDefaultText) : text)
{
    g_pDlgAttenteProgress = this;
    m_timer.setInterval(kTimerMs);
    connect(&m_timer, &QTimer::timeout, this, &CIhmDlgAttenteProgress::OnTimer);
}

CIhmDlgAttenteProgress::~CIhmDlgAttenteProgress()
{
    // If a newer dialog has taken over the pointer, the shared state is serving that one and must
    // stay attached.
    if (g_pDlgAttenteProgress == this) {
        g_pDlgAttenteProgress = nullptr;
        GetProgressState().DetachDialog();
    }
}

bool CIhmDlgAttenteProgress::OnInitDialog()
{
    // Qt keeps override cursors on a stack; this pops one, and does nothing when the stack is
    // empty.
    QGuiApplication::restoreOverrideCursor();
    // The caption every box of the program has.
    setWindowTitle(AppCaption());
    auto* text = new QLabel(m_strText, this);
    text->setAlignment(Qt::AlignCenter);
    m_bar = new CIhmCtrlProgress(this);
    m_bar->setMinimumSize(260, 22);
    auto* warning = new QLabel(m_strWarning, this);
    auto* hidden = new QLabel(this);
    hidden->hide();
    SetControl(kText, text);
    SetControl(kBar, m_bar);
    SetControl(kWarning, warning);
    SetControl(kHiddenStatic, hidden);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_bar);
    layout->addWidget(warning);
    if (m_unstoppable) {
        auto* notice = new QLabel(LoadShellString(kNoStopNotice), this);
        notice->setAlignment(Qt::AlignCenter);
        SetControl(kNoStop, notice);
        layout->addWidget(notice);
    }
    if (m_cancel) {
        auto* cancel = new QPushButton(LoadShellString(kProgressCancelText), this);
        SetControl(kCancel, cancel);
        layout->addWidget(cancel, 0, Qt::AlignHCenter);
    }
    // The transfer may have told its total and first blocks before the
    // window opened: they show at once.
    GetProgressState().AttachDialog();
    m_timer.start();
    ShowProgress();
    return CBaseDialog::OnInitDialog();
}

void CIhmDlgAttenteProgress::ShowProgress()
{
    if (g_pDlgAttenteProgress != this || !m_bar)
        return;
    // One snapshot supplies warning, range and position, so that they belong to the same moment.
    const ProgressSnapshot progress = GetProgressState().Take();
    const QString warning = progress.warningAttempt == 0
                                ? QString()
                                : FormatText(LoadShellString(kRetryWarning), {QString::number(progress.warningAttempt)});
    if (warning != m_strWarning) {
        m_strWarning = warning;
        if (auto* warning = Item<QLabel>(kWarning))
            warning->setText(m_strWarning);
    }
    m_bar->InitRange(progress.barMaximum);
    m_bar->SetPos(progress.barPosition);
    if (progress.redrawNow)
        m_bar->repaint();
    else
        m_bar->update();
}

void CIhmDlgAttenteProgress::SetCancel(std::function<void()> cancel)
{
    m_cancel = std::move(cancel);
}

void CIhmDlgAttenteProgress::OnCancel()
{
    if (!m_cancel || m_cancelled)
        return;
    // Set before m_cancel runs, so a second cancel arriving during that call returns at once.
    m_cancelled = true;
    if (auto* button = Item<QPushButton>(kCancel))
        button->setEnabled(false);
    // The worker's calls end at once: the window goes with the event, not
    // before, since what the worker fills belongs to the caller till then.
    m_cancel();
}

void CIhmDlgAttenteProgress::OnTimer()
{
    // A cancel takes priority over the countdown below, and the bar is no longer refreshed.
    if (m_cancelled) {
        if (m_hDone && m_hDone->Wait(std::chrono::milliseconds(0))) {
            m_timer.stop();
            EndDialog(k52::ui::kIdCancel);
        }
        return;
    }
    if (m_bDone) {
        // With a count of 3, the dialog ends on the third tick after the one that saw the event.
        if (--m_nCountdown <= 0) {
            m_timer.stop();
            EndDialog(k52::ui::kIdOk);
        }
        return;
    }
    ShowProgress();
    if (m_hDone && m_hDone->Wait(std::chrono::milliseconds(0))) {
        // The last snapshot may fall short of the total, so the bar is forced to its end for the
        // countdown.
        if (m_bar)
            m_bar->SetPos(m_bar->GetMaximum());
        GetProgressState().FillBar();
        if (m_bar)
            m_bar->repaint();
        m_bDone = true;
        m_nCountdown = kTicksAfterDone;
    }
}
