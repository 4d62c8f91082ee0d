/*
 * Shows a firmware update's progress and keeps the window responsive until a done event is set.
 * Unlike a polled display, the counts are pushed in through SetTotal, Advance and
 * FirmwareProgress, while the timer only watches for the end. Values are kept in fields, so they
 * may arrive before the controls exist. CIhmFirmwareProgressUi owns the dialog: Open creates it,
 * RunUntil may run it for one event after another, and Close deletes it.
 */
#include "dialogs/IhmDlgAttenteProgressMAJFirmware.h"

#include <algorithm>

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "base/BaseUserInteraction.h"
#include "connexion/ProgressState.h"
#include "controls/IhmCtrlProgress.h"
#include "dialogs/DialogHelpers.h"
#include "platform/ui/ModalRun.h"

namespace {
// Returns a reference to the pointer, so the constructor and destructor can assign through it.
CIhmDlgAttenteProgressMAJFirmware*& CurrentDialog()
{
    static CIhmDlgAttenteProgressMAJFirmware* current = nullptr;
    return current;
}

// The images folder's animation first, else the built-in one.
QString AnimationFile(std::uint32_t number)
{
    if (const CBaseRessources* ressources = GetBaseRessources())
        return CRessourcePictures(*ressources).OpenAnimation(number);
    // The number is padded to four digits: 57 gives ":/k52/animations/0057.gif". An empty result
    // means that no movie is created.
    const QString builtIn = QStringLiteral(":/k52/animations/%1.gif").arg(number, 4, 10, QLatin1Char('0'));
    return QFileInfo::exists(builtIn) ? builtIn : QString();
}
}  // namespace

CIhmDlgAttenteProgressMAJFirmware::CIhmDlgAttenteProgressMAJFirmware(QWidget* parent, const QString& title)
    : CBaseDialog(kTemplate, parent), m_title(title.isEmpty() ? LoadShellString(kDefaultText) : title),
      m_text(m_title)
{
    CurrentDialog() = this;
    // From here on the shared progress state can reach this dialog as its firmware host; the
    // destructor withdraws it only if no newer dialog has taken its place.
    GetProgressState().SetFirmwareHost(this);
    m_timer.setInterval(kTimerMs);
    connect(&m_timer, &QTimer::timeout, this, &CIhmDlgAttenteProgressMAJFirmware::OnTimer);
}

CIhmDlgAttenteProgressMAJFirmware::~CIhmDlgAttenteProgressMAJFirmware()
{
    if (CurrentDialog() == this) {
        CurrentDialog() = nullptr;
        GetProgressState().SetFirmwareHost(nullptr);
    }
}

CIhmDlgAttenteProgressMAJFirmware* CIhmDlgAttenteProgressMAJFirmware::Current()
{
    return CurrentDialog();
}

namespace {
constexpr std::uint32_t kFirmwareNoStopText = 41239;  // "Un transfert commencé ne peut pas être interrompu."
}

bool CIhmDlgAttenteProgressMAJFirmware::OnInitDialog()
{
    QGuiApplication::restoreOverrideCursor();
    // The caption every box of the program has.
    setWindowTitle(AppCaption());
    auto* text = new QLabel(m_text, this);
    text->setAlignment(Qt::AlignCenter);
    m_bar = new CIhmCtrlProgress(this);
    m_bar->setMinimumSize(260, 22);
    auto* warning = new QLabel(m_warning, this);
    m_animation = new QLabel(this);
    m_animation->setAlignment(Qt::AlignCenter);
    const QString animation = AnimationFile(kAnimationResource);
    if (!animation.isEmpty()) {
        m_movie = new QMovie(animation, QByteArray(), this);
        m_animation->setMovie(m_movie);
    }
    // The animation appears only during a reconnection, when SetReconnection turns it on.
    m_animation->hide();
    SetControl(kText, text);
    SetControl(kBar, m_bar);
    SetControl(kWarning, warning);
    SetControl(kAnimation, m_animation);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_animation);
    layout->addWidget(m_bar);
    layout->addWidget(warning);
    // Nothing stops the update once it sends: the person is told so.
    auto* noStop = new QLabel(LoadShellString(kFirmwareNoStopText), this);
    noStop->setAlignment(Qt::AlignCenter);
    layout->addWidget(noStop);
    ShowBar(false);
    m_timer.start();
    return CBaseDialog::OnInitDialog();
}

void CIhmDlgAttenteProgressMAJFirmware::ShowText(const QString& text)
{
    m_text = text;
    if (auto* label = Item<QLabel>(kText))
        label->setText(m_text);
}

void CIhmDlgAttenteProgressMAJFirmware::SetReconnection(bool on)
{
    // Leaving the reconnection brings back m_title, which is kept apart from the text on display
    // for this purpose.
    ShowText(on ? LoadShellString(kReconnectionText) : m_title);
    if (!m_animation)
        return;
    m_animation->setVisible(on);
    if (m_movie) {
        if (on)
            m_movie->start();
        else
            m_movie->stop();
    }
}

void CIhmDlgAttenteProgressMAJFirmware::SetTotal(std::uint32_t total)
{
    m_total = total;
    ShowBar(false);
}

void CIhmDlgAttenteProgressMAJFirmware::Advance(std::uint32_t count)
{
    // The loader has counted the part's blocks as it sent them: its end is a
    // position, not more bytes.
    m_partsEnd += count;
    m_position = std::max(m_position, m_partsEnd);
    ShowBar(false);
}

// A total of 0 means "keep the known one", and the call is dropped if none is known yet. In mode 1
// position is absolute and can't move the bar back; in other modes it is an amount to add.
void CIhmDlgAttenteProgressMAJFirmware::FirmwareProgress(std::int32_t total, std::uint32_t position,
                                                         std::uint32_t attempt, std::int32_t mode)
{
    if (total != 0)
        m_total = static_cast<std::uint32_t>(total);
    else if (m_total == 0)
        return;
    // Only a rise in the attempt number marks a retry. Going from attempt 1 to 2 adds nothing,
    // shows the warning and repaints at once; a further call with attempt 2 counts again, and a
    // return to 1 clears the warning.
    const bool retry = attempt > m_lastAttempt;
    // A block sent again is not counted twice.
    if (!retry) {
        if (mode == 1)
            m_position = std::max(m_position, position);
        else
            m_position += position;
    }
    if (attempt != m_lastAttempt) {
        m_warning = attempt < 2 ? QString()
                                : FormatText(LoadShellString(kRetryWarning), {QString::number(attempt)});
        if (auto* warning = Item<QLabel>(kWarning))
            warning->setText(m_warning);
        m_lastAttempt = attempt;
    }
    ShowBar(retry);
}

void CIhmDlgAttenteProgressMAJFirmware::ShowBar(bool repaintNow)
{
    // Before OnInitDialog there is no bar; the first ShowBar there picks up what the fields hold.
    if (!m_bar)
        return;
    // The range first: the bar holds no position beyond its range.
    m_bar->InitRange(m_total);
    m_bar->SetPos(m_position);
    if (repaintNow)
        m_bar->repaint();
    else
        m_bar->update();
}

void CIhmDlgAttenteProgressMAJFirmware::SetDoneEvent(k52::platform::Event* done)
{
    // Clearing the countdown as well lets the same dialog wait for a new event after an earlier
    // one.
    m_done = done;
    m_ending = false;
    m_countdown = 0;
}

int CIhmDlgAttenteProgressMAJFirmware::RunUntilDone(k52::platform::Event& done)
{
    SetDoneEvent(&done);
    Initialise();
    // Started here too, because every run stops the timer on its way out.
    m_timer.start();
    const int result = k52::ui::RunModal(*this);
    m_timer.stop();
    // The event belongs to the caller and may be gone after the return, so the pointer isn't kept.
    m_done = nullptr;
    return result;
}

void CIhmDlgAttenteProgressMAJFirmware::OnTimer()
{
    // Once the end has been seen, the event is not polled again; the window just stays for the
    // remaining ticks.
    if (m_ending) {
        if (--m_countdown <= 0) {
            m_ending = false;
            EndDialog(k52::ui::kIdOk);
        }
        return;
    }
    if (m_done && m_done->Wait(std::chrono::milliseconds(0))) {
        m_ending = true;
        m_countdown = kTicksAfterDone;
    }
}

CIhmFirmwareProgressUi::~CIhmFirmwareProgressUi()
{
    Close();
}

void CIhmFirmwareProgressUi::Open(const QString& title)
{
    // There is one dialog at a time: the previous one is deleted and unregistered before the next
    // registers itself.
    Close();
    m_dialog = new CIhmDlgAttenteProgressMAJFirmware(m_parent, title);
}

void CIhmFirmwareProgressUi::RunUntil(k52::platform::Event& done)
{
    // With a dialog the wait is a modal loop that still handles window events; without one the
    // calling thread simply blocks.
    if (m_dialog)
        m_dialog->RunUntilDone(done);
    else
        done.Wait();
}

void CIhmFirmwareProgressUi::SetTotal(std::uint32_t total)
{
    if (m_dialog)
        m_dialog->SetTotal(total);
}

void CIhmFirmwareProgressUi::Advance(std::uint32_t count)
{
    if (m_dialog)
        m_dialog->Advance(count);
}

void CIhmFirmwareProgressUi::SetReconnection(bool on)
{
    if (m_dialog)
        m_dialog->SetReconnection(on);
}

void CIhmFirmwareProgressUi::Refresh()
{
    // Shown through the pause before it closes: the person sees the update
    // still at work.
    if (m_dialog) {
        m_dialog->show();
        // Paints immediately instead of queueing the paint for an event loop.
        m_dialog->repaint();
    }
}

void CIhmFirmwareProgressUi::Close()
{
    delete m_dialog;
    // A null pointer turns the other methods into no-ops and makes a second Close harmless.
    m_dialog = nullptr;
}
