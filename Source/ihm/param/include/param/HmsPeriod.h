// Durations edited as hours, minutes and seconds, and the time unit list of
// the timer pages. The pages keep a preset in 16 bits, so the bounds of each
// field follow the others to keep a duration at most 9:06:07 (32767 s).
#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class CIhmSpinButton;

struct Hms {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;

    int ToSeconds() const { return hours * 3600 + minutes * 60 + seconds; }
    static Hms FromSeconds(int total);
    bool operator==(const Hms&) const = default;
};

struct HmsLimits {
    int hoursMin = 0;
    int hoursMax = 9;
    int minutesMin = 0;
    int minutesMax = 59;
    int secondsMin = 0;
    int secondsMax = 59;

    bool Contains(const Hms& value) const;
    bool operator==(const HmsLimits&) const = default;
};

// The longest preset of 16 bits: 9 h 06 min 07 s.
inline constexpr int kLongestHmsSeconds = 32767;

// The bounds of a timer preset: minutes 0..6 while hours is 9, seconds 0..7
// while hours is 9 and minutes above 5; `secondsMin` when hours and
// minutes are both 0 (a duration that must not be empty).
HmsLimits TimerHmsLimits(const Hms& value, int secondsMin = 0);
// The bounds of a logging period once a value was accepted: at least
// 10 seconds, at most 9:06:07, each field narrowed by the two others.
HmsLimits PeriodHmsLimits(const Hms& value);

// Gives the three spins their ranges (hours, minutes, seconds).
void ApplyHmsLimits(const HmsLimits& limits, CIhmSpinButton* hours, CIhmSpinButton* minutes, CIhmSpinButton* seconds);

// The time unit of the timer pages: list index 0 "s" (code 3), 1 "0.1s"
// (code 2), 2 "Cycle" (code 6). Unknown codes load as seconds.
int TimeUnitIndexFromCode(int code);
int TimeUnitCodeFromIndex(int index);
void FillTimeUnitList(QComboBox& list);
// The text beside a single-value preset: "x 0,1 s" or "x durée du cycle".
QString TimeUnitValueText(int index);

// A text edit read as an integer within [minimum, maximum]; false (value
// untouched) for anything else.
bool ReadBoundedInt(const QLineEdit& edit, int minimum, int maximum, int& value);
