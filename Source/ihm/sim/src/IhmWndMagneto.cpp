/*
 * Ties the control strip and the date display to a simulated document and its clock. Actions come
 * in through DoAction, clicks through OnChildEvent, and the timer calls OnTick, which reads the
 * clock from the document's session monitor and shows it. Pacing values are shared through
 * m_state, changed by Update and read as a copy by Get, while m_document is guarded by
 * m_monitorLock. The calls to the rest of the program go through m_links, whose entries may be
 * empty and are tested before use.
 */
#include "sim/IhmWndMagneto.h"

#include "doc/IhmProjetDoc.h"
#include "sim/IhmMagnetoControlWnd.h"
#include "sim/IhmMagnetoDisplayWnd.h"

namespace {
constexpr int kWidth = 356;
constexpr int kHeight = 155;
constexpr int kDisplayTop = 54;
constexpr qint64 kPeriodDays = 7;
constexpr int kDestLadderSimulator = 4;
constexpr int kJumpAheadSeconds = 3;
}  // namespace

CIhmWndMagneto::CIhmWndMagneto(Links links, QWidget* parent)
    : QWidget(parent), m_links(std::move(links)), m_display(new CIhmMagnetoDisplayWnd(this)),
      m_strip(new CIhmMagnetoControlWnd(this))
{
    setObjectName(QString::number(kChildId));
    // Its children are placed by hand: whatever holds it shows it whole.
    setMinimumSize(kWidth, kHeight);
    resize(kWidth, kHeight);
    m_strip->move(0, 0);
    m_display->move(4, kDisplayTop + 6);
    m_strip->SetEventSink([this](int code) { OnChildEvent(code); });
    m_strip->SetCommandSink([this](unsigned command) {
        if (m_links.command)
            m_links.command(command);
    });
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &CIhmWndMagneto::OnTick);
    m_state.Update([](CSimulatedTimeState::Snapshot& s) { s.coefficient = 1; });
    // Registered last, when the children, sinks and state are ready for whoever uses the pointer.
    CIhmMonitorThread::SetSimulatedTime(this);
}

CIhmWndMagneto::~CIhmWndMagneto()
{
    // Withdrawn first, before the document is dropped and the members are destroyed.
    CIhmMonitorThread::SetSimulatedTime(nullptr);
    SetSimulatedDocument(nullptr);
}

void CIhmWndMagneto::SetSimulatedDocument(CIhmProjetDoc* document)
{
    std::lock_guard guard(m_monitorLock);
    m_document = document;
}

// Does nothing for a document other than the one held, so closing another document leaves the
// simulation running. The inner block releases the lock before the timer and the state are
// touched.
void CIhmWndMagneto::ForgetDocument(const CIhmProjetDoc* document)
{
    {
        std::lock_guard guard(m_monitorLock);
        if (m_document != document)
            return;
        m_document = nullptr;
    }
    m_timer.stop();
    m_state.Update([](CSimulatedTimeState::Snapshot& s) { s.running = false; });
}

// Gives null without a document, and callers have to test for it.
IDocSessionMonitor* CIhmWndMagneto::SimulatedMonitor() const
{
    std::lock_guard guard(m_monitorLock);
    return m_document ? GetSessionMonitor(*m_document) : nullptr;
}

void CIhmWndMagneto::ResetPeriod()
{
    QDateTime now = m_links.now ? m_links.now() : QDateTime::currentDateTime();
    // Drops the milliseconds: 14:07:09.350 becomes 14:07:09, the finest step the display shows.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    m_state.Update([&now](CSimulatedTimeState::Snapshot& s) {
        s.periodStart = now;
        s.periodEnd = now.addDays(kPeriodDays);
    });
    m_display->SetDate(now);
    // The result is ignored: without a monitor the display still takes the new date, but no clock
    // is written.
    SetSimulatorClock(now);
}

void CIhmWndMagneto::SetDateFormat(int format)
{
    m_display->SetDateFormat(format);
}

bool CIhmWndMagneto::SetSimulatorClock(const QDateTime& date)
{
    IDocSessionMonitor* monitor = SimulatedMonitor();
    if (!monitor)
        return false;
    // Starts from the monitor's present record, puts the date into it and hands the whole record
    // back.
    DocMonitorClock record = monitor->GetClock();
    WriteClockDate(record, date);
    monitor->SetClockToWrite(record);
    return true;
}

// On false, date is left as the caller passed it.
bool CIhmWndMagneto::GetSimulatedClock(QDateTime& date) const
{
    IDocSessionMonitor* monitor = SimulatedMonitor();
    if (!monitor)
        return false;
    date = ReadClockDate(monitor->GetClock());
    return true;
}

// Sets only the requested coefficient. coefficientInUse takes it over at the next OnTick that gets
// as far as its update, or at the next kRun.
void CIhmWndMagneto::SetAcceleration(std::uint32_t count)
{
    // The session's own count goes to the simulator: the steps start afresh.
    m_state.Update([count](CSimulatedTimeState::Snapshot& s) {
        s.coefficient = count;
        s.cyclesSent = 0;
    });
    m_state.RestartPacing();
    if (m_links.sendSimuCycleCount)
        m_links.sendSimuCycleCount();
}

void CIhmWndMagneto::SendCycleSettings(int cycles, std::uint32_t coefficient)
{
    if (!m_links.writeCycles)
        return;
    // Cycles in one byte, then the coefficient in 32 bits, big-endian.
    const std::uint8_t record[5] = {static_cast<std::uint8_t>(cycles), static_cast<std::uint8_t>(coefficient >> 24),
                                    static_cast<std::uint8_t>(coefficient >> 16),
                                    static_cast<std::uint8_t>(coefficient >> 8),
                                    static_cast<std::uint8_t>(coefficient)};
    m_links.writeCycles(m_state.Get().destination, record);
}

// Gives 0 for the codes handled here and code - 1 for all others.
int CIhmWndMagneto::DoAction(int code)
{
    switch (code) {
    case kStartTicks:
        m_timer.start();
        return 0;
    case kRun: {
        // A second run is ignored while one is on, so the document and the pacing values taken at
        // its start are kept.
        if (m_state.Get().running)
            return 0;
        CIhmProjetDoc* document = m_links.activeDocument ? m_links.activeDocument() : nullptr;
        SetSimulatedDocument(document);
        const int cycles = m_links.simuCycleCount ? m_links.simuCycleCount() : 0;
        const int refresh = m_links.refreshPeriodMs ? m_links.refreshPeriodMs() : 0;
        // Destination, cycles and periods change in a single Update, so they are set together.
        // Without a document the destination is kDestLadderSimulator and the cycle period -1.
        m_state.Update([&](CSimulatedTimeState::Snapshot& s) {
            s.running = true;
            s.refreshPeriodMs = refresh;
            s.destination = document && document->GetProgramType() == static_cast<int>(kDocProgramFbd)
                                ? kDocDestSimulator
                                : kDestLadderSimulator;
            s.cyclesPerStep = cycles;
            s.coefficientInUse = s.coefficient;
            s.cyclePeriodMs = document ? static_cast<std::int64_t>(document->GetProgramCycleMs()) : -1;
        });
        SetAcceleration(1);
        m_strip->SetRunning();
        m_display->SetRunState();
        return 0;
    }
    case kStop:
        // Neither the timer nor the document is touched: ticks go on and keep showing the clock.
        m_state.Update([](CSimulatedTimeState::Snapshot& s) { s.running = false; });
        m_strip->SetStopped();
        m_display->SetStopState();
        SetAcceleration(1);
        return 0;
    case kPause:
        m_state.RestartPacing();
        // Pausing is a flip of the timer, not a set state, so each pause needs its matching second
        // call. The strip and the display are flipped along with it and must start in step.
        m_timer.isActive() ? m_timer.stop() : m_timer.start();
        m_strip->TogglePause();
        m_display->TogglePause();
        return 0;
    case kPowerCut:
        m_state.RestartPacing();
        m_timer.isActive() ? m_timer.stop() : m_timer.start();
        m_strip->TogglePowerCut();
        m_display->TogglePowerCut();
        return 0;
    case kStopAll:
        m_timer.stop();
        m_display->SetStopState();
        SetAcceleration(1);
        return 0;
    default:
        return code - 1;
    }
}

void CIhmWndMagneto::OnTick()
{
    QDateTime clock;
    // Without a monitor or a valid date the tick ends here, and the display keeps its last date.
    if (!GetSimulatedClock(clock) || !clock.isValid())
        return;
    m_state.Update([](CSimulatedTimeState::Snapshot& s) { s.endReached = false; });
    if (!m_links.activeDocument || !m_links.activeDocument())
        return;
    const int cycles = m_links.simuCycleCount ? m_links.simuCycleCount() : 0;
    const int refresh = m_links.refreshPeriodMs ? m_links.refreshPeriodMs() : 0;
    m_state.Update([cycles, refresh](CSimulatedTimeState::Snapshot& s) {
        // Read again at each tick, so changes to these settings take effect during a run.
        s.cyclesPerStep = cycles;
        s.refreshPeriodMs = refresh;
        s.coefficientInUse = s.coefficient;
    });
    m_display->SetDate(clock);
    // Needs the date stored by SetDate just before; it redraws only the characters that changed.
    m_display->DrawDate();
}

// Jumps to shortly before the next time event, counted from the date on display, for FBD programs
// only. An event at 08:00:00 moves the clock to 07:59:57, which lets the run pass through the
// switching moment.
void CIhmWndMagneto::NextEvent()
{
    CIhmProjetDoc* document = m_links.activeDocument ? m_links.activeDocument() : nullptr;
    if (!document || document->GetProgramType() != static_cast<int>(kDocProgramFbd) || !m_links.timePrograms)
        return;
    const QDateTime shown = m_display->GetDate();
    const std::optional<QDateTime> best = NextTimeEvent(shown, m_links.timePrograms(*document));
    if (!best)
        return;
    const QDateTime jump = best->addSecs(-kJumpAheadSeconds);
    // Never jumps backwards or on the spot: with 07:59:58 shown and an event at 08:00:00, the
    // target 07:59:57 is already past and nothing happens.
    if (jump <= shown)
        return;
    m_display->SetDate(jump);
    SetSimulatorClock(jump);
}

void CIhmWndMagneto::OnChildEvent(int code)
{
    if (code == CIhmMagnetoControlWnd::kEventNextEvent) {
        NextEvent();
    } else if (code == CIhmMagnetoControlWnd::kEventPause) {
        m_state.RestartPacing();
        // Only the display is flipped here, since the strip has already toggled itself in its
        // click handler; the kPause action has to flip both.
        m_display->TogglePause();
        m_timer.isActive() ? m_timer.stop() : m_timer.start();
        if (m_links.toggleSimuRunStop)
            m_links.toggleSimuRunStop();
    }
}

void CIhmWndMagneto::MagnetoAdjustTiming()
{
    SimulatedTimeLinks links;
    links.clock = [this] {
        // Stays an invalid QDateTime when there is no monitor to read, which is how the pacing
        // code gets to see a missing clock.
        QDateTime clock;
        GetSimulatedClock(clock);
        return clock;
    };
    links.send = [this](int cycles, std::uint32_t coefficient) { SendCycleSettings(cycles, coefficient); };
    // The pacing itself is done by m_state; this object only lends it the clock and the way to
    // send.
    m_state.MagnetoAdjustTiming(links);
}

int CIhmWndMagneto::GetCyclesPerTick()
{
    return m_state.Get().cyclesPerStep;
}
