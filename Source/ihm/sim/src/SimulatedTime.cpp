/*
 * Paces a simulated clock through a period and finds when time programs next act.
 * MagnetoAdjustTiming takes a copy of the shared state, compares the clock with the period's end,
 * lets PacedCycles turn elapsed real time into a number of cycles, and passes a changed number on
 * through Send. The state is read and written under one lock, while the links are called outside
 * it. The free functions stand apart from that state: they convert clock records and program
 * entries, count seconds, and search the earliest event after a given time.
 */
#include "sim/SimulatedTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "fct/FctTimeProg.h"

namespace {

constexpr int kYearBase = 2000;
constexpr int kLastWeek = 4;
constexpr int kSubtypeYearly = 0;
constexpr int kSubtypeMonthly = 1;
constexpr int kSubtypeDated = 2;

// Whole units of a span in milliseconds, rounded away from zero by half a unit.
std::int64_t WholeUnits(std::int64_t milliseconds, std::int64_t unit)
{
    // Division truncates towards zero, so a negative span is rounded as a positive one and
    // negated: with a unit of 1000, 1499 gives 1, 1500 gives 2 and -1500 gives -2.
    const std::int64_t half = unit / 2;
    return milliseconds >= 0 ? (milliseconds + half) / unit : -((-milliseconds + half) / unit);
}

QDateTime At(int year, int month, int day, int hour, int minute)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime(hour, minute));
}

void Keep(std::optional<QDateTime>& best, const QDateTime& candidate)
{
    // An invalid candidate is dropped here, so callers may pass the result of At unchecked.
    if (candidate.isValid() && (!best || candidate < *best))
        best = candidate;
}

// Days of week k of a month: 7k + 1 to 7k + 7, the last week ending with it.
std::pair<int, int> WeekDays(const QDate& month, int week)
{
    const int first = 7 * week + 1;
    // Week 4 takes what is left: days 29 to 31 in a month of 31, and an empty range, 29 to 28, in
    // a February of 28 days.
    const int last = week == kLastWeek ? month.daysInMonth() : std::min(7 * week + 7, month.daysInMonth());
    return {first, last};
}

// The first day of the weeks asked for that gives a time after `after` and
// before `best`.
bool SearchWeeks(const QDate& month, int fromWeek, int toWeek, int fromDay, const TimeEvent& event,
                 const QDateTime& after, std::optional<QDateTime>& best)
{
    // Days are tried in rising order, so the first hit is the earliest this event has here. When
    // `best` is already earlier the result is false, and no later day could beat it either.
    for (int week = fromWeek; week <= toWeek; ++week) {
        if (!(event.weeks & (1u << week)))
            continue;
        auto [first, last] = WeekDays(month, week);
        for (int day = std::max(first, fromDay); day <= last; ++day) {
            const QDate date(month.year(), month.month(), day);
            // Qt numbers Monday 1 to Sunday 7, so bit 0 of the mask is Monday and bit 6 Sunday.
            if (!(event.weekdays & (1u << (date.dayOfWeek() - 1))))
                continue;
            const QDateTime candidate(date, QTime(event.hour, event.minute));
            if (candidate > after && (!best || candidate < *best)) {
                best = candidate;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool SameSimulatedDate(const QDateTime& a, const QDateTime& b)
{
    // Two invalid dates count as the same; a valid and an invalid one differ.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return std::llabs(a.msecsTo(b)) < 500;
}

void WriteClockDate(DocMonitorClock& record, const QDateTime& date)
{
    // The date must be valid, as nothing is checked before the casts. The year is kept as its
    // distance from 2000, so 2024 is written as 24 and one byte reaches 2255.
    const QDate day = date.date();
    const QTime time = date.time();
    record[0] = static_cast<std::uint8_t>(time.second());
    record[1] = static_cast<std::uint8_t>(time.minute());
    record[2] = static_cast<std::uint8_t>(time.hour());
    record[3] = static_cast<std::uint8_t>(day.dayOfWeek() - 1);
    record[4] = static_cast<std::uint8_t>(day.day());
    record[5] = static_cast<std::uint8_t>(day.month());
    record[6] = static_cast<std::uint8_t>(day.year() - kYearBase);
}

QDateTime ReadClockDate(const DocMonitorClock& record)
{
    // The weekday in record[3] is not read, since the date determines it. Fields that form no real
    // date or time give an invalid QDateTime.
    const QDate day(kYearBase + record[6], record[5], record[4]);
    const QTime time(record[2], record[1], record[0]);
    if (!day.isValid() || !time.isValid())
        return {};
    return QDateTime(day, time);
}

std::int64_t SecondsBetween(const QDateTime& a, const QDateTime& b)
{
    const int yearA = a.date().year();
    const int yearB = b.date().year();
    // With at least one whole year between, the span is summed in three parts. From 2020 to 2022
    // the middle runs over 2021: 31535999 seconds, which count as 8759 hours.
    if (yearB - yearA > 1) {
        const QDateTime endOfA(QDate(yearA, 12, 31), QTime(23, 59, 59));
        const QDateTime startAfterA(QDate(yearA + 1, 1, 1), QTime(0, 0, 0));
        const QDateTime endBeforeB(QDate(yearB - 1, 12, 31), QTime(23, 59, 59));
        const QDateTime startOfB(QDate(yearB, 1, 1), QTime(0, 0, 0));
        // The years between count in whole hours of their span in seconds:
        // their last second short of the hour is dropped, never rounded up.
        const std::int64_t middleHours = WholeUnits(startAfterA.msecsTo(endBeforeB), 1000) / 3600;
        return WholeUnits(a.msecsTo(endOfA), 1000) + 3600 * middleHours + WholeUnits(startOfB.msecsTo(b), 1000);
    }
    // Within one year or two adjoining ones the span is taken directly, and is negative when b
    // comes before a.
    return WholeUnits(a.msecsTo(b), 1000);
}

TimeEvent ToTimeEvent(const TimeProgEntry& entry)
{
    TimeEvent event;
    event.hour = entry.values[2];
    event.minute = entry.values[3];
    // In a weekly entry the first two values are the masks of weeks and weekdays; the other kinds
    // take their date from the entry's own fields. Hour and minute have the same place in both.
    if (entry.kind == 1) {
        event.kind = TimeEvent::Kind::Weekly;
        event.weeks = entry.values[0];
        event.weekdays = entry.values[1];
        return event;
    }
    event.year = entry.year;
    event.month = entry.month;
    event.day = entry.day;
    switch (entry.subtype) {
    case kSubtypeYearly: event.kind = TimeEvent::Kind::Yearly; break;
    case kSubtypeMonthly: event.kind = TimeEvent::Kind::Monthly; break;
    case kSubtypeDated:
    default: event.kind = TimeEvent::Kind::Dated; break;
    }
    return event;
}

std::optional<QDateTime> NextTimeEvent(const QDateTime& shown, const std::vector<TimeEvent>& events)
{
    std::optional<QDateTime> best;
    if (!shown.isValid())
        return best;
    const QDate today = shown.date();
    // Same numbering as WeekDays: day 28 is in week 3, day 29 in week 4.
    const int week = (today.day() - 1) / 7;
    for (const TimeEvent& event : events) {
        switch (event.kind) {
        case TimeEvent::Kind::Yearly: {
            if (event.month == 0)
                break;
            const QDateTime thisYear = At(today.year(), event.month, event.day, event.hour, event.minute);
            if (!thisYear.isValid())
                break;
            // An event at exactly the shown time counts as past: shown on 10 May at 08:00, a
            // yearly event of 10 May 08:00 gives next year's.
            Keep(best, thisYear > shown ? thisYear
                                        : At(today.year() + 1, event.month, event.day, event.hour, event.minute));
            break;
        }
        case TimeEvent::Kind::Monthly: {
            if (event.day == 0)
                break;
            const QDateTime thisMonth = At(today.year(), today.month(), event.day, event.hour, event.minute);
            if (thisMonth.isValid() && thisMonth > shown) {
                Keep(best, thisMonth);
            } else {
                // Counting from the first of the month keeps addMonths from shortening the day,
                // and December leads to January of the next year.
                const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
                Keep(best, At(next.year(), next.month(), event.day, event.hour, event.minute));
            }
            break;
        }
        case TimeEvent::Kind::Dated: {
            if (event.year == 0)
                break;
            const QDateTime date = At(kYearBase + event.year, event.month, event.day, event.hour, event.minute);
            if (date.isValid() && date > shown)
                Keep(best, date);
            break;
        }
        case TimeEvent::Kind::Weekly: {
            const QDate month(today.year(), today.month(), 1);
            // The search goes from today to the end of this week, then through the month's later
            // weeks, then through next month up to the same week number. An event set for week 1
            // only, looked for in week 2, is found by the third search.
            if (SearchWeeks(month, week, week, today.day(), event, shown, best))
                break;
            if (SearchWeeks(month, week + 1, kLastWeek, 1, event, shown, best))
                break;
            SearchWeeks(month.addMonths(1), 0, week, 1, event, shown, best);
            break;
        }
        }
    }
    return best;
}

CSimulatedTimeState::Snapshot CSimulatedTimeState::Get() const
{
    std::lock_guard guard(m_lock);
    return m_state;
}

void CSimulatedTimeState::Update(const std::function<void(Snapshot&)>& change)
{
    std::lock_guard guard(m_lock);
    // The change runs with the lock held, so it must not call Get or Update itself.
    change(m_state);
}

void CSimulatedTimeState::RestartPacing()
{
    Update([](Snapshot& s) {
        // A negative time means no step came before, so the next one runs the session's cycles per
        // step instead of measuring a gap.
        s.lastStepMs = -1;
        s.owed = 0;
    });
}

int CSimulatedTimeState::MagnetoAdjustTiming(const SimulatedTimeLinks& links)
{
    // Returns 1 while the period goes on and 0 at its end. The copy may grow old during the call,
    // so changes go through Update field by field.
    Snapshot state = Get();
    if (!state.running)
        return 1;
    // Without a clock link the date is invalid, which ends the period like a clock outside its
    // bounds.
    const QDateTime clock = links.clock ? links.clock() : QDateTime();
    if (!clock.isValid() || !state.periodStart.isValid() || !state.periodEnd.isValid() || clock < state.periodStart
        || clock > state.periodEnd) {
        Update([](Snapshot& s) { s.endReached = true; });
        return 0;
    }
    const std::int64_t left = SecondsBetween(clock, state.periodEnd) * 1000;
    const std::int64_t g = state.cyclePeriodMs;
    const std::int64_t h = state.coefficient;
    Update([h](Snapshot& s) { s.coefficientInUse = static_cast<std::uint32_t>(h); });
    // Without a cycle period or a coefficient there is nothing to measure
    // the step by; in 64 bits the product cannot overflow.
    if (g <= 0 || h <= 0)
        return 1;
    const std::int64_t now = links.nowMs ? links.nowMs() : SteadyMs();
    // Call this once per step: it also stores the time and the remainder for the next one.
    const std::int64_t f = PacedCycles(state, now);
    // Simulated milliseconds of the step: 5 cycles of 20 ms at coefficient 2 make 200.
    const std::int64_t step = f * g * h;
    if (step > left) {
        std::int64_t cycles = f;
        // The last step is cut to the whole cycles that fit: with 1000 ms left, a 20 ms period and
        // coefficient 10, 5 cycles remain of 8. When not even one fits, the count is sent as it
        // was.
        const std::int64_t fitting = left / (g * h);
        if (fitting >= 1 && fitting <= kMaxCyclesPerStep && fitting < f) {
            cycles = fitting;
            Update([fitting](Snapshot& s) { s.cyclesPerStep = static_cast<int>(fitting); });
        }
        Send(links, static_cast<int>(cycles), static_cast<std::uint32_t>(h));
        return 1;
    }
    // Nothing is sent while the count stays the same. Before a first sending cyclesSent is 0, and
    // the session's cycles per step are compared instead.
    if (f != (state.cyclesSent != 0 ? state.cyclesSent : state.cyclesPerStep))
        Send(links, static_cast<int>(f), static_cast<std::uint32_t>(h));
    return step == left ? 0 : 1;
}

std::int64_t CSimulatedTimeState::SteadyMs()
{
    using namespace std::chrono;
    // A steady clock is not moved by changes of the system time, which would distort the gap
    // between steps.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t CSimulatedTimeState::PacedCycles(const Snapshot& state, std::int64_t now)
{
    // A step runs the cycles due for the wall time since the step before: the
    // session's cycles per step in each refresh period, or one cycle per cycle
    // period without a refresh period. The rest is owed to the next step. The
    // simulator runs each cycle `coefficient` times over, so accelerated time
    // stays so.
    const bool paced = state.refreshPeriodMs > 0 && state.cyclesPerStep > 0;
    const std::int64_t cyclesPerPeriod = paced ? state.cyclesPerStep : 1;
    const std::int64_t period = paced ? state.refreshPeriodMs : state.cyclePeriodMs;
    const std::int64_t owedBound = kLongestCatchUpMs * cyclesPerPeriod;
    std::int64_t cycles = state.cyclesPerStep;
    std::int64_t owed = 0;
    const std::int64_t gap = now - state.lastStepMs;
    // On the first step, or after a gap that is negative or too long, the session's count is used
    // and nothing is owed, so a long pause is not caught up.
    if (state.lastStepMs >= 0 && gap >= 0 && gap <= kLongestCatchUpMs) {
        // Due and owed are in cycles times milliseconds. With 3 cycles per 100 ms, a gap of 250 ms
        // makes 750 due: 7 cycles, if the maximum allows, and 50 owed. A gap of 10 ms makes 30
        // due, yet one cycle runs and -70 is carried over.
        const std::int64_t due = gap * cyclesPerPeriod + state.owed;
        cycles = std::clamp<std::int64_t>(due / period, 1, kMaxCyclesPerStep);
        owed = std::clamp<std::int64_t>(due - cycles * period, -owedBound, owedBound);
    }
    cycles = std::clamp<std::int64_t>(cycles, 1, kMaxCyclesPerStep);
    Update([now, owed](Snapshot& s) {
        s.lastStepMs = now;
        s.owed = owed;
    });
    return cycles;
}

void CSimulatedTimeState::Send(const SimulatedTimeLinks& links, int cycles, std::uint32_t coefficient)
{
    // The count is noted even without a link, as MagnetoAdjustTiming compares the next one with
    // it.
    Update([cycles](Snapshot& s) { s.cyclesSent = cycles; });
    if (links.send)
        links.send(cycles, coefficient);
}
