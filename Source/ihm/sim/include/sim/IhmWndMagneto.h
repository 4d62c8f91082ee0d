// The simulated-time control: keeps the simulated controller's calendar
// clock in view and in hand while a project simulates its program. It sets
// the clock to the local time when the simulation starts, jumps it to just
// before the program's next switching time, and trims from the monitor
// thread the cycles per step so that the clock lands on the period's end.
// The edit frame hosts it in its dialog bar 59451 (child 438).
#pragma once

#include <functional>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "connexion/IhmMonitorThread.h"
#include "sim/SimulatedTime.h"

class CIhmMagnetoControlWnd;
class CIhmMagnetoDisplayWnd;
class CIhmProjetDoc;

class CIhmWndMagneto : public QWidget, public IMonitorSimulatedTime {
    Q_OBJECT
public:
    static constexpr int kChildId = 438;
    static constexpr int kTickMs = 100;
    enum Action { kStartTicks = 1, kRun = 2, kStop = 3, kPause = 4, kPowerCut = 5, kStopAll = 6 };

    // What the control asks of the workshop.
    struct Links {
        std::function<CIhmProjetDoc*()> activeDocument;
        std::function<int()> simuCycleCount;   // the session's cycles per step
        std::function<int()> refreshPeriodMs;  // the session's refresh period
        std::function<void()> sendSimuCycleCount;
        // The loader's cycle order to a destination, with its 5 bytes.
        std::function<void(int destination, const std::uint8_t* record)> writeCycles;
        std::function<void()> toggleSimuRunStop;
        std::function<void(unsigned)> command;  // to the main window
        std::function<QDateTime()> now;
        // The switching times of the document's time programs.
        std::function<std::vector<TimeEvent>(CIhmProjetDoc&)> timePrograms;
    };

    explicit CIhmWndMagneto(Links links, QWidget* parent = nullptr);
    ~CIhmWndMagneto() override;

    int DoAction(int code);
    void ResetPeriod();
    void SetDateFormat(int format);
    // The document whose monitor thread holds the clock (null: none).
    void SetSimulatedDocument(CIhmProjetDoc* document);
    // A document going away: the control forgets it and stops ticking.
    void ForgetDocument(const CIhmProjetDoc* document);
    bool SetSimulatorClock(const QDateTime& date);
    bool GetSimulatedClock(QDateTime& date) const;
    void SetAcceleration(std::uint32_t count);
    void SendCycleSettings(int cycles, std::uint32_t coefficient);
    // The tick of the timer; the next-event button.
    void OnTick();
    void NextEvent();
    void OnChildEvent(int code);

    bool IsTicking() const { return m_timer.isActive(); }
    CSimulatedTimeState& State() { return m_state; }
    CIhmMagnetoDisplayWnd* Display() const { return m_display; }
    CIhmMagnetoControlWnd* Strip() const { return m_strip; }

    // --- the monitor thread's side
    void MagnetoAdjustTiming() override;
    int GetCyclesPerTick() override;
    bool IsAccelerated() override { return false; }

private:
    IDocSessionMonitor* SimulatedMonitor() const;

    Links m_links;
    CSimulatedTimeState m_state;
    CIhmMagnetoDisplayWnd* m_display;
    CIhmMagnetoControlWnd* m_strip;
    QTimer m_timer;
    // The simulated document's monitor thread, under the state's rules.
    mutable std::mutex m_monitorLock;
    CIhmProjetDoc* m_document = nullptr;
};
