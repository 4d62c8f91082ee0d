/*
 * Shows a small window while a compile runs elsewhere, and ends it when that work is done. A timer
 * drives everything: each tick polls one event by which the worker asks a question, then another,
 * m_hDone, that marks the end. The user's decisions travel back through g_bWorkCancelled, a stop
 * request and options written to the current document. The constructor publishes the shared
 * events, so the dialog must exist before the worker looks for them.
 */
#include "dialogs/IhmDlgAnim.h"

#include <QLabel>
#include <QPushButton>

#include "app/BaseRessources.h"
#include "base/BaseUserInteraction.h"
#include "connexion/ProgressState.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/IhmDlgCompilationLente.h"
#include "dll/DllDC42.h"
#include "dll/DllGestDll.h"
#include "doc/DocHosts.h"
#include "doc/IhmProjetDoc.h"
#include "platform/MessageBox.h"

// Cleared by each new dialog, set to 1 by a cancel, and read when the work ends to choose between
// kIdCancel and kIdOk.
std::atomic<int> g_bWorkCancelled{0};
CIhmDlgAnim* g_pDlgAnim = nullptr;

namespace {

constexpr std::uint32_t kTextCancel = 36016;
constexpr QSize kDialogSize{320, 140};
constexpr std::uint32_t kOptionRefused = 1;
constexpr std::uint32_t kOptionAccepted = 2;

// A function-local static is built on first use, so a requester can be set at any point of
// start-up.
std::function<void()>& StopRequester()
{
    static std::function<void()> requester;
    return requester;
}

// A requester that has been set replaces the call to the compiler library entirely. With neither a
// requester nor a loaded compiler, the request does nothing.
void RequestCompileStop()
{
    if (StopRequester()) {
        StopRequester()();
        return;
    }
    CDllGestDll* libraries = GetGestDll();
    if (CDllDC42* compiler = libraries ? libraries->GetDllCompilateur() : nullptr)
        compiler->RequestStop();
}

CIhmProjetDoc* CurrentDocument()
{
    IDocMainFrame* frame = GetDocServices().mainFrame;
    return frame ? frame->GetCurrentDoc() : nullptr;
}

}  // namespace

// Integer division throughout. For a 320x140 dialog, a 100x16 text and an 80x24 button: the dialog
// becomes 320x70, the text goes to (110, 15) since 140 / 3 is 46, and the button to (120, 34).
CIhmDlgAnim::CompactLayout CIhmDlgAnim::ComputeCompactLayout(QSize dialog, QSize text, QSize cancel)
{
    const int width = dialog.width(), height = dialog.height();
    CompactLayout layout;
    layout.dialog = QSize(width, height / 2);
    layout.text = QPoint((width - text.width()) / 2, (height / 3 - text.height()) / 2);
    layout.cancel = QPoint((width - cancel.width()) / 2, (2 * (height / 3) - cancel.height()) / 2);
    return layout;
}

void CIhmDlgAnim::SetStopRequester(std::function<void()> requester)
{
    StopRequester() = std::move(requester);
}

CIhmDlgAnim::CIhmDlgAnim(QWidget* parent, bool compact, bool showCancel)
    : CBaseDialog(kTemplate, parent), m_bCompact(compact), m_bShowCancel(showCancel),
      m_events(std::make_shared<SlowCompilationEvents>())
{
    g_bWorkCancelled.store(0);
    g_pDlgAnim = this;
    SetSlowCompilationEvents(m_events);
    m_timer.setInterval(kTimerMs);
    connect(&m_timer, &QTimer::timeout, this, &CIhmDlgAnim::OnTimer);
}

CIhmDlgAnim::~CIhmDlgAnim()
{
    if (g_pDlgAnim == this)
        g_pDlgAnim = nullptr;
    // Only its own events are withdrawn: a newer dialog may have published others meanwhile.
    if (GetSlowCompilationEvents() == m_events)
        SetSlowCompilationEvents(nullptr);
    // A compile worker still waiting takes the end as "no".
    m_events->answered.Set();
}

bool CIhmDlgAnim::OnInitDialog()
{
    g_pDlgAnim = this;
    setWindowTitle(AppCaption());
    resize(kDialogSize);
    auto* animation = new QLabel(this);
    auto* text = new QLabel(m_strText.isEmpty() ? LoadShellString(kDefaultText) : m_strText, this);
    text->setAlignment(Qt::AlignCenter);
    // No Qt layout manages this window, so text and button must take their final sizes before
    // ComputeCompactLayout reads them.
    text->adjustSize();
    auto* cancel = new QPushButton(LoadShellString(kTextCancel), this);
    cancel->adjustSize();
    SetControl(kAnimation, animation);
    SetControl(kText, text);
    SetControl(kCancel, cancel);
    // The callers always ask for the compact layout; without it the same
    // window shows, animation control left empty.
    if (m_bCompact) {
        animation->hide();
        const CompactLayout layout = ComputeCompactLayout(size(), text->size(), cancel->size());
        resize(layout.dialog);
        text->move(layout.text);
        cancel->move(layout.cancel);
        cancel->setVisible(m_bShowCancel);
    }
    m_timer.start();
    m_bPlaying = false;
    return CBaseDialog::OnInitDialog();
}

bool CIhmDlgAnim::OnCommand(int id)
{
    if (id == kCancel) {
        CancelWork();
        return true;
    }
    return CBaseDialog::OnCommand(id);
}

void CIhmDlgAnim::CancelWork()
{
    // The dialog stays until the work has ended.
    RequestCompileStop();
    g_bWorkCancelled.store(1);
}

void CIhmDlgAnim::AskQuestion()
{
    // DoModal runs its own event loop. With the timer left running, OnTimer could ask a second
    // time or end this dialog beneath the open question.
    m_timer.stop();
    QWidget* cancel = GetDlgItem(kCancel);
    if (cancel)
        cancel->setEnabled(false);
    CIhmDlgCompilationLente question(this);
    const int answer = question.DoModal();
    CIhmProjetDoc* document = CurrentDocument();
    if (answer == CIhmDlgCompilationLente::kYes) {
        // Yes counts only once the warning is confirmed. Backing out of it stores the same option
        // as No, and the compile goes on.
        const int warned = k52::platform::AppMessageBox(LoadShellString(kAcceleratedWarning), k52::platform::kMbOkCancel);
        if (warned == k52::ui::kIdOk) {
            if (document) {
                document->SetCompileOption(kOptionAccepted);
                document->SetModifiedFlag();
                document->SetRecompileRequested(true);
            }
            RequestCompileStop();
            g_bWorkCancelled.store(1);
        } else if (document) {
            document->SetCompileOption(kOptionRefused);
            document->SetModifiedFlag();
        }
    } else if (answer == CIhmDlgCompilationLente::kNo) {
        if (document) {
            document->SetCompileOption(kOptionRefused);
            document->SetModifiedFlag();
        }
    } else {
        // Any answer other than yes or no stops the compile and leaves the document's options
        // alone.
        RequestCompileStop();
        g_bWorkCancelled.store(1);
    }
    if (cancel)
        cancel->setEnabled(true);
    m_timer.start();
    // Reset comes before Set: once released, the worker may raise a new question, which a later
    // Reset would wipe out.
    m_events->question.Reset();
    m_events->answered.Set();
}

void CIhmDlgAnim::OnTimer()
{
    // A zero wait only polls, so the window keeps painting.
    if (m_events->question.Wait(std::chrono::milliseconds(0)))
        AskQuestion();
    if (m_hDone && m_hDone->Wait(std::chrono::milliseconds(0))) {
        m_timer.stop();
        EndDialog(g_bWorkCancelled.load() ? k52::ui::kIdCancel : k52::ui::kIdOk);
    }
}
