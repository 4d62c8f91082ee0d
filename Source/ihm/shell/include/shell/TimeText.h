// Conversions of times and dates into the texts and numbers the program
// shows.
#pragma once

#include <QString>

// `date` is a day count from 30 December 1899 with the time of day as its
// fraction (the stored date format of the original files). Kind 0 gives
// "dd/mm/yyyy ", 1 "mm/dd/yyyy ", 2 "yyyy/mm/dd ", any other kind no date;
// then "hh:mm:ss". Every number is -1 with `blank` or when the date is out
// of range.
QString FormatDateText(double date, int kind, bool blank);

void HmsToSeconds(int hours, int minutes, int seconds, int& total);

// Division truncating toward zero: -61 gives 0, -1, -1.
void SecondsToHms(int total, int& hours, int& minutes, int& seconds);
