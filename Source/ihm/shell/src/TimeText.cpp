/*
 * Turns a day-count date into text and converts between seconds and hours, minutes and seconds.
 * FormatDateText splits the number with SplitDate and prints the fields, which stay at -1 for a
 * blank or unusable date.
 */
#include "shell/TimeText.h"

#include <cmath>

#include <QDate>

namespace {

// The range of the stored date format: years 100 to 9999.
constexpr double kFirstDate = -657434.0;
// Exclusive, so that any time on the last day, 2958465, is still accepted.
constexpr double kLastDate = 2958466.0;

struct DateFields {
    int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
};

bool SplitDate(double date, DateFields& fields)
{
    if (!std::isfinite(date) || date < kFirstDate || date >= kLastDate)
        return false;
    // The whole part counts days; the fraction is the time of that day even
    // for dates before the epoch.
    double whole = std::trunc(date);
    // For -1.25 the day is -1 and the fraction 0.25, which gives 29 December 1899 at 06:00.
    long long secondsOfDay = std::llround(std::fabs(date - whole) * 86400.0);
    // Rounding to the second can fill the day: 1.999999 gives 86400 seconds and becomes midnight
    // of day 2.
    if (secondsOfDay >= 86400) {
        secondsOfDay -= 86400;
        whole += date < 0 ? -1 : 1;
    }
    const QDate day = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    if (!day.isValid())
        return false;
    fields.year = day.year();
    fields.month = day.month();
    fields.day = day.day();
    fields.hour = static_cast<int>(secondsOfDay / 3600);
    fields.minute = static_cast<int>(secondsOfDay % 3600 / 60);
    fields.second = static_cast<int>(secondsOfDay % 60);
    return true;
}

}  // namespace

QString FormatDateText(double date, int kind, bool blank)
{
    DateFields f;
    if (!blank && !SplitDate(date, f))
        f = DateFields{};
    QString text;
    switch (kind) {
    case 0:
        text = QString::asprintf("%02d/%02d/%02d ", f.day, f.month, f.year);
        break;
    case 1:
        text = QString::asprintf("%02d/%02d/%02d ", f.month, f.day, f.year);
        break;
    case 2:
        text = QString::asprintf("%04d/%02d/%02d ", f.year, f.month, f.day);
        break;
    // Any other kind prints the time alone.
    default:
        break;
    }
    return text + QString::asprintf("%02d:%02d:%02d", f.hour, f.minute, f.second);
}

void HmsToSeconds(int hours, int minutes, int seconds, int& total)
{
    total = hours * 3600 + minutes * 60 + seconds;
}

void SecondsToHms(int total, int& hours, int& minutes, int& seconds)
{
    // Division truncates toward zero, so -61 gives 0, -1, -1 and HmsToSeconds restores -61.
    hours = total / 3600;
    minutes = total % 3600 / 60;
    seconds = total % 3600 % 60;
}
