/*
 * Splits periods into hours, minutes and seconds, gives the ranges each part may take beside the
 * other two, and maps time units between stored codes and list indexes. The limits depend on the
 * value as it stands, so they must be worked out again after each change before ApplyHmsLimits or
 * Contains uses them.
 */
#include "param/HmsPeriod.h"

#include <QComboBox>
#include <QLineEdit>

#include "app/BaseRessources.h"
#include "controls/IhmSpinButton.h"

namespace {

constexpr std::uint32_t kTextSecondUnit = 38200;   // "s"
constexpr std::uint32_t kTextCycleUnit = 41359;    // "Cycle"
constexpr std::uint32_t kTextTenthsValue = 41375;  // "x 0,1 s"
constexpr std::uint32_t kTextCycleValue = 41376;   // "x durée du cycle"
constexpr int kShortestPeriod = 10;

}  // namespace

// 3725 gives 1 h 2 min 5 s. Hours are not capped here; the limits do that.
Hms Hms::FromSeconds(int total)
{
    return {total / 3600, (total % 3600) / 60, total % 60};
}

bool HmsLimits::Contains(const Hms& value) const
{
    return value.hours >= hoursMin && value.hours <= hoursMax && value.minutes >= minutesMin &&
           value.minutes <= minutesMax && value.seconds >= secondsMin && value.seconds <= secondsMax;
}

// The top is 9 h 6 min 7 s, which is 32767 s, the largest signed 16-bit number. The caller's least
// seconds count only while hours and minutes are both 0.
HmsLimits TimerHmsLimits(const Hms& value, int secondsMin)
{
    HmsLimits limits;
    limits.minutesMax = value.hours == 9 ? 6 : 59;
    limits.secondsMax = value.hours == 9 && value.minutes > 5 ? 7 : 59;
    limits.secondsMin = value.hours == 0 && value.minutes == 0 ? secondsMin : 0;
    return limits;
}

HmsLimits PeriodHmsLimits(const Hms& value)
{
    HmsLimits limits;
    limits.secondsMin = value.hours == 0 && value.minutes == 0 ? kShortestPeriod : 0;
    // At 9 h, 8 s or more leave room for 5 minutes only: 9:06:07 passes Contains, 9:06:08 does
    // not.
    limits.minutesMax = value.hours == 9 ? (value.seconds < 8 ? 6 : 5) : 59;
    limits.hoursMax = value.minutes < 7 ? 9 : 8;
    limits.secondsMax = value.hours == 9 && value.minutes == 6 ? 7 : 59;
    return limits;
}

void ApplyHmsLimits(const HmsLimits& limits, CIhmSpinButton* hours, CIhmSpinButton* minutes, CIhmSpinButton* seconds)
{
    if (hours)
        hours->SetRange32(limits.hoursMin, limits.hoursMax);
    if (minutes)
        minutes->SetRange32(limits.minutesMin, limits.minutesMax);
    if (seconds)
        seconds->SetRange32(limits.secondsMin, limits.secondsMax);
}

int TimeUnitIndexFromCode(int code)
{
    // Only the low byte counts, so 0x0102 reads as code 2, index 1. Codes other than 2 and 6 fall
    // on index 0, which is written back as 3.
    switch (code & 0xFF) {
    case 2:
        return 1;
    case 6:
        return 2;
    default:
        return 0;
    }
}

int TimeUnitCodeFromIndex(int index)
{
    switch (index) {
    case 1:
        return 2;
    case 2:
        return 6;
    default:
        return 3;
    }
}

void FillTimeUnitList(QComboBox& list)
{
    const QString second = LoadShellString(kTextSecondUnit);
    // The order of the items must stay that of the two index functions above.
    list.clear();
    list.addItem(second);
    list.addItem(QStringLiteral("0.1") + second);
    list.addItem(LoadShellString(kTextCycleUnit));
}

QString TimeUnitValueText(int index)
{
    return LoadShellString(index == 2 ? kTextCycleValue : kTextTenthsValue);
}

bool ReadBoundedInt(const QLineEdit& edit, int minimum, int maximum, int& value)
{
    bool ok = false;
    const int read = edit.text().trimmed().toInt(&ok);
    // Empty, non-numeric or overflowing text fails the conversion. Both bounds are allowed, and
    // value is left untouched on refusal.
    if (!ok || read < minimum || read > maximum)
        return false;
    value = read;
    return true;
}
