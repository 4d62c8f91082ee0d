// The simulated controller's calendar clock as the workshop keeps it: the
// clock record's date bytes, the span between two dates, the next switching
// time of the program's time programs, and the state shared by the clock
// window and the monitor thread, which trims the cycles per step so that the
// simulated clock lands on the end of the simulation period.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <QDateTime>

#include "doc/DocTargetHosts.h"

struct TimeProgEntry;

// Dates are local; two dates are equal when less than half a second apart.
bool SameSimulatedDate(const QDateTime& a, const QDateTime& b);

// Bytes 0-6 of the clock record from a date, the rest left as they are.
void WriteClockDate(DocMonitorClock& record, const QDateTime& date);
// The date of bytes 0, 1, 2, 4, 5 and 6; invalid when they form none.
QDateTime ReadClockDate(const DocMonitorClock& record);

// Whole seconds from a to b; across more than one year boundary the years
// between count in whole hours.
std::int64_t SecondsBetween(const QDateTime& a, const QDateTime& b);

// One switching time of a time program.
struct TimeEvent {
    enum class Kind { Yearly, Monthly, Dated, Weekly };
    Kind kind = Kind::Dated;
    int year = 0;  // two digits (dated)
    int month = 0;
    int day = 0;
    std::uint8_t weeks = 0;     // bit k: week k of the month (weekly)
    std::uint8_t weekdays = 0;  // bit j: weekday j, Monday 0 (weekly)
    int hour = 0;
    int minute = 0;
};
// The event of a time-program entry as the block's parameters hold it.
TimeEvent ToTimeEvent(const TimeProgEntry& entry);
// The earliest switching time after `shown`, or none.
std::optional<QDateTime> NextTimeEvent(const QDateTime& shown, const std::vector<TimeEvent>& events);

// What the state asks of the outside when it trims the cycles.
struct SimulatedTimeLinks {
    // The simulated clock as last read (invalid when there is none).
    std::function<QDateTime()> clock;
    // Sends cycles per step and the coefficient to the simulator.
    std::function<void(int cycles, std::uint32_t coefficient)> send;
    // The wall clock in milliseconds (none: the steady clock).
    std::function<std::int64_t()> nowMs;
};

// The state of the simulated time, shared by the user-interface thread and
// the monitor thread; every field is read and written under its lock.
class CSimulatedTimeState {
public:
    struct Snapshot {
        bool running = false;
        int destination = kDocDestSimulator;
        int cyclesPerStep = 0;
        std::uint32_t coefficient = 1;
        std::uint32_t coefficientInUse = 1;
        std::int64_t cyclePeriodMs = -1;
        QDateTime periodStart;
        QDateTime periodEnd;
        bool endReached = false;
        // The session's refresh period: the simulation runs cyclesPerStep
        // cycles in each (0: one cycle per cycle period, real time).
        std::int64_t refreshPeriodMs = 0;
        // Keeping to the wall clock: when the last step was taken (-1: the
        // next one starts afresh), the wall time owed to or by the steps (ms
        // times the cycles of one refresh period, so that no rounding is
        // lost), and the cycles last sent (0: the session's own count).
        std::int64_t lastStepMs = -1;
        std::int64_t owed = 0;
        int cyclesSent = 0;
    };

    Snapshot Get() const;
    void Update(const std::function<void(Snapshot&)>& change);

    // On the monitor thread before each simulator step: 1 when it may go on,
    // 0 at the end of the period. Each step runs the cycles due for the wall
    // time since the step before, at the rate the person set (cycles per
    // step in each refresh period), so that the simulated clock keeps that
    // pace whatever the exchanges and the sleeps of the monitor's cycles take.
    int MagnetoAdjustTiming(const SimulatedTimeLinks& links);
    // The next step starts afresh: after a run, a stop or a pause, the time
    // spent without steps is not owed.
    void RestartPacing();

    // A gap between two steps longer than this is a pause, not a delay.
    static constexpr std::int64_t kLongestCatchUpMs = 2000;
    // The simulator takes its cycles per step in one byte.
    static constexpr std::int64_t kMaxCyclesPerStep = 255;

private:
    static std::int64_t SteadyMs();
    // The cycles of the next step, from the wall time since the last one.
    std::int64_t PacedCycles(const Snapshot& state, std::int64_t now);
    void Send(const SimulatedTimeLinks& links, int cycles, std::uint32_t coefficient);

    mutable std::mutex m_lock;
    Snapshot m_state;
};
